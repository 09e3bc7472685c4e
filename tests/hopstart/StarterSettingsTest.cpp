// hopstart's settings file and where it lives.
#include "hopstart/StarterPaths.h"
#include "hopstart/StarterSettings.h"

#include "common/Crypt.h"
#include "common/IniFileUtils.h"

#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace hopstart;
using namespace sltest;

namespace {

// Drops the first two bytes of the file and reads the rest as UTF-16 code units in host byte
// order, so a file of 10 bytes yields 4 characters. An odd last byte is lost to the integer
// division. The file is read twice, once for the data and once for the size.
QString IniText(const QString& fileName) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(ReadFile(fileName).constData() + 2),
                            (ReadFile(fileName).size() - 2) / 2);
}

// Compares every per-group field that a save and load must keep. Desc and Index are left to the
// caller, because a loaded group takes them from its section and position.
void ExpectSameGroup(const TTaskProperties& read, const TTaskProperties& written) {
  EXPECT_EQ(read.User, written.User);
  EXPECT_EQ(read.Pwd, written.Pwd);
  EXPECT_EQ(read.AltLogDir, written.AltLogDir);
  EXPECT_EQ(read.PwdPrompt, written.PwdPrompt);
  EXPECT_EQ(read.NoSplash, written.NoSplash);
  EXPECT_EQ(read.PlaySound, written.PlaySound);
  EXPECT_EQ(read.ParProc, written.ParProc);
  EXPECT_EQ(read.RunAs, written.RunAs);
  EXPECT_EQ(read.Delay, written.Delay);
  EXPECT_EQ(read.StartDelay, written.StartDelay);
  EXPECT_EQ(read.Status, written.Status);
  EXPECT_EQ(read.Tasks, written.Tasks);
}

