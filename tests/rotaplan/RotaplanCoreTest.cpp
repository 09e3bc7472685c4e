// The command line, the start-up check of a named schedule and the settings file.
#include "RotaplanFixture.h"

#include "rotaplan/RotaplanCommandLine.h"

#include <QFile>

using namespace rotaplantest;

namespace {

// Options start with / or - and match case-insensitively by prefix. Unknown ones are passed on to
// the engine, each with a leading blank, and quoted when they contain a blank. Any other word is a
// schedule name.
TEST(RotaplanCommandLine, NamesOptionsAndWhatGoesToTheEngine) {
  const QString app = "/home/u/.config/Stowline6/";
  struct Case {
    QStringList arguments;
    QString name, ini;
    int wait;
    bool intAct, dark;
    QString other;
  } cases[] = {
      {{"Docs"}, "Docs", "", 5, false, false, ""},
      {{"First", "/interactive", "Second"}, "Second", "", 5, true, false, ""},  // the last name wins
      {{"Docs", "/prompt:quiet"}, "Docs", "", 5, false, false, " /prompt:quiet"},
      {{"/hide", "Docs", "-logmode:2"}, "Docs", "", 5, false, false, " /hide -logmode:2"},
      {{"/logdir:/a b"}, "", "", 5, false, false, " \"/logdir:/a b\""},
      {{"/ini:portable"}, "", app + "portable.ini", 5, false, false, ""},
      {{"-i:/etc/rota"}, "", "/etc/rota.ini", 5, false, false, ""},  // "i:" abbreviates "ini"
      {{"/INI:/home/u/a.b/settings"}, "", "/home/u/a.b/settings.ini", 5, false, false, ""},
      {{"/ini:sub/my.cfg"}, "", app + "sub/my.cfg", 5, false, false, ""},
      {{"/delay:12"}, "", "", 12, false, false, ""},
      {{"/delay:soon"}, "", "", 5, false, false, ""},
      {{"/d:3"}, "", "", 3, false, false, ""},  // "d" with a value is "delay"
      {{"/d"}, "", "", 5, false, true, ""},     // without one it is "dark"
      {{"/i"}, "", "", 5, true, false, ""},
      {{"-Inter", "/dark"}, "", "", 5, true, true, ""},
      {{"/interactively"}, "", "", 5, false, false, " /interactively"},
      {{"/"}, "", "", 5, true, false, ""},  // an empty option matches the first name tested
      {{"/force", "/x:1"}, "", "", 5, false, false, " /force /x:1"},
  };
  // For settings names, a relative name goes below the app folder. .ini is appended only when the
  // file name itself has no extension, so a dot in a folder name does not count. A /delay value
  // that is not a number keeps the default of 5.
  for (const Case& c : cases) {
    const rotaplan::TRotaplanCommandLine line = rotaplan::ParseCommandLine(c.arguments, app);
    const QString trace = c.arguments.join(' ');
    EXPECT_EQ(line.SchedName, c.name) << trace.toStdString();
    EXPECT_EQ(line.IniName, c.ini) << trace.toStdString();
    EXPECT_EQ(line.Wait, c.wait) << trace.toStdString();
    EXPECT_EQ(line.IntAct, c.intAct) << trace.toStdString();
    EXPECT_EQ(line.Dark, c.dark) << trace.toStdString();
    EXPECT_EQ(line.OtherOptions, c.other) << trace.toStdString();
  }
  // Placeholders of paths are expanded before the rules apply.
  EXPECT_EQ(rotaplan::AltIniName("%perspath%/rota", app), sltest::HomeFolder() + "/Documents/rota.ini");
}

class RotaplanCheck : public RotaplanFixture {};

TEST_F(RotaplanCheck, DefaultOptionsOrThoseOfTheCommandLine) {
  WriteSettings("Cycles=4\nSteps=5");
  struct Case {
    QStringList arguments;
    QStringList tail;  // the engine's arguments after "/force"
  } cases[] = {
      {{"Docs"}, {"/hide", "/logmode:1"}},
      {{"Docs", "/prompt:quiet"}, {"/prompt:quiet"}},
      {{"/delay:2", "docs", "/interactive", "-speed:slow"}, {"-speed:slow"}},
  };
  // Without options of its own, the engine gets /hide /logmode:1. Any engine option on the command
  // line replaces both defaults, while /delay and /interactive stay with this program.
  for (const Case& c : cases) {
    processes.started.clear();
    WriteSettings("Cycles=4\nSteps=5");
    ASSERT_TRUE(Check(c.arguments));
    ASSERT_EQ(processes.started.size(), 1);
    // mid(6) compares only the arguments that follow /force.
    EXPECT_EQ(processes.started[0].arguments.mid(6), c.tail) << c.arguments.join(' ').toStdString();
  }

  // Another settings file: kept beside the family's settings and named to the engine too.
  const QString portable = appPath + "portable.ini";
  // NextCycle=6 makes this run step 6, a full step of the 4 x 5 rotation. The state that advances
  // to 7 is stored in the alternate file.
  WriteSettings("Cycles=4\nSteps=5\nNextCycle=6", portable);
  processes.started.clear();
  ASSERT_TRUE(Check({"Docs", "/ini:portable"}));
  EXPECT_EQ(core->IniName(), portable);
  ASSERT_EQ(processes.started.size(), 1);
  EXPECT_EQ(processes.started[0].arguments.mid(4),
            QStringList({"/backupdir:Bu06F", "/force", "/hide", "/logmode:1", "/ini:" + portable}));
  EXPECT_EQ(StoredState(portable), "7/0/46083");
}

TEST_F(RotaplanCheck, MissingEngineFileOrScheduleInAndOutOfBatchLogons) {
  const QString nameMissing = "No schedule name given!";
  struct Case {
    const char* name;
    bool batch, writeSettings, engineInstalled;
    QStringList arguments;
    bool result;
    int status;
    QStringList events;    // INI stands for the settings file
    QStringList messages;  // INI likewise
  } cases[] = {
      {"schedule not found, batch", true, true, true, {"Nope"}, true, 2, {"0xc000001a error Nope|INI"}, {}},
      {"schedule not found, interactive", false, true, true, {"Nope"}, false, 2, {}, {"Schedule \"Nope\" not found!"}},
      {"no name, batch", true, true, true, {}, true, 2, {"0xc000001a error |INI"}, {}},
      {"no name, interactive: the window opens", false, true, true, {}, false, 2, {}, {}},
      {"settings missing, batch", true, false, true, {"Docs"}, true, 2, {"0xc000001a error Docs|INI"}, {}},
      {"settings missing, interactive",
       false,
       false,
       true,
       {"Docs"},
       false,
       2,
       {},
       {"Stowline\nFile\n\"INI\"\nnot found!"}},
      {"engine missing, batch: the start fails",
       true,
       true,
       false,
       {"Docs"},
       true,
       1,
       {"0xc0000016 error ",
        "0xc0000015 error The system cannot find the file specified. (0x00000002)|Docs|/x/Docs.buj"},
       {}},
      {"engine missing, interactive",
       false,
       true,
       false,
       {"Docs"},
       true,
       1,
       {},
       {"\"stowline\" not found on this system!",
        "Error The system cannot find the file specified. (0x00000002) on starting \"stowline\"!\nSchedule: "
        "Docs\nBackup task: /x/Docs.buj"}},
  };
  // Each case resets the batch flag, the settings file, the engine file and the recorded output.
  // In these cases, batch logons only write events and interactive ones only show messages.
  // Returning false stops the run in the interactive cases, and the status is 1 when the engine is
  // missing and 2 otherwise.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    system.isBatchLogon = c.batch;
    QFile::remove(iniName);
    if (c.writeSettings) WriteSettings("Cycles=4\nSteps=5");
    if (!c.engineInstalled) QFile::remove(engine);
    events.events.clear();
    messages.shown.clear();
    EXPECT_EQ(Check(c.arguments), c.result);
    EXPECT_EQ(core->RunStatus(), c.status);
    QStringList expectedEvents = c.events;
    EXPECT_EQ(Events(), expectedEvents.replaceInStrings("INI", iniName));
    QStringList expectedMessages = c.messages;
    EXPECT_EQ(messages.Texts(), expectedMessages.replaceInStrings("INI", iniName));
    // Standard error stays empty for as long as an event log is available.
    EXPECT_TRUE(errors.isEmpty());
  }
  // Without an event log a batch run says it on standard error.
  engine = sltest::WriteFile("opt/stowline", "#!/bin/sh\n");
  system.isBatchLogon = true;
  // With no event log, the batch run that lacks a schedule name writes the message to standard
  // error, prefixed with the program name.
  events.available = false;
  WriteSettings("");
  EXPECT_TRUE(Check({}));
  EXPECT_EQ(errors, QStringList{"rotaplan: " + nameMissing});
}

