/*
 * Tests TExtFileStream, CopyFileKeepTimes and CopyStreamContents against real files under the test
 * home folder and against TFaultInjectingStream. CopyOutcome folds a thrown ECopyError into
 * "code|message" text, so each case compares one string. It copies with a 7-byte buffer, so even
 * small files take many blocks. Failures that need a full or read-only file system are checked by
 * a disabled test. The last test starts that test again as root inside a private mount namespace,
 * where the script builds those file systems. The outer test then checks the result and that
 * nothing escaped.
 */
#include "common/FileUtils.h"

#include "support/FaultInjectingStream.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace sl;
using sltest::TFaultInjectingStream;

namespace {

// Fails the current test if the mode cannot be read, and then returns 0.
std::uint32_t ModeOf(const QString& path) {
  std::uint32_t mode = 0;
  EXPECT_EQ(platform::GetFileMode(path, mode), 0u);
  return mode;
}

// Runs the copy and returns "code|message" of its failure, or "ok".
QString CopyOutcome(const QString& source, const QString& destination, std::int64_t attributes = -1) {
  try {
    // An attributes value of -1 keeps the source's permissions, as the tests show; the last
    // argument, 7, is the copy buffer size.
    CopyFileKeepTimes(source, destination, attributes, 7);
    return QStringLiteral("ok");
  } catch (const ECopyError& error) {
    return QString::number(error.ErrorCode()) + u'|' + error.Message();
  }
}

QByteArray Pattern(int size) {
  QByteArray bytes(size, '\0');
  // Letters step by 7 through the alphabet, so neighbouring 7-byte blocks differ and a misplaced
  // block shows.
  for (int i = 0; i < size; ++i) bytes[i] = char('a' + (i * 7) % 26);
  return bytes;
}

TEST(ExtFileStream, CreatesOpensAndReportsFailures) {
  const QString path = sltest::HomeFolder() + "/s/data.bin";
  sltest::MakeFolder("s");
  {
    TExtFileStream stream(path, TExtFileStream::fmCreate);
    std::int64_t done = 0;
    EXPECT_EQ(stream.Write("hello world", 11, done), 0u);
    EXPECT_EQ(done, 11);
    EXPECT_EQ(stream.Size(), 11);
    EXPECT_EQ(stream.FileName(), path);
  }
  {
    TExtFileStream stream(path, TExtFileStream::fmOpenRead | TExtFileStream::fmShareDenyWrite);
    char buffer[32] = {};
    std::int64_t done = 0;
    std::int64_t position = 0;
    EXPECT_EQ(stream.Seek(6, 0, position), 0u);
    EXPECT_EQ(stream.Read(buffer, sizeof buffer, done), 0u);
    EXPECT_EQ(QByteArray(buffer, int(done)), "world");
    // A read-only handle refuses writes with a code instead of raising.
    EXPECT_NE(stream.Write("x", 1, done), 0u);
    EXPECT_EQ(done, 0);
  }
  // The relative name appears in the message made absolute against the current folder, together
  // with the system's text for code 2.
  try {
    TExtFileStream missing(QStringLiteral("none/file.bin"), TExtFileStream::fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EExtFileStreamError& error) {
    EXPECT_EQ(error.ErrorCode(), 2u);
    EXPECT_EQ(error.Message(), "Cannot open file \"" + QDir::currentPath() +
                                   "/none/file.bin\". The system cannot find the file specified.");
  }
  try {
    // Creating a file over an existing folder fails with code 267 and a message naming the folder.
    TExtFileStream folder(sltest::HomeFolder() + "/s", TExtFileStream::fmCreate);
    FAIL() << "created over a folder";
  } catch (const EExtFileStreamError& error) {
    EXPECT_EQ(error.ErrorCode(), 267u);
    EXPECT_TRUE(error.Message().startsWith("Cannot create file \"" + sltest::HomeFolder() + "/s\". "));
  }
}

TEST(CopyFileKeepTimes, CopiesContentsWriteTimeAndMode) {
  const QByteArray contents = Pattern(1000);  // many blocks of the 7-byte buffer
  const QString source = sltest::WriteFile("c/src.txt", contents);
  const QDateTime written(QDate(2019, 5, 6), QTime(7, 8, 10), Qt::UTC);
  ASSERT_EQ(SetFileWriteTime(source, written), 0u);
  ASSERT_EQ(platform::SetFileMode(source, 0640), 0u);

  const QString copy = sltest::HomeFolder() + "/c/copy.txt";
  // 1000 bytes through a 7-byte buffer make 142 full blocks and one block of 6.
  EXPECT_EQ(CopyOutcome(source, copy), "ok");
  EXPECT_EQ(sltest::ReadFile(copy), contents);
  // The copy takes the source's write time and its 0640 mode.
  EXPECT_EQ(GetFileLastWriteTime(copy), written);
  EXPECT_EQ(ModeOf(copy), 0640u);

  // A read-only source gives a read-only copy, which a second copy overwrites.
  ASSERT_EQ(platform::SetFileMode(source, 0444), 0u);
  EXPECT_EQ(CopyOutcome(source, copy), "ok");
  EXPECT_EQ(ModeOf(copy), 0444u);
  ASSERT_EQ(platform::SetFileMode(source, 0644), 0u);
  sltest::WriteFile(source, "short");
  // The destination is read-only at 0444 here, yet the copy replaces its contents. The shorter
  // result also shows that none of the old 1000 bytes remain past the new end.
  EXPECT_EQ(CopyOutcome(source, copy), "ok");
  EXPECT_EQ(sltest::ReadFile(copy), "short");

  // Given attributes replace the source's permissions.
  EXPECT_EQ(CopyOutcome(source, copy, kFileAttributeReadOnly | kFileAttributeArchive), "ok");
  EXPECT_EQ(ModeOf(copy) & 0222, 0u);

  // An empty source gives an empty copy.
  const QString empty = sltest::WriteFile("c/empty", "");
  EXPECT_EQ(CopyOutcome(empty, copy), "ok");
  EXPECT_EQ(QFileInfo(copy).size(), 0);
}

TEST(CopyFileKeepTimes, LeavesTheSameFileAlone) {
  const QString source = sltest::WriteFile("same/a.txt", "precious");
  const QString link = sltest::HomeFolder() + "/same/link.txt";
  // A relative symlink, a hard link and a path through "./" all name a.txt. A copy that opened the
  // destination for writing first would truncate the source through them.
  ASSERT_EQ(symlink("a.txt", QFile::encodeName(link).constData()), 0);
  const QString hard = sltest::HomeFolder() + "/same/hard.txt";
  ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(hard).constData()), 0);
  for (const QString& destination : QStringList{source, link, hard, sltest::HomeFolder() + "/same/./a.txt"}) {
    EXPECT_EQ(CopyOutcome(source, destination), "ok") << destination.toStdString();
    EXPECT_EQ(sltest::ReadFile(source), "precious") << destination.toStdString();
  }
}

