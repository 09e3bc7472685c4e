// Restore: the backup's profile map and its questions, the manual choice of the source, the
// target choices, the Thunderbird check, the engine run and the adjustment of the profile;
// asked through scripted dialogs and without a window.
#include "MailcoveFixtures.h"

#include "common/IniFileUtils.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

using namespace mailcove;
using namespace mctest;
using sl::mrNo;
using sl::mrYes;

namespace {

// Fixture for RestoreProfile. SetUp builds two native profiles and a backup whose data for
// ab12.default-release sits under backup + "/Drv" + the profile's absolute path. Each test scripts
// message answers, choice results and chosen folders through rig, then checks the task file and
// the engine runs.
class Restore : public testing::Test {
protected:
  void SetUp() override {
    // The profiles must exist before Window() creates the core. MakeProfileFolder then gives the
    // mapped source folder content, so it passes the data check that rejects an empty folder in
    // ManualSourceUntilAFolderHoldsData.
    MakeNativeTwoProfiles();
    // record is where engine runs are logged. EngineRuns(record) reads them back, so runs from
    // every core in a test add up there.
    record = UseStandInEngine();
    backup = Home() + "/backup";
    profile = NativeDir() + "/Profiles/ab12.default-release";
    // The source mirrors the profile's absolute path below backup/Drv, e.g. Home()/backup/Drv +
    // NativeDir()/Profiles/ab12.default-release; restores that follow the map read from here.
    expected = backup + "/Drv" + profile;
    MakeProfileFolder(expected);
    // A successful restore writes this task file before the engine runs; when it is missing, the
    // restore stopped before that step.
    task = Home() + "/Documents/Stowline/tb-default-release.rsj";
  }

  // The core gets no command line arguments. DestDir is pointed at backup because the restore
  // looks up the profile map there.
  TMailcoveCore& Window() {
    TMailcoveCore& core = rig.Create({});
    core.Options().DestDir = backup;
    return core;
  }
  // Maps "default-release" to path in the backup. Any path other than profile makes the stored
  // configuration differ from the current one.
  void WriteMap(const QString& path) { WriteProfileMap(backup, "default-release", path); }
  // Returns the four Restore keys as "Section/Key=value" strings in this order, the same form
  // Values builds, so a whole task compares in one check.
  QStringList TaskValues() {
    return PythonIniValues(task, {"Restore/Source", "Restore/DestDir", "Restore/ClearDest", "Restore/UnCompress"});
  }
  // Builds the expected list in TaskValues' order. clear and uncompress are written as the
  // integers 0 or 1.
  static QStringList Values(const QString& source, const QString& dest, int clear, int uncompress) {
    return {"Restore/Source=" + source, "Restore/DestDir=" + dest, "Restore/ClearDest=" + QString::number(clear),
            "Restore/UnCompress=" + QString::number(uncompress)};
  }
  // Counts every run recorded so far in this test, not only the last call's.
  int EngineStarts() { return int(EngineRuns(record).size()); }

