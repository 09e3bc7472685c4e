// The programs as scripts see them: mailcove without a display (its exit statuses and
// messages on standard error) and sltool profiles.
#include "MailcoveFixtures.h"

#include "mailcove/MailcoveConfig.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace mctest;

namespace {

// Runs a program as a timer or cron would: no display of any kind.
sltest::RunResult RunHeadless(const QString& program, const QStringList& arguments, const QString& workDir = QString(),
                              const QByteArray& engineExit = "0") {
  // The child gets the test's environment minus every display variable, so it cannot open a
  // window.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(name));
  // The engine reads its exit status from this variable, so a case can make the engine fail.
  environment.insert(QStringLiteral("STOWLINE_STANDIN_EXIT"), QString::fromLatin1(engineExit));
  QProcess process;
  process.setProcessEnvironment(environment);
  if (!workDir.isEmpty()) process.setWorkingDirectory(workDir);
  process.start(program, arguments);
  sltest::RunResult result;
  // A run still going after 60 s returns the RunResult as default-built, with no output.
  if (!process.waitForFinished(60000)) return result;
  // A crash or kill reports -1, which is distinct from every status the cases expect.
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

sltest::RunResult Mailcove(const QStringList& arguments, const QString& workDir = QString(),
                           const QByteArray& engineExit = "0") {
  return RunHeadless(sltest::BinaryPath("mailcove"), arguments, workDir, engineExit);
}

class MailcoveProgram : public testing::Test {
protected:
  void SetUp() override {
    MakeNativeTwoProfiles();
    // Every test gets two native profiles and a registered engine that appends each run to record.
    record = UseStandInEngine();
    backup = Home() + "/backup";
    // Tests check that this settings file never appears, because headless runs must not write
    // settings.
    settings = Home() + "/.config/Stowline6/mailcove.ini";
  }
  QString record, backup, settings;
};

TEST_F(MailcoveProgram, ForcedBackupWithoutDisplay) {
  const sltest::RunResult run = Mailcove({"/force", "/backupdir:" + backup, "/prompt:silent"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(run.err, "");
  const QList<QJsonObject> runs = EngineRuns(record);
  ASSERT_EQ(runs.size(), 1);
  const QString task = Home() + "/Documents/Stowline/tb-default-release.buj";
  // The task is named after the default profile and passed first, followed by the switches the
  // engine gets.
  EXPECT_EQ(Arguments(runs[0]),
            QStringList({task, "/startapp:mailcove", "/prompt:silent", "/status:normal", "/hide", "/force"}));
  // The record's "files" object maps each file path to its content. The task's Source line ends in
  // CRLF.
  EXPECT_TRUE(runs[0]["files"].toObject()[task].toString().contains("Source=" + NativeDir() +
                                                                    "/Profiles/ab12.default-release\r\n"));
  EXPECT_FALSE(QFileInfo::exists(settings)) << "no settings written";
}

TEST_F(MailcoveProgram, ExitStatusesAndMessages) {
  sltest::WriteFile("a-file", "x");
  struct Case {
    QStringList arguments;
    QByteArray engineExit;
    int status;
    QByteArray err;  // the start of standard error
  };
  // Each case gives the exit status and the start of standard error. An engine exit of 6 maps to
  // status 1. Failures before the engine give status 2, and /lang:de gives the German text. Usage
  // text comes for /restore with /move and for a bare profile name. An unusable task folder and
  // settings file still give status 0 with no message.
  const Case cases[] = {
      {{"/force", "/backupdir:" + backup},
       "6",
       1,
       "mailcove: Error reported by Stowline: Invalid task configuration!\n"},
      {{"Nobody", "/force", "/backupdir:" + backup}, "0", 2, "mailcove: Profile \"Nobody\" not found!\n"},
      {{"Nobody", "/force", "/lang:de"}, "0", 2, "mailcove: Profil \"Nobody\" nicht gefunden!\n"},
      {{"/force", "/tbdir:" + Home() + "/none"}, "0", 2, "mailcove: No Thunderbird profiles found!\n"},
      {{"/force", "/backupdir:" + Home() + "/a-file/x"},
       "0",
       2,
       ("mailcove: Could not create directory: \"" + Home() + "/a-file/x\"\n").toUtf8()},
      {{"/force", "/taskdir:" + Home() + "/none", "/backupdir:" + backup, "/ini:" + Home() + "/a-file/x/mc.ini"},
       "0",
       0,
       ""},
      {{"/restore", "/move:/x"}, "0", 2, "usage:\n  mailcove [PROFILE] /force"},
      {{"work"}, "0", 2, "usage:\n  mailcove [PROFILE] /force"},
      {{"/restore", "/backupdir:" + Home() + "/nobackup"},
       "0",
       2,
       "mailcove: Could not find backup information for selected profile!\n"},
      {{"/move:" + NativeDir()},
       "0",
       2,
       ("mailcove: The selected directory \"" + NativeDir() + "\" is not empty!\n").toUtf8()},
  };
  for (const Case& c : cases) {
    const sltest::RunResult run = Mailcove(c.arguments, QString(), c.engineExit);
    EXPECT_EQ(run.exitCode, c.status) << c.arguments.join(' ').toStdString() << "\n" << run.err.toStdString();
    EXPECT_TRUE(run.err.startsWith(c.err)) << c.arguments.join(' ').toStdString() << "\n" << run.err.toStdString();
  }
  // Only the engine-exit-6 case and the status-0 case reach the engine.
  EXPECT_EQ(EngineRuns(record).size(), 2) << "only the runs that got that far started the engine";
  EXPECT_FALSE(QFileInfo::exists(settings));
}

TEST_F(MailcoveProgram, RestoreAndMoveWithoutWindow) {
  const QString profile = NativeDir() + "/Profiles/cd34.work";
  // The backup keeps the profile under backup + "/Drv" + the profile's absolute path.
  const QString source = backup + "/Drv" + profile;
  MakeProfileFolder(source);
  // The map ties "Work" to its original folder, so /restore can find its backup.
  mailcove::WriteProfileMap(backup, "Work", profile);
  // /backupdir:backup and /to:restored are relative and resolve against Home(), the working
  // folder.
  sltest::RunResult run =
      Mailcove({"Work", "/restore", "/backupdir:backup", "/to:restored", "/clear", "/adjust"}, Home());
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString task = Home() + "/Documents/Stowline/tb-Work.rsj";
  // python's configparser reads the UTF-16 task to check its values.
  EXPECT_EQ(
      PythonIniValues(task, {"Restore/Source", "Restore/DestDir", "Restore/ClearDest"}),
      QStringList({"Restore/Source=" + source, "Restore/DestDir=" + Home() + "/restored", "Restore/ClearDest=1"}));
  const QList<QJsonObject> runs = EngineRuns(record);
  ASSERT_EQ(runs.size(), 1);
  EXPECT_EQ(Arguments(runs[0]), QStringList({task, "/hide", "/prompt:wait", "/restore"}));
  // /adjust points the profile's entry at the restored folder.
  EXPECT_TRUE(sltest::ReadFile(NativeDir() + "/profiles.ini")
                  .contains(QByteArray("Path=" + QFile::encodeName(Home()) + "/restored\n")));

  // The engine fails: no adjustment.
  run = Mailcove({"default-release", "/restore", "/from:" + source, "/to:" + Home() + "/r2", "/adjust"}, Home(), "4");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_FALSE(sltest::ReadFile(NativeDir() + "/profiles.ini").contains("/r2"));

  // Move relative to the current folder.
  sltest::WriteFile(Home() + "/restored/prefs.js", "x");
  // The relative move target resolves against Home(). The prefs.js written just before goes with
  // the data.
  run = Mailcove({"work", "/move:moved/work"}, Home());
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  // Success is also reported on standard error, even though the status is 0.
  EXPECT_EQ(run.err, ("mailcove: Mail data successfully moved to: \"" + Home() + "/moved/work\"\n").toUtf8());
  EXPECT_EQ(sltest::ReadFile(Home() + "/moved/work/prefs.js"), "x");
  EXPECT_FALSE(QFileInfo::exists(settings));
}

TEST_F(MailcoveProgram, EngineInTheCurrentFolder) {
  // With an empty registry value, the engine is found only as "stowline" in the current folder.
  platform::registry().WriteString(platform::RegistryHive::LocalMachine, "Software\\Stowline6", "Program", "");
  const QString folder = sltest::MakeFolder("with engine");
  ASSERT_TRUE(QFile::copy(sltest::StandInEnginePath(), folder + "/stowline"));
  QFile::setPermissions(folder + "/stowline", QFile::ReadOwner | QFile::ExeOwner);
  // From the default working folder no engine is found, so the run fails with status 2.
  EXPECT_EQ(Mailcove({"/force", "/backupdir:" + backup}).exitCode, 2);
  const sltest::RunResult run = Mailcove({"/force", "/backupdir:" + backup}, folder);
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(EngineRuns(record).size(), 1);
}

TEST(SltoolProfiles, InstallationsInSearchOrder) {
  const QString sltool = sltest::BinaryPath("sltool");
  // With nothing installed, sltool reports on standard error and exits with 1.
  sltest::RunResult run = RunHeadless(sltool, {"profiles"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "No Thunderbird profiles found!\n");

  MakeNativeTwoProfiles();
  const QString snap = Home() + "/snap/thunderbird/common/.thunderbird";
  // The Snap profile is absolute and has a trailing slash, which the output drops.
  MakeThunderbird(snap, "[Profile0]\nName=Snäp\nIsRelative=0\nPath=" + QFile::encodeName(Home()) + "/snapmail/\n", {});
  MakeProfileFolder(Home() + "/snapmail");
  run = RunHeadless(sltool, {"profiles"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString native = NativeDir();
  // Each line is tab-separated: "*" for the default or "-", then the name, the full path and the
  // installation folder. Native profiles come before Snap.
  EXPECT_EQ(QString::fromUtf8(run.out), "*\tdefault-release\t" + native + "/Profiles/ab12.default-release\t" + native +
                                            "\n" + "-\tWork\t" + native + "/Profiles/cd34.work\t" + native + "\n" +
                                            "*\tSnäp\t" + Home() + "/snapmail\t" + snap + "\n");

  // --tbdir limits the listing to that installation.
  run = RunHeadless(sltool, {"profiles", "--tbdir", snap + "/"});
  EXPECT_EQ(QString::fromUtf8(run.out), "*\tSnäp\t" + Home() + "/snapmail\t" + snap + "\n");
  EXPECT_EQ(RunHeadless(sltool, {"profiles", "--tbdir", Home() + "/none"}).exitCode, 1);
  // An unknown option exits with 2 and prints usage.
  run = RunHeadless(sltool, {"profiles", "--bogus"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.startsWith("usage: sltool profiles")) << run.err.toStdString();
}

}  // namespace
