#pragma once
// Backup and restore task files as the tools write and read them. The engine owns the
// format: the writers open a task for writing without clearing it, so every key they do
// not write (the engine's own, such as "BackupCount") stays as it was.
#include "mail/MailData.h"

#include <QString>

namespace sl {

class TUnicodeIniFile;

inline constexpr char BackupTaskExt[] = "buj";
inline constexpr char RestoreTaskExt[] = "rsj";

// Folders excluded from every profile backup; the user's own ones follow them.
inline constexpr char DefaultProfileDirFilter[] = "*cache*,log*,crash*,calendar-data,backup,datareporting";
// File types that are stored without compression.
inline constexpr char NoCompressionTypes[] =
    "7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,otp,ots,ott,pdf,"
    "png,pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx";

// Log choices of a mail backup ("LogFile" is the choice plus 1).
inline constexpr int kLogChoiceShort = 0;
inline constexpr int kLogChoiceLong = 1;

// The options of a profile backup that go into its task file: what the main window of the
// mail tool shows, plus what its command line gave. The window fills it, the program's core
// and the tests pass it on.
struct TMailBackupOptions {
  QString DestDir;             // backup folder as entered (placeholders, volume form)
  QString BuDir;               // "backupdir" of the command line; used by forced runs only
  QString LogDir;              // "logdir" of the command line, empty otherwise
  int LogMode = -1;            // "logmode" of the command line; -1 when none was given
  QString MailDir;             // profile folder
  QString ExcludedDirs;        // extra folder masks, comma-separated
  QString ExcludedFiles;       // file names not backed up, comma-separated
  QString ExcludedTypes;       // file types not backed up, comma-separated
  bool BackupCalendar = true;  // "Include calendar data"
  bool NoCompression = false;  // "No compression"
  bool EncryptFiles = false;   // "Encrypt files"
  int CryptMode = 0;           // encryption mode read from the task; 0 when none
  bool FixedPassword = false;  // "Use fixed password"
  QString CryptPwd;            // the fixed password
  int LogChoice = kLogChoiceShort;
  bool SyncMode = false;     // "Synchronize backup directory"
  bool UseRecycler = false;  // "Use Recycle Bin"
  TMailData MailData;
  TMailMode MailMode = mmNone;
  QString TaskNote;      // shown with double quotes where the file has "#"
  QString DriveId;       // drive label; empty means the language's default
  int BackupCount = 0;   // kept from the task file to resolve the destination
  bool Changed = false;  // options differ from the task file
};

// The task file of a mail profile: taskDir, "tb-", the profile name with control
// characters and "*/:<>?\| replaced by "_", "." and the extension.
QString ProfileTaskFileName(const QString& taskDir, const QString& profileName,
                            const QString& extension = BackupTaskExt);

// Writes the backup task of a profile; forced is set for an unattended run, which takes
// BuDir and LogMode of the command line. Clears Changed. False when the file cannot be
// written. A task holding a password is written with owner-only access.
bool WriteMailBackupTask(const QString& fileName, bool forced, TMailBackupOptions& options);
// Reads the keys the mail tool shows back into options; false (options unchanged) when
// the file does not exist.
bool ReadMailBackupTask(const QString& fileName, TMailBackupOptions& options);

// Writes the restore task; log choice, log folder and drive label come from options.
// Section "Global" is removed. False when the file cannot be written.
bool WriteRestoreTask(const QString& fileName, const QString& source, const QString& destination, bool clearDestination,
                      int uncompressMode, const TMailBackupOptions& options);

// Section "Mail" of a backup task. The writer empties the section first (the obsolete
// "SendLog" goes with it); the reader takes the defaults of TMailData for missing keys.
void WriteMailSection(TUnicodeIniFile& file, const QString& section, const TMailData& mailData);
void ReadMailSection(const TUnicodeIniFile& file, const QString& section, TMailData& mailData);

// How a task's log file is found.
struct TTaskLogRule {
  QString LogFolder;                 // where a relative name is placed
  bool EngineNameWhenEmpty = false;  // an empty "LogName" means the engine's own log
};
// The log file of a task; empty when the task names none (and the rule has no default).
QString GetTaskLogName(const QString& fileName, const TTaskLogRule& rule);
// The mail tool's rule: relative names lie in the engine's log folder.
QString GetTaskLogName(const QString& fileName);
// The task starter's rule: the engine's own log when the task names none; relative names
// lie in altLogDir when that folder exists, else in the engine's log folder.
QString GetStarterTaskLogName(const QString& fileName, const QString& altLogDir);

// The engine's log folder as the program information knows it, with trailing delimiter.
QString CurrentEngineLogFolder();

}  // namespace sl