TEST(CopyFileKeepTimes, ReportsEachFailureWithNameAndCode) {
  const QString home = sltest::HomeFolder();
  const QString source = sltest::WriteFile("e/src.txt", "data");
  sltest::MakeFolder("e/folder");
  // A socket exists as a file but cannot be opened.
  const QString socketPath = home + "/e/sock";
  // A bound Unix socket leaves a file on disk that open refuses.
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray nativeSocket = QFile::encodeName(socketPath);
  ASSERT_LT(size_t(nativeSocket.size()), sizeof address.sun_path);
  memcpy(address.sun_path, nativeSocket.constData(), size_t(nativeSocket.size()));
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    QString source, destination, expected;
  } cases[] = {
      {home + "/e/none", home + "/e/x", "2|File not found: \"" + home + "/e/none\""},
      {source, "", "2|File not found: \"\""},
      {socketPath, home + "/e/x", "21|Error opening \"" + socketPath + "\""},
      {"/proc/self/mem", home + "/e/x", "1117|Error reading from \"/proc/self/mem\""},
      {source, home + "/e/folder", "267|Error creating \"" + home + "/e/folder\""},
      {source, home + "/e/none/x", "2|Error creating \"" + home + "/e/none/x\""},
  };
  // A missing source and an empty destination give code 2, and the socket fails at opening.
  // /proc/self/mem opens, but reading its start fails with 1117, the code of
  // platform::kErrorIoDevice. A folder as destination gives 267, and a destination inside a
  // missing folder gives 2.
  for (const Case& c : cases) EXPECT_EQ(CopyOutcome(c.source, c.destination), c.expected);
  close(sock);
}

