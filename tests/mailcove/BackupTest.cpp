// The backup and the unattended backup (/force) against the stand-in engine: engine
// arguments, the task file as python3 reads it, the profile map, the action after the run
// on the fake power service, and the failures that start nothing.
#include "MailcoveFixtures.h"

#include "common/Crypt.h"
#include "common/IniFileUtils.h"
#include "engine/TaskFiles.h"
#include "support/FakePower.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace mailcove;
using namespace mctest;

namespace {

// Fixture shared by the backup tests: each test gets the two native profiles and a fresh engine
// record, and the fields below are the paths the assertions compare against.
class Backup : public testing::Test {
protected:
  void SetUp() override {
    MakeNativeTwoProfiles();
    // The returned value is what EngineRuns reads later to list each time the engine was started,
    // so an empty list proves nothing was launched.
    record = UseStandInEngine();
    backup = Home() + "/backup";
    // Task files are expected here, named tb-, then the profile name, then .buj.
    tasks = Home() + "/Documents/Stowline";
    // Folder of the default profile, compared with Dir000/Source and with the profile map entry.
    profile = NativeDir() + "/Profiles/ab12.default-release";
  }

  // The settings as the window left them: another profile last used, a backup folder.
  QString WriteWindowSettings() {
    const QString file = Home() + "/.config/Stowline6/mailcove.ini";
    // The settings folder may not exist yet in a fresh home, so it is made before the file is
    // written into it.
    QDir().mkpath(Home() + "/.config/Stowline6");
    TMailcoveSettings settings;
    settings.MailProfile = "Work";
    settings.BackupDirectory = Home() + "/window-backup";
    WriteMailcoveSettings(file, settings);
    return file;
  }

