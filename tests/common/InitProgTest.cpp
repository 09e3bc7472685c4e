/*
 * Tests the start-up helpers that find the program and its settings. InitProgramInfo splits an
 * executable path into a folder and a name, and later checks depend on that state because the
 * settings folder, version texts and titles are derived from it. The settings-folder tests weigh
 * three sources against each other: the per-user registry IniPath value, the standard
 * configuration folder under the home folder, and the program folder. Fakes for known folders and
 * system info supply missing, uncreatable and USB folders. The remaining tests cover settings
 * files that are copied only when the target is absent, version texts trimmed and cut to fields,
 * and locale settings mapped onto time and date format strings.
 */
#include "common/InitProg.h"

#include "BuildInfo.h"
#include "platform/Registry.h"

#include "support/FakeKnownFolders.h"
#include "support/FakeSystemInfo.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

// Writes the per-user registry value that GetIniPath reads. ASSERT_TRUE inside a void helper
// returns only from the helper, so the calling test keeps running if the write fails.
void SetIniPath(const QString& value) {
  ASSERT_TRUE(
      platform::registry().WriteString(platform::RegistryHive::CurrentUser, "Software\\Stowline6", "IniPath", value));
}

TEST(ProgramInfo, FolderAndNameOfTheExecutable) {
  sl::InitProgramInfo("/opt/sl/mailcove");
  EXPECT_EQ(sl::PrgPath(), "/opt/sl/");
  EXPECT_EQ(sl::PrgName(), "mailcove");
  // A dot in a folder name stays in the path, while the file's suffix is dropped from the name.
  // The path keeps its trailing separator.
  sl::InitProgramInfo("/x/y.d/Devstow.bin");
  EXPECT_EQ(sl::PrgPath(), "/x/y.d/");
  EXPECT_EQ(sl::PrgName(), "Devstow");
}

TEST(StandardFolders, SettingsPathsAndTheirFallbacks) {
  sl::InitProgramInfo("/opt/sl/mailcove");
  // The home folder comes from the test environment. The create flag decides whether the folder
  // exists afterwards, which the two exists checks observe in this order.
  const QString config = HomeFolder() + "/.config";
  EXPECT_EQ(sl::GetSettingsPath("Stowline6/", false), config + "/Stowline6/");
  EXPECT_FALSE(QFile::exists(config + "/Stowline6"));
  EXPECT_EQ(sl::GetSettingsPath("Stowline6/", true), config + "/Stowline6/");
  EXPECT_TRUE(QFile::exists(config + "/Stowline6"));

  QString appPath, userPath, progPath;
  // GetDefaultPaths fills its three reference parameters. With no fakes active, the settings path
  // matches the earlier call, the user path is Documents under home, and the program path is
  // /usr/bin/.
  sl::GetDefaultPaths(appPath, userPath, progPath);
  EXPECT_EQ(appPath, config + "/Stowline6/");
  EXPECT_EQ(userPath, HomeFolder() + "/Documents/");
  EXPECT_EQ(progPath, "/usr/bin/");

  // While this object lives it replaces the real folders. With an empty application-data folder,
  // the settings path falls back to the program folder set by InitProgramInfo.
  FakeKnownFolders folders;
  EXPECT_EQ(sl::GetSettingsPath("Stowline6/", false), "/opt/sl/");  // no application data
  // A plain file used as application data still gives a path beneath it when nothing is created.
  // Creating a folder under a file fails, so the create call falls back to the program folder
  // again.
  folders.appData = WriteFile("plain-file", "x");
  EXPECT_EQ(sl::GetSettingsPath("Stowline6/", false), folders.appData + "/Stowline6/");
  EXPECT_EQ(sl::GetSettingsPath("Stowline6/", true), "/opt/sl/");  // cannot be created
}

