/*
 * Runs whole copies through TWinCopyThread against fault-injecting device streams and checks the
 * result on disk, the error code and the message. Copy() owns each thread's life: it starts the
 * thread, pumps events until the thread ends, checks that no file handle or thread is left behind,
 * and returns the outcome. Each test runs across kModes (plain copy, gzip, deflated ZIP, stored
 * ZIP), and every error code is expected ORed with that mode's flag. Output is checked byte by
 * byte and also with gzip, unzip, 7z and python3. Tests that need a small or read-only file system
 * mount a tmpfs and are skipped when mounting is refused.
 */
#include "devstow/CopyThread.h"

#include "support/FaultInjectingStream.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace devstow;
using sltest::Generated;
using sltest::RunProgram;
using sltest::RunPython;
using sltest::TFaultInjectingStream;
using sltest::TGenerated;

namespace {

const QDateTime kWriteTime(QDate(2024, 5, 17), QTime(10, 30), Qt::UTC);

// coCompress alone gives gzip; coZipCompress gives ZIP, deflated only together with coCompress.
const TCopyOptions kPlain{coOverwrite, coTimeStamp};
const TCopyOptions kGZip{coOverwrite, coTimeStamp, coCompress};
const TCopyOptions kZip{coOverwrite, coTimeStamp, coCompress, coZipCompress};
const TCopyOptions kZipStored{coOverwrite, coTimeStamp, coZipCompress};

struct TMode {
  const char* label;
  TCopyOptions options;
  int flag;
};
// Each mode's flag is ORed onto the base error code (128, 257, 260 and so on) that the copy
// reports.
const TMode kModes[] = {
    {"copy", kPlain, kErrorFlagCopy},
    {"gzip", kGZip, kErrorFlagCompress},
    {"zip", kZip, kErrorFlagZip},
    {"zip stored", kZipStored, kErrorFlagZip},
};

using TStreamPtr = std::shared_ptr<TFaultInjectingStream>;

// All three timestamps are set to kWriteTime so the destination's modification time can be
// compared with it; bufferSize is the read size passed along with the stream.
sl::TFileData DeviceFile(const QString& name, std::int64_t size, const TStreamPtr& stream,
                         std::uint32_t bufferSize = 64 * 1024) {
  sl::TFileData data;
  data.FileName = name;
  data.FullPath = QStringLiteral("/Phone/DCIM/") + name;
  data.FileSize = size;
  data.FileAttr = sl::kFileAttributeNormal;
  data.TimeStamps.Valid = true;
  data.TimeStamps.CreationTime = data.TimeStamps.LastAccessTime = data.TimeStamps.LastWriteTime =
      sl::LocalDateTimeToFileTime(kWriteTime);
  data.StreamData.FileStream = stream;
  data.StreamData.BufferSize = bufferSize;
  return data;
}

// Counting the entries in /proc/self/fd gives the number of open descriptors, which is how Copy()
// detects a leaked handle.
int CountEntries(const char* folder) {
  return int(
      QDir(QString::fromLatin1(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

struct TOutcome {
  int error = -1;
  std::uint32_t sysError = 0;
  QString message;
  int ratio = 0;
  std::int64_t read = 0;
};

// Runs one copy to its end (pumping events, as the window does, for progress calls) and
// checks that neither a handle nor a running thread is left behind.
TOutcome Copy(const sl::TFileData& source, const QString& dest, TCopyOptions options,
              const std::function<void(TCopyThread&)>& prepare = {}) {
  // Taken before the thread is built, so any descriptor the copy opens and keeps shows up in the
  // later comparison.
  const int handles = CountEntries("/proc/self/fd");
  TOutcome outcome;
  {
    TWinCopyThread thread(source, dest, options);
    if (prepare) prepare(thread);
    thread.Start();
    while (!thread.wait(QDeadlineTimer(5))) QCoreApplication::processEvents();
    EXPECT_TRUE(thread.Done());
    EXPECT_FALSE(thread.isRunning());
    // Checked while the thread object still exists, so handles must be closed when the work ends,
    // not only in the destructor.
    EXPECT_EQ(CountEntries("/proc/self/fd"), handles) << "a handle was left open";
    // The outcome is read before the scope ends, since the thread object is destroyed at the
    // closing brace.
    outcome = {thread.ErrorCode(), thread.SysError(), thread.SysErrorMsg(), thread.Ratio(), thread.BytesRead()};
  }
  return outcome;
}

quint64 LittleEndian(const QByteArray& bytes, int offset, int size) {
  quint64 value = 0;
  // Reads from the highest byte down, shifting each earlier value left: bytes 44 33 22 11 give
  // 0x11223344.
  for (int i = size - 1; i >= 0; --i) value = value << 8 | uchar(bytes[offset + i]);
  return value;
}

// A small file system for one test; mounting needs root, so the test is skipped otherwise.
class TSmallFileSystem {
public:
  TSmallFileSystem(const QString& folder, const char* options, unsigned long flags = 0) : m_path(folder) {
    QDir().mkpath(folder);
    // Mounting fails without the needed privilege; Mounted() then returns false and the caller
    // skips the test.
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, options) == 0;
  }
  ~TSmallFileSystem() {
    // MNT_DETACH detaches the mount even if something inside it is still open.
    if (m_mounted) ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
  }
  bool Mounted() const { return m_mounted; }

private:
  QString m_path;
  bool m_mounted = false;
};

// Every kind of output is accepted by gzip, gunzip, unzip, 7z and python3 and holds the
// original bytes, name, time and attributes.
TEST(CopyThread, OutputPassesPeerToolsForNamesSizesAndModes) {
  struct Case {
    QString name;
    TGenerated kind;
    std::int64_t size;
    std::int64_t maxBlock;  // devices may hand out short blocks
    std::uint32_t bufferSize;
  } cases[] = {
      {QStringLiteral("notes.txt"), TGenerated::Text, 300000, 1000, 64 * 1024},
      {QString::fromUtf8("Grüße ä.txt"), TGenerated::Text, 0, 0, 0},
      {QString::fromUtf8("Фото.jpg"), TGenerated::Random, 200000, 0, 4096},
      {QStringLiteral("zeros.bin"), TGenerated::Zeros, 1 << 20, 0, 1 << 20},
      // Large enough for the deflate threads; not a whole number of their blocks.
      {QStringLiteral("photo.raw"), TGenerated::Random, (3 << 20) + 12345, 5000, 256 * 1024},
  };
  // The expected ZIP date is the local wall time with seconds rounded down to an even number,
  // because DOS times keep two-second steps: 31 seconds becomes 30.
  const QDateTime local = kWriteTime.toLocalTime();
  const QString localDate = QStringLiteral("%1,%2,%3,%4,%5,%6")
                                .arg(local.date().year())
                                .arg(local.date().month())
                                .arg(local.date().day())
                                .arg(local.time().hour())
                                .arg(local.time().minute())
                                .arg(local.time().second() / 2 * 2);
  for (const Case& c : cases) {
    const QByteArray original = Generated(c.kind, c.size);
    const QString originalPath = sltest::WriteFile(QStringLiteral("original"), original);
    // Only the Cyrillic name contains U+0424; the other names fit the single-byte pages and are
    // stored without the UTF-8 flag.
    const bool utf8 = c.name.contains(QChar(0x424));
    for (const TMode& mode : kModes) {
      SCOPED_TRACE(c.name.toStdString() + " " + mode.label);
      const QString dest =
          sltest::MakeFolder(QStringLiteral("out")) + QStringLiteral("/") + c.name + QStringLiteral(".out");
      auto stream = std::make_shared<TFaultInjectingStream>(c.kind, c.size);
      // A nonzero maximum makes the stream return short blocks, so the copy must loop until the
      // announced size is reached.
      stream->SetMaxBlock(c.maxBlock);
      const TOutcome outcome = Copy(DeviceFile(c.name, c.size, stream, c.bufferSize), dest, mode.options);
      ASSERT_EQ(outcome.error, 0) << outcome.message.toStdString();
      EXPECT_TRUE(stream->Committed());
      // The destination must carry the device's write time, not the time of the copy.
      EXPECT_EQ(QFileInfo(dest).lastModified().toUTC(), kWriteTime);
      const QByteArray written = sltest::ReadFile(dest);

      if (mode.options == kPlain) {
        EXPECT_EQ(written, original);
        // The ratio is in thousandths; uncompressed output is always 1000.
        EXPECT_EQ(outcome.ratio, 1000);
      } else if (mode.options == kGZip) {
        const QByteArray name = utf8 ? c.name.toUtf8() : c.name.toLatin1();
        // The name starts at 32 and is followed by its zero byte, so the data starts at 33 plus
        // the name length; the 8-byte trailer is excluded below.
        const int dataStart = 33 + int(name.size());
        EXPECT_EQ(written.left(4).toHex(), "1f8b080c");
        EXPECT_EQ(LittleEndian(written, 4, 4), quint64(kWriteTime.toSecsSinceEpoch()));
        EXPECT_EQ(int(written[9]), utf8 ? 11 : 0);
        EXPECT_EQ(written.mid(10, 6).toHex(), "140001001000");
        EXPECT_EQ(written.mid(32, name.size() + 1), name + QByteArray(1, '\0'));
        const quint64 compressed = quint64(written.size() - dataStart - 8);
        EXPECT_EQ(LittleEndian(written, 16, 8), compressed);
        EXPECT_EQ(LittleEndian(written, 24, 8), quint64(c.size));
        EXPECT_EQ(LittleEndian(written, written.size() - 4, 4), quint64(c.size));
        if (c.size == 0) {
          // Even an empty file gets a deflate stream; these are its two bytes.
          EXPECT_EQ(written.mid(dataStart, 2).toHex(), "0300");
        }
        // Thousandths of the input size, rounded: 50000 compressed bytes from 200000 gives 250; an
        // empty file reports 1000.
        EXPECT_EQ(outcome.ratio, c.size ? int(std::llround(compressed * 1000.0 / c.size)) : 1000);

        EXPECT_EQ(RunProgram("gzip", {"-t", dest}).exitCode, 0);
        const sltest::RunResult gunzip = RunProgram("gzip", {"-dc", dest});
        EXPECT_EQ(gunzip.exitCode, 0);
        EXPECT_TRUE(gunzip.out == original);
        const sltest::RunResult python = RunPython(
            "import gzip, sys\n"
            "assert gzip.open(sys.argv[1]).read() == open(sys.argv[2], 'rb').read()\n",
            {dest, originalPath});
        EXPECT_EQ(python.exitCode, 0) << python.err.constData();
      } else {
        // An empty file is stored even in compressed ZIP mode, so neither the deflate flag bit nor
        // a ratio below 1000 is expected.
        const bool deflated = mode.options.Contains(coCompress) && c.size > 0;
        // 0x80 is always set; 0x800 marks a UTF-8 name and 2 comes with deflated data, matching
        // the ArchiveLayout expectations.
        const int flags = 0x80 | (utf8 ? 0x800 : 0) | (deflated ? 2 : 0);
        EXPECT_EQ(LittleEndian(written, 6, 2), quint64(flags));
        if (c.name.contains(QChar(0xE4))) {
          // The name begins at offset 30 in the local header; ä must appear as the code-page byte
          // 0x84, not as UTF-8.
          EXPECT_TRUE(written.mid(30, 20).contains('\x84'));
        }
        if (!deflated) {
          EXPECT_EQ(outcome.ratio, 1000);
        }
        EXPECT_EQ(RunProgram("unzip", {"-tqq", dest}).exitCode, 0);
        const sltest::RunResult sevenZip = RunProgram("7z", {"t", dest});
        EXPECT_EQ(sevenZip.exitCode, 0) << sevenZip.out.constData();
        const sltest::RunResult python = RunPython(
            "import sys, zipfile\n"
            "z = zipfile.ZipFile(sys.argv[1])\n"
            "assert z.testzip() is None\n"
            "[i] = z.infolist()\n"
            "assert i.filename == bytes.fromhex(sys.argv[3]).decode(), i.filename\n"
            "assert z.read(i) == open(sys.argv[2], 'rb').read()\n"
            "print(i.compress_type, hex(i.flag_bits), i.external_attr, i.create_version, "
            "','.join(map(str, i.date_time)))\n",
            {dest, originalPath, QString::fromLatin1(c.name.toUtf8().toHex())});
        ASSERT_EQ(python.exitCode, 0) << python.err.constData();
        // Python prints the method, flags, external attributes, creator version and date, which
        // must match the values the writer chose.
        EXPECT_EQ(QString::fromUtf8(python.out.trimmed()),
                  QStringLiteral("%1 0x%2 128 20 %3").arg(deflated ? 8 : 0).arg(flags, 0, 16).arg(localDate));
      }
    }
  }
}

// Local files (folder-backed devices, the command line) take the kernel's copy when they can.
TEST(CopyThread, LocalFileSourcesCopyExactlyAndEndEarlyWith260) {
  const QByteArray data = Generated(TGenerated::Random, 700000);
  const QString source = sltest::WriteFile("local.bin", data);
  for (const TMode& mode : kModes) {
    SCOPED_TRACE(mode.label);
    // 700000 matches the file and succeeds; announcing 900000 makes the source end early, which
    // must give 260 even though every real byte was read.
    for (const std::int64_t announced : {std::int64_t(700000), std::int64_t(900000)}) {
      std::uint32_t error = 0;
      sl::TFileData file = DeviceFile("local.bin", announced, nullptr, 100000);
      file.StreamData.FileStream = sl::OpenFileContentStream(source, &error);
      const QString dest = sltest::HomeFolder() + "/local.out";
      const TOutcome outcome = Copy(file, dest, mode.options);
      EXPECT_EQ(outcome.error, announced == 700000 ? 0 : 260 | mode.flag);
      EXPECT_EQ(outcome.read, 700000);
      if (mode.options == kPlain) {
        EXPECT_TRUE(sltest::ReadFile(dest) == data);
      }
    }
  }
}

TEST(CopyThread, ProgressRunsOnTheOwningThreadUpToTheSize) {
  auto stream = std::make_shared<TFaultInjectingStream>(TGenerated::Text, 200000);
  std::vector<std::pair<TFileAction, std::int64_t>> calls;
  bool otherThread = false;
  const TOutcome outcome =
      Copy(DeviceFile("p.txt", 200000, stream), sltest::HomeFolder() + "/p.txt.gz", kGZip, [&](TCopyThread& thread) {
        thread.SetOnProgress([&](TFileAction action, std::int64_t count, bool) {
          otherThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
          calls.emplace_back(action, count);
        });
      });
  ASSERT_EQ(outcome.error, 0);
  EXPECT_FALSE(otherThread);
  ASSERT_GE(calls.size(), 3u);
  // A gzip copy reports acCompress from 0 up to exactly the announced size, with at least one step
  // between.
  EXPECT_EQ(calls.front(), std::make_pair(acCompress, std::int64_t(0)));
  EXPECT_EQ(calls.back(), std::make_pair(acCompress, std::int64_t(200000)));
}

TEST(CopyThread, SourceFailureAndEarlyEndGive260) {
  for (const TMode& mode : kModes) {
    SCOPED_TRACE(mode.label);
    const QString failed = sltest::HomeFolder() + "/failed";
    auto failing = std::make_shared<TFaultInjectingStream>(TGenerated::Random, 300000);
    // The stream fails after 100000 bytes with a platform error; the copy turns it into the system
    // error and message checked below.
    failing->FailAfter(100000, platform::kErrorIoDevice);
    const TOutcome broken = Copy(DeviceFile("f.bin", 300000, failing), failed, mode.options);
    EXPECT_EQ(broken.error, 260 | mode.flag);
    EXPECT_EQ(broken.sysError, 0x0007045Du);
    EXPECT_EQ(broken.message.toStdString(),
              "System error: The request could not be performed because of an I/O device error. (0x0007045d)");

    // A code that already names its facility (a device's COM error) is kept as it is.
    auto com = std::make_shared<TFaultInjectingStream>(TGenerated::Text, 1000);
    // Failing at position 0 means the very first read fails.
    com->FailAfter(0, 0x80030005u);
    const TOutcome comFailure = Copy(DeviceFile("f.bin", 1000, com), failed, mode.options);
    EXPECT_EQ(comFailure.error, 260 | mode.flag);
    EXPECT_EQ(comFailure.sysError, 0x80030005u);
    EXPECT_EQ(comFailure.message.toStdString(), "System error: Error code = 0x80030005");

    const QString shortened = sltest::HomeFolder() + "/short";
    auto ending = std::make_shared<TFaultInjectingStream>(TGenerated::Text, 100000);
    // The stream ends cleanly at 50000 of 100000 announced bytes, which counts as the same source
    // error as a failed read.
    ending->EndAfter(50000);
    const TOutcome early = Copy(DeviceFile("s.txt", 100000, ending), shortened, mode.options);
    EXPECT_EQ(early.error, 260 | mode.flag);
    EXPECT_EQ(early.read, 50000);
    EXPECT_FALSE(early.message.isEmpty());
    const QByteArray written = sltest::ReadFile(shortened);
    if (mode.options == kGZip) {
      // What was read stays a valid gzip member.
      const sltest::RunResult gunzip = RunProgram("gzip", {"-dc", shortened});
      EXPECT_EQ(gunzip.exitCode, 0);
      // The bytes already read are finished as a complete member, so gunzip restores exactly the
      // first 50000 bytes.
      EXPECT_TRUE(gunzip.out == Generated(TGenerated::Text, 50000));
    } else if (mode.options.Contains(coZipCompress)) {
      // No directory after a data error.
      EXPECT_FALSE(written.contains(QByteArray::fromHex("504b0102")));
      // The file from the failed read, written earlier in this iteration, must not contain a
      // central directory either.
      EXPECT_FALSE(sltest::ReadFile(failed).contains(QByteArray::fromHex("504b0102")));
    } else {
      EXPECT_EQ(written.size(), 50000);
    }
  }
}

TEST(CopyThread, CancelEndsWith128AlsoWhilePaused) {
  for (const TMode& mode : kModes) {
    SCOPED_TRACE(mode.label);
    auto stream = std::make_shared<TFaultInjectingStream>(TGenerated::Text, 1 << 20);
    const TOutcome cancelled =
        Copy(DeviceFile("c.txt", 1 << 20, stream), sltest::HomeFolder() + "/c", mode.options, [&](TCopyThread& thread) {
          stream->SetOnRead([&thread](std::int64_t position) {
            // The cancel comes from inside a read, so the copy stops partway, leaving the position
            // below the full size.
            if (position >= 100000) thread.CancelThread();
          });
        });
    EXPECT_EQ(cancelled.error, 128 | mode.flag);
    EXPECT_TRUE(cancelled.message.isEmpty());
    EXPECT_LT(stream->Position(), 1 << 20);

    auto untouched = std::make_shared<TFaultInjectingStream>(TGenerated::Text, 1000);
    const TOutcome paused =
        Copy(DeviceFile("p.txt", 1000, untouched), sltest::HomeFolder() + "/p", mode.options, [](TCopyThread& thread) {
          // Paused and cancelled before Start: the worker must notice the cancel without ever
          // reading.
          thread.SetPaused(true);
          thread.CancelThread();
        });
    EXPECT_EQ(paused.error, 128 | mode.flag);
    EXPECT_EQ(untouched->Position(), 0);
  }
  // Freeing a paused worker that is still running ends it instead of hanging.
  auto stream = std::make_shared<TFaultInjectingStream>(TGenerated::Text, 1000);
  {
    TWinCopyThread thread(DeviceFile("d.txt", 1000, stream), sltest::HomeFolder() + "/d", kGZip);
    // The thread is destroyed at the closing brace while paused and running; the destructor must
    // end it, and the zero position shows no read happened.
    thread.SetPaused(true);
    thread.Start();
  }
  EXPECT_EQ(stream->Position(), 0);
  // Also one that waits for its progress call to run on this (busy) thread.
  int calls = 0;
  {
    TWinCopyThread thread(DeviceFile("d.txt", 1000, stream), sltest::HomeFolder() + "/d", kGZip);
    // Nothing pumps events here, so the progress call cannot run; destruction must still end the
    // worker, allowing at most two calls to slip through.
    thread.SetOnProgress([&calls](TFileAction, std::int64_t, bool) { ++calls; });
    thread.Start();
  }
  EXPECT_LE(calls, 2);
}

TEST(CopyThread, ExistingDestinationIsReplacedOnlyWithOverwrite) {
  const QString dest = sltest::WriteFile("existing.txt", "old contents");
  // The existing file is made read-only so the overwrite case also has to clear that mode.
  ASSERT_EQ(::chmod(QFile::encodeName(dest).constData(), 0444), 0);
  const QByteArray data = Generated(TGenerated::Text, 5000);
  const TOutcome kept =
      Copy(DeviceFile("e.txt", 5000, std::make_shared<TFaultInjectingStream>(data)), dest, TCopyOptions{coTimeStamp});
  EXPECT_EQ(kept.error, 257 | kErrorFlagCopy);
  EXPECT_TRUE(kept.message.startsWith("System error: The file exists.")) << kept.message.toStdString();
  EXPECT_EQ(sltest::ReadFile(dest), "old contents");

  const TOutcome replaced =
      Copy(DeviceFile("e.txt", 5000, std::make_shared<TFaultInjectingStream>(data)), dest, kPlain);
  ASSERT_EQ(replaced.error, 0);
  EXPECT_EQ(sltest::ReadFile(dest), data);
  // After replacing, the owner may write again; the old read-only mode is not carried over.
  EXPECT_TRUE(QFileInfo(dest).permissions() & QFileDevice::WriteOwner) << "read-only flag not reset";
}

TEST(CopyThread, ReadOnlyDestinationFolderGives257) {
  const QString folder = sltest::HomeFolder() + "/readonly";
  // Root writes into any folder, so as root the folder is a read-only mount.
  std::unique_ptr<TSmallFileSystem> mount;
  // Root ignores folder permissions, so for root the folder becomes a read-only tmpfs; other users
  // get a folder with mode 0555.
  if (::geteuid() == 0) {
    mount = std::make_unique<TSmallFileSystem>(folder, "size=64k", MS_RDONLY);
    if (!mount->Mounted()) GTEST_SKIP() << "mounting not permitted";
  } else {
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
  }
  for (const TMode& mode : kModes) {
    SCOPED_TRACE(mode.label);
    const QString dest = folder + "/x.txt";
    const TOutcome outcome = Copy(
        DeviceFile("x.txt", 10, std::make_shared<TFaultInjectingStream>(TGenerated::Text, 10)), dest, mode.options);
    EXPECT_EQ(outcome.error, 257 | mode.flag);
    EXPECT_EQ(outcome.message.toStdString(), "System error: Access is denied. (0x00000005)");
    // A failed open must not leave an empty file behind.
    EXPECT_FALSE(QFileInfo::exists(dest));
  }
  ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST(CopyThread, FullFileSystemEndsWithTheWriteCodes) {
  const QString folder = sltest::HomeFolder() + "/small";
  TSmallFileSystem fileSystem(folder, "size=64k");
  if (!fileSystem.Mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted";
  struct Case {
    const TMode& mode;
    int code;
  } cases[] = {{kModes[0], 263}, {kModes[1], 261}, {kModes[2], 261}, {kModes[3], 263}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode.label);
    const QString dest = folder + "/big";
    const TOutcome outcome =
        Copy(DeviceFile("big", 1 << 20, std::make_shared<TFaultInjectingStream>(TGenerated::Random, 1 << 20)), dest,
             c.mode.options);
    EXPECT_EQ(outcome.error, c.code | c.mode.flag);
    EXPECT_TRUE(outcome.message.contains("There is not enough space on the disk.")) << outcome.message.toStdString();
    // Removing the partial output frees the space for the next mode.
    QFile::remove(dest);
  }
  // A local file source as well (the kernel's copy or its fallback).
  const QString local = sltest::WriteFile("local.bin", Generated(TGenerated::Random, 1 << 20));
  std::uint32_t error = 0;
  sl::TFileData file = DeviceFile("local.bin", 1 << 20, nullptr);
  file.StreamData.FileStream = sl::OpenFileContentStream(local, &error);
  const TOutcome fromFile = Copy(file, folder + "/local.bin", kPlain);
  // A file source, whether copied by the kernel or by the fallback path, reports a full disk with
  // the same 263.
  EXPECT_EQ(fromFile.error, 263 | kErrorFlagCopy);
  QFile::remove(folder + "/local.bin");

  // Already full before the header: the header write reports the full disk.
  QFile filler(folder + "/filler");
  ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
  const QByteArray block(4096, 'x');
  // Writes 4 KiB blocks until a write or flush fails, leaving no room for even a header.
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  filler.close();
  const TOutcome header =
      Copy(DeviceFile("h", 10, std::make_shared<TFaultInjectingStream>(TGenerated::Text, 10)), folder + "/h.gz", kGZip);
  // Here the failure already happens on the gzip header, and it is reported as 263, not the 261 of
  // a failed data write.
  EXPECT_EQ(header.error, 263 | kErrorFlagCompress);
}

}  // namespace
