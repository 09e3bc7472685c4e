/*
 * Works out, once at program start, which configuration file and which two-letter language a
 * program uses, and records both in the shared program information. StartUp and InitTranslation
 * fix the default configuration file below the settings folder and bind the catalogue domains.
 * SelectLanguage then lets the command-line options move that file and choose the language,
 * falling back to the file's own entry and then to the system language. The two table lookups turn
 * a locale name into a language identifier and that identifier into a code. The selection is
 * copied into the program information before ActivateLanguage is called.
 */
#include "common/LangUtils.h"

#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/SlUtils.h"
#include "common/Translation.h"
#include "platform/SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <utility>

namespace sl {
namespace {

// Primary language identifiers and their codes.
constexpr std::pair<int, const char*> kLanguages[] = {
    {1, "ar"},   {2, "bg"},   {3, "ca"},   {4, "zh"},   {5, "cs"},   {6, "da"},   {7, "de"},   {8, "el"},   {9, "en"},
    {10, "es"},  {11, "fi"},  {12, "fr"},  {14, "hu"},  {15, "is"},  {16, "it"},  {17, "ja"},  {18, "ko"},  {19, "nl"},
    {20, "no"},  {21, "pl"},  {22, "pt"},  {23, "rm"},  {24, "ro"},  {25, "ru"},  {26, "hr"},  {27, "sk"},  {28, "sq"},
    {29, "sv"},  {30, "th"},  {31, "tr"},  {32, "ur"},  {33, "id"},  {34, "uk"},  {35, "be"},  {36, "sl"},  {37, "et"},
    {38, "lv"},  {39, "lt"},  {41, "fa"},  {42, "vi"},  {43, "hy"},  {47, "mk"},  {48, "st"},  {51, "ve"},  {52, "xh"},
    {53, "zu"},  {54, "af"},  {55, "ka"},  {56, "fo"},  {57, "hi"},  {58, "mt"},  {59, "se"},  {60, "ga"},  {63, "kk"},
    {64, "ky"},  {65, "sw"},  {66, "tk"},  {67, "uz"},  {68, "tt"},  {70, "pa"},  {72, "or"},  {73, "ta"},  {79, "sa"},
    {80, "mn"},  {81, "bo"},  {82, "cy"},  {84, "lo"},  {86, "gl"},  {97, "ne"},  {98, "fy"},  {99, "ps"},  {106, "yo"},
    {110, "lb"}, {114, "om"}, {119, "so"}, {120, "ii"}, {128, "ug"}, {129, "mi"}, {131, "co"}, {136, "wo"}, {145, "gd"},
    {146, "ku"},
};

// Locale languages that share an identifier with another code, or have one without a code.
constexpr std::pair<const char*, int> kLocaleAliases[] = {
    {"nb", 20}, {"nn", 20}, {"sr", 26}, {"bs", 26}, {"he", 13}, {"iw", 13}, {"in", 33},
};

const QString kSlash = QStringLiteral("/");

// Folder part of a path with "/" at its end ("a/b/c.ini" gives "a/b/").
QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(u'/') + 1); }

// completeBaseName drops the folder and only the last suffix: "conf/my.settings.ini" gives
// "my.settings" followed by extension.
QString FileNameWithExtension(const QString& path, const QString& extension) {
  return QFileInfo(path).completeBaseName() + extension;
}

}  // namespace

QString LanguageCodeFromId(int languageId) {
  // Only the low ten bits choose the language, so 0x0407 gives 7 and thus "de". An identifier
  // missing from the table, such as 13, falls back to "en".
  const int primary = languageId & 0x3FF;
  for (const auto& [id, code] : kLanguages)
    if (id == primary) return QString::fromLatin1(code);
  return QStringLiteral("en");
}

int LanguageIdFromLocaleName(const QString& localeName) {
  // "de_DE.UTF-8@euro", "pt-BR": the language is the leading letters.
  qsizetype end = 0;
  while (end < localeName.size() && localeName[end].isLetter()) ++end;
  // Lower-cased so that "DE_de" matches. A name starting with a non-letter, such as ".UTF-8",
  // leaves nothing and gives 0.
  const QString language = localeName.left(end).toLower();
  if (language.isEmpty()) return 0;
  for (const auto& [id, code] : kLanguages)
    if (language == QLatin1String(code)) return id;
  // Aliases are tried only after the main table. "nb" gives 20, while "he" gives 13, which
  // LanguageCodeFromId turns into "en".
  for (const auto& [code, id] : kLocaleAliases)
    if (language == QLatin1String(code)) return id;
  return 0;
}

