#pragma once
// Mailcove's core controller: the state and the actions of its main window without the
// window. The window owns one, shows its state and forwards the user's actions; messages
// and questions go through sl::UserMessages and TMailcoveDialogs. The unattended runs
// (/force, /restore, /move:D) use the same controller without a window.
#include "common/Idle.h"
#include "engine/TaskFiles.h"
#include "mailcove/FolderMove.h"
#include "mailcove/MailProfiles.h"
#include "mailcove/MailcoveConfig.h"
#include "mailcove/MailcoveDialogs.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace sl {
class UserMessages;
}

namespace mailcove {

// The outcome of an action; for unattended runs also the exit status.
enum TActionResult {
  arDone = 0,    // done
  arFailed = 1,  // the engine reported an error, or the move failed while moving
  arNotRun = 2,  // nothing was run: refused, cancelled, or something needed is missing
};

struct TMailcoveIo {
  sl::UserMessages& Messages;
  TMailcoveDialogs& Dialogs;
  // The messages put the program's name in front of every line themselves (standard error).
  bool MessagesNameProgram = false;
  // The file operations of a move.
  TFolderMoveOps MoveOps = TFolderMoveOps::System();
};

struct TMailcoveState {
  QString AppPath, UserPath, ProgPath;  // the family's folders, with trailing "/"
  QString SettingsFolder;
  QString SlPath;   // the engine; empty when it is not installed
  QString IniName;  // this program's settings file
  QString JobDir;   // task folder, with trailing "/"
  QString TbApp;    // Thunderbird's folder, with trailing "/"
  QString TbProf;   // its "profiles.ini"
  TTextEncoding TbEnc = teUtf8;
  bool ProfFound = false;
  QString MailProfile;  // the current profile, as named in "profiles.ini"
  QString MailDir;      // its folder
  QString BuTaskName, ReTaskName;
};

struct TRestoreRequest {
  // Without a window: each question ends the restore with its first line as the message.
  bool Unattended = false;
  QString BackupDir;  // backup folder; empty: the window's
  QString From;       // source folder; empty: as the backup's profile map says
  QString To;         // target folder, created when missing; empty: the profile's folder
  bool Clear = false;
  bool Adjust = false;  // after a successful restore To becomes the profile's folder
};

struct TMoveRequest {
  bool Unattended = false;  // the target is given, nothing is asked
  QString Target;           // absolute
};

class TMailcoveCore {
public:
  explicit TMailcoveCore(TMailcoveIo io);

  // The main window's creation: folders, engine, command line, settings, Thunderbird's
  // profiles and the current profile.
  void Create(const QStringList& arguments);

  const TMailcoveCommandLine& CommandLine() const { return m_commandLine; }
  const TMailcoveState& State() const { return m_state; }
  const TProfileList& Profiles() const { return m_profiles; }
  TMailcoveSettings& Settings() { return m_settings; }
  sl::TMailBackupOptions& Options() { return m_options; }
  // The "Mail directory" field: the profile's path, "<Thunderbird>/" in front when relative.
  QString MailDirText() const { return m_profiles.GetPathName(m_state.MailProfile); }

  // Reads Thunderbird's profiles again; false when there are none.
  bool LoadProfiles();
  // The Thunderbird folders that hold profiles, in search order, the current one among them.
  QStringList Installations() const;
  // Works on another Thunderbird folder from now on, kept in the settings as
  // "ThunderbirdDir", and reads its profiles; false when it has none.
  bool UseThunderbirdDir(const QString& folder);
  // Makes name the current profile and reads its backup task.
  void SetProfile(const QString& name);
  // The profile selection: a single profile is announced and taken; otherwise the user
  // chooses. False on cancel or without profiles.
  bool SelectProfile(QString& name);

  // Profiles, engine and task folder are there; reports the first that is missing.
  bool CheckReady();
  TActionResult RunBackup(const QString& taskName, bool forced);
  // Writes the backup task of the current profile ("Quit program and save settings").
  bool SaveBackupTask();
  // Before a scheduled task or a launcher: the destination created, the task written.
  bool PrepareBackupTask();
  // The scheduled task's arguments: the profile and the window's status options.
  QString TaskArguments() const;
  // The unattended backup with the action after it, when /force was given; then true.
  bool CheckForce();
  // The exit status of the unattended backup.
  int ExitStatus() const { return m_exitStatus; }

  TActionResult RestoreProfile(const TRestoreRequest& request = {});
  TActionResult MoveProfile(const TMoveRequest& request = {});
  // Points the current profile's section of "profiles.ini" at MailDir.
  bool UpdateProfilesIni();
  bool IsThunderbirdRunning() const;

  // Closing: writes the settings file; a failure is reported.
  bool WriteSettings();
  void ReportError(const QString& text);
  void SetWindowVisible(bool visible) { m_windowVisible = visible; }
  void SetIdle(sl::TIdle idle) { m_idle = std::move(idle); }

private:
  struct TRestoreTarget {
    QString Folder;
    bool Clear = false;
  };

  void ReadFolders();
  void SelectCurrent(const QString& name);
  QString RealDir() const;
  QString BackupDestination(bool forced) const;
  QString StatusOptions(bool forced) const;
  bool WriteTask(const QString& taskName, const QString& destination, bool forced);
  int RunEngine(const QString& commandLine);
  void EndOfRun();
  QString Caption() const;
  bool Ask(const QString& question);
  bool ThunderbirdClosed(const QString& purpose, const QString& abortText, bool unattended);
  bool HasCurrentProfile();
  QString DriveId() const;

  std::optional<QString> FindRestoreSource(const QString& backupFolder);
  std::optional<QString> SelectRestoreSource(const QString& expected, const QString& backupFolder);
  std::optional<TRestoreTarget> ChooseRestoreTarget(const QString& backupFolder);
  TActionResult RunRestore(const QString& source, const TRestoreTarget& target, int compression, bool unattended);

  std::optional<QString> ChooseMoveTarget();
  bool PrepareMoveTarget(const QString& target, bool& created);
  TActionResult MoveTo(const QString& target, bool created);

  TMailcoveIo m_io;
  sl::TIdle m_idle;
  TMailcoveCommandLine m_commandLine;
  TMailcoveState m_state;
  TMailcoveSettings m_settings;
  sl::TMailBackupOptions m_options;
  TProfileList m_profiles;
  bool m_windowVisible = false;
  bool m_unattended = false;
  int m_exitStatus = arDone;
};

}  // namespace mailcove
