/*
 * Tests how the language of the user interface is chosen and activated. SelectLanguage checks
 * command-line options first, then a LangID entry in the configuration file, then the system UI
 * language from the fake system info. The /ini and /portable options also move the configuration
 * file. InitTranslation and StartUp combine that choice with the settings folder and load message
 * catalogues, after which UnitsTr, DialogsTr and SL_TR return translated texts or the text as
 * written. Tests that switch to German reset the language to English at the end.
 */
#include "common/LangUtils.h"

#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "platform/Registry.h"

#include "support/FakeSystemInfo.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

TEST(LanguageTable, IdentifiersAndLocaleNames) {
  struct IdCase {
    int id;
    QString code;
  };
  // 0x0407 and 0x0807 give the same code as 7. Ids without an entry, such as 0 and 0x3FF, give en.
  const IdCase ids[] = {
      {7, "de"},  {0x0407, "de"}, {0x0807, "de"}, {9, "en"},   {12, "fr"}, {13, "en"},    {20, "no"},  {26, "hr"},
      {40, "en"}, {41, "fa"},     {146, "ku"},    {147, "en"}, {0, "en"},  {0x3FF, "en"}, {131, "co"}, {4, "zh"},
  };
  for (const IdCase& c : ids) EXPECT_EQ(sl::LanguageCodeFromId(c.id), c.code) << c.id;

  struct NameCase {
    QString name;
    QString code;
  };
  // Locale names match on the language part regardless of region, encoding and case. Norwegian
  // Bokmål gives no and the Serbian Latin form gives hr. Unknown names, the C locale, an empty
  // name and a three-letter code all give en.
  const NameCase names[] = {
      {"de_DE.UTF-8", "de"}, {"pt-BR", "pt"}, {"fr", "fr"}, {"nb_NO.UTF-8", "no"}, {"sr_RS@latin", "hr"},
      {"he_IL", "en"},       {"C", "en"},     {"", "en"},   {"FI_fi", "fi"},       {"haw_US", "en"},
  };
  for (const NameCase& c : names)
    EXPECT_EQ(sl::LanguageCodeFromId(sl::LanguageIdFromLocaleName(c.name)), c.code) << c.name.toStdString();
}

TEST(SelectLanguage, CommandLinePlacesTheConfigurationFile) {
  FakeSystemInfo system;
  // The system language is Italian, so every case without a language option expects it.
  system.uiLanguage = "it_IT.UTF-8";
  const QString work = MakeFolder("work");
  // Relative /ini paths without /portable resolve against the current folder, which is set to the
  // work folder here.
  ScopedCurrentDir inWork(work);
  // The environment variable lets the last case check that a percent-delimited name in an /ini
  // path is expanded, even when written in another case.
  ScopedEnv dir("SLTEST_SET", "/data/env");
  const QString config = "/home/u/.config/Stowline6/Stowline.cfg";
  const QString prg = "/opt/sl/";
  struct Case {
    QStringList arguments;
    QString lang;
    QString configFile;
    bool portable;
  };
  // Options may start with / or - and are matched regardless of case, and short forms such as /l,
  // /i and -port are accepted. An option with no sign, like lang:de, is ignored, and so is /force.
  const Case cases[] = {
      {{}, "it", config, false},
      {{"/lang:german"}, "ge", config, false},
      {{"/LANG:de"}, "de", config, false},
      {{"/l:fr"}, "fr", config, false},
      {{"-lang:FR", "/lang:es"}, "es", config, false},  // the last one given counts
      {{"/:x"}, "x", config, false},                    // the first option tested for a value
      {{"profile", "lang:de", "/force"}, "it", config, false},
      {{"/ini:/data/Set/"}, "it", "/data/Set/Stowline.cfg", false},
      {{"/ini:/data/Set/my.ini"}, "it", "/data/Set/Stowline.cfg", false},
      {{"/ini:/data/Set/my.ini", "/portable"}, "it", "/data/Set/my.cfg", true},
      {{"/portable", "/i:/data/Set/my.ini"}, "it", "/data/Set/my.cfg", true},
      {{"/portable"}, "it", "/opt/sl/Stowline.cfg", true},
      {{"-port"}, "it", "/opt/sl/Stowline.cfg", true},
      {{"/ini:my.ini"}, "it", config, false},
      {{"/ini:my.ini", "/portable"}, "it", "/opt/sl/my.cfg", true},
      {{"/ini:sub/my.ini", "/portable"}, "it", "/opt/sl/sub/my.cfg", true},
      {{"/ini:sub/my.ini"}, "it", work + "/sub/Stowline.cfg", false},
      {{"/ini:../up/"}, "it", HomeFolder() + "/up/Stowline.cfg", false},
      {{"/ini:%sltest_set%/"}, "it", "/data/env/Stowline.cfg", false},
  };
  for (const Case& c : cases) {
    // Worked from the /ini cases: a folder gets the default file name. A file name is kept, with
    // its suffix changed to .cfg, only when /portable is given. Relative paths resolve against the
    // program folder when portable and against the current folder otherwise. A bare file name
    // without /portable keeps the default file.
    const sl::TLanguageSelection selection = sl::SelectLanguage(c.arguments, config, prg);
    const std::string label = c.arguments.join(' ').toStdString();
    EXPECT_EQ(selection.LangId, c.lang) << label;
    EXPECT_EQ(selection.ConfigFile, c.configFile) << label;
    EXPECT_EQ(selection.Portable, c.portable) << label;
  }
}