TEST_F(RotaplanCheck, SettingsFolderChosenByTheUserGetsTheOlderFile) {
  const QString home = sltest::HomeFolder();
  const QString registry = ".config/Stowline6/registry.ini";
  // The standard file is copied into the folder the user chose, once.
  sltest::WriteFile(registry, ("[Software\\Stowline6]\nIniPath=" + home + "/chosen\n").toUtf8());
  WriteSettings("Cycles=4\nSteps=5");
  rotaplan::TRotaplanPaths paths = rotaplan::TRotaplanPaths::FromProgramInfo();
  EXPECT_EQ(paths.AppPath, appPath);
  EXPECT_EQ(paths.SettingsFolder, home + "/chosen/");
  EXPECT_EQ(sltest::ReadFile(home + "/chosen/rotaplan.ini"), sltest::ReadFile(iniName));
  sltest::WriteFile(home + "/chosen/rotaplan.ini", "mine");
  rotaplan::TRotaplanPaths::FromProgramInfo();
  EXPECT_EQ(sltest::ReadFile(home + "/chosen/rotaplan.ini"), "mine");

  // Without a standard file, the one of the older version is taken.
  sltest::WriteFile(registry, ("[Software\\Stowline6]\nIniPath=" + home + "/other\n").toUtf8());
  QFile::remove(iniName);
  sltest::WriteFile(".config/Stowline5/rotaplan.ini", "old");
  paths = rotaplan::TRotaplanPaths::FromProgramInfo();
  EXPECT_EQ(paths.SettingsFolder, home + "/other/");
  EXPECT_EQ(sltest::ReadFile(home + "/other/rotaplan.ini"), "old");
}

