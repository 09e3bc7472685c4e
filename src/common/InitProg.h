#pragma once
// Program information, standard folders, settings migration, version and about texts.
// The program information is the one process-wide state: it is set at start-up, before
// any window exists, and only read afterwards.
#include <QString>
#include <optional>

namespace sl {

// Version record of an executable.
struct TFileVersionInfo {
  QString Company;
  QString Description;
  QString Version;
  QString InternalName;
  QString Copyright;
  QString Comments;
  QString ProductName;
  QString ProductVersion;
};

// Display formats that follow the user's locale (Qt date/time format syntax).
struct TLocaleFormats {
  QString TimePickerFormat = QStringLiteral("HH:mm");
  QString ShortTimeFormat = QStringLiteral("HH:mm");
  QString LongTimeFormat = QStringLiteral("HH:mm:ss");
  QString DateFormat = QStringLiteral("yyyy-MM-dd");
};

struct TProgramInfo {
  QString PrgPath;          // folder of the running executable, with trailing "/"
  QString PrgName;          // file name of the executable without folder and extension
  QString SettingsSubPath;  // relative settings path given at start-up, else empty
  QString ConfigFile;       // full path of the family's configuration file
  QString LangId;           // two-letter language code, lower case
  bool Portable = false;    // "portable" was on the command line
  bool Is64BitProgram = true;
  TFileVersionInfo VersionInfo;
  // Set by each program's main window when it is created.
  QString UserName;
  QString SettingsPath;   // the folder of the programs' own settings files
  QString EngineIniFile;  // the engine's settings file in that folder
  QString EngineLogDir;   // "ProtDir" of the engine's settings file
  TLocaleFormats LocaleFormats;
};

// Read access for everybody.
const TProgramInfo& ProgramInfo();
// For the start-up code and the main windows' creation only.
TProgramInfo& ProgramInfoForUpdate();

// Sets program folder, program name and the bitness from the running executable, or from
// executablePath when given (tests, tools that act for another program).
void InitProgramInfo(const QString& executablePath = QString());

inline const QString& PrgPath() { return ProgramInfo().PrgPath; }
inline const QString& PrgName() { return ProgramInfo().PrgName; }

// path with a trailing "/" (an empty path stays empty).
QString IncludeTrailingDelimiter(const QString& path);

// Standard folders without trailing delimiter; empty when unknown.
QString GetAppDataPath();
QString GetDocumentsPath();
QString GetProgramFilesPath();
// Application-data folder plus "/" plus subFolder; the program folder when the
// application-data folder is unknown, or when create is set and the folder cannot be made.
QString GetSettingsPath(const QString& subFolder, bool create);
// appPath: settings of the family ("Stowline6/" below application data); userPath: the
// documents folder; progPath: the program-files folder; each with trailing "/".
void GetDefaultPaths(QString& appPath, QString& userPath, QString& progPath);
// The family's settings folder chosen by the user ("IniPath" of the current user's
// "Software\Stowline6"), with trailing "/"; defaultPath when not set.
QString GetIniPath(const QString& defaultPath);

// The settings folder of a main window: with usbAware (programs that travel on a stick),
// the program folder when appPath is empty or the program runs from USB storage; otherwise
// GetIniPath(appPath). Created with its parents; appPath when that fails.
QString SelectSettingsFolder(const QString& appPath, bool usbAware);

// Copies the same-named file of the family's standard settings folder to fileName when
// fileName is elsewhere and missing. True when fileName is the standard file or was copied.
bool CopyStandardSettings(const QString& fileName);
// Copies appData + "/Stowline5/" + the file's name to fileName when fileName is missing.
void CopyOldSettings(const QString& appData, const QString& fileName);

// The version record of an executable: the build's own constants for the programs of this
// suite; nothing for foreign executables, which carry no version record on this platform.
std::optional<TFileVersionInfo> ReadFileVersionInfo(const QString& executablePath);

// Fills the record from the resource, or from the fallbacks when there is none.
TFileVersionInfo MakeVersionInfo(const std::optional<TFileVersionInfo>& resource, const QString& name,
                                 const QString& versionText, const QString& noticeText);
// version cut to fewer than fields dots, prefixed with the translated "Version ".
QString FormatVersionText(QString version, int fields);

// Fills the program's version record (and its Comments with VersionText(fields)); gives the
// executable's file date and the title "InternalName (Version x.y.z)".
void InitVersion(const QString& name, const QString& versionText, const QString& noticeText, QString& fileDate,
                 QString& title, int fields);

// The executable's file date in the program's date format; empty when it cannot be read.
QString ProgramFileDate();
QString VersionText(int fields);
QString BitnessText();
QString ProgramInfoLine(int fields);
QString UserNameText();
QString ProgramTitle(const QString& text, const QString& fileName);
QString AboutText(const QString& enginePath, const QString& fileDate, int fields);
// The same with the engine's record given (empty: no engine line).
QString AboutText(const std::optional<TFileVersionInfo>& engine, const QString& fileDate, int fields);

// Date orders of a locale: month-day-year, day-month-year, year-month-day.
enum TDateOrder { doMDY = 0, doDMY = 1, doYMD = 2 };
TLocaleFormats MakeLocaleFormats(bool hours24, int dateOrder);
// Sets the process's display formats from the user's locale.
void SetLocaleFormats();

}  // namespace sl
