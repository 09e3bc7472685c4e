/*
 * Keeps the program record in one function-local static and fills it at start-up. InitProgramInfo
 * resets it and sets folder, name and bitness; SetLocaleFormats sets the display formats;
 * InitVersion builds the version record and its display text. The text helpers for titles, info
 * lines and about texts only read that record, so they give empty names or default formats until
 * those calls have run. The folder helpers turn the known folders and the registry into settings
 * locations, falling back to the program folder or a given default, and the copy helpers seed a
 * missing settings file from the standard or older family folder without overwriting anything.
 */
#include "common/InitProg.h"

#include "BuildInfo.h"
#include "common/Translation.h"
#include "platform/KnownFolders.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace sl {
namespace {

// The static is built on the first call, so every accessor shares one instance whatever order
// other files' globals are initialised in.
TProgramInfo& State() {
  static TProgramInfo info;
  return info;
}

const QString kFamilyKey = QStringLiteral("Software\\Stowline6");

// Same path as the file system compares them: case-sensitive here, after resolving links
// where the files exist.
bool SamePath(const QString& a, const QString& b) {
  const QFileInfo first(a), second(b);
  const QString canonicalA = first.canonicalFilePath(), canonicalB = second.canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist, so then the cleaned absolute paths
  // are compared: "/a/b/../c" equals "/a/c", but links are not followed.
  if (!canonicalA.isEmpty() && !canonicalB.isEmpty()) return canonicalA == canonicalB;
  return QDir::cleanPath(first.absoluteFilePath()) == QDir::cleanPath(second.absoluteFilePath());
}

void CopyIfMissing(const QString& source, const QString& target) {
  // An existing target is never replaced, and a missing source or a folder as source copies
  // nothing.
  if (QFileInfo::exists(target) || !QFileInfo(source).isFile()) return;
  QFile::copy(source, target);  // a failure leaves the program with default settings
}

// Removes '...' literals so that only the field letters of a Qt format remain.
QString FormatFields(const QString& format) {
  // "dd 'de' MMMM" becomes "dd  MMMM", so letters inside quoted text cannot count as fields (an
  // "a" there would otherwise mean a 12-hour clock).
  static const QRegularExpression literal(QStringLiteral("'[^']*'"));
  return QString(format).remove(literal);
}

}  // namespace

const TProgramInfo& ProgramInfo() { return State(); }
TProgramInfo& ProgramInfoForUpdate() { return State(); }

QString IncludeTrailingDelimiter(const QString& path) {
  // Applying this twice adds only one "/", and an empty path never becomes "/".
  if (path.isEmpty() || path.endsWith(u'/')) return path;
  return path + u'/';
}

void InitProgramInfo(const QString& executablePath) {
  // An empty argument means the running executable.
  const QString path = executablePath.isEmpty() ? platform::systemInfo().ExecutablePath() : executablePath;
  const QFileInfo info(path);
  // Start-up fixes everything anew; nothing of an earlier start carries over.
  TProgramInfo& state = State();
  state = TProgramInfo{};
  state.PrgPath = IncludeTrailingDelimiter(info.absolutePath());
  // Only the last extension goes: "mailcove.bin" gives "mailcove", "mailcove" stays.
  state.PrgName = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
  state.Is64BitProgram = platform::systemInfo().Is64BitProgram();
}

QString GetAppDataPath() { return platform::knownFolders().AppData(); }
QString GetDocumentsPath() { return platform::knownFolders().Documents(); }
QString GetProgramFilesPath() { return platform::knownFolders().ProgramFiles(); }

QString GetSettingsPath(const QString& subFolder, bool create) {
  const QString appData = GetAppDataPath();
  // Without application data the subfolder is dropped and the program folder itself is used.
  if (appData.isEmpty()) return PrgPath();
  const QString path = IncludeTrailingDelimiter(appData) + subFolder;
  // mkpath also succeeds when the folder already exists, so only a real failure falls back.
  if (create && !QDir().mkpath(path)) return PrgPath();
  return path;
}

void GetDefaultPaths(QString& appPath, QString& userPath, QString& progPath) {
  appPath = GetSettingsPath(QStringLiteral("Stowline6/"), false);
  userPath = IncludeTrailingDelimiter(GetDocumentsPath());
  progPath = IncludeTrailingDelimiter(GetProgramFilesPath());
}

QString GetIniPath(const QString& defaultPath) {
  const std::optional<QString> value =
      platform::registry().ReadString(platform::RegistryHive::CurrentUser, kFamilyKey, QStringLiteral("IniPath"));
  // A value of blanks only counts as unset; any other value is used trimmed.
  if (!value || value->trimmed().isEmpty()) return defaultPath;
  // The folder is joined with file names later, so it always ends with the delimiter.
  return IncludeTrailingDelimiter(value->trimmed());
}

