/*
 * Writes and reads the INI task files the engine runs: a Thunderbird mail backup task, a restore
 * task and their mail-notice section, and works out where a task's log will be. Writers fill a
 * TUnicodeIniFile from a TMailBackupOptions and commit it through Save, refusing an existing file
 * that cannot be read. The readers fill the options back in and replace out-of-range values with
 * defaults. Some values are encoded, such as LogFile being the choice plus one and quotes in notes
 * being kept as "#", and the reader reverses each one. GetTaskLogName expands the placeholders of
 * a task's LogName and puts relative names under a log folder taken from the program information.
 */
#include "engine/TaskFiles.h"

#include "common/Crypt.h"
#include "engine/Engine.h"
#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "common/Translation.h"
#include "platform/Names.h"

#include <QFile>
#include <QFileInfo>

namespace sl {
namespace {

const QString kGlobal = QStringLiteral("Global");
const QString kMail = QStringLiteral("Mail");
const QString kDirFilter = QStringLiteral("DirFilter");
const QString kRestore = QStringLiteral("Restore");
const QString kDir000 = QStringLiteral("Dir000");
const QString kDir001 = QStringLiteral("Dir001");
const QString kTaskNamePlaceholder = QStringLiteral("%taskname%");
const QString kDestPlaceholder = QStringLiteral("%dest%");
// ReadMailSection looks only at Attachment0 to Attachment9.
constexpr int kMaxAttachments = 10;

// The engine accepts a task file only under its own name.
void WriteTaskInfo(TUnicodeIniFile& ini) {
  ini.WriteProgramInfo(QStringLiteral("Program"), QStringLiteral("Stowline"));
  ini.WriteProgramInfo(QStringLiteral("Version"), ProgramInfo().VersionInfo.Version);
}

QString DefaultDriveId() { return DriveFolderTemplate(ProgramInfo().LangId); }

// Example: "Mask" and 7 give "Mask007". Numbers above 999 simply get more digits.
QString Numbered(const QString& prefix, int number) {
  return prefix + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

// The items of a comma-separated list, trimmed, without empty ones: an empty mask would
// reach the engine as a folder name that matches nothing useful.
QStringList ListItems(const QString& list) {
  // Example: " a, ,b " gives "a" and "b".
  QStringList items;
  for (const QString& item : list.split(u',')) {
    const QString trimmed = item.trimmed();
    if (!trimmed.isEmpty()) items.append(trimmed);
  }
  return items;
}

QString WithoutTrailingDelimiter(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

// Example: "/logs" gives "/logs/%taskname%.log". An empty folder gives "%taskname%.log", which
// GetTaskLogName later puts under its log folder.
QString LogNameValue(const QString& logDir) {
  return (logDir.isEmpty() ? QString() : IncludeTrailingDelimiter(logDir)) + kTaskNamePlaceholder +
         QStringLiteral(".log");
}

// The engine keeps quotes in a note as "#", because quotes around a value would be
// taken off when the engine reads it.
QString NoteFromFile(QString note) { return note.replace(u'#', u'"'); }
// Example: say "hi" is written as say #hi#.
QString NoteToFile(QString note) { return note.replace(u'"', u'#'); }

// Example: value 3 with last 2, or any negative value, gives the fallback.
template <typename T>
T InRange(int value, int last, T fallback) {
  return value >= 0 && value <= last ? static_cast<T>(value) : fallback;
}

// The caller reports the failure with the task's name.
bool Save(TUnicodeIniFile& ini) {
  // Only ESlError is caught; any other exception leaves this function.
  try {
    ini.UpdateFile();
    return true;
  } catch (const ESlError&) {
    return false;
  }
}

// A task that exists but cannot be read would be replaced without the keys the engine
// keeps in it, so it is not written at all.
bool ExistsUnreadable(const QString& fileName) {
  // A file that does not exist gives false, so a new task may still be created.
  QFile file(fileName);
  return file.exists() && !file.open(QIODevice::ReadOnly);
}

// "name.ext" with the extension changed, or appended when the name has none.
QString ChangeFileExt(const QString& fileName, const QString& extension) {
  // Examples: "a/b.txt" gives "a/b.log", "a/.cfg" gives "a/.cfg.log", and "a.b/c" gives
  // "a.b/c.log", because a dot before the last slash is ignored.
  const qsizetype slash = fileName.lastIndexOf(u'/');
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString stem = dot > slash + 1 ? fileName.left(dot) : fileName;  // ".name" has no extension
  return stem + u'.' + extension;
}

// The search resumes after the inserted value, so a value that contains the placeholder is not
// replaced again. "%TaskName%" matches too.
QString ReplaceAllCaseless(QString text, const QString& placeholder, const QString& value) {
  qsizetype from = 0;
  while ((from = text.indexOf(placeholder, from, Qt::CaseInsensitive)) >= 0) {
    text.replace(from, placeholder.size(), value);
    from += value.size();
  }
  return text;
}

}  // namespace

QString ProfileTaskFileName(const QString& taskDir, const QString& profileName, const QString& extension) {
  // Control characters and these characters become "_". Example: "Work: main" gives "tb-Work_
  // main." followed by the extension.
  static const QString kReplaced = QStringLiteral("\"*/:<>?\\|");
  QString name = profileName;
  for (QChar& c : name)
    if (c.unicode() < 32 || kReplaced.contains(c)) c = u'_';
  // An empty taskDir gives a bare file name.
  const QString folder = taskDir.isEmpty() ? QString() : IncludeTrailingDelimiter(taskDir);
  return folder + QStringLiteral("tb-") + name + u'.' + extension;
}

void WriteMailSection(TUnicodeIniFile& file, const QString& section, const TMailData& mailData) {
  // Emptied rather than erased, so the section keeps its place in the file.
  file.EraseSectionValues(section);
  file.WriteString(section, QStringLiteral("SMTP"), mailData.SMTP);
  file.WriteInteger(section, QStringLiteral("Port"), mailData.Port);
  file.WriteString(section, QStringLiteral("Username"), mailData.Username);
  // Both secrets, Password here and Encrypt below, pass through EncryptString, and ReadMailSection
  // decrypts them.
  file.WriteString(section, QStringLiteral("Password"), EncryptString(mailData.Password));
  file.WriteString(section, QStringLiteral("Sender"), mailData.Sender);
  file.WriteString(section, QStringLiteral("ReplyTo"), mailData.ReplyTo);
  file.WriteString(section, QStringLiteral("Recipients"), mailData.Recipients);
  file.WriteString(section, QStringLiteral("Subject"), mailData.Subject);
  file.WriteInteger(section, QStringLiteral("UseTLS"), mailData.SecureMode);
  file.WriteInteger(section, QStringLiteral("AttachLog"), mailData.LogMode);
  file.WriteInteger(section, QStringLiteral("AsZip"), mailData.ZipMode);
  file.WriteString(section, QStringLiteral("Encrypt"), EncryptString(mailData.CryptKey));
  int number = 0;
  // Keys are numbered from 0 over the non-empty items only, so no gaps appear.
  for (const QString& attachment : ListItems(mailData.Attachments))
    file.WriteString(section, QStringLiteral("Attachment%1").arg(number++), attachment);
}

void ReadMailSection(const TUnicodeIniFile& file, const QString& section, TMailData& mailData) {
  // Keys that are missing take the values of a default-constructed TMailData.
  const TMailData defaults;
  mailData.SMTP = file.ReadString(section, QStringLiteral("SMTP"), defaults.SMTP);
  mailData.Port = file.ReadInteger(section, QStringLiteral("Port"), defaults.Port);
  // A port outside 1 to 65535 is replaced by the default port.
  if (mailData.Port < 1 || mailData.Port > 65535) mailData.Port = defaults.Port;
  mailData.Username = file.ReadString(section, QStringLiteral("Username"), defaults.Username);
  mailData.Password = DecryptString(file.ReadString(section, QStringLiteral("Password")));
  mailData.Sender = file.ReadString(section, QStringLiteral("Sender"), defaults.Sender);
  mailData.ReplyTo = file.ReadString(section, QStringLiteral("ReplyTo"), defaults.ReplyTo);
  mailData.Recipients = file.ReadString(section, QStringLiteral("Recipients"), defaults.Recipients);
  mailData.Subject = file.ReadString(section, QStringLiteral("Subject"), defaults.Subject);
  // Values the enumerations do not know fall back to the defaults.
  mailData.SecureMode =
      InRange(file.ReadInteger(section, QStringLiteral("UseTLS"), stNone), stImplicit, defaults.SecureMode);
  mailData.LogMode = InRange(file.ReadInteger(section, QStringLiteral("AttachLog"), kAttachLogNever), kAttachLogOnError,
                             defaults.LogMode);
  // A true SendLog key turns a "never" LogMode into "always".
  if (mailData.LogMode == kAttachLogNever && file.ReadBool(section, QStringLiteral("SendLog"), false))
    mailData.LogMode = kAttachLogAlways;
  mailData.ZipMode = InRange(file.ReadInteger(section, QStringLiteral("AsZip"), zmNo), zmEncrypt, defaults.ZipMode);
  mailData.CryptKey = DecryptString(file.ReadString(section, QStringLiteral("Encrypt")));
  // An encrypted zip without a key would be unusable, so it becomes a plain zip.
  if (mailData.ZipMode == zmEncrypt && mailData.CryptKey.isEmpty()) mailData.ZipMode = zmYes;
  QStringList attachments;
  for (int i = 0; i < kMaxAttachments; ++i) {
    // Values are trimmed and empties skipped, then rejoined with commas, which matches the list
    // ListItems splits on writing.
    const QString attachment = file.ReadString(section, QStringLiteral("Attachment%1").arg(i)).trimmed();
    if (!attachment.isEmpty()) attachments.append(attachment);
  }
  mailData.Attachments = attachments.join(u',');
}

namespace {

// One source folder of a backup task ("DirNNN").
struct TTaskFolder {
  bool Enabled;
  QString Source;
  int FilterMode;  // 0 none; the filter is written only with a mode
  QString Filter;
  QString Exclude;
  QString DirFilter;
};

// Keys this task does not use get fixed values. Filter is written only when FilterMode is not 0.
void WriteTaskFolder(TUnicodeIniFile& ini, const QString& section, const TTaskFolder& folder) {
  ini.WriteBool(section, QStringLiteral("Enabled"), folder.Enabled);
  ini.WriteString(section, QStringLiteral("Source"), folder.Source);
  ini.WriteString(section, QStringLiteral("Volume"), QString());
  ini.WriteBool(section, QStringLiteral("Regular"), false);
  ini.WriteInteger(section, QStringLiteral("FilterMode"), folder.FilterMode);
  if (folder.FilterMode != 0) ini.WriteString(section, QStringLiteral("Filter"), folder.Filter);
  ini.WriteBool(section, QStringLiteral("ExtRegular"), false);
  ini.WriteInteger(section, QStringLiteral("ExtFilterMode"), 0);
  ini.WriteString(section, QStringLiteral("ExtFilter"), QStringLiteral("*"));
  ini.WriteInteger(section, QStringLiteral("Attributes"), 0);
  ini.WriteInteger(section, QStringLiteral("SyncCount"), 0);
  ini.WriteInteger(section, QStringLiteral("BackupMode"), 1);
  ini.WriteString(section, QStringLiteral("Exclude"), folder.Exclude);
  ini.WriteString(section, QStringLiteral("DirFilter"), folder.DirFilter);
  ini.WriteBool(section, QStringLiteral("IncludeDirs"), false);
  ini.WriteInteger(section, QStringLiteral("SubCount"), 0);
}

}  // namespace

// The file is refused before anything is written if it exists but cannot be read. It is marked
// private when any password or key is present. With forced, a non-empty BuDir replaces DestDir,
// and a LogMode of 0 or more replaces the stored log choice. Changed is cleared only after a
// successful save.
bool WriteMailBackupTask(const QString& fileName, bool forced, TMailBackupOptions& options) {
  if (ExistsUnreadable(fileName)) return false;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, false);
  const TMailData& mail = options.MailData;
  ini.SetPrivate(!options.CryptPwd.isEmpty() || !mail.Password.isEmpty() || !mail.CryptKey.isEmpty());
  WriteTaskInfo(ini);

  ini.WriteBool(kGlobal, QStringLiteral("FtpBackup"), false);
  ini.WriteString(kGlobal, QStringLiteral("Destination"),
                  forced && !options.BuDir.isEmpty() ? options.BuDir : options.DestDir);
  const QString note =
      options.TaskNote.isEmpty() ? u'#' + UnitsTr("Thunderbird mail backup") + u'#' : NoteToFile(options.TaskNote);
  ini.WriteString(kGlobal, QStringLiteral("Note"), note);
  ini.WriteString(kGlobal, QStringLiteral("DriveId"), options.DriveId.isEmpty() ? DefaultDriveId() : options.DriveId);
  ini.WriteInteger(kGlobal, QStringLiteral("SendMail"), options.MailMode);
  WriteMailSection(ini, kMail, mail);
  for (const char* key : {"DeleteFile", "DeleteDirs", "Verify", "UseVss"})
    ini.WriteBool(kGlobal, QString::fromLatin1(key), false);

  ini.WriteBool(kGlobal, QStringLiteral("Compress"), !options.NoCompression);
  ini.WriteBool(kGlobal, QStringLiteral("CompressAsZip"), true);
  ini.WriteString(kGlobal, QStringLiteral("NoCompTypes"), QString::fromLatin1(NoCompressionTypes));
  // Example: EncryptFiles with CryptMode 0 writes 1. Without EncryptFiles, 0 is written.
  ini.WriteInteger(kGlobal, QStringLiteral("Encrypt"),
                   options.EncryptFiles ? (options.CryptMode > 0 ? options.CryptMode : 1) : 0);
  ini.WriteBool(kGlobal, QStringLiteral("FixPassword"), options.FixedPassword);
  ini.WriteString(kGlobal, QStringLiteral("Password"), EncryptString(options.CryptPwd));
  ini.WriteInteger(kGlobal, QStringLiteral("LogFile"),
                   forced && options.LogMode >= 0 ? options.LogMode : options.LogChoice + 1);
  ini.WriteString(kGlobal, QStringLiteral("LogName"), LogNameValue(options.LogDir));
  ini.WriteInteger(kGlobal, QStringLiteral("Timespan"), 2);
  ini.WriteBool(kGlobal, QStringLiteral("IgnoreDst"), true);
  for (const char* key : {"AllowJunctions", "FollowJunctions", "ScanDirectories", "NoWriteCache", "TimestampFile",
                          "SkipUnavailDir", "DestMode"})
    ini.WriteInteger(kGlobal, QString::fromLatin1(key), 0);
  ini.WriteBool(kGlobal, QStringLiteral("SyncMode"), options.SyncMode);
  ini.WriteBool(kGlobal, QStringLiteral("UseRecycler"), options.UseRecycler);
  ini.WriteBool(kGlobal, QStringLiteral("CopySummary"), false);
  ini.WriteBool(kGlobal, QStringLiteral("CopyPermissions"), false);
  ini.WriteBool(kGlobal, QStringLiteral("CreationTime"), true);
  ini.WriteBool(kGlobal, QStringLiteral("EmptyDirs"), true);
  for (const char* key : {"ClearDest", "ArchBit", "UseArch", "OnlyArch"})
    ini.WriteBool(kGlobal, QString::fromLatin1(key), false);

  // The default profile filter and the user's exclusions become Mask000 and onwards, with empties
  // dropped. The same list is joined again for Dir000's DirFilter.
  const QStringList masks = ListItems(QString::fromLatin1(DefaultProfileDirFilter) + u',' + options.ExcludedDirs);
  for (int i = 0; i < masks.size(); ++i) ini.WriteString(kDirFilter, Numbered(QStringLiteral("Mask"), i), masks[i]);
  ini.WriteInteger(kDirFilter, QStringLiteral("Count"), static_cast<int>(masks.size()));
  // Two folders follow, Dir000 and Dir001.
  ini.WriteInteger(kGlobal, QStringLiteral("DirCount"), 2);

  const QString profileDir = WithoutTrailingDelimiter(options.MailDir);
  // The profile folder, without the excluded files.
  WriteTaskFolder(ini, kDir000,
                  {true, profileDir, 2, QString(options.ExcludedFiles).replace(u',', u'|'), options.ExcludedTypes,
                   masks.join(u',')});
  // The calendar data.
  WriteTaskFolder(ini, kDir001,
                  {options.BackupCalendar,
                   (profileDir == QStringLiteral("/") ? QString() : profileDir) + QStringLiteral("/calendar-data"), 0,
                   QString(), QString(), QStringLiteral("backup")});

  if (!Save(ini)) return false;
  options.Changed = false;
  return true;
}

bool ReadMailBackupTask(const QString& fileName, TMailBackupOptions& options) {
  // A missing file gives false and leaves options unchanged.
  if (!QFileInfo(fileName).isFile()) return false;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
  options.TaskNote = NoteFromFile(ini.ReadString(kGlobal, QStringLiteral("Note")));
  options.DriveId = ini.ReadString(kGlobal, QStringLiteral("DriveId"), DefaultDriveId());
  options.BackupCount = ini.ReadInteger(kGlobal, QStringLiteral("BackupCount"), 1);
  options.NoCompression = !ini.ReadBool(kGlobal, QStringLiteral("Compress"), true);

  ReadMailSection(ini, kMail, options.MailData);
  // A SendMail value outside the enumeration becomes mmNone.
  options.MailMode = InRange(ini.ReadInteger(kGlobal, QStringLiteral("SendMail"), mmNone), mmError, mmNone);
  // Mail cannot be sent without a server and recipients, so mailing is switched off.
  if (options.MailData.SMTP.isEmpty() || options.MailData.Recipients.isEmpty()) options.MailMode = mmNone;

  const int cryptMode = ini.ReadInteger(kGlobal, QStringLiteral("Encrypt"), 0);
  options.EncryptFiles = cryptMode > 0;
  // Example: Encrypt -1 or 0 gives no encryption and CryptMode 0.
  options.CryptMode = cryptMode > 0 ? cryptMode : 0;
  options.FixedPassword = options.EncryptFiles && ini.ReadBool(kGlobal, QStringLiteral("FixPassword"), false);
  options.CryptPwd = DecryptString(ini.ReadString(kGlobal, QStringLiteral("Password")));

  // Example: LogFile 0 gives -1, which is outside the short-to-long range and becomes
  // kLogChoiceShort.
  const int logChoice = ini.ReadInteger(kGlobal, QStringLiteral("LogFile"), 1) - 1;
  options.LogChoice = logChoice < kLogChoiceShort || logChoice > kLogChoiceLong ? kLogChoiceShort : logChoice;

  // SyncMode is read as an integer, and any non-zero value counts as on. UseRecycler is honoured
  // only with sync.
  options.SyncMode = ini.ReadInteger(kGlobal, QStringLiteral("SyncMode"), 0) != 0;
  options.UseRecycler = options.SyncMode && ini.ReadBool(kGlobal, QStringLiteral("UseRecycler"), false);
  options.Changed = false;
  return true;
}

bool WriteRestoreTask(const QString& fileName, const QString& source, const QString& destination, bool clearDestination,
                      int uncompressMode, const TMailBackupOptions& options) {
  if (ExistsUnreadable(fileName)) return false;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, false);
  // Only Global is removed. Other sections of an existing file are left as they are.
  ini.EraseSection(kGlobal);
  WriteTaskInfo(ini);
  ini.WriteString(kRestore, QStringLiteral("Source"), source);
  ini.WriteString(kRestore, QStringLiteral("DestDir"), destination);
  ini.WriteInteger(kRestore, QStringLiteral("Origin"), 0);
  ini.WriteInteger(kRestore, QStringLiteral("Overwrite"), 0);
  ini.WriteInteger(kRestore, QStringLiteral("RestoreMode"), 0);
  ini.WriteBool(kRestore, QStringLiteral("ClearDest"), clearDestination);
  // Written with the same choice-plus-one encoding as the backup task.
  ini.WriteInteger(kRestore, QStringLiteral("LogFile"), options.LogChoice + 1);
  ini.WriteString(kRestore, QStringLiteral("LogName"), LogNameValue(options.LogDir));
  ini.WriteBool(kRestore, QStringLiteral("CreationTime"), true);
  for (const char* key : {"CopyPermissions", "AllowJunctions", "CopySummary", "EmptyDirs"})
    ini.WriteBool(kRestore, QString::fromLatin1(key), false);
  ini.WriteInteger(kRestore, QStringLiteral("UnCompress"), uncompressMode);
  ini.WriteBool(kRestore, QStringLiteral("NoDecrypt"), false);
  ini.WriteString(kRestore, QStringLiteral("Password"), QString());
  ini.WriteBool(kRestore, QStringLiteral("SecurityCopies"), false);
  ini.WriteInteger(kRestore, QStringLiteral("BakSecMode"), 0);
  ini.WriteBool(kRestore, QStringLiteral("BakDirs"), true);
  ini.WriteBool(kRestore, QStringLiteral("BakFiles"), true);
  ini.WriteString(kRestore, QStringLiteral("BakPrefix"), QStringLiteral("~"));
  ini.WriteString(kRestore, QStringLiteral("BakSuffix"), QStringLiteral("bak"));
  ini.WriteInteger(kRestore, QStringLiteral("SyncSecMode"), 0);
  ini.WriteBool(kRestore, QStringLiteral("SyncDirs"), true);
  ini.WriteBool(kRestore, QStringLiteral("SyncFiles"), true);
  ini.WriteString(kRestore, QStringLiteral("SyncPrefix"), QStringLiteral("_"));
  ini.WriteString(kRestore, QStringLiteral("SyncSuffix"), QStringLiteral("sync"));
  ini.DeleteKey(kRestore, QStringLiteral("DirPrefix"));
  ini.WriteString(kRestore, QStringLiteral("DriveId"), options.DriveId.isEmpty() ? DefaultDriveId() : options.DriveId);
  ini.WriteInteger(kRestore, QStringLiteral("Timespan"), 2);
  ini.WriteBool(kRestore, QStringLiteral("IgnoreDst"), true);
  ini.WriteBool(kRestore, QStringLiteral("FtpBackup"), false);
  return Save(ini);
}

// An empty LogName gives an empty result unless the rule asks for the engine's name with ".log".
// "%taskname%" becomes the task file's complete base name, so "/t/a.b.tbk" gives "a.b". A name
// starting with "%dest%" whose destination is a resolvable volume path gets that destination
// expanded with Dir000's Volume and the BackupCount. An absolute name, or one still starting with
// "%dest%", is returned as it is. Any other name is placed under rule.LogFolder.
QString GetTaskLogName(const QString& fileName, const TTaskLogRule& rule) {
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
  QString logName = ini.ReadString(kGlobal, QStringLiteral("LogName"));
  if (logName.isEmpty()) {
    if (!rule.EngineNameWhenEmpty) return QString();
    logName = ChangeFileExt(platform::EngineExecutableName(), QStringLiteral("log"));
  }
  logName = ReplaceAllCaseless(logName, kTaskNamePlaceholder, QFileInfo(fileName).completeBaseName());

  QString destination = ini.ReadString(kGlobal, QStringLiteral("Destination"));
  if (logName.startsWith(kDestPlaceholder, Qt::CaseInsensitive) && IsVolumePathResolvable(destination)) {
    const TVolumePath resolved = ResolveVolumePath(destination);
    destination = ExpandVolume(resolved.path, ini.ReadString(kDir000, QStringLiteral("Volume")),
                               ini.ReadInteger(kGlobal, QStringLiteral("BackupCount"), 1));
  }
  logName = ExpandLogName(logName, destination);

  if (logName.startsWith(u'/') || logName.startsWith(kDestPlaceholder, Qt::CaseInsensitive)) return logName;
  return IncludeTrailingDelimiter(rule.LogFolder) + logName;
}

// This reads the values SetEngineLocations stored, then applies EngineLogFolder's order: ProtDir,
// then the settings folder, then application data.
QString CurrentEngineLogFolder() {
  TEngineFolders folders;
  folders.ProtDir = ProgramInfo().EngineLogDir;
  return EngineLogFolder(folders, ProgramInfo().SettingsPath);
}

QString GetTaskLogName(const QString& fileName) {
  // Here an empty LogName gives an empty result.
  return GetTaskLogName(fileName, TTaskLogRule{CurrentEngineLogFolder(), false});
}

QString GetStarterTaskLogName(const QString& fileName, const QString& altLogDir) {
  // The alternative folder is used only when it names an existing folder.
  const bool useAlt = !altLogDir.isEmpty() && QFileInfo(altLogDir).isDir();
  return GetTaskLogName(fileName, TTaskLogRule{useAlt ? altLogDir : CurrentEngineLogFolder(), true});
}

}  // namespace sl
