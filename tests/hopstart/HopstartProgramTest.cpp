// The hopstart program without a display: exit statuses, the run log on standard output and
// the problems on standard error that would otherwise go unnoticed.
#include "hopstart/StarterSettings.h"

#include "mail/MailTestSupport.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "support/ThrowawayAccount.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace hopstart;
using namespace sltest;

namespace {

// Runs the built hopstart binary as a child process and returns its exit code and captured output.
RunResult Hopstart(const QStringList& arguments) { return RunProgram(BinaryPath("hopstart"), arguments); }

void RegisterEngine() {
  // Registers the engine program itself, with no wrapper script, so "fail<N>" in a path has no
  // effect here.
  WriteFile("etc/Stowline6/registry.ini",
            "[Software\\Stowline6]\nProgram=" + QFile::encodeName(StandInEnginePath()) + "\n");
}

// Without a display and without /force, the test expects exit 64, a message on standard error
// naming /force, and nothing on standard output.
TEST(HopstartProgram, WithoutDisplayOnlyTheUnattendedRunStarts) {
  RegisterEngine();
  const RunResult result = Hopstart({"Nightly"});
  EXPECT_EQ(result.exitCode, 64);
  EXPECT_TRUE(result.err.contains("/force")) << result.err.constData();
  EXPECT_TRUE(result.out.isEmpty());
}

TEST(HopstartProgram, WithoutTheEngineNothingRunsAndNoLogIsWritten) {
  // With no registry.ini, the run stops with exit 3 before any log is opened, so even /logmode:1
  // leaves no log file. /lang:de changes the language of the message.
  const RunResult result = Hopstart({"Nightly", "/force", "/logmode:1"});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_TRUE(result.err.contains("\"stowline\" not found on this system!")) << result.err.constData();
  EXPECT_FALSE(QFileInfo::exists(HomeFolder() + "/.config/Stowline6/hopstart.log"));
  const RunResult german = Hopstart({"Nightly", "/force", "/lang:de"});
  EXPECT_TRUE(german.err.contains("\"stowline\" wurde auf diesem System nicht gefunden!")) << german.err.constData();
}

// The group has neither a password nor any way to answer the question, so it ends as "Canceled by
// user" with exit 2. The log path is a directory and the mail goes to a closed port. Both
// failures, and the question itself, must show up on standard error.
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

  // With /ini:<folder>/, the settings are read from hopstart.ini in that folder and the log is
  // written there, as the expected error message shows.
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

  // The account does not exist, so the logon is refused and the run exits with 1. The group name
  // matches without regard to case, and "/f" stands for /force.
  const RunResult result = Hopstart({"nightly", "/f"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(
      result.out.contains("  *** Error on starting Stowline: The user name or password is incorrect. (0x0000052e)\n"))
      << result.out.constData();
}

// The whole unattended form as an ordinary account: the group's account is another one,
// so the engine starts through su with the group's enciphered password.
TEST(HopstartProgram, UnattendedRunOfAnOrdinaryAccountStartsTheEngineAsTheGroupsAccount) {
  // Creating accounts needs root, so without it the test is skipped.
  if (!CanMakeAccounts()) GTEST_SKIP() << kNeedsRoot;
  const QString password = "Engine's p@ss word";
  ThrowawayAccount runner{"runner-password"};
  ThrowawayAccount target{password};
  ASSERT_TRUE(runner.Ok() && target.Ok());
  SharedFolder shared;
  // The engine appends its uid and then each argument, one per line, to engine.txt beside itself.
  const QString engine =
      shared.Script("stowline.sh",
                    "#!/bin/sh\n{ echo \"uid=$(id -u)\"; for a in \"$@\"; do echo \"arg=$a\"; done; } "
                    ">> \"$(dirname \"$0\")/engine.txt\"\n");
  WriteFile(shared.Path() + "/etc/Stowline6/registry.ini",
            "[Software\\Stowline6]\nProgram=" + QFile::encodeName(engine) + "\n");
  const QString task = WriteFile(shared.Path() + "/tasks/nightly task.buj", "task");
  TStarterSettings settings;
  TTaskProperties& group = settings.Groups[settings.AddGroup("Nightly")];
  group.User = target.Name();
  group.Pwd = password;
  group.PwdPrompt = false;
  group.AddTask(task, true);
  const QString settingsFolder = runner.Home() + "/.config/Stowline6";
  SaveStarterSettings(settingsFolder + "/hopstart.ini", settings, "hopstart");
  // The runner account must own its config folder so that hopstart, run as the runner, can read
  // the ini and write the log.
  ASSERT_EQ(RunProgram("chown", {"-R", runner.Name() + ":", runner.Home() + "/.config"}).exitCode, 0);

  // env -i clears the environment. STOWLINE_SYSCONFDIR points at the shared etc folder that holds
  // registry.ini.
  const RunResult result = RunProgram("runuser", {"-u", runner.Name(), "--", "env", "-i", "HOME=" + runner.Home(),
                                                  "PATH=/usr/bin:/bin", "STOWLINE_SYSCONFDIR=" + shared.Path() + "/etc",
                                                  BinaryPath("hopstart"), "Nightly", "/force", "/logmode:1"});
  EXPECT_EQ(result.exitCode, 0) << result.out.constData() << result.err.constData();
  EXPECT_TRUE(
      QString::fromUtf8(result.out).contains("  ->  Backup group: Nightly - User name: " + target.Name() + "\n"));
  const QStringList engineRun = QString::fromUtf8(ReadFile(shared.Path() + "/engine.txt")).split(u'\n');
  // The first recorded line is the uid, which must be the target's: the engine ran as the group's
  // account, not as the runner.
  EXPECT_EQ(engineRun.value(0), "uid=" + QString::number(target.Uid()));
  EXPECT_TRUE(engineRun.contains("arg=/startapp:hopstart"));
  EXPECT_TRUE(engineRun.contains("arg=" + task));
  const QString log = QString::fromUtf8(ReadFile(settingsFolder + "/hopstart.log"));
  EXPECT_TRUE(log.contains("Backup task: " + task));
  // The password, with its blank and apostrophe, must not appear in the log.
  EXPECT_FALSE(log.contains(password));
}

}  // namespace
