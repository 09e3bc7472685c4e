// The scheduled task's arguments and the desktop launcher: a profile name with blanks must
// reach the unattended run whole.
#include "MailcoveFixtures.h"

#include "common/CommandLine.h"
#include "mailcove/MailcoveConfig.h"
#include "mailcove/MailcoveLinks.h"
#include "support/DesktopExec.h"
#include "support/TestEnvironment.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace mailcove;
using namespace mctest;

namespace {

// Each name, including one with a tab and one with quotes, must come back from SplitCommandLine as
// a single argument and be parsed as the profile of a forced run.
TEST(ProfileArguments, EveryProfileNameComesBackWhole) {
  for (const QString& name : {QString("Work"), QString("My Mail"), QString("Tab\tName"), QString("Say \"hi\"")}) {
    // The options string begins with a blank and is appended as given, so the name's quoting alone
    // keeps it apart.
    const QStringList split = sl::SplitCommandLine(ProfileArguments(name, " /prompt:error /force"));
    EXPECT_EQ(split, QStringList({name, "/prompt:error", "/force"})) << name.toStdString();
    const TMailcoveCommandLine line = ParseMailcoveCommandLine(split);
    EXPECT_EQ(line.Profile, name);
    EXPECT_TRUE(line.Force);
  }
}

// Task arguments carry the profile and the window's status choices, stError as /prompt:error, 12
// as /wait:12 and StatusOnTop as /status:ontop, but no /force.
TEST(ProfileArguments, ScheduledTaskCarriesTheProfileAndTheWindowsStatusOptions) {
  MakeThunderbird(NativeDir(),
                  "[Profile0]\nName=My Mail\nIsRelative=1\nPath=Profiles/ef56.mine\nDefault=1\n\n"
                  "[General]\nStartWithLastProfile=1\nVersion=2\n",
                  {"Profiles/ef56.mine"});
  UseStandInEngine();
  CoreRig rig;
  TMailcoveCore& core = rig.Create({"My Mail"});
  ASSERT_EQ(core.State().MailProfile, "My Mail");
  core.Settings().StatusWindow = stError;
  core.Settings().WaitTime = 12;
  core.Settings().StatusOnTop = true;
  EXPECT_EQ(sl::SplitCommandLine(core.TaskArguments()),
            QStringList({"My Mail", "/prompt:error", "/wait:12", "/status:ontop"}));
}

TEST(BackupLauncher, ExecStartsMailcoveForTheWholeProfileName) {
  const QString desktop = Home() + "/Desktop";
  QDir().mkpath(desktop);
  TBackupLauncher launcher;
  // BackupLauncherFile adds ".desktop" to the given name, as the check after creation shows.
  launcher.LinkFile = BackupLauncherFile(desktop, "Backup tb-My Mail");
  launcher.Program = "/usr/bin/mailcove";
  launcher.Profile = "My Mail";
  // The trailing blank must not turn into an empty argument in the Exec line.
  launcher.Options = "/prompt:quiet /status:normal /force ";
  launcher.Description = "Thunderbird mail backup: My Mail";
  launcher.WorkDir = Home() + "/Documents/Stowline";
  ASSERT_EQ(CreateBackupLauncher(launcher), 0u);
  EXPECT_EQ(launcher.LinkFile, desktop + "/Backup tb-My Mail.desktop");

  // The Exec line is split as a desktop launcher would split it: the program first, then the
  // profile as one argument, then the options.
  const QStringList exec = sltest::ExecArguments(QString::fromUtf8(sltest::ReadFile(launcher.LinkFile)));
  EXPECT_EQ(exec, QStringList({"/usr/bin/mailcove", "My Mail", "/prompt:quiet", "/status:normal", "/force"}));
  const TMailcoveCommandLine line = ParseMailcoveCommandLine(exec.mid(1));
  EXPECT_EQ(line.Profile, "My Mail");
  EXPECT_TRUE(line.Force);
  EXPECT_EQ(line.StatusPrompt, stQuiet);

  // The launcher file must also pass desktop-file-validate, which gets up to 30 seconds to finish.
  QProcess validate;
  validate.start("desktop-file-validate", {launcher.LinkFile});
  ASSERT_TRUE(validate.waitForFinished(30000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

}  // namespace