TEST(CopyStreamContents, ReportsReadWriteAndShortWriteFailures) {
  const QByteArray data = Pattern(100);
  {
    TFaultInjectingStream source(data);
    TFaultInjectingStream destination;
    // 100 bytes in 16-byte steps make six full blocks and one of 4.
    CopyStreamContents(source, destination, 16, "src", "dst");
    EXPECT_EQ(destination.Written(), data);
  }
  // Each case makes one side fail after 40 bytes.
  enum Fault { ReadError, WriteError, ShortWrite };
  struct Case {
    Fault fault;
    std::uint32_t code;
    const char* message;
  } cases[] = {
      {ReadError, 1117, "Error reading from \"src\""},
      {WriteError, 1117, "Error writing to \"dst\""},
      {ShortWrite, 112, "Error writing to \"dst\""},
  };
  for (const Case& c : cases) {
    TFaultInjectingStream source(data);
    TFaultInjectingStream destination;
    if (c.fault == ReadError) source.FailAfter(40, platform::kErrorIoDevice);
    if (c.fault == WriteError) destination.FailWriteAfter(40, platform::kErrorIoDevice);
    // FillAfter makes the destination's writes fall short after 40 bytes. A short write is
    // reported as code 112 with the writing message.
    if (c.fault == ShortWrite) destination.FillAfter(40);
    try {
      CopyStreamContents(source, destination, 16, "src", "dst");
      // Reached only if no ECopyError was thrown.
      ADD_FAILURE() << c.message;
    } catch (const ECopyError& error) {
      EXPECT_EQ(error.ErrorCode(), c.code);
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

// Runs inside a private mount namespace (see below) with a full and a read-only file system.
TEST(CopyFileKeepTimesSandbox, DISABLED_WriteErrorsOnFullAndReadOnlyFileSystems) {
  // The paths come from the outer test through the environment, because this test runs in a
  // separate process.
  const QString full = qEnvironmentVariable("SL_SANDBOX_FULL");
  const QString readOnly = qEnvironmentVariable("SL_SANDBOX_RO");
  const QString big = qEnvironmentVariable("SL_SANDBOX_BIG");
  ASSERT_FALSE(full.isEmpty() || readOnly.isEmpty() || big.isEmpty());
  // The 256 KiB file cannot fit on the 64 KiB tmpfs, so writing fails. On the read-only bind
  // mount, creating fails with 5 for an existing file and for a new one.
  EXPECT_EQ(CopyOutcome(big, full + "/big"), "112|Error writing to \"" + full + "/big\"");
  EXPECT_EQ(CopyOutcome(big, readOnly + "/existing"), "5|Error creating \"" + readOnly + "/existing\"");
  EXPECT_EQ(CopyOutcome(big, readOnly + "/new"), "5|Error creating \"" + readOnly + "/new\"");
}

TEST(CopyFileKeepTimes, WriteErrorsOnFullAndReadOnlyFileSystems) {
  // Mounting needs root; unshare gives the child its own mount table.
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a private mount namespace";
  const QString home = sltest::HomeFolder();
  const QString full = sltest::MakeFolder("ns/full");
  const QString readOnly = sltest::MakeFolder("ns/ro");
  sltest::WriteFile("ns/ro/existing", "old");
  const QString big = sltest::WriteFile("ns/big.bin", Pattern(256 * 1024));
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("SL_SANDBOX_FULL", full);
  environment.insert("SL_SANDBOX_RO", readOnly);
  environment.insert("SL_SANDBOX_BIG", big);
  process.setProcessEnvironment(environment);
  // $0 is this test binary, $1 is the folder that gets a 64 KiB tmpfs, and $2 is the folder
  // bind-mounted on itself and remounted read-only. The && chain stops at the first failed mount,
  // and exec then runs only the disabled sandbox test.
  const QString script =
      "mount -t tmpfs -o size=64k tmpfs \"$1\" && mount --bind \"$2\" \"$2\" && "
      "mount -o remount,bind,ro \"$2\" && exec \"$0\" --gtest_also_run_disabled_tests "
      "--gtest_filter=CopyFileKeepTimesSandbox.*";
  // Private propagation keeps the mounts from reaching the parent's namespace.
  process.start("unshare", {"--mount", "--propagation", "private", "sh", "-c", script,
                            QCoreApplication::applicationFilePath(), full, readOnly});
  if (!process.waitForStarted(10000)) GTEST_SKIP() << "unshare is not available";
  ASSERT_TRUE(process.waitForFinished(60000));
  const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
  if (output.contains("Operation not permitted")) GTEST_SKIP() << "mount namespaces are not permitted here";
  EXPECT_EQ(process.exitCode(), 0) << output.constData();
  // Checks that the single sandbox test ran and passed, since a filter that matched nothing would
  // also exit with 0.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
  // Nothing leaked out of the namespace.
  EXPECT_EQ(sltest::ReadFile(readOnly + "/existing"), "old");
  // The tmpfs hid full/big, so after the namespace ends the outer folder must not contain it.
  EXPECT_FALSE(QFile::exists(full + "/big"));
}

}  // namespace
