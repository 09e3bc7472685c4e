// The rotaplan program on a private Xvfb: without a name its window opens; with the name of
// a silent schedule it starts the engine and ends without a window.
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "support/ProgramOnX.h"
#include "support/XvfbServer.h"

#include "common/IniFileUtils.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

// The title that WaitForWindow and WindowShownUntilEnd match against. Both tests depend on it
// naming the planner's main window.
const QString kTitle = "Configure backup schedules";

class RotaplanProgramWindow : public testing::Test {
protected:
  // Each test starts with three files in its home. registry.ini has a Program entry naming the
  // engine executable, there is a task file, and rotaplan.ini holds one schedule named Docs with
  // Silent=1, which the second test starts by name.
  void SetUp() override {
    ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb did not start (Debian package xvfb)";
    WriteFile("etc/Stowline6/registry.ini",
              "[Software\\Stowline6]\nProgram=" + QFile::encodeName(StandInEnginePath()) + "\n");
    const QString task = WriteFile("Documents/Stowline/Docs.buj", "x");
    const QString folder = HomeFolder() + "/.config/Stowline6/";
    QDir().mkpath(folder);
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(folder + "rotaplan.ini", true);
    // Task holds the full path returned by WriteFile. That is why the engine's record later
    // contains "Docs.buj".
    ini.SetText("[Config]\nCount=1\n[Sched00]\nName=Docs\nTask=" + task + "\nCycles=2\nSteps=5\nSilent=1\n");
    ini.UpdateFile();
  }

  static void Start(QProcess& process, const QStringList& arguments) {
    // The systemctl and loginctl variables point to /bin/false, so calls through them fail.
    // STOWLINE_STANDIN_RECORD names the file that the second test polls once the program has
    // ended.
    StartOnX(process, "rotaplan", arguments,
             {{"STOWLINE_SYSTEMCTL", "/bin/false"},
              {"STOWLINE_LOGINCTL", "/bin/false"},
              {"STOWLINE_STANDIN_RECORD", HomeFolder() + "/record.jsonl"}});
  }

  // Constructed before SetUp runs. An empty Display means the server did not come up, and every
  // test stops there.
  XvfbServer xvfb;
};

TEST_F(RotaplanProgramWindow, WithoutNameOpensItsWindow) {
  QProcess program;
  Start(program, {});
  // On failure, the current window tree and the program's error output are printed to help
  // diagnose it.
  EXPECT_TRUE(WaitForWindow(kTitle)) << WindowTree().toStdString() << program.readAllStandardError().constData();
  EXPECT_EQ(program.state(), QProcess::Running);
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(10000));
}

TEST_F(RotaplanProgramWindow, SilentScheduleRunsWithoutWindow) {
  QProcess program;
  Start(program, {"Docs"});
  // Returns whether the titled window appeared before the process ended. The ASSERT below makes
  // sure the process really did end.
  const bool listed = WindowShownUntilEnd(program, kTitle);
  ASSERT_EQ(program.state(), QProcess::NotRunning);
  EXPECT_FALSE(listed);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().constData();
  // The engine goes on after the program has ended: wait for its record.
  QByteArray record;
  // Re-reads the whole file every 50 ms for up to 20 s, because the engine may still be writing
  // after the program has exited.
  for (QDeadlineTimer deadline(20000); !record.contains("Docs.buj") && !deadline.hasExpired(); QThread::msleep(50)) {
    QFile file(HomeFolder() + "/record.jsonl");
    if (file.open(QIODevice::ReadOnly)) record = file.readAll();
  }
  EXPECT_TRUE(record.contains("Docs.buj")) << record.constData();
}

}  // namespace