TEST(StandardFolders, IniPathFromTheRegistryAndTheSettingsFolder) {
  FakeSystemInfo system;
  // The executable sits in a programs folder inside a stick folder, which later becomes the USB
  // folder reported by the fake system info.
  const QString programs = MakeFolder("stick/programs");
  sl::InitProgramInfo(programs + "/mailcove");
  const QString appPath = HomeFolder() + "/.config/Stowline6/";

  // With no IniPath value, or with one made only of blanks, the standard path given comes back
  // unchanged. A real value gets a trailing separator added.
  EXPECT_EQ(sl::GetIniPath(appPath), appPath);
  SetIniPath("  ");
  EXPECT_EQ(sl::GetIniPath(appPath), appPath);
  SetIniPath(HomeFolder() + "/chosen");
  EXPECT_EQ(sl::GetIniPath(appPath), HomeFolder() + "/chosen/");

  // Programs that travel on a stick keep their settings beside them there.
  EXPECT_EQ(sl::SelectSettingsFolder(appPath, true), HomeFolder() + "/chosen/");
  // For a portable program, an empty standard path gives the program folder. A non-empty one still
  // follows the registry until the program is found to run from the USB folder.
  EXPECT_EQ(sl::SelectSettingsFolder("", true), programs + "/");
  system.usbFolder = HomeFolder() + "/stick";
  // Once the USB folder contains the program folder, the portable flag picks the program folder
  // over the registry value. With the flag off the registry value wins and its folder is created,
  // which the isDir check confirms.
  EXPECT_EQ(sl::SelectSettingsFolder(appPath, true), programs + "/");
  EXPECT_EQ(sl::SelectSettingsFolder(appPath, false), HomeFolder() + "/chosen/");
  EXPECT_TRUE(QFileInfo(HomeFolder() + "/chosen").isDir());

  // A relative IniPath is placed beneath the parent of the standard folder, here .config, not
  // beneath the current folder.
  SetIniPath("Family/Set");
  EXPECT_EQ(sl::SelectSettingsFolder(appPath, false), HomeFolder() + "/.config/Family/Set/");

  // A chosen folder that cannot be created gives the standard one.
  WriteFile("blocker", "x");
  // The path runs through a plain file, so creating the folder must fail.
  SetIniPath(HomeFolder() + "/blocker/sub");
  EXPECT_EQ(sl::SelectSettingsFolder(appPath, false), appPath);
}

TEST(SettingsMigration, StandardAndOldSettingsAreCopiedOnlyWhenMissing) {
  sl::InitProgramInfo("/opt/sl/rotaplan");
  const QString standard = HomeFolder() + "/.config/Stowline6/rotaplan.ini";
  const QString own = HomeFolder() + "/own/rotaplan.ini";
  MakeFolder("own");

  // Passing the standard file itself counts as success even though nothing exists yet. A different
  // target with no standard file to copy returns false and creates nothing.
  EXPECT_TRUE(sl::CopyStandardSettings(standard));  // the standard file itself
  EXPECT_FALSE(sl::CopyStandardSettings(own));      // nothing to copy
  EXPECT_FALSE(QFile::exists(own));

  // The old file sits in a sibling folder under .config. The second call, with changed content,
  // leaves the target as it was because copying only happens when the target is missing.
  WriteFile(".config/Stowline5/rotaplan.ini", "old");
  sl::CopyOldSettings(HomeFolder() + "/.config", own);
  EXPECT_EQ(ReadFile(own), "old");
  WriteFile(".config/Stowline5/rotaplan.ini", "older");
  sl::CopyOldSettings(HomeFolder() + "/.config", own);
  EXPECT_EQ(ReadFile(own), "old");  // an existing file stays

  WriteFile(".config/Stowline6/rotaplan.ini", "standard");
  // The return value tells whether a copy happened: false while the target exists, true after it
  // is removed.
  EXPECT_FALSE(sl::CopyStandardSettings(own));  // exists already: no copy
  EXPECT_EQ(ReadFile(own), "old");
  QFile::remove(own);
  EXPECT_TRUE(sl::CopyStandardSettings(own));
  EXPECT_EQ(ReadFile(own), "standard");
  // Another spelling of the standard path is the same file.
  EXPECT_TRUE(sl::CopyStandardSettings(HomeFolder() + "/.config/Stowline6/../Stowline6/rotaplan.ini"));

  // Copy errors are swallowed.
  sl::CopyOldSettings(HomeFolder() + "/.config", HomeFolder() + "/no/such/dir/rotaplan.ini");
  // The target's folder does not exist and is not created, and the call still returns normally.
  EXPECT_FALSE(QFile::exists(HomeFolder() + "/no/such/dir/rotaplan.ini"));
}