TLanguageSelection SelectLanguage(const QStringList& arguments, const QString& configFile, const QString& prgPath) {
  TLanguageSelection selection;
  selection.ConfigFile = configFile;
  QString location;
  // Options are read in order and later ones win. A second lang option replaces the first, and an
  // ini option after portable replaces the program folder that portable put into location. A
  // portable option after ini keeps the ini location.
  for (const QString& argument : arguments) {
    QString param = argument;
    if (!StripOptionPrefix(param)) continue;
    QString value = param;
    if (IsOptionWithValue(value, QStringLiteral("lang"))) {
      // Only the first two letters count, lower-cased, so a value "DEU" gives "de".
      selection.LangId = value.left(2).toLower();
      continue;
    }
    // Each option test starts again from a fresh copy of param.
    value = param;
    if (IsOptionWithValue(value, QStringLiteral("ini"))) {
      location = ExpandEnvironment(value);
    } else if (IsOption(param, QStringLiteral("portable"))) {
      selection.Portable = true;
      if (location.isEmpty()) location = prgPath;
    }
  }

  if (!location.isEmpty()) {
    // A relative location is taken below the program folder in portable mode, else below
    // the current folder, so the result is always a full path.
    const QString base = selection.Portable ? prgPath : IncludeTrailingDelimiter(QDir::currentPath());
    QString name = QFileInfo(configFile).fileName();
    QString folder;
    // A location ending in "/" names a folder and keeps the default file name; otherwise it names
    // a file. With portable alone, location is prgPath, so the default file name moves into the
    // program folder. Example in portable mode with prgPath "/opt/p/": "conf/my.ini" gives folder
    // "/opt/p/conf/" and name "my.cfg".
    if (location.endsWith(u'/')) {
      folder = location.startsWith(u'/') ? location : base + location;
    } else {
      // Only portable mode takes the file name from location; otherwise the default file's name is
      // kept and only its folder moves.
      if (selection.Portable) name = FileNameWithExtension(location, QStringLiteral(".cfg"));
      if (location.startsWith(u'/'))
        folder = FolderOf(location);
      else if (!location.contains(u'/'))
        folder = selection.Portable ? prgPath : FolderOf(configFile);
      else
        folder = base + FolderOf(location);
    }
    // cleanPath collapses the doubled "/" that the folder's trailing delimiter and kSlash produce,
    // so the example above ends as "/opt/p/conf/my.cfg".
    selection.ConfigFile = QDir::cleanPath(folder + kSlash + name);
  }

  // The language comes from the first source that yields one: the command line, then the entry
  // read with "Language" and "LangID" from the chosen configuration file, then the system's
  // interface language, then the locale's name. An unknown system language ends as "en".
  if (selection.LangId.isEmpty()) {
    const TUnicodeIniFile config = TUnicodeIniFile::CreateForRead(selection.ConfigFile);
    selection.LangId =
        config.ReadString(QStringLiteral("Language"), QStringLiteral("LangID")).trimmed().left(2).toLower();
  }
  if (selection.LangId.isEmpty()) {
    QString system = platform::systemInfo().UiLanguage();
    if (system.isEmpty()) system = QLocale::system().name();
    selection.LangId = LanguageCodeFromId(LanguageIdFromLocaleName(system));
  }
  return selection;
}

void InitTranslation(const QString& settingsPath, const QString& configName, const QStringList& domains,
                     const QStringList& arguments) {
  // InitProgramInfo runs only while PrgPath is still empty, so this can also be called without
  // StartUp.
  if (PrgPath().isEmpty()) InitProgramInfo();
  TProgramInfo& info = ProgramInfoForUpdate();
  const QString fileName = configName.isEmpty() ? PrgName() + QStringLiteral(".cfg") : configName;
  QString folder = settingsPath;
  info.SettingsSubPath.clear();
  // An absolute settingsPath is used as given and leaves SettingsSubPath empty. A relative one is
  // remembered in SettingsSubPath and placed below the application-data folder, or below the
  // program folder when there is none.
  if (!settingsPath.startsWith(u'/')) {
    info.SettingsSubPath = settingsPath;
    const QString appData = GetAppDataPath();
    folder = (appData.isEmpty() ? PrgPath() : IncludeTrailingDelimiter(appData)) + settingsPath;
  }
  // The catalogue domains are bound before the language is selected and activated.
  for (const QString& domain : domains) BindDomain(domain.toUtf8().constData());

  const TLanguageSelection selection =
      SelectLanguage(arguments, IncludeTrailingDelimiter(folder) + fileName, PrgPath());
  info.ConfigFile = selection.ConfigFile;
  info.LangId = selection.LangId;
  info.Portable = selection.Portable;
  ActivateLanguage(selection.LangId);
}

void InitTranslation(const QString& settingsPath, const QString& configName, const QStringList& domains) {
  // mid(1) drops the program name, since SelectLanguage expects only the options.
  InitTranslation(settingsPath, configName, domains, QCoreApplication::arguments().mid(1));
}

void StartUp(const QString& programDomain, const QStringList& extraDomains) {
  InitProgramInfo();
  // Every program shares one configuration file name and the Units and dialogs domains, with its
  // own domain listed first.
  InitTranslation(GetIniPath(QStringLiteral("Stowline6/")), QStringLiteral("Stowline.cfg"),
                  QStringList{programDomain, QStringLiteral("Units"), QStringLiteral("dialogs")} + extraDomains);
}

}  // namespace sl