QString SelectSettingsFolder(const QString& appPath, bool usbAware) {
  QString folder;
  // On USB storage the program folder wins over any registry choice; PrgPath is absolute, so the
  // relative check below leaves it as is.
  if (usbAware && (appPath.isEmpty() || platform::systemInfo().IsOnUsbStorage(PrgPath())))
    folder = PrgPath();
  else
    folder = GetIniPath(appPath);
  // A relative choice lies below application data, as for the configuration file.
  if (!folder.startsWith(u'/')) folder = GetSettingsPath(folder, false);
  // The fallback appPath is returned without being created or checked.
  if (!QDir().mkpath(folder)) return appPath;
  return folder;
}

bool CopyStandardSettings(const QString& fileName) {
  const QString standard = GetSettingsPath(QStringLiteral("Stowline6/"), false) + QFileInfo(fileName).fileName();
  // The standard file itself needs no copy; note that appPath's folder is not created here.
  if (SamePath(fileName, standard)) return true;
  // An existing fileName elsewhere is left alone and reported as false, as is a missing standard
  // file.
  if (QFileInfo::exists(fileName) || !QFileInfo(standard).isFile()) return false;
  return QFile::copy(standard, fileName);
}

void CopyOldSettings(const QString& appData, const QString& fileName) {
  if (appData.isEmpty()) return;
  // Only the file's name is kept: "/x/mail.ini" with appData "/home/u/.config" copies
  // "/home/u/.config/Stowline5/mail.ini".
  CopyIfMissing(IncludeTrailingDelimiter(appData) + QStringLiteral("Stowline5/") + QFileInfo(fileName).fileName(),
                fileName);
}

std::optional<TFileVersionInfo> ReadFileVersionInfo(const QString& executablePath) {
  const QFileInfo file(executablePath);
  if (executablePath.isEmpty() || !file.isFile()) return std::nullopt;
  // Every program of the suite is built with the same constants and they sit side by side.
  // Anything else there (the engine may be installed beside them) has no record we can read.
  static const QStringList kSuite = {QStringLiteral("mailcove"), QStringLiteral("hopstart"), QStringLiteral("devstow"),
                                     QStringLiteral("rotaplan"), QStringLiteral("sltool")};
  const QFileInfo own(platform::systemInfo().ExecutablePath());
  const bool isOwn = file.absoluteFilePath() == own.absoluteFilePath();
  // Accepted are the running executable itself, or a listed suite name in its folder; names
  // compare case-sensitively, so "mailcove.bin" does not count.
  if (!isOwn && !(file.absolutePath() == own.absolutePath() && kSuite.contains(file.fileName()))) return std::nullopt;
  // Description, InternalName and Comments stay empty, so callers fill InternalName themselves.
  TFileVersionInfo info;
  info.Company = QStringLiteral(SL_COMPANY_NAME);
  info.Version = QStringLiteral(SL_VERSION_TEXT);
  info.Copyright = QStringLiteral(SL_COPYRIGHT_TEXT);
  info.ProductName = QStringLiteral(SL_PRODUCT_NAME);
  info.ProductVersion = QStringLiteral(SL_VERSION_TEXT);
  return info;
}

TFileVersionInfo MakeVersionInfo(const std::optional<TFileVersionInfo>& resource, const QString& name,
                                 const QString& versionText, const QString& noticeText) {
  TFileVersionInfo info;
  if (resource) {
    info = *resource;
    for (QString* field : {&info.Company, &info.Description, &info.Version, &info.InternalName, &info.Copyright,
                           &info.Comments, &info.ProductName, &info.ProductVersion}) {
      // Only trailing blanks go: "6.1.0  " becomes "6.1.0", leading blanks stay.
      qsizetype end = field->size();
      while (end > 0 && field->at(end - 1) == u' ') --end;
      field->truncate(end);
    }
    if (info.InternalName.isEmpty()) info.InternalName = name;
  } else {
    info.InternalName = name;
    info.Version = versionText;
    info.Copyright = noticeText;
  }
  return info;
}

QString FormatVersionText(QString version, int fields) {
  if (version.isEmpty()) version = QStringLiteral("0.0.0.0");
  // Stops at a single component, so that fields <= 0 cannot empty the text.
  while (version.count(u'.') >= fields && version.contains(u'.')) version.truncate(version.lastIndexOf(u'.'));
  return UnitsTr("Version") + u' ' + version;
}

QString VersionText(int fields) {
  QString version = ProgramInfo().VersionInfo.Version;
  if (version.isEmpty()) {
    // The file version without its last component.
    const std::optional<TFileVersionInfo> own = ReadFileVersionInfo(platform::systemInfo().ExecutablePath());
    if (own && own->Version.contains(u'.')) version = own->Version.left(own->Version.lastIndexOf(u'.'));
  }
  return FormatVersionText(version, fields);
}

void InitVersion(const QString& name, const QString& versionText, const QString& noticeText, QString& fileDate,
                 QString& title, int fields) {
  const QString executable = platform::systemInfo().ExecutablePath();
  TProgramInfo& state = State();
  state.VersionInfo = MakeVersionInfo(ReadFileVersionInfo(executable), name, versionText, noticeText);
  // Must follow the line above, since VersionText reads the Version just stored.
  state.VersionInfo.Comments = VersionText(fields);
  // For example "mailcove (Version 6.1.2)".
  title = state.VersionInfo.InternalName + QStringLiteral(" (") + state.VersionInfo.Comments + u')';
  // Uses the stored date format, so SetLocaleFormats must run before this to get the locale's
  // order rather than "yyyy-MM-dd".
  fileDate = ProgramFileDate();
}