TEST(VersionTexts, VersionCutToFields) {
  struct Case {
    QString version;
    int fields;
    QString text;
  };
  const Case cases[] = {
      {"4.7.11.0", 3, "Version 4.7.11"},
      {"10.2", 3, "Version 10.2"},
      {"1.2.3.4.5", 3, "Version 1.2.3"},
      {"", 3, "Version 0.0.0"},
      {"1.2.3", 1, "Version 1"},
      {"1.2.3", 0, "Version 1"},
      {"7", 3, "Version 7"},
  };
  // The version text is streamed as the failure label so a failing case can be identified.
  for (const Case& c : cases) EXPECT_EQ(sl::FormatVersionText(c.version, c.fields), c.text) << c.version.toStdString();
}

TEST(VersionTexts, RecordTitleAndAboutTexts) {
  // Without a version record the program's own fallbacks are used.
  sl::TFileVersionInfo fallback = sl::MakeVersionInfo(std::nullopt, "Mailcove", "4.6", "(c) someone");
  EXPECT_EQ(fallback.InternalName, "Mailcove");
  EXPECT_EQ(fallback.Version, "4.6");
  EXPECT_EQ(fallback.Copyright, "(c) someone");
  sl::TFileVersionInfo resource;
  resource.Version = "2.1.0.7  ";
  resource.Company = "Co ";
  const sl::TFileVersionInfo read = sl::MakeVersionInfo(resource, "Rotaplan", "3.10", "x");
  EXPECT_EQ(read.InternalName, "Rotaplan");
  EXPECT_EQ(read.Version, "2.1.0.7");
  EXPECT_EQ(read.Company, "Co");
  EXPECT_EQ(read.Copyright, "");

  // The suite's programs carry the build's version constants.
  FakeSystemInfo system;
  // The executable lies in a bin folder under home. ReadFileVersionInfo later treats files beside
  // it differently from files elsewhere.
  system.executablePath = WriteFile("bin/mailcove", "x");
  system.userName = "anna";
  sl::InitProgramInfo(system.executablePath);
  QString fileDate, title;
  // InitVersion fills fileDate and title through reference parameters and stores the version info.
  // The suffix argument does not appear in the title; the title uses the build constant cut to
  // three fields.
  sl::InitVersion("Mailcove", " - Vers. 4.6", "notice", fileDate, title, 3);
  const QString version = SL_VERSION_TEXT;
  // section('.', 0, 2) keeps the first three dot-separated fields, matching the field count 3
  // passed to InitVersion.
  const QString three = version.section('.', 0, 2);
  EXPECT_EQ(title, "Mailcove (Version " + three + ")");
  EXPECT_EQ(sl::ProgramInfo().VersionInfo.Comments, "Version " + three);
  EXPECT_FALSE(fileDate.isEmpty());
  // The info line adds the bitness from the fake system info. A field count of 0 leaves out the
  // version part entirely.
  EXPECT_EQ(sl::ProgramInfoLine(3), "Mailcove - 64-bit (Version " + three + ")");
  EXPECT_EQ(sl::ProgramInfoLine(0), "Mailcove - 64-bit");
  EXPECT_EQ(sl::UserNameText(), "User name: anna");
  EXPECT_EQ(sl::ProgramTitle("", ""), "Mailcove");
  // A title with a task shows only the file name, in brackets, after the program name and the part
  // text.
  EXPECT_EQ(sl::ProgramTitle("Backup", "/home/a/tasks/my task.buj"), "Mailcove - Backup [my task.buj]");

  // The engine is foreign even when it is installed beside the programs.
  EXPECT_TRUE(sl::ReadFileVersionInfo(WriteFile("bin/devstow", "x")).has_value());
  EXPECT_FALSE(sl::ReadFileVersionInfo(WriteFile("bin/stowline", "x")).has_value());
  EXPECT_FALSE(sl::ReadFileVersionInfo(WriteFile("elsewhere/devstow", "x")).has_value());
  // The about text for a path uses the full build version and the date given. Because the engine
  // file has no record, no package section is added.
  const QString about = sl::AboutText(HomeFolder() + "/bin/stowline", "2026-01-02", 3);
  EXPECT_TRUE(about.startsWith("Mailcove - 64-bit (Version " + version + ") - 2026-01-02\n")) << about.toStdString();
  EXPECT_FALSE(about.contains("Part of program package:"));
  sl::TFileVersionInfo engine;
  engine.InternalName = "Stowline";
  engine.Version = "6.3.1.42";
  // Switching the fake to 32-bit takes effect only after InitProgramInfo runs again. The engine
  // line then shows that bitness with its version cut to three fields.
  system.is64Bit = false;
  sl::InitProgramInfo(system.executablePath);
  EXPECT_TRUE(sl::AboutText(engine, "d", 3).endsWith("\nPart of program package:\nStowline - 32-bit (6.3.1)"));
}

