// The hopstart program without a display: exit statuses, the run log on standard output and
// the problems on standard error that would otherwise go unnoticed.
#include "hopstart/StarterSettings.h"

#include "mail/MailTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace hopstart;
using namespace sltest;

namespace {

RunResult Hopstart(const QStringList& arguments) { return RunProgram(BinaryPath("hopstart"), arguments); }

void RegisterEngine() {
  WriteFile("etc/Stowline6/registry.ini",
            "[Software\\Stowline6]\nProgram=" + QFile::encodeName(StandInEnginePath()) + "\n");
}

TEST(HopstartProgram, WithoutDisplayOnlyTheUnattendedRunStarts) {
  RegisterEngine();
  const RunResult result = Hopstart({"Nightly"});
  EXPECT_EQ(result.exitCode, 64);
  EXPECT_TRUE(result.err.contains("/force")) << result.err.constData();
  EXPECT_TRUE(result.out.isEmpty());
}

TEST(HopstartProgram, WithoutTheEngineNothingRunsAndNoLogIsWritten) {
  const RunResult result = Hopstart({"Nightly", "/force", "/logmode:1"});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_TRUE(result.err.contains("\"stowline\" not found on this system!")) << result.err.constData();
  EXPECT_FALSE(QFileInfo::exists(HomeFolder() + "/.config/Stowline6/hopstart.log"));
}

TEST(HopstartProgram, AQuestionNobodyCanAnswerIsAnErrorAndItsReportsFailLoudly) {
  RegisterEngine();
  const QString folder = MakeFolder("settings");
  QDir().mkpath(folder + "/hopstart.log");  // the log cannot be written
  TStarterSettings settings;
  TTaskProperties& group = settings.Groups[settings.AddGroup("Asking")];
  group.User = "keeper";
  group.AddTask(WriteFile("tasks/a.buj", "x"), true);
  settings.MailData = DefaultMailData();
  settings.MailData.SMTP = "127.0.0.1";
  settings.MailData.Port = ClosedPort();
  settings.MailData.Recipients = "ops@example.org";
  settings.MailData.Enabled = true;
  SaveStarterSettings(folder + "/hopstart.ini", settings, "hopstart");

  const RunResult result = Hopstart({"Asking", "/force", "/logmode:1", "/ini:" + folder + "/"});
  EXPECT_EQ(result.exitCode, 2);
  const QString out = QString::fromUtf8(result.out);
  EXPECT_TRUE(out.contains("  ->  Backup group: Asking - User name: keeper\n  *** Canceled by user\n"))
      << result.out.constData();
  EXPECT_TRUE(out.contains("  ==> End: "));
  const QString err = QString::fromUtf8(result.err);
  EXPECT_TRUE(err.contains("to start the backups of group \"Asking\"")) << result.err.constData();
  EXPECT_TRUE(err.contains("The log file \"" + folder + "/hopstart.log\" could not be written:"));
  EXPECT_TRUE(err.contains("The error report could not be sent:"));
}

TEST(HopstartProgram, ARefusedLogonCountsAnError) {
  RegisterEngine();
  TStarterSettings settings;
  TTaskProperties& group = settings.Groups[settings.AddGroup("Nightly")];
  group.User = "no-such-user-sltest";
  group.Pwd = "whatever";
  group.PwdPrompt = false;
  group.AddTask(WriteFile("tasks/a.buj", "x"), true);
  SaveStarterSettings(HomeFolder() + "/.config/Stowline6/hopstart.ini", settings, "hopstart");

  const RunResult result = Hopstart({"nightly", "/f"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(
      result.out.contains("  *** Error on starting Stowline: The user name or password is incorrect. (0x0000052e)\n"))
      << result.out.constData();
}

}  // namespace
