/*
 * Drives the gzip and zip commands of sltool and checks the archives with the system gzip tool and
 * Python's zipfile module. The tests cover the stored name, modification time and contents. They
 * check exit 1 with a message for system errors, exit 2 for bad arguments, and refusal when the
 * destination is the source under another path. A write that fails part way under a file size
 * limit must leave no partial file and must keep any old destination.
 */
#include "support/FaultInjectingStream.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

TEST(SltoolCompress, GZipAndZipKeepNameTimeAndContents) {
  const QByteArray data = Generated(TGenerated::Text, 400000);
  const QString source = WriteFile(QString::fromUtf8("Grüße.txt"), data);
  // A fixed UTC time that both archives must carry over; zipfile reports it back as (2023, 1, 2,
  // 3, 4, 6).
  const QDateTime time(QDate(2023, 1, 2), QTime(3, 4, 6), Qt::UTC);
  {
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
  }
  const QString gz = HomeFolder() + "/out.gz";
  const RunResult gzip = Sltool({"gzip", source, gz});
  ASSERT_EQ(gzip.exitCode, 0) << gzip.err.constData();
  EXPECT_TRUE(gzip.out.startsWith("ratio ") && gzip.out.endsWith(" %\n")) << gzip.out.constData();
  EXPECT_EQ(QFileInfo(gz).lastModified().toUTC(), time);
  // From byte 32 on, the gzip file must hold the source name in Latin-1, with ü as \xFC and ß as
  // \xDF, not in UTF-8.
  EXPECT_TRUE(
      ReadFile(gz).mid(32).startsWith("Gr\xFC\xDF"
                                      "e.txt"));
  // The system gzip tool must decompress the result to exactly the original bytes.
  EXPECT_EQ(RunProgram("gzip", {"-dc", gz}).out, data);

  for (const bool store : {false, true}) {
    const QString zip = HomeFolder() + (store ? "/stored.zip" : "/out.zip");
    QStringList arguments{"zip", source, zip};
    if (store) arguments << "--store";
    const RunResult run = Sltool(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    if (store) {
      // A stored entry is not compressed, so the printed ratio is exactly 100.0 %.
      EXPECT_EQ(run.out, "ratio 100.0 %\n");
    }
    const RunResult python = RunPython(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "[i] = z.infolist()\n"
        "assert z.read(i) == open(sys.argv[2], 'rb').read()\n"
        "print(i.filename == 'Grüße.txt', i.compress_type, i.date_time)\n",
        {zip, source});
    // zipfile reports compress_type 0 for a stored entry and 8 for a deflated one. The entry name
    // must equal "Grüße.txt" and the contents must equal the source.
    EXPECT_EQ(python.out.trimmed(), store ? "True 0 (2023, 1, 2, 3, 4, 6)" : "True 8 (2023, 1, 2, 3, 4, 6)")
        << python.err.constData();
  }
}

TEST(SltoolCompress, FailuresPrintTheErrorAndExit1) {
  const QString source = WriteFile("a.txt", "abc");
  // A missing source gives exit 1, and the message text checked below must appear on stderr.
  const RunResult missing = Sltool({"gzip", HomeFolder() + "/none.txt", HomeFolder() + "/x.gz"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("The system cannot find the file specified.")) << missing.err.constData();

  const RunResult noFolder = Sltool({"zip", source, HomeFolder() + "/no/such/folder/a.zip"});
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_TRUE(noFolder.err.contains("System error: ")) << noFolder.err.constData();

  // Too few arguments, and --store given to gzip, are usage errors with exit 2.
  EXPECT_EQ(Sltool({"zip", source}).exitCode, 2);
  EXPECT_EQ(Sltool({"gzip", source, "b", "--store"}).exitCode, 2);
}

TEST(SltoolCompress, RefusesToWriteOverItsSource) {
  const QByteArray data = "the only copy\n";
  const QString source = WriteFile("same/a.txt", data);
  const QString link = HomeFolder() + "/same/link.txt";
  const QString hard = HomeFolder() + "/same/hard.txt";
  // The destination is tried as the same path, a symbolic link, a hard link and a path through
  // ".."; each must be recognised as the source.
  ASSERT_TRUE(QFile::link(source, link));
  ASSERT_EQ(RunProgram("ln", {source, hard}).exitCode, 0);
  for (const char* command : {"gzip", "zip"})
    for (const QString& dest : QStringList{source, link, hard, HomeFolder() + "/same/../same/a.txt"}) {
      SCOPED_TRACE(std::string(command) + " " + dest.toStdString());
      const RunResult run = Sltool({command, source, dest});
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_TRUE(run.err.contains("source and destination are the same file")) << run.err.constData();
      EXPECT_EQ(ReadFile(source), data);
    }
  // Only a.txt and its two links remain, so no refused run left a file behind.
  EXPECT_EQ(QDir(HomeFolder() + "/same").entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(SltoolCompress, AFullDiskLeavesNoPartialFileAndKeepsTheOldOne) {
  const QByteArray data = Generated(TGenerated::Random, 600000);
  const QString source = WriteFile("big.bin", data);
  const QString folder = MakeFolder("out");
  const QByteArray old = "previous good copy";
  struct Case {
    const char* command;
    bool existing;
  } cases[] = {{"gzip", false}, {"gzip", true}, {"zip", false}, {"zip", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + (c.existing ? " over an old copy" : " new"));
    const QString dest = folder + "/big." + c.command;
    // Empties the folder before each case so the count at the end reflects this run only.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) QFile::remove(folder + u'/' + name);
    if (c.existing) WriteFile("out/big." + QString::fromLatin1(c.command), old);
    RunResult run;
    {
      // The limit holds only for this one run and is dropped before the checks below read and
      // compare files.
      const ScopedFileSizeLimit limit(100000);
      run = Sltool({c.command, source, dest});
    }
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    // The error text must name the destination path.
    EXPECT_TRUE(run.err.contains(dest.toUtf8())) << run.err.constData();
    if (c.existing)
      EXPECT_EQ(ReadFile(dest), old);
    else
      EXPECT_FALSE(QFileInfo::exists(dest));
    // A count of 0, or 1 over an old copy, means no temporary or partial file is left next to the
    // destination.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), c.existing ? 1 : 0);
  }
  // Without the limit the same run replaces the old copy.
  ASSERT_EQ(Sltool({"gzip", source, folder + "/big.gzip"}).exitCode, 0);
  // Without the limit, the same command writes a full archive that the system gzip decompresses
  // back to the data.
  EXPECT_EQ(RunProgram("gzip", {"-dc", folder + "/big.gzip"}).out, data);
}

}  // namespace