  // Filled in SetUp and read by every test; rig serves tests that use a single core, while loops
  // make their own CoreRig so each case's messages start empty.
  QString record, backup, tasks, profile;
  CoreRig rig;
  // Shared by all cores in a test: requests collects what the core asked of it and result is the
  // error code it answers with, so loops clear requests per case.
  sltest::FakePower power;
};

// A forced run ignores the profile the window last used ("Work") and backs up the default one,
// leaving the settings file byte for byte unchanged.
TEST_F(Backup, ForcedRunBacksUpTheDefaultProfileNotTheLastUsed) {
  const QString settingsFile = WriteWindowSettings();
  const QByteArray settingsBefore = sltest::ReadFile(settingsFile);
  // Each option shows up below: /e:x becomes DirFilter/Mask006=x, /logmode:3 becomes LogFile=3,
  // /p:error becomes /prompt:error and /w:7 becomes /wait:7.
  TMailcoveCore& core = rig.Create({"/force", "/backupdir:" + backup, "/e:x", "/logmode:3", "/p:error", "/w:7"});
  // CheckForce answers true whenever /force was given, even when the run then fails (see
  // FailuresStartNothing), and false for a window start.
  EXPECT_TRUE(core.CheckForce());
  EXPECT_EQ(core.ExitStatus(), arDone);
  EXPECT_EQ(rig.messages.Texts(), QStringList());

  const QString task = tasks + "/tb-default-release.buj";
  const QList<QJsonObject> runs = EngineRuns(record);
  ASSERT_EQ(runs.size(), 1);
  // The task file comes first, then the fixed start options, the prompt and wait taken from the
  // command line, and /hide /force.
  EXPECT_EQ(Arguments(runs[0]),
            QStringList({task, "/startapp:mailcove", "/prompt:error", "/wait:7", "/status:normal", "/hide", "/force"}));
  // The default excluded files, stored comma-separated in the settings, are written here joined
  // with "|", while the excluded types keep their commas; DirCount=2 covers the profile itself and
  // its calendar-data folder.
  EXPECT_EQ(PythonIniValues(task, {"Unicode/Program", "Global/Destination", "Global/LogFile", "Global/LogName",
                                   "Global/DirCount", "Dir000/Source", "Dir000/Filter", "Dir000/Exclude",
                                   "Dir001/Source", "DirFilter/Mask006", "DirFilter/Count"}),
            QStringList({"Unicode/Program=Stowline", "Global/Destination=" + backup, "Global/LogFile=3",
                         "Global/LogName=%taskname%.log", "Global/DirCount=2", "Dir000/Source=" + profile,
                         "Dir000/Filter=parent.lock|.parentlock|lock|global-messages-db.sqlite",
                         "Dir000/Exclude=SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK",
                         "Dir001/Source=" + profile + "/calendar-data", "DirFilter/Mask006=x", "DirFilter/Count=7"}));
  EXPECT_EQ(ReadProfileMap(backup + "/bu-profiles.ini", "default-release"), profile);
  // Neither /end nor /suspend was given, so no power action may be requested.
  EXPECT_TRUE(power.requests.isEmpty());
  EXPECT_EQ(sltest::ReadFile(settingsFile), settingsBefore) << "unattended runs never write the settings";
}

// Engine keys already present in the task file (encryption, fixed password, backup count and an
// unknown key) must survive the rewrite; only Destination takes the new value.
TEST_F(Backup, StoredEncryptionKeysOfTheEngineStay) {
  const QString task = tasks + "/tb-Work.buj";
  {
    QDir().mkpath(tasks);
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(task);
    ini.WriteInteger("Global", "Encrypt", 3);
    ini.WriteBool("Global", "FixPassword", true);
    // The password is written encrypted and checked after the run by decrypting it, so the stored
    // value must not be re-encoded on rewrite.
    ini.WriteString("Global", "Password", sl::EncryptString(QStringLiteral("geheim 1")));
    ini.WriteInteger("Global", "BackupCount", 4);
    ini.WriteString("Global", "EngineOwn", "kept");
    ini.UpdateFile();
  }
  // The lowercase "work" still selects the profile "Work", as its map entry shows, and the
  // destination keeps its %d#3% placeholder in the task file.
  TMailcoveCore& core = rig.Create({"work", "/force", "/backupdir:" + backup + "/%d#3%"});
  core.CheckForce();
  EXPECT_EQ(core.ExitStatus(), arDone) << rig.messages.Texts().join('\n').toStdString();
  EXPECT_EQ(PythonIniValues(task, {"Global/Encrypt", "Global/FixPassword", "Global/BackupCount", "Global/EngineOwn",
                                   "Global/Destination"}),
            QStringList({"Global/Encrypt=3", "Global/FixPassword=1", "Global/BackupCount=4", "Global/EngineOwn=kept",
                         "Global/Destination=" + backup + "/%d#3%"}));
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(task);
  EXPECT_EQ(sl::DecryptString(ini.ReadString("Global", "Password")), "geheim 1");
  // The destination is expanded with the task's counter: the profile map lies in the step's folder.
  const QStringList steps = QDir(backup).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // Expanding the placeholder must yield exactly one step folder below the backup folder; its name
  // is not asserted.
  ASSERT_EQ(steps.size(), 1);
  EXPECT_EQ(ReadProfileMap(backup + "/" + steps[0] + "/bu-profiles.ini", "Work"), NativeDir() + "/Profiles/cd34.work");
}

// Each option set is mapped to the power requests it causes: lockdown and shutdown both power off,
// and with both /end and /suspend only the end action is requested.
TEST_F(Backup, ActionAfterTheRunOnThePowerService) {
  struct Case {
    QStringList options;
    QList<platform::PowerAction> requests;
    // Code the fake power service answers with; non-zero makes the core show an error with the
    // code in hex, so 50 appears as 0x00000032.
    std::uint32_t error;
    QString message;  // empty: none
  };
  using platform::PowerAction;
  const Case cases[] = {
      {{"/end:lockdown"}, {PowerAction::PowerOff}, 0, ""},
      {{"/end:shutdown", "/suspend:standby"}, {PowerAction::PowerOff}, 0, ""},
      {{"/end:poweroff"}, {PowerAction::PowerOff}, 0, ""},
      {{"/end:logoff"}, {PowerAction::LogOff}, 0, ""},
      {{"/end:restart"}, {PowerAction::Reboot}, 0, ""},
      {{"/suspend:hibernate"}, {PowerAction::Hibernate}, 0, ""},
      {{"/suspend:standby"},
       {PowerAction::Suspend},
       5,
       "  *** Error on suspending system!\nAccess is denied. (0x00000005)"},
      {{"/end:logoff"},
       {PowerAction::LogOff},
       50,
       "  *** Error on shutting down or logging off!\nThe request is not supported. (0x00000032)"},
  };
  for (const Case& c : cases) {
    // The power fake outlives the loop, so its requests are cleared and its result set before each
    // core runs.
    power.requests.clear();
    power.result = c.error;
    CoreRig local;
    TMailcoveCore& core = local.Create(QStringList{"/force", "/backupdir:" + backup} + c.options);
    core.CheckForce();
    EXPECT_EQ(power.requests, c.requests) << c.options.join(' ').toStdString();
    EXPECT_EQ(local.messages.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message})
        << c.options.join(' ').toStdString();
  }
}

