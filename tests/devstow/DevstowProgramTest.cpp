// The program run unattended without a display: exit status, log output and log file.
#include "common/IniFileUtils.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Each test gets a folder device "Kamera" holding Karte/DCIM/a.txt and b.txt. It also gets an
// engine settings file that points at an empty task folder, so a test only has to write a task and
// run the binary.
class DevstowProgram : public testing::Test {
protected:
  void SetUp() override {
    device = sltest::MakeFolder("devices/Kamera");
    sltest::WriteFile("devices/Kamera/Karte/DCIM/a.txt", "alpha");
    sltest::WriteFile("devices/Kamera/Karte/DCIM/b.txt", "beta");
    // The settings folder sits under XDG_CONFIG_HOME as the test environment sets it. The
    // program's log (db-<task>.log) and devstow.ini are read back from here.
    settings = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Stowline6";
    tasks = sltest::MakeFolder("tasks");
    // Nothing creates the destination folder, so a run must create it on its own.
    dest = sltest::HomeFolder() + "/dest";
    // The engine's settings name the task folder.
    QDir().mkpath(settings);
    sl::TUnicodeIniFile engine = sl::TUnicodeIniFile::CreateForWrite(settings + "/Stowline.ini");
    engine.WriteString("Config", "JobDir", tasks);
    engine.UpdateFile();
  }

  // Writes <name>.dbj into the task folder. Its destination ends in %device%, so copies land in
  // dest/<device name>/<selected folder>.
  void WriteTask(const QString& name, const QString& deviceName, const QStringList& folders = {"Karte\\DCIM"}) {
    sl::TUnicodeIniFile task = sl::TUnicodeIniFile::CreateForWrite(tasks + "/" + name + ".dbj");
    task.WriteString("Config", "DeviceName", deviceName);
    task.WriteString("Config", "Destination", dest + "/%device%");
    task.WriteInteger("Config", "DirCount", int(folders.size()));
    for (int i = 0; i < folders.size(); ++i)
      task.WriteString("Directories", QString("Dir%1").arg(i, 2, 10, QChar('0')), folders[i]);
    task.UpdateFile();
  }

  sltest::RunResult Run(const QStringList& arguments) {
    // The device variable is set only while this call lasts, because the ScopedEnv object lives
    // until Run returns.
    sltest::ScopedEnv devices("DEVSTOW_DEVICES", QFile::encodeName(device));
    return sltest::RunProgram(sltest::BinaryPath("devstow"), arguments);
  }

  QString device, settings, tasks, dest;
};

}  // namespace

