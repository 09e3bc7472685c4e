#pragma once
// Mailcove's command line, its settings file and where that file lies.
#include <QString>
#include <QStringList>

namespace mailcove {

inline constexpr char kProgramName[] = "mailcove";

// Action after an unattended backup.
enum TDownMode { dmNone, dmPowerOff, dmShutdown, dmLogOff, dmRestart };
// Sleep state after an unattended backup.
enum TSuspendMode { smNone, smStandby, smHibernate };

// Status-window modes of the engine, in the order of the window's choice list.
enum TStatusMode { stWait = 0, stDelay = 1, stQuiet = 2, stError = 3, stSilent = 4 };

struct TMailcoveCommandLine {
  QString Profile;  // the first plain argument
  bool Force = false;
  QString Ini, TaskDir, BuDir;
  int LogMode = -1;  // -1: none given
  QString LogDir;
  bool Dark = false;
  QString ExcludedDirs;
  TDownMode LogOffMode = dmNone;
  TSuspendMode SuspendMode = smNone;
  int WaitDelay = 5;
  int StatusPrompt = stDelay;
  QString TbDir;  // Thunderbird folder chosen instead of the search
  // Restore without a window.
  bool Restore = false;
  QString From, To;
  bool Clear = false, Adjust = false;
  // Move without a window.
  bool Move = false;
  QString MoveTo;

  // Runs that show no window.
  bool Unattended() const { return Force || Restore || Move; }
  // More than one of /force, /restore and /move.
  bool Conflicting() const { return int(Force) + int(Restore) + int(Move) > 1; }
};

// Options are tested in a fixed order, so that an abbreviation selects the first option
// it fits: force, ini, taskdir, backupdir, logmode, logdir, dark, exclude, end, suspend,
// wait, prompt, then tbdir, restore, from, to, clear, adjust, move. Unknown options are
// ignored, as are plain arguments after the first.
TMailcoveCommandLine ParseMailcoveCommandLine(const QStringList& arguments);

// The settings file: settingsFolder + "mailcove.ini" without "ini"; otherwise the value
// with its placeholders expanded: an absolute folder (trailing "/" or no extension) gets
// "mailcove.ini", another absolute path stands, a bare name lies in the settings folder
// (".ini" added without extension), anything else gets ".ini" and lies below currentDir.
QString MailcoveSettingsFile(const QString& iniOption, const QString& settingsFolder, const QString& currentDir);

// Section "Config" of the settings file.
struct TMailcoveSettings {
  int Top = -1, Left = -1;  // -1: the designed position
  QString BackupDirectory;
  QString MailProfile;
  bool BackupCalendar = true;
  int WaitTime = 5;  // 1..99
  int StatusWindow = stDelay;
  QString ExcludedFiles = QStringLiteral("parent.lock,.parentlock,lock,global-messages-db.sqlite");
  QString ExcludedTypes = QStringLiteral("SQLITE-SHM,SQLITE-WAL,LZ4,BAK,LOCK");
  QString ThunderbirdDir;    // empty: search
  bool StatusOnTop = false;  // "Show always on top"; not stored
};

// Missing or unreadable values keep the defaults.
TMailcoveSettings ReadMailcoveSettings(const QString& fileName);
// Writes "Unicode" and the keys of "Config", keeping the other sections. Throws
// sl::EWriteError.
void WriteMailcoveSettings(const QString& fileName, const TMailcoveSettings& settings);

}  // namespace mailcove