  QString record, backup, profile, expected, task;
  CoreRig rig;
};

// The map records "/old/place" while the profile now lives elsewhere, so the restore first asks
// whether to go on. No stops it; Yes continues into the target choice.
TEST_F(Restore, ChangedConfigurationAsksThenRestoresFromTheCurrentProfilesFolder) {
  WriteMap("/old/place");
  TMailcoveCore& core = Window();
  // Refusing the changed-configuration question returns arNotRun before any task file is written.
  rig.messages.answers = {mrNo};
  EXPECT_EQ(core.RestoreProfile(), arNotRun);
  EXPECT_FALSE(QFileInfo::exists(task));

  rig.messages.answers = {mrYes};
  rig.dialogs.choices = {{1, true}};  // "Continue", clearing the profile
  EXPECT_EQ(core.RestoreProfile(), arDone);
  EXPECT_EQ(rig.messages.Texts().last(),
            "Thunderbird configuration was changed since last backup!\n"
            "Restore data of profile \"Default user\" anyway?");
  // The source comes from the map, and the target is the profile's current folder. ClearDest is 1
  // from the checked box; UnCompress is 0, while a source holding .gze files gives 1 in the next
  // test.
  EXPECT_EQ(TaskValues(), Values(expected, profile, 1, 0));
  ASSERT_EQ(rig.dialogs.choiceCalls.size(), 1);
  // A choice call records caption, text, the button labels joined by '|' and the checkbox label.
  // Button 0 is "Other directory" and button 1 is "Continue".
  EXPECT_EQ(rig.dialogs.choiceCalls[0],
            QStringList({"Restore mail data from: " + backup,
                         "Restoring mail data to \"" + profile +
                             "\" will overwrite all existing mails of profile \"Default user\"!",
                         "Other directory|Continue", "Clear mail profile completely prior to restoring"}));
  const QList<QJsonObject> runs = EngineRuns(record);
  ASSERT_EQ(runs.size(), 1);
  // The engine gets the task file followed by /hide, /prompt:wait and /restore.
  EXPECT_EQ(Arguments(runs[0]), QStringList({task, "/hide", "/prompt:wait", "/restore"}));
}

// With no map, Yes to the question opens the directory dialog. The empty folder is refused with a
// message and the dialog opens again. The folder with prefs.js.gze is accepted, and then the
// cancelled target choice ends the restore.
TEST_F(Restore, ManualSourceUntilAFolderHoldsData) {
  const QString empty = sltest::MakeFolder("nodata");
  const QString zipped = sltest::MakeFolder("zipped");
  sltest::WriteFile(zipped + "/prefs.js.gze", "x");
  TMailcoveCore& core = Window();
  rig.messages.answers = {mrYes};
  rig.dialogs.folders = {empty, zipped};
  rig.dialogs.choices = {{-1, false}};  // the choice of the target is cancelled
  EXPECT_EQ(core.RestoreProfile(), arNotRun);
  EXPECT_EQ(rig.messages.Texts(),
            QStringList({"Could not find backup information for selected profile!\nSelect backup directory manually?",
                         "No Thunderbird data found in \"" + empty + "\"!"}));
  ASSERT_EQ(rig.dialogs.directoryCalls.size(), 2);
  // The first directory dialog starts at the mapped source with backup as its third entry. The
  // second starts at the folder just refused, as element 1 shows.
  EXPECT_EQ(rig.dialogs.directoryCalls[0],
            QStringList({"Select directory from which to restore files", expected, backup}));
  EXPECT_EQ(rig.dialogs.directoryCalls[1][1], empty);
  EXPECT_FALSE(QFileInfo::exists(task)) << "a cancelled choice writes no task";
  // Nothing ran because the restore stopped at the target choice.
  EXPECT_EQ(EngineStarts(), 0);

  rig.messages.answers = {mrYes};
  rig.dialogs.folders = {zipped};
  rig.dialogs.choices = {{1, false}};
  // This run gets one answer, one folder and button 1, so it goes straight to a restore from
  // zipped.
  EXPECT_EQ(core.RestoreProfile(), arDone);
  // zipped holds a .gze file, so UnCompress is 1; the box is unchecked, so ClearDest is 0.
  EXPECT_EQ(TaskValues(), Values(zipped, profile, 0, 1));
}

// Each case ends at a question that a fresh rig with no scripted answers does not accept, so no
// directory dialog opens and arNotRun comes back.
TEST_F(Restore, MissingProfileOrFolderInTheMap) {
  struct Case {
    const char* what;
    QString mapPath;  // empty: the map names another profile only
    bool removeExpected;
    QString question;
  };
  const Case cases[] = {
      {"profile not in the map", "", false,
       "No matching profile found for \"Default user\" in the backup!\nSelect a backup directory manually?"},
      {"folder missing", profile, true,
       "Could not find backup directory \"" + expected + "\"!\nRestore from another directory?"},
  };
  // The cases share backup. The second rewrites the map and deletes expected, and that deletion
  // lasts for the rest of the test.
  for (const Case& c : cases) {
    if (c.mapPath.isEmpty())
      WriteProfileMap(backup, "Work", "/x");
    else
      WriteMap(c.mapPath);
    if (c.removeExpected) QDir(expected).removeRecursively();
    // A new rig per case keeps the messages and dialog calls of the earlier case out of the
    // checks.
    CoreRig local;
    TMailcoveCore& core = local.Create({});
    core.Options().DestDir = backup;
    EXPECT_EQ(core.RestoreProfile(), arNotRun) << c.what;
    EXPECT_EQ(local.messages.Texts(), QStringList{c.question}) << c.what;
    EXPECT_TRUE(local.dialogs.directoryCalls.isEmpty()) << c.what;
  }
}

// Three restores on one core into folders picked through "Other directory". Only a successful
// engine run leads to the adjustment question, and Yes rewrites profiles.ini.
TEST_F(Restore, OtherFolderThenAdjustAfterSuccessOnly) {
  WriteMap(profile);
  const QString other = sltest::MakeFolder("restored");
  const QString full = sltest::MakeFolder("full");
  sltest::WriteFile(full + "/.hidden", "x");

  // An empty folder is taken without asking about clearing it.
  TMailcoveCore& core = Window();
  // The box is checked here, yet other is empty, so no clearing question comes and ClearDest stays
  // 0, as Values(expected, other, 0, 0) shows.
  rig.dialogs.choices = {{0, true}};
  rig.dialogs.folders = {other};
  rig.messages.answers = {mrNo};  // no adjustment
  EXPECT_EQ(core.RestoreProfile(), arDone);
  EXPECT_EQ(TaskValues(), Values(expected, other, 0, 0));
  // An empty target adds no second choice dialog.
  EXPECT_EQ(rig.dialogs.choiceCalls.size(), 1);
  EXPECT_EQ(rig.dialogs.directoryCalls[0][0], "Select directory to which to restore files");
  EXPECT_EQ(rig.messages.Texts(), QStringList{"Adjust Thunderbird profile?"});

  // A folder with content asks; the engine fails: no question about the profile.
  {
    // The variable set for this block makes the engine run fail, which shows as arFailed and the
    // engine's error text; it is unset when the block ends.
    sltest::ScopedEnv fail("STOWLINE_STANDIN_EXIT", "2");
    // Clearing the recorded messages and choice calls makes the indexes below refer to this
    // restore only.
    rig.messages.shown.clear();
    rig.dialogs.choiceCalls.clear();
    // The first choice picks "Other directory". The second answers the "not empty" question with
    // button 1 and the box checked, which writes ClearDest=1.
    rig.dialogs.choices = {{0, false}, {1, true}};
    rig.dialogs.folders = {full};
    EXPECT_EQ(core.RestoreProfile(), arFailed);
    EXPECT_EQ(TaskValues(), Values(expected, full, 1, 0));
    ASSERT_EQ(rig.dialogs.choiceCalls.size(), 2);
    EXPECT_EQ(rig.dialogs.choiceCalls[1][1], "The selected directory \"" + full + "\" is not empty!");
    EXPECT_EQ(rig.dialogs.choiceCalls[1][3], "Clear directory completely prior to restoring?");
    // After a failed run only the engine's error is shown and the adjustment question is skipped.
    EXPECT_EQ(rig.messages.Texts(), QStringList{"Error reported by Stowline: Destination path not found!"});
  }

  // Success and Yes: the restored folder becomes the profile's.
  rig.dialogs.choices = {{0, false}};
  rig.dialogs.folders = {other};
  rig.messages.answers = {mrYes};
  // After success and Yes, the restored folder becomes the profile's.
  EXPECT_EQ(core.RestoreProfile(), arDone);
  EXPECT_EQ(core.State().MailDir, other);
  // profiles.ini is reloaded from disk, so these checks see what was saved, not what was held in
  // memory.
  TThunderbirdIni ini;
  ASSERT_TRUE(ini.Load(NativeDir() + "/profiles.ini"));
  // Profile0 now holds an absolute path, so IsRelative is written as "0"; the Install section's
  // Default gets the same path.
  EXPECT_EQ(ini.ReadString("Profile0", "Path"), other);
  EXPECT_EQ(ini.ReadString("Profile0", "IsRelative"), "0");
  EXPECT_EQ(ini.ReadString("Install4F96D1932A9F858E", "Default"), other);
}

// A target inside the source, equal to the backup folder, or equal to the source is refused.
TEST_F(Restore, TargetOverlappingTheBackupIsRefused) {
  WriteMap(profile);
  TMailcoveCore& core = Window();
  // One core runs all three targets, and the shown messages are cleared each round so the check
  // covers that target only.
  for (const QString& target : QStringList{expected + "/inner", backup, expected}) {
    rig.messages.shown.clear();
    rig.dialogs.choices = {{0, false}, {1, true}};
    rig.dialogs.folders = {target};
    EXPECT_EQ(core.RestoreProfile(), arNotRun);
    EXPECT_EQ(rig.messages.Texts(), QStringList{"Restore target and backup directory overlap:\n\"" + target + "\""});
  }
  // The inner folder was never created, so the overlap check comes before any target is made.
  EXPECT_FALSE(QFileInfo::exists(expected + "/inner"));
  EXPECT_FALSE(QFileInfo::exists(task));
  EXPECT_EQ(EngineStarts(), 0);
}

// Each case lists the running states the fake process reports in turn. Only a Thunderbird that is
// gone after the close request lets the restore run.
TEST_F(Restore, ThunderbirdMustBeClosed) {
  WriteMap(profile);
  FakeThunderbirdProcess thunderbird;
  struct Case {
    std::deque<bool> running;
    int button;  // answer to the close request
    TActionResult result;
    QStringList messages;
  };
  const Case cases[] = {
      {{true}, 0, arNotRun, {"Thunderbird is still running - restore aborted!"}},
      {{true}, -1, arNotRun, {}},
      {{true, false}, 0, arDone, {}},
  };
  int starts = 0;
  for (const Case& c : cases) {
    thunderbird.running = c.running;
    CoreRig local;
    TMailcoveCore& core = local.Create({});
    core.Options().DestDir = backup;
    // The first choice is "Continue" into the profile. The second answers the close request with
    // c.button, where 0 is "Continue" and -1 cancels.
    local.dialogs.choices = {{1, false}, {c.button, false}};
    EXPECT_EQ(core.RestoreProfile(), c.result);
    EXPECT_EQ(local.messages.Texts(), c.messages);
    ASSERT_EQ(local.dialogs.choiceCalls.size(), 2);
    EXPECT_EQ(local.dialogs.choiceCalls[1][1],
              "Please close the running Thunderbird application\nand then click \"Continue\" to start the restore!");
    EXPECT_EQ(local.dialogs.choiceCalls[1][2], "Continue");
    // starts adds up across cases because every rig logs to the fixture's shared record.
    if (c.result == arDone) ++starts;
    EXPECT_EQ(EngineStarts(), starts);
  }
}

// Unattended requests show messages only and open no dialogs; each failing step returns arNotRun
// with a single message.
TEST_F(Restore, WithoutWindow) {
  TRestoreRequest request;
  request.Unattended = true;
  // Neither a backup folder nor a source.
  TMailcoveCore& core = rig.Create({"/restore"});
  // Neither BackupDir nor From is set, so the request is refused with the message below.
  EXPECT_EQ(core.RestoreProfile(request), arNotRun);
  EXPECT_EQ(rig.messages.Texts(), QStringList{"No directory specified!"});

  // No map: the first line of the question, nothing run.
  request.BackupDir = backup;
  rig.messages.shown.clear();
  EXPECT_EQ(core.RestoreProfile(request), arNotRun);
  // Unattended, only the first line of the windowed question is shown, since nothing can answer
  // it.
  EXPECT_EQ(rig.messages.Texts(), QStringList{"Could not find backup information for selected profile!"});

  // Source and target given, the target created, cleared, then made the profile's folder.
  const QString target = Home() + "/new/Mäil";
  request.From = expected;
  request.To = target;
  request.Clear = true;
  request.Adjust = true;
  rig.messages.shown.clear();
  // On failure, the messages shown are printed to help find the cause.
  EXPECT_EQ(core.RestoreProfile(request), arDone) << rig.messages.Texts().join('\n').toStdString();
  EXPECT_TRUE(QFileInfo(target).isDir());
  EXPECT_EQ(TaskValues(), Values(expected, target, 1, 0));
  EXPECT_TRUE(rig.dialogs.choiceCalls.isEmpty());
  EXPECT_EQ(core.State().MailDir, target);

  // A source without data, a running Thunderbird: refused.
  request.From = Home() + "/new";
  EXPECT_EQ(core.RestoreProfile(request), arNotRun);
  EXPECT_EQ(rig.messages.Texts().last(), "No Thunderbird data found in \"" + Home() + "/new\"!");
  FakeThunderbirdProcess thunderbird;
  // Unattended, a running Thunderbird stops the restore at once, with no close request.
  thunderbird.running = {true};
  request.From = expected;
  EXPECT_EQ(core.RestoreProfile(request), arNotRun);
  EXPECT_EQ(rig.messages.Texts().last(), "Thunderbird is still running - restore aborted!");
  // Only the successful restore above started the engine.
  EXPECT_EQ(EngineStarts(), 1);
}

}  // namespace