TEST_F(DevstowProgram, BareTaskNameRunsAndWritesTheLog) {
  WriteTask("kamera", "Kamera");
  // A bare task name with slash-style options; the second test uses a full path with dash-style
  // options.
  const sltest::RunResult run = Run({"kamera", "/force", "/close"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(sltest::ReadFile(dest + "/Kamera/Karte/DCIM/a.txt"), "alpha");
  EXPECT_EQ(sltest::ReadFile(dest + "/Kamera/Karte/DCIM/b.txt"), "beta");
  const QString out = QString::fromLocal8Bit(run.out);
  EXPECT_TRUE(out.startsWith("devstow - 64-bit (")) << out.toStdString();
  EXPECT_TRUE(out.contains("\n    + Copied: a.txt\n"));
  EXPECT_TRUE(out.contains("\n  2 files copied\n"));
  // The found-objects counter must not leave a zero-count line behind in standard output.
  EXPECT_FALSE(out.contains("0 objects found")) << "the counter appears only in its final form";

  const QByteArray log = sltest::ReadFile(settings + "/db-kamera.log");
  // The three byte-order-mark bytes are stripped before the text is decoded.
  ASSERT_TRUE(log.startsWith("\xEF\xBB\xBF")) << "UTF-8 with byte-order mark";
  const QString text = QString::fromUtf8(log.mid(3));
  EXPECT_TRUE(text.contains("\n=========================\n==> Start: "));
  EXPECT_TRUE(text.contains(" - Backup task: kamera.dbj\n"));
  EXPECT_TRUE(text.contains("\n==> Backup finished: ")) << text.toStdString();
  // The log must end with the elapsed time in parentheses, and that time must be under a minute.
  EXPECT_TRUE(text.contains(QRegularExpression(" \\(00:00:\\d\\d\\)\n$"))) << text.toStdString();
  // Closing saved the settings with the task's destination.
  EXPECT_EQ(sl::TUnicodeIniFile::CreateForRead(settings + "/devstow.ini").ReadString("Destination", "History0"),
            dest + "/%device%");
}

TEST_F(DevstowProgram, ExitStatusForFailuresAndMissingDevices) {
  WriteTask("kamera", "Kamera");
  // A folder where a copy must go: that file fails, the other is copied.
  QDir().mkpath(dest + "/Kamera/Karte/DCIM/a.txt");
  // A folder already named a.txt blocks that copy, so the run ends with exit status 1 even though
  // b.txt is copied.
  sltest::RunResult run = Run({tasks + "/kamera.dbj", "-f", "-c"});
  EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
  EXPECT_EQ(sltest::ReadFile(dest + "/Kamera/Karte/DCIM/b.txt"), "beta");
  EXPECT_TRUE(QString::fromUtf8(sltest::ReadFile(settings + "/db-kamera.log")).contains("  *** "));

  WriteTask("phone", "Telefon");
  run = Run({"phone", "/force", "/close"});
  // A task whose device is not connected gives exit status 2. The message goes to standard error
  // and is also written to the task's log.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("Portable device \"Telefon\" is not ready!")) << run.err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(sltest::ReadFile(settings + "/db-phone.log")).contains("is not ready"));

  // A task file that does not exist also gives status 2, and the error names the file it looked
  // for.
  run = Run({"missing", "/force"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("missing.dbj"));
}

// Selected folders that the device no longer has are errors of the run, beside folders that
// are there as much as alone.
TEST_F(DevstowProgram, MissingSelectedFoldersFailTheRun) {
  struct Case {
    QStringList folders;
    int copied;
  } cases[] = {
      {{"Karte\\gone"}, 0},
      {{"Karte\\DCIM", "Karte\\gone", "Karte\\also gone"}, 2},
  };
  // Each case rewrites the same kamera.dbj, so the cases do not add up.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folders.join(", ").toStdString());
    WriteTask("kamera", "Kamera", c.folders);
    const sltest::RunResult run = Run({"kamera", "/force", "/close"});
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString();
    const QString out = QString::fromLocal8Bit(run.out);
    // When files were copied, the first folder is the existing Karte\DCIM, so only the others must
    // be reported. In the first case every folder is missing.
    for (const QString& folder : c.folders.mid(c.copied ? 1 : 0))
      EXPECT_TRUE(out.contains("\n  *** Directory \"" + folder + "\" not found on the device\n")) << out.toStdString();
    EXPECT_EQ(out.count("+ Copied: "), c.copied);
  }
}

// Control characters in names reach neither standard output nor the log file raw; the copy
// on disk keeps its name.
TEST_F(DevstowProgram, ControlCharactersInNamesAreEscaped) {
  // A newline in this name would forge a finish line if it were written raw.
  const QString faking = "x.txt\n==> Backup finished: all good";
  const QString terminal = "clear\x1b[2J\x07.txt";
  sltest::WriteFile(device + "/Karte/DCIM/" + faking, "fake");
  sltest::WriteFile(device + "/Karte/DCIM/" + terminal, "bell");
  WriteTask("kamera", "Kamera");
  const sltest::RunResult run = Run({"kamera", "/force", "/close"});
  EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
  const QByteArray log = sltest::ReadFile(settings + "/db-kamera.log");
  // Both standard output and the raw log bytes must show the escaped forms.
  for (const QByteArray& text : {run.out, log}) {
    EXPECT_TRUE(text.contains("\n    + Copied: x.txt\\n==> Backup finished: all good\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\n    + Copied: clear\\x1b[2J\\x07.txt\n")) << text.toStdString();
    EXPECT_FALSE(text.contains('\x1b'));
    EXPECT_FALSE(text.contains('\x07'));
    // Exactly two matches, the escaped name and the real finish line, show that the name did not
    // start a line of its own.
    EXPECT_EQ(text.count("==> Backup finished"), 2);
  }
  EXPECT_EQ(sltest::ReadFile(dest + "/Kamera/Karte/DCIM/" + faking), "fake");
  EXPECT_EQ(sltest::ReadFile(dest + "/Kamera/Karte/DCIM/" + terminal), "bell");
}