TEST(LocaleFormats, TimeAndDateFormatsFollowTheLocale) {
  // The first argument selects 24-hour formats and the second the date order. A 12-hour clock
  // gives lower-case ap in the display formats but upper-case AP for the picker.
  const sl::TLocaleFormats us = sl::MakeLocaleFormats(false, sl::doMDY);
  EXPECT_EQ(us.TimePickerFormat, "hh:mm AP");
  EXPECT_EQ(us.ShortTimeFormat, "hh:mm ap");
  EXPECT_EQ(us.LongTimeFormat, "hh:mm:ss ap");
  EXPECT_EQ(us.DateFormat, "MM/dd/yyyy");
  EXPECT_EQ(sl::MakeLocaleFormats(true, sl::doDMY).DateFormat, "dd.MM.yyyy");
  // A date order outside the named constants, here 7, gives ISO dates and a 24-hour picker.
  EXPECT_EQ(sl::MakeLocaleFormats(true, 7).DateFormat, "yyyy-MM-dd");
  EXPECT_EQ(sl::MakeLocaleFormats(true, 7).TimePickerFormat, "HH:mm");

  struct Case {
    const char* locale;
    QString shortTime;
    QString date;
  };
  const Case cases[] = {
      {"en_US", "hh:mm ap", "MM/dd/yyyy"},
      {"de_DE", "HH:mm", "dd.MM.yyyy"},
      {"sv_SE", "HH:mm", "yyyy-MM-dd"},
  };
  for (const Case& c : cases) {
    // SetLocaleFormats reads the default QLocale, so each case sets it first. After the loop the
    // default goes back to the system locale so later tests are not affected.
    QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
    sl::SetLocaleFormats();
    EXPECT_EQ(sl::ProgramInfo().LocaleFormats.ShortTimeFormat, c.shortTime) << c.locale;
    EXPECT_EQ(sl::ProgramInfo().LocaleFormats.DateFormat, c.date) << c.locale;
  }
  QLocale::setDefault(QLocale::system());
  // A 12-hour time shows the day half in lower case; the picker keeps the designator.
  EXPECT_EQ(QLocale(QLocale::English).toString(QTime(15, 4), us.ShortTimeFormat), "03:04 pm");
  EXPECT_EQ(QLocale(QLocale::English).toString(QTime(9, 4, 5), us.LongTimeFormat), "09:04:05 am");
  EXPECT_EQ(QLocale(QLocale::English).toString(QTime(15, 4), us.TimePickerFormat), "03:04 PM");
}

}  // namespace