// Every failure here ends with arNotRun, exactly one message and no engine start; the power action
// still follows for most failures, but not for the unknown profile, the one case that gives /end
// yet expects no request.
TEST_F(Backup, FailuresStartNothing) {
  // A plain file named a-file, so a folder below it cannot be created.
  sltest::WriteFile("a-file", "x");
  QDir().mkpath(tasks + "/tb-Work.buj");  // a folder where the task file belongs
  struct Case {
    const char* what;
    QStringList arguments;
    QString message;
    // Whether one power request is expected; cases without /end expect none anyway.
    bool actionFollows;
  };
  const Case cases[] = {
      {"unknown profile",
       {"Nobody", "/force", "/backupdir:" + backup, "/end:shutdown"},
       "Profile \"Nobody\" not found!",
       false},
      {"destination cannot be created",
       {"/force", "/backupdir:" + Home() + "/a-file/sub", "/end:shutdown"},
       "Could not create directory:\n\"" + Home() + "/a-file/sub\"",
       true},
      {"no destination at all", {"/force", "/end:shutdown"}, "Destination: No directory specified!", true},
      {"task file cannot be written",
       {"Work", "/force", "/backupdir:" + backup},
       "Error saving task \"" + tasks + "/tb-Work.buj\"!",
       false},
      {"no profiles",
       {"/force", "/tbdir:" + Home() + "/empty", "/end:shutdown"},
       "No Thunderbird profiles found!",
       true},
  };
  for (const Case& c : cases) {
    power.requests.clear();
    CoreRig local;
    TMailcoveCore& core = local.Create(c.arguments);
    EXPECT_TRUE(core.CheckForce()) << c.what;
    EXPECT_EQ(core.ExitStatus(), arNotRun) << c.what;
    EXPECT_EQ(local.messages.Texts(), QStringList{c.message}) << c.what;
    EXPECT_EQ(power.requests.size(), c.actionFollows ? 1 : 0) << c.what;
  }
  // Checked after all cases: not one of the failures launched the engine.
  EXPECT_TRUE(EngineRuns(record).isEmpty());

  // Without an engine the readiness check stops the run.
  platform::registry().WriteString(platform::RegistryHive::LocalMachine, "Software\\Stowline6", "Program", "");
  CoreRig local;
  local.Create({"/force", "/backupdir:" + backup}).CheckForce();
  EXPECT_EQ(local.messages.Texts(), QStringList{"\"stowline\" not found on this system!"});
  EXPECT_EQ(local.core->ExitStatus(), arNotRun);
}

// When the task file cannot be rewritten for lack of space, the old file stays as it was and the
// engine is not started a second time.
TEST_F(Backup, FullDiskKeepsTheOldTask) {
  TMailcoveCore& core = rig.Create({"/force", "/backupdir:" + backup});
  ASSERT_TRUE(core.CheckForce());
  const QString task = tasks + "/tb-default-release.buj";
  const QByteArray before = sltest::ReadFile(task);
  // Guarantees the old task is larger than the 2000-byte limit below, so the rewrite must hit the
  // limit.
  ASSERT_GT(before.size(), 3000);
  {
    // The limit holds only inside this block; the read of the task file afterwards is done without
    // it.
    FileSizeLimit full(2000);
    CoreRig again;
    // "/e:more" changes the task content, so an unchanged file afterwards proves the old one was
    // kept rather than written again identically.
    again.Create({"/force", "/backupdir:" + backup, "/e:more"}).CheckForce();
    EXPECT_EQ(again.core->ExitStatus(), arNotRun);
    EXPECT_EQ(again.messages.Texts(), QStringList{"Error saving task \"" + task + "\"!"});
  }
  EXPECT_EQ(sltest::ReadFile(task), before);
  EXPECT_EQ(EngineRuns(record).size(), 1);
}