// Writes a full settings object to disk and loads it back: window position, last task and folder,
// mail data and three groups with differing field values and task lists.
TEST(StarterSettings, GroupsMailAndWindowSurviveSavingAndReading) {
  const QString first = WriteFile("tasks/first task.buj", "x");
  const QString second = WriteFile("tasks/second.buj", "x");
  TStarterSettings settings;
  settings.Top = 40;
  settings.Left = 70;
  settings.LastTask = "Nightly";
  settings.LastDir = HomeFolder() + "/tasks/";
  settings.MailData = DefaultMailData();
  settings.MailData.SMTP = "mail.example.org";
  settings.MailData.Port = 587;
  settings.MailData.Username = "robot";
  settings.MailData.Password = QString(100, u'm');  // beyond the usual cipher length
  settings.MailData.Recipients = "a@example.org,b@example.org";
  settings.MailData.SecureMode = sl::stRequired;
  settings.MailData.Enabled = true;

  struct Case {
    QString name, user, password, logDir;
    bool prompt, noSplash, sound, parallel, runAs;
    int delay, startDelay, status;
  };
  // One plain group, one with a domain-style user, a 92-character password holding non-ASCII
  // characters, a log folder with a space and all flags set, and one group with every text empty.
  // Together they check that odd and empty values survive the ini round trip.
  const Case cases[] = {
      {"Nightly", "backup", "secret", "", false, false, true, false, false, 5, 0, 1},
      {"Weekly", "HOST\\keeper", QString(90, u'p') + "ä€", "/var/log/sl dir", true, true, false, true, true, 12, 20, 3},
      {"Empty", "", "", "", true, false, false, false, false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    TTaskProperties group(c.name);
    group.User = c.user;
    group.Pwd = c.password;
    group.AltLogDir = c.logDir;
    group.PwdPrompt = c.prompt;
    group.NoSplash = c.noSplash;
    group.PlaySound = c.sound;
    group.ParProc = c.parallel;
    group.RunAs = c.runAs;
    group.Delay = c.delay;
    group.StartDelay = c.startDelay;
    group.Status = c.status;
    settings.Groups.append(group);
  }
  // Group 0 gets a checked and an unchecked task, group 1 only a checked one, and group 2 none.
  // This covers both check states and an empty task list.
  settings.Groups[0].AddTask(first, true);
  settings.Groups[0].AddTask(second, false);
  settings.Groups[1].AddTask(second, true);

  const QString file = HomeFolder() + "/settings/hopstart.ini";
  SaveStarterSettings(file, settings, "hopstart");
  // The saved file must be readable and writable only by its owner. In Qt the User flags name the
  // same bits as the Owner flags for the current user.
  EXPECT_EQ(QFile::permissions(file), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
  const QString text = IniText(file);
  // An unchecked task is written with a leading "#". It is the second task of its group, so its
  // key is TaskFile01.
  EXPECT_TRUE(text.contains("TaskFile01=#" + second)) << text.toStdString();
  // The plain password must not appear anywhere in the file text.
  EXPECT_FALSE(text.contains("secret"));
  EXPECT_TRUE(text.contains("[Unicode]"));

  const TStarterSettings read = LoadStarterSettings(file);
  EXPECT_EQ(read.Top, 40);
  EXPECT_EQ(read.Left, 70);
  EXPECT_EQ(read.LastTask, "Nightly");
  EXPECT_EQ(read.LastDir, settings.LastDir);
  EXPECT_EQ(read.MailData, settings.MailData);
  ASSERT_EQ(read.Groups.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.Groups[i].Desc, cases[i].name);
    // Index is the group's position after loading, so it runs 0, 1, 2 in file order.
    EXPECT_EQ(read.Groups[i].Index, i);
    ExpectSameGroup(read.Groups[i], settings.Groups[i]);
  }
  // IsChecked answers with an int, 1 or 0, and not with a bool.
  EXPECT_EQ(read.Groups[0].IsChecked(0), 1);
  EXPECT_EQ(read.Groups[0].IsChecked(1), 0);
  // IndexOf matches names without regard to case: "WEEKLY" finds "Weekly" at position 1.
  EXPECT_EQ(read.IndexOf("WEEKLY"), 1);
}

// Builds a minimal ini by hand, with two groups and almost no keys, to check the defaults and the
// dropping of task entries that cannot be used.
TEST(StarterSettings, MissingKeysTakeTheirDefaultsAndBadEntriesAreDropped) {
  const QString kept = WriteFile("tasks/kept.buj", "x");
  const QString skipped = WriteFile("tasks/skipped.buj", "x");
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(HomeFolder() + "/old.ini", true);
  ini.WriteInteger("Config", "TaskCount", 2);
  // Count says four entries: an empty one, a path to a file that does not exist, an unchecked
  // existing file, and a checked existing file.
  ini.WriteInteger("Task00", "Count", 4);
  ini.WriteString("Task00", "TaskFile00", "");
  ini.WriteString("Task00", "TaskFile01", HomeFolder() + "/tasks/gone.buj");
  ini.WriteString("Task00", "TaskFile02", "#" + skipped);
  ini.WriteString("Task00", "TaskFile03", kept);
  ini.WriteString("Task01", "Description", "Second");
  ini.UpdateFile();

  const TStarterSettings read = LoadStarterSettings(HomeFolder() + "/old.ini");
  // Top is optional; with no key in the file it stays without a value rather than taking a number.
  EXPECT_FALSE(read.Top.has_value());
  ASSERT_EQ(read.Groups.size(), 2);
  const TTaskProperties& group = read.Groups[0];
  EXPECT_EQ(group.Desc, "Task00");  // no description: the section's name
  // The empty entry and the missing file are dropped. The rest come back as "path|flag": "#" gives
  // |0, and a plain path gives |1.
  EXPECT_EQ(group.Tasks, QStringList({skipped + "|0", kept + "|1"}));
  EXPECT_TRUE(group.PlaySound);  // files from before the key played the sound
  EXPECT_TRUE(group.PwdPrompt);
  EXPECT_EQ(group.Delay, 5);
  EXPECT_EQ(group.Status, swAutoClose);
  EXPECT_EQ(read.Groups[1].Desc, "Second");
  EXPECT_FALSE(TTaskProperties("new").PlaySound);  // a new group does not

  // With no Mail section the mail data takes its defaults: port 25, the program's sender and
  // subject, and disabled.
  EXPECT_EQ(read.MailData.Port, 25);
  EXPECT_EQ(read.MailData.Sender, "Hopstart");
  EXPECT_EQ(read.MailData.Subject, "Hopstart error report");
  EXPECT_FALSE(read.MailData.Enabled);
}

// An Enabled=1 in the file is kept only if both SMTP server and recipients are given. The " " case
// shows that recipients made only of blanks count as none.
TEST(StarterSettings, MailIsOnlyEnabledWithServerAndRecipients) {
  struct Case {
    QString server, recipients;
    bool enabled;
  };
  const Case cases[] = {
      {"smtp.example.org", "a@example.org", true}, {"", "a@example.org", false}, {"smtp.example.org", " ", false}};
  for (const Case& c : cases) {
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(HomeFolder() + "/mail.ini", true);
    ini.WriteString("Mail", "SMTP", c.server);
    ini.WriteString("Mail", "Recipients", c.recipients);
    ini.WriteBool("Mail", "Enabled", true);
    // The file holds the password in the form EncryptString gives; loading must turn it back into
    // "pw" in every case.
    ini.WriteString("Mail", "Password", sl::EncryptString("pw"));
    ini.UpdateFile();
    const TStarterSettings read = LoadStarterSettings(HomeFolder() + "/mail.ini");
    EXPECT_EQ(read.MailData.Enabled, c.enabled) << c.server.toStdString() << "/" << c.recipients.toStdString();
    EXPECT_EQ(read.MailData.Password, "pw");
  }
}

// Checks that saving removes TaskNN sections left behind by deleted groups. The Applications
// section written by another part of the program must stay, while Global does not.
TEST(StarterSettings, SavingErasesTheSectionsOfDeletedGroupsButKeepsOtherSections) {
  const QString file = HomeFolder() + "/hopstart.ini";
  TStarterSettings settings;
  for (const char* name : {"One", "Two", "Three"}) {
    // AddGroup returns the index of the new group, so each group gets its own password, e.g.
    // "Two-password".
    settings.Groups[settings.AddGroup(name)].Pwd = QString(name) + "-password";
  }
  settings.Groups[1].Desc.clear();  // an empty name is saved under the section's name
  SaveStarterSettings(file, settings, "hopstart");
  {
    // Adds sections the starter's own save does not write: Applications must outlive the next
    // save, and Global must not.
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(file);
    ini.WriteString("Applications", "FileManager", "/usr/bin/mc");
    ini.WriteString("Global", "Stale", "1");
    ini.UpdateFile();
  }
  // A group saved with an empty description loads under its section name, here Task01.
  EXPECT_EQ(LoadStarterSettings(file).Groups[1].Desc, "Task01");
  // The cipher text of the third group's password is kept, so the test can later make sure it has
  // left the file.
  const QString threeCipher = sl::TUnicodeIniFile::CreateForRead(file).ReadString("Task02", "Password");
  ASSERT_FALSE(threeCipher.isEmpty());

  // Cuts the list to one group, so the next save must erase Task01 and Task02.
  settings.Groups.resize(1);
  SaveStarterSettings(file, settings, "hopstart");
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(file);
  EXPECT_TRUE(ini.SectionExists("Task00"));
  EXPECT_FALSE(ini.SectionExists("Task01"));
  EXPECT_FALSE(ini.SectionExists("Task02"));
  // The search runs over the whole file text, so the cipher must be gone from every section, not
  // only from Task02.
  EXPECT_FALSE(IniText(file).contains(threeCipher));
  EXPECT_FALSE(ini.SectionExists("Global"));
  EXPECT_EQ(ini.ReadString("Applications", "FileManager"), "/usr/bin/mc");
  // The default of -1 tells a missing key apart from a stored count; after the cut the count must
  // be 1.
  EXPECT_EQ(ini.ReadInteger("Config", "TaskCount", -1), 1);
}

// The lengths sit on both sides of 64 and well beyond it. A password must come back whole from
// EncipherPassword and DecryptString whatever its length.
TEST(StarterSettings, PasswordsLongerThanTheCipherLengthAreKeptWhole) {
  for (const int length : {63, 64, 65, 200}) {
    const QString password(length, u'x');
    EXPECT_EQ(sl::DecryptString(EncipherPassword(password)), password) << length;
  }
}

// Checks how an ini option on the command line sets the ini file, its folder, the settings folder
// and the log file.
TEST(StarterPaths, TheIniOptionMovesTheSettingsFile) {
  // The settings folder used when no ini option names a folder of its own.
  const QString config = HomeFolder() + "/.config/Stowline6/";
  struct Case {
    QString option;   // empty: no "ini"
    QString iniName;  // relative to the home folder unless absolute
    QString iniPath;
  };
  // The option prefix may be "/" or "-", in any case, and may be shortened to "i". A path ending
  // in "/" or a path without an extension ("sub") is a folder that gets hopstart.ini. "%profile%"
  // expands to the home folder and ".." is resolved. A bare name stays in the config folder, and
  // ".ini" is added when the name has no extension.
  const Case cases[] = {
      {"", config + "hopstart.ini", ""},
      {"/ini:" + HomeFolder() + "/set/", HomeFolder() + "/set/hopstart.ini", HomeFolder() + "/set/"},
      {"-INI:" + HomeFolder() + "/set/my.ini", HomeFolder() + "/set/my.ini", HomeFolder() + "/set/"},
      {"/i:" + HomeFolder() + "/set/sub", HomeFolder() + "/set/sub/hopstart.ini", HomeFolder() + "/set/sub/"},
      {"/ini:%profile%/a/../b/x.cfg", HomeFolder() + "/b/x.cfg", HomeFolder() + "/b/"},
      {"/ini:mine.ini", config + "mine.ini", ""},
      {"/ini:mine", config + "mine.ini", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option.toStdString());
    // An empty option stands for a command line with no arguments at all, not for one empty
    // argument.
    TStarterCommandLine line = ParseStarterCommandLine(c.option.isEmpty() ? QStringList() : QStringList{c.option});
    const TStarterPaths paths = ResolveStarterPaths(line, "hopstart");
    EXPECT_EQ(paths.IniName, c.iniName);
    EXPECT_EQ(paths.AIniPath, c.iniPath);
    // Without a folder of its own (empty AIniPath), the settings folder falls back to the config
    // folder.
    EXPECT_EQ(paths.SettingsDir, c.iniPath.isEmpty() ? config : c.iniPath);
    // The log always lies beside the ini file, under the fixed name hopstart.log.
    EXPECT_EQ(paths.LogName, QFileInfo(c.iniName).absolutePath() + "/hopstart.log");
    // The settings folder must exist after resolving, even when it was only named on the command
    // line.
    EXPECT_TRUE(QFileInfo(paths.SettingsDir).isDir());
  }
}

}  // namespace
