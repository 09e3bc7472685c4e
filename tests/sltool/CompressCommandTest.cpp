#include "support/FaultInjectingStream.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

TEST(SltoolCompress, GZipAndZipKeepNameTimeAndContents) {
  const QByteArray data = Generated(TGenerated::Text, 400000);
  const QString source = WriteFile(QString::fromUtf8("Grüße.txt"), data);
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
  EXPECT_TRUE(
      ReadFile(gz).mid(32).startsWith("Gr\xFC\xDF"
                                      "e.txt"));
  EXPECT_EQ(RunProgram("gzip", {"-dc", gz}).out, data);

  for (const bool store : {false, true}) {
    const QString zip = HomeFolder() + (store ? "/stored.zip" : "/out.zip");
    QStringList arguments{"zip", source, zip};
    if (store) arguments << "--store";
    const RunResult run = Sltool(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    if (store) {
      EXPECT_EQ(run.out, "ratio 100.0 %\n");
    }
    const RunResult python = RunPython(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "[i] = z.infolist()\n"
        "assert z.read(i) == open(sys.argv[2], 'rb').read()\n"
        "print(i.filename == 'Grüße.txt', i.compress_type, i.date_time)\n",
        {zip, source});
    EXPECT_EQ(python.out.trimmed(), store ? "True 0 (2023, 1, 2, 3, 4, 6)" : "True 8 (2023, 1, 2, 3, 4, 6)")
        << python.err.constData();
  }
}

TEST(SltoolCompress, FailuresPrintTheErrorAndExit1) {
  const QString source = WriteFile("a.txt", "abc");
  const RunResult missing = Sltool({"gzip", HomeFolder() + "/none.txt", HomeFolder() + "/x.gz"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("The system cannot find the file specified.")) << missing.err.constData();

  const RunResult noFolder = Sltool({"zip", source, HomeFolder() + "/no/such/folder/a.zip"});
  EXPECT_EQ(noFolder.exitCode, 1);
  EXPECT_TRUE(noFolder.err.contains("System error: ")) << noFolder.err.constData();

  EXPECT_EQ(Sltool({"zip", source}).exitCode, 2);
  EXPECT_EQ(Sltool({"gzip", source, "b", "--store"}).exitCode, 2);
}

}  // namespace