TEST_F(RotaplanCheck, SettingsFileKeepsConfigAndAtMost99Schedules) {
  WriteSettings("Cycles=4\nSteps=5");
  Check({});
  EXPECT_EQ(core->JobDir(), sltest::HomeFolder() + "/Documents/Stowline/");
  rotaplan::TSchedules& schedules = core->Schedules();
  ASSERT_EQ(schedules.size(), 2u);
  while (schedules.size() < 100) {
    rotaplan::TSchedTask task;
    task.SName = QString("S%1").arg(schedules.size());
    schedules.push_back(task);
  }
  core->Top = 40;
  core->Left = 7;
  // One hundred schedules are in memory, but only the first 99 are written, so Count is 99.
  core->WriteSettings();

  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(iniName);
  EXPECT_EQ(
      ini.ReadSections(), QStringList({"Unicode", "Config"}) + [] {
        QStringList sections;
        for (int i = 0; i < 99; ++i) sections.append(rotaplan::SectionName(i));
        return sections;
      }());
  // Config holds exactly these four values, in this order, and the Unicode section names the
  // program.
  EXPECT_EQ(ini.ReadSection("Config"), QStringList({"Top", "Left", "JobDir", "Count"}));
  EXPECT_EQ(ini.ReadInteger("Config", "Count", 0), 99);
  EXPECT_EQ(ini.ReadInteger("Config", "Top", 0), 40);
  EXPECT_EQ(ini.ReadString("Sched01", "Name"), "Docs");
  EXPECT_EQ(ini.ReadString("Sched98", "Name"), "S98");
  EXPECT_EQ(ini.ReadString("Unicode", "Program"), "rotaplan");
}

}  // namespace