TEST(SelectLanguage, ConfigurationFileThenSystemLanguage) {
  FakeSystemInfo system;
  system.uiLanguage = "sv_SE";
  // The folder is created but the file is not, so the first call falls back to the system
  // language.
  const QString config = MakeFolder("set") + "/Stowline.cfg";
  EXPECT_EQ(sl::SelectLanguage({}, config, "/opt/").LangId, "sv");

  // The configuration file is read as written by the settings classes (UTF-16) and left alone.
  {
    // The block scope destroys the writer before the file is read back and compared.
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(config);
    ini.WriteString("Language", "LangID", "DEU");
    ini.UpdateFile();
  }
  const QByteArray before = ReadFile(config);
  // The three-letter id DEU from the file becomes de, and a command-line language still overrides
  // the file.
  EXPECT_EQ(sl::SelectLanguage({}, config, "/opt/").LangId, "de");
  EXPECT_EQ(sl::SelectLanguage({"/lang:nl"}, config, "/opt/").LangId, "nl");
  EXPECT_EQ(ReadFile(config), before);

  // An empty LangID leaves the choice to the system.
  WriteFile("set/Stowline.cfg", "[Language]\nLangID=\n");
  EXPECT_EQ(sl::SelectLanguage({}, config, "/opt/").LangId, "sv");
  // /ini: moves the file that is read.
  WriteFile("other/Stowline.cfg", "[Language]\nLangID=fr\n");
  // The language is read from the /ini folder even though the config argument names another file.
  EXPECT_EQ(sl::SelectLanguage({"/ini:" + HomeFolder() + "/other/"}, config, "/opt/").LangId, "fr");
}

TEST(InitTranslation, ActivatesCataloguesAndFallsBackWithoutThem) {
  FakeSystemInfo system;
  system.uiLanguage = "en_US";
  // The executable path sets the program name, which later supplies the default configuration file
  // name.
  system.executablePath = MakeFolder("programs") + "/mailcove";
  sl::InitProgramInfo(system.executablePath);
  WriteFile(".config/Stowline6/Stowline.cfg", "[Language]\nLangID=de\n");

  // A relative settings path is placed under .config and recorded as SettingsSubPath. The list
  // names the domains whose catalogues are loaded.
  sl::InitTranslation("Stowline6/", "Stowline.cfg", {"mailcove", "Units", "dialogs"}, {});
  const sl::TProgramInfo& info = sl::ProgramInfo();
  EXPECT_EQ(info.ConfigFile, HomeFolder() + "/.config/Stowline6/Stowline.cfg");
  EXPECT_EQ(info.SettingsSubPath, "Stowline6/");
  EXPECT_EQ(info.LangId, "de");
  EXPECT_EQ(UnitsTr("Task not found"), "Auftrag nicht gefunden");
  EXPECT_EQ(UnitsTr("The backup was aborted by the user or due to an error"),
            "Die Sicherung wurde vom Benutzer oder wegen eines Fehlers abgebrochen");
  EXPECT_EQ(DialogsTr("&Yes"), "&Ja");
  EXPECT_EQ(DialogsTr("Confirm"), "Bestätigen");
  // No catalogue for this domain, or no text in it: the text as written.
  EXPECT_EQ(SL_TR("mailcove", "Task not found"), "Task not found");
  EXPECT_EQ(UnitsTr("Not in any catalogue"), "Not in any catalogue");

  // No catalogue for the language at all; an absolute settings folder; the default name.
  sl::InitTranslation(HomeFolder() + "/abs/", "", {"Units"}, {"/lang:fr"});
  EXPECT_EQ(info.ConfigFile, HomeFolder() + "/abs/mailcove.cfg");
  EXPECT_EQ(info.SettingsSubPath, "");
  EXPECT_EQ(info.LangId, "fr");
  EXPECT_EQ(UnitsTr("Task not found"), "Task not found");
  // Resets the active language so later tests get untranslated texts.
  sl::ActivateLanguage("en");
}

TEST(StartUp, FamilyFolderFromTheRegistryAndItsConfigurationFile) {
  FakeSystemInfo system;
  system.uiLanguage = "en_US";
  system.executablePath = MakeFolder("programs") + "/rotaplan";
  const QString chosen = MakeFolder("chosen");
  WriteFile("chosen/Stowline.cfg", "[Language]\nLangID=de\n");
  // The IniPath value points the settings to the chosen folder, whose configuration file then
  // decides the language.
  ASSERT_TRUE(
      platform::registry().WriteString(platform::RegistryHive::CurrentUser, "Software\\Stowline6", "IniPath", chosen));
  // Given only a program name, StartUp initialises the program info, the settings folder and the
  // translation in one call.
  sl::StartUp("rotaplan");
  EXPECT_EQ(sl::PrgName(), "rotaplan");
  EXPECT_EQ(sl::ProgramInfo().ConfigFile, chosen + "/Stowline.cfg");
  EXPECT_EQ(sl::ProgramInfo().LangId, "de");
  EXPECT_EQ(DialogsTr("&No"), "&Nein");
  sl::ActivateLanguage("en");
}

}  // namespace
