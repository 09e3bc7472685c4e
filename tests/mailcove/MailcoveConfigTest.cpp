// The command line, the settings file's place and its content.
#include "MailcoveFixtures.h"

#include "common/IniFileUtils.h"
#include "mailcove/MailcoveConfig.h"

#include <gtest/gtest.h>

using namespace mailcove;

namespace {

// Each case parses one argument list and checks the fields it concerns; what is printed when a
// check fails.
TEST(MailcoveCommandLine, OptionsInTheirOrder) {
  struct Case {
    QStringList arguments;
    std::function<bool(const TMailcoveCommandLine&)> check;
    const char* what;
  };
  const Case cases[] = {
      {{"Work", "other", "/force"},
       [](auto& l) { return l.Profile == "Work" && l.Force && !l.Restore; },
       "the first plain argument is the profile"},
      {{"/e:x"}, [](auto& l) { return l.ExcludedDirs == "x" && l.LogOffMode == dmNone; }, "/e:x is exclude, not end"},
      {{"/end:lockdown"}, [](auto& l) { return l.LogOffMode == dmShutdown; }, "lockdown shuts down"},
      {{"/en:lo"}, [](auto& l) { return l.LogOffMode == dmShutdown; }, "lo picks lockdown before logoff"},
      {{"/end:logoff"}, [](auto& l) { return l.LogOffMode == dmLogOff; }, "logoff"},
      {{"-end:RESTART"}, [](auto& l) { return l.LogOffMode == dmRestart; }, "restart"},
      {{"/end:poweroff"}, [](auto& l) { return l.LogOffMode == dmPowerOff; }, "poweroff"},
      {{"/end:"}, [](auto& l) { return l.LogOffMode == dmNone; }, "no action without a word"},
      {{"/s:h"}, [](auto& l) { return l.SuspendMode == smHibernate; }, "hibernate"},
      {{"/suspend:standby"}, [](auto& l) { return l.SuspendMode == smStandby; }, "standby"},
      {{"/p:q", "/w:30"}, [](auto& l) { return l.StatusPrompt == stQuiet && l.WaitDelay == 30; }, "prompt and wait"},
      {{"/prompt:silent"}, [](auto& l) { return l.StatusPrompt == stSilent; }, "silent"},
      {{"/prompt:delay", "/wait:x"},
       [](auto& l) { return l.StatusPrompt == stDelay && l.WaitDelay == 5; },
       "anything else is delay; a bad number the default"},
      {{"/l:3", "/logd:/var/log/mc"},
       [](auto& l) { return l.LogMode == 3 && l.LogDir == "/var/log/mc"; },
       "logmode before logdir"},
      {{"/logmode:"}, [](auto& l) { return l.LogMode == 0; }, "an empty log mode is 0"},
      {{"/t:/tasks", "/to:/target", "/tb:/tb"},
       [](auto& l) { return l.TaskDir == "/tasks" && l.To == "/target" && l.TbDir == "/tb"; },
       "t is taskdir, to and tb are new"},
      {{"/f:/from"}, [](auto& l) { return l.From == "/from" && !l.Force; }, "f with a value is from"},
      {{"/b:/bu", "/i:x.ini", "/d"},
       [](auto& l) { return l.BuDir == "/bu" && l.Ini == "x.ini" && l.Dark; },
       "backupdir, ini, dark"},
      {{"/r", "/c", "/a"},
       [](auto& l) { return l.Restore && l.Clear && l.Adjust && l.Unattended(); },
       "restore, clear, adjust"},
      {{"/m:/new place"}, [](auto& l) { return l.Move && l.MoveTo == "/new place"; }, "move"},
      {{"/move"}, [](auto& l) { return !l.Move; }, "move needs its folder"},
      {{"/restore", "/move:/x"}, [](auto& l) { return l.Conflicting(); }, "restore with move"},
      {{"/unknown:1", "/zzz"},
       [](auto& l) { return !l.Unattended() && l.Profile.isEmpty(); },
       "unknown options are ignored"},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.check(ParseMailcoveCommandLine(c.arguments))) << c.what;
}

// Settings file names: empty gives mailcove.ini in the settings folder, an absolute path without
// an extension is a folder, a bare name gets .ini there, a relative path with a folder is based on
// the working folder ("sub/mine" becomes "/work/sub/mine.ini"), and any given extension is kept.
TEST(MailcoveSettingsFile, IniOptionForms) {
  const QString settings = "/home/u/.config/Stowline6/";
  struct Case {
    QString option;
    QString expected;
  };
  const Case cases[] = {
      {"", settings + "mailcove.ini"},     {"/etc/mc/", "/etc/mc/mailcove.ini"},
      {"/etc/mc", "/etc/mc/mailcove.ini"}, {"/etc/mc/my.conf", "/etc/mc/my.conf"},
      {"mine", settings + "mine.ini"},     {"mine.cfg", settings + "mine.cfg"},
      {"sub/mine", "/work/sub/mine.ini"},  {"sub/mine.INI", "/work/sub/mine.INI"},
      {"../up/x.ini", "/up/x.ini"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MailcoveSettingsFile(c.option, settings, "/work"), c.expected) << c.option.toStdString();
}

// Defaults apply when the file is missing; values out of range fall back to them; a round trip
// keeps each field, and sections the settings do not own stay untouched.
TEST(MailcoveSettings, DefaultsRoundTripAndOtherSectionsStay) {
  const QString file = sltest::HomeFolder() + "/mailcove.ini";
  const TMailcoveSettings defaults = ReadMailcoveSettings(file);
  EXPECT_EQ(defaults.ExcludedFiles, "parent.lock,.parentlock,lock,global-messages-db.sqlite");
  EXPECT_EQ(defaults.ExcludedTypes, "SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK");
  EXPECT_EQ(defaults.StatusWindow, stDelay);
  EXPECT_EQ(defaults.WaitTime, 5);

  {
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(file);
    ini.WriteString("Directories", "History0", "/kept");
    ini.WriteInteger("Config", "WaitTime", 100);  // out of range
    ini.WriteInteger("Config", "StatusWindow", 9);
    ini.UpdateFile();
  }
  // WaitTime 100 and StatusWindow 9 are read back as the defaults 5 and stDelay.
  TMailcoveSettings settings = ReadMailcoveSettings(file);
  EXPECT_EQ(settings.WaitTime, 5);
  EXPECT_EQ(settings.StatusWindow, stDelay);
  settings.Top = 10;
  settings.BackupDirectory = "/backup/%date%";
  settings.MailProfile = "Work";
  settings.BackupCalendar = false;
  settings.WaitTime = 12;
  settings.StatusWindow = stSilent;
  settings.ThunderbirdDir = "/opt/tb";
  WriteMailcoveSettings(file, settings);
  const TMailcoveSettings back = ReadMailcoveSettings(file);
  EXPECT_EQ(back.Top, 10);
  EXPECT_EQ(back.BackupDirectory, "/backup/%date%");
  EXPECT_EQ(back.MailProfile, "Work");
  EXPECT_FALSE(back.BackupCalendar);
  EXPECT_EQ(back.WaitTime, 12);
  EXPECT_EQ(back.StatusWindow, stSilent);
  EXPECT_EQ(back.ThunderbirdDir, "/opt/tb");
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(file);
  // Writing the settings kept the History0 entry written earlier into the Directories section.
  EXPECT_EQ(ini.ReadString("Directories", "History0"), "/kept");
  // Writing the settings also stores the program name "mailcove" under Unicode/Program.
  EXPECT_EQ(ini.ReadString("Unicode", "Program"), "mailcove");
}

}  // namespace
