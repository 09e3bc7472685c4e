#pragma once
// Language selection and the family's configuration file.
#include <QString>
#include <QStringList>

namespace sl {

// Two-letter code for a primary language identifier (the low ten bits of a language
// identifier); "en" for every identifier without a code of its own.
QString LanguageCodeFromId(int languageId);
// Primary language identifier for a locale name such as "de_DE.UTF-8" or "pt-BR"; 0 when
// the language is not known.
int LanguageIdFromLocaleName(const QString& localeName);

// What the command line and the configuration file decided.
struct TLanguageSelection {
  QString LangId;      // two letters, lower case
  QString ConfigFile;  // full path of the configuration file
  bool Portable = false;
};

// Selects the language. arguments: the command line without the program; configFile: the
// configuration file's full path before the options move it; prgPath: the program folder
// with trailing "/". The configuration file is only read, never written.
TLanguageSelection SelectLanguage(const QStringList& arguments, const QString& configFile, const QString& prgPath);

// The first call of every program: fixes the configuration file (configName in
// settingsPath; a relative settingsPath lies below the application-data folder), binds the
// catalogue domains, selects the language from the command line, the configuration file
// and the system, and activates it. The results land in the program information.
void InitTranslation(const QString& settingsPath, const QString& configName, const QStringList& domains,
                     const QStringList& arguments);
// The same with the process's own command line.
void InitTranslation(const QString& settingsPath, const QString& configName, const QStringList& domains);

// The start of every program before its first window: program information, then the
// family's settings folder ("IniPath", default "Stowline6/" below application data) and
// InitTranslation with "Stowline.cfg" and the domains programDomain, "Units" and "dialogs"
// plus extraDomains.
void StartUp(const QString& programDomain, const QStringList& extraDomains = {});

}  // namespace sl
