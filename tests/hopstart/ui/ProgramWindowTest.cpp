// The hopstart program on a private Xvfb: without "force" its window opens; with it no
// window appears and the run ends as it does without a display.
#include "hopstart/StarterSettings.h"

#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "support/ProgramOnX.h"
#include "support/XvfbServer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

const QString kTitle = "Start Stowline under different user account";

class ProgramWindow : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb did not start (Debian package xvfb)";
    WriteFile("etc/Stowline6/registry.ini",
              "[Software\\Stowline6]\nProgram=" + QFile::encodeName(StandInEnginePath()) + "\n");
    hopstart::TStarterSettings settings;
    hopstart::TTaskProperties& group = settings.Groups[settings.AddGroup("Daily")];
    group.User = "backup";
    group.Pwd = "pw";
    group.PwdPrompt = false;
    group.AddTask(WriteFile("tasks/a.buj", "x"), true);
    hopstart::SaveStarterSettings(HomeFolder() + "/.config/Stowline6/hopstart.ini", settings, "hopstart");
  }

  // The program on the X server; the service manager's tools are stand-ins that do nothing.
  static void Start(QProcess& process, const QStringList& arguments) {
    StartOnX(process, "hopstart", arguments,
             {{"STOWLINE_SYSTEMCTL", "/bin/false"},
              {"STOWLINE_LOGINCTL", "/bin/false"},
              {"STOWLINE_STANDIN_RECORD", HomeFolder() + "/record.jsonl"}});
  }

  // The run log without its times.
  static QString Timeless(const QByteArray& out) {
    static const QRegularExpression time(": \\S+ \\S+$", QRegularExpression::MultilineOption);
    return QString::fromUtf8(out).replace(time, ": TIME");
  }

  XvfbServer xvfb;
};

TEST_F(ProgramWindow, OpensItsWindow) {
  QProcess program;
  Start(program, {});
  EXPECT_TRUE(WaitForWindow(kTitle));
  EXPECT_EQ(program.state(), QProcess::Running);
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(10000));
}

TEST_F(ProgramWindow, AnUnattendedRunShowsNoWindowAndEndsAsWithoutDisplay) {
  // The account is not on this machine: the run ends with the refused logon it reports.
  const RunResult headless = RunProgram(BinaryPath("hopstart"), {"Daily", "/force"});
  ASSERT_TRUE(Timeless(headless.out).contains("  ->  Backup group: Daily - User name: backup\n"))
      << headless.out.constData() << headless.err.constData();

  QProcess program;
  Start(program, {"Daily", "/force"});
  const bool listed = WindowShownUntilEnd(program, kTitle);
  ASSERT_EQ(program.state(), QProcess::NotRunning);
  EXPECT_FALSE(listed);
  EXPECT_EQ(program.exitCode(), headless.exitCode);
  EXPECT_EQ(Timeless(program.readAllStandardOutput()), Timeless(headless.out));
}

}  // namespace