TEST_F(Backup, EngineErrorLeavesTaskAndMapWritten) {
  // While exit lives, STOWLINE_STANDIN_EXIT is 4, and the engine's exit code 4 is reported as
  // arFailed with the message below.
  sltest::ScopedEnv exit("STOWLINE_STANDIN_EXIT", "4");
  TMailcoveCore& core = rig.Create({"/force", "/backupdir:" + backup, "/end:shutdown"});
  core.CheckForce();
  EXPECT_EQ(core.ExitStatus(), arFailed);
  EXPECT_EQ(rig.messages.Texts(), QStringList{"Error reported by Stowline: Errors during backup!"});
  // The task file and the profile map are written before the engine runs, so they remain even
  // though the engine failed.
  EXPECT_TRUE(QFileInfo(tasks + "/tb-default-release.buj").isFile());
  EXPECT_TRUE(QFileInfo(backup + "/bu-profiles.ini").isFile());
  EXPECT_EQ(power.requests.size(), 1) << "the action follows whatever the engine's result";
}

// A run without /force uses what the window holds: the profile and folder from the settings file
// and the status and log choices set on the core, not /backupdir, /logmode or /prompt.
TEST_F(Backup, WindowRunUsesWindowChoicesNotTheForcedOnes) {
  WriteWindowSettings();
  TMailcoveCore& core = rig.Create({"/backupdir:" + backup, "/logmode:3", "/prompt:quiet"});
  // No /force, so the core expects the window and runs nothing here.
  EXPECT_FALSE(core.CheckForce());
  EXPECT_EQ(core.State().MailProfile, "Work") << "the window starts with the profile last used";
  core.Settings().StatusWindow = stWait;
  core.Settings().StatusOnTop = true;
  // The long log choice makes LogFile=2 in the task, overriding /logmode:3.
  core.Options().LogChoice = sl::kLogChoiceLong;
  ASSERT_TRUE(core.CheckReady());
  EXPECT_EQ(core.RunBackup(core.State().BuTaskName, false), arDone);
  const QList<QJsonObject> runs = EngineRuns(record);
  ASSERT_EQ(runs.size(), 1);
  // The first argument, the task file path, is skipped; stWait gives /prompt:wait and StatusOnTop
  // gives /status:ontop, with no /wait argument.
  EXPECT_EQ(Arguments(runs[0]).mid(1),
            QStringList({"/startapp:mailcove", "/prompt:wait", "/status:ontop", "/hide", "/force"}));
  EXPECT_EQ(PythonIniValues(core.State().BuTaskName, {"Global/Destination", "Global/LogFile"}),
            QStringList({"Global/Destination=" + Home() + "/window-backup", "Global/LogFile=2"}));
  EXPECT_TRUE(QFileInfo(Home() + "/window-backup/bu-profiles.ini").isFile());
  // The /backupdir folder is never created in a window run.
  EXPECT_FALSE(QFileInfo::exists(backup));

  // Closing the window writes the settings.
  core.Options().DestDir = "/elsewhere";
  EXPECT_TRUE(core.WriteSettings());
  const TMailcoveSettings saved = ReadMailcoveSettings(core.State().IniName);
  EXPECT_EQ(saved.BackupDirectory, "/elsewhere");
  EXPECT_EQ(saved.MailProfile, "Work");
}

// With two profiles a selection dialog is shown; with one, only a message is shown and the name is
// set without asking.
TEST_F(Backup, ProfileSelection) {
  TMailcoveCore& core = rig.Create({});
  QString name;
  // Answer for the next selection dialog; index 1 yields "Work". Once used it is gone, so the
  // second call below is a cancel.
  rig.messages.choices = {1};
  EXPECT_TRUE(core.SelectProfile(name));
  EXPECT_EQ(name, "Work");
  ASSERT_EQ(rig.messages.shown.size(), 1);
  EXPECT_EQ(rig.messages.shown[0].text, "Select Thunderbird profile:");
  EXPECT_FALSE(core.SelectProfile(name)) << "cancelled";
  // A cancelled selection leaves the name as it was.
  EXPECT_EQ(name, "Work");

  CoreRig single;
  // A Thunderbird folder with a single profile "only" in folder p.
  MakeThunderbird(Home() + "/single", "[Profile0]\nName=only\nPath=p\n", {"p"});
  // Starts as "x" to show the single profile's name overwrites it.
  QString chosen = "x";
  EXPECT_TRUE(single.Create({"/tbdir:" + Home() + "/single"}).SelectProfile(chosen));
  EXPECT_EQ(chosen, "only");
  EXPECT_EQ(single.messages.Texts(), QStringList{"Single Thunderbird profile \"Default user\" found!"});
}

}  // namespace