QString ProgramFileDate() {
  const QFileInfo file(platform::systemInfo().ExecutablePath());
  return file.exists() ? QLocale().toString(file.lastModified().date(), ProgramInfo().LocaleFormats.DateFormat)
                       : QString();
}

QString BitnessText() {
  return ProgramInfo().Is64BitProgram ? QStringLiteral(" - 64-bit") : QStringLiteral(" - 32-bit");
}

QString ProgramInfoLine(int fields) {
  QString line = ProgramInfo().VersionInfo.InternalName + BitnessText();
  // fields of zero or less leaves the version out.
  if (fields > 0) line += QStringLiteral(" (") + VersionText(fields) + u')';
  return line;
}

QString UserNameText() {
  QString user = ProgramInfo().UserName;
  // Before a main window stores a user name, the system's user name is shown.
  if (user.isEmpty()) user = platform::systemInfo().UserName();
  return UnitsTr("User name: ") + user;
}

QString ProgramTitle(const QString& text, const QString& fileName) {
  QString title = ProgramInfo().VersionInfo.InternalName;
  if (!text.isEmpty()) title += QStringLiteral(" - ") + text;
  if (!fileName.isEmpty()) title += QStringLiteral(" [") + QFileInfo(fileName).fileName() + u']';
  return title;
}

QString AboutText(const std::optional<TFileVersionInfo>& engine, const QString& fileDate, int fields) {
  const TFileVersionInfo& own = ProgramInfo().VersionInfo;
  // The full own Version is shown here, unlike VersionText, which shortens it.
  QString text = own.InternalName + BitnessText() + QStringLiteral(" (") + UnitsTr("Version") + u' ' + own.Version +
                 QStringLiteral(") - ") + fileDate + u'\n' + QStringLiteral(SL_COPYRIGHT_TEXT);
  if (engine) {
    QStringList parts = engine->Version.split(u'.');
    if (fields > 0 && parts.size() > fields) parts.resize(fields);
    text += u'\n' + UnitsTr("Part of program package:") + u'\n' + engine->InternalName + BitnessText() +
            QStringLiteral(" (") + parts.join(u'.') + u')';
  }
  return text;
}

QString AboutText(const QString& enginePath, const QString& fileDate, int fields) {
  std::optional<TFileVersionInfo> engine = ReadFileVersionInfo(enginePath);
  // ReadFileVersionInfo never fills InternalName, so a found engine is named after its file:
  // "/opt/x/sltool" gives "sltool".
  if (engine && engine->InternalName.isEmpty()) engine->InternalName = QFileInfo(enginePath).completeBaseName();
  return AboutText(engine, fileDate, fields);
}

TLocaleFormats MakeLocaleFormats(bool hours24, int dateOrder) {
  TLocaleFormats formats;
  if (hours24) {
    formats.TimePickerFormat = QStringLiteral("HH:mm");
    formats.ShortTimeFormat = QStringLiteral("HH:mm");
    formats.LongTimeFormat = QStringLiteral("HH:mm:ss");
  } else {
    // The picker shows the locale's designator; the display texts use lower-case am/pm.
    formats.TimePickerFormat = QStringLiteral("hh:mm AP");
    formats.ShortTimeFormat = QStringLiteral("hh:mm ap");
    formats.LongTimeFormat = QStringLiteral("hh:mm:ss ap");
  }
  // Any order other than doMDY or doDMY, doYMD included, gives the ISO form.
  switch (dateOrder) {
    case doMDY: formats.DateFormat = QStringLiteral("MM/dd/yyyy"); break;
    case doDMY: formats.DateFormat = QStringLiteral("dd.MM.yyyy"); break;
    default: formats.DateFormat = QStringLiteral("yyyy-MM-dd"); break;
  }
  return formats;
}

void SetLocaleFormats() {
  const QLocale locale;
  const QString time = FormatFields(locale.timeFormat(QLocale::ShortFormat));
  // Only an am/pm field, "a" or "A", left after removing literals means a 12-hour clock.
  const bool hours24 = !time.contains(u'a', Qt::CaseInsensitive);
  const QString date = FormatFields(locale.dateFormat(QLocale::ShortFormat));
  const qsizetype day = date.indexOf(u'd'), month = date.indexOf(u'M'), year = date.indexOf(u'y');
  int order = doYMD;
  // Positions are of each letter's first occurrence: "M/d/yy" gives month 0, day 2, year 4, hence
  // MDY; "dd.MM.yy" gives DMY; "yyyy-MM-dd" or a format lacking a field gives YMD.
  if (day >= 0 && month >= 0 && year >= 0) {
    if (month < day && day < year)
      order = doMDY;
    else if (day < month && month < year)
      order = doDMY;
  }
  // Only the formats change; a later InitProgramInfo resets them to the defaults.
  State().LocaleFormats = MakeLocaleFormats(hours24, order);
}

}  // namespace sl
