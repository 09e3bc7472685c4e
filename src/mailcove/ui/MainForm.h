#pragma once
// Mailcove's main window: the profile, the backup folder and the backup options; it starts
// backup, restore and move through the core controller and makes scheduled tasks and
// desktop launchers for the unattended backup.
#include "mailcove/MailcoveCore.h"
#include "mailcove/MailcoveDialogs.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace sl {
class TShellDirDialog;
class UserMessages;
}  // namespace sl

namespace mailcove {

// The windows behind the scheduled task and the launcher: the shortcut dialog and the
// scheduler's wizard. Tests script them.
class TBackupLinkDialogs {
public:
  virtual ~TBackupLinkDialogs() = default;
  // The desktop-shortcut dialog: name, description and options in and out; false on Cancel.
  virtual bool DesktopIcon(const QString& caption, const QString& task, QString& name, QString& description,
                           QString& options) = 0;
  // The profile's scheduled task, when there is one: the choice titled title offers to run,
  // edit or remove it. The task's position for editing, 0 when there is none, -1 when
  // nothing is left to do.
  virtual int ExistingTask(const QString& title, const QString& profile) = 0;
  // The wizard for a mail backup task, index -1 for a new one, else the task at that
  // position; 4 asks again (account refused).
  virtual int Wizard(int index, const QString& path, const QString& task, const QString& arguments, bool retry) = 0;
  // Connects to the task service; an error text when it is not available.
  virtual QString Unavailable() = 0;
};

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  // messages, dialogs, links: null for the real dialogs.
  explicit TMainForm(const QStringList& arguments, sl::UserMessages* messages = nullptr,
                     TMailcoveDialogs* dialogs = nullptr, TBackupLinkDialogs* links = nullptr,
                     QWidget* parent = nullptr);
  ~TMainForm() override;

  TMailcoveCore& Core() { return *m_core; }
  // Showing the window; false when a step failed and the window is to close.
  bool FormShow();

  QLabel* laInfo;
  QLineEdit* edProfile;
  QToolButton* btProfile;
  QLineEdit* edMailDir;
  QToolButton* btShowFiles;
  QComboBox* cbDestDir;
  QToolButton* btDestDir;
  QToolButton* btVolume;
  QToolButton* btPlaceholder;
  QTabWidget* pcOptions;
  QCheckBox* cbCalendar;
  QCheckBox* cbNoCompress;
  QCheckBox* cbEncrypt;
  QCheckBox* cbFixedPwd;
  QToolButton* btPassword;
  QCheckBox* cbSync;
  QCheckBox* cbRecycler;
  QCheckBox* cbMail;
  QToolButton* btMail;
  QGroupBox* rgStatus;
  QRadioButton* rbStatus[5];
  QWidget* pnWait;
  QSpinBox* spWait;
  QCheckBox* cbOnTop;
  QComboBox* cbLog;
  QPushButton* btExclFiles;
  QPushButton* btExclTypes;
  QPushButton* bbStart;
  QPushButton* bbRestore;
  QPushButton* bbMove;
  QPushButton* bbTask;
  QPushButton* bbShortcut;
  QPushButton* bbLog;
  QPushButton* bbHelp;
  QPushButton* bbInfo;
  QPushButton* bbQuit;
  QLabel* laResult;

  // Actions (public for keys and tests).
  void SelectProfileClick();
  void SelectDestClick();
  void VolumeClick();
  void InsertPlaceholder(const QString& placeholder);
  void PlaceholderClick();
  void EncryptClick(bool checked);
  void FixedPasswordClick(bool checked);
  void PasswordClick();
  void MailBoxClick(bool checked);
  void MailEditClick();
  void ExclusionClick(bool types);
  void StartBackupClick();
  void RestoreClick();
  void MoveClick();
  void ScheduledTaskClick();
  void ShortcutClick();
  void ShowLogClick();
  void ShowFilesClick();
  void InfoClick();
  QString HintOf(const QWidget* control) const;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* BuildProfilePanel();
  QWidget* BuildOptionsPage();
  QWidget* BuildStatusPage();
  QWidget* BuildButtons();
  void ConnectControls();
  void ShowProfile();
  void ShowOptions();
  void CollectOptions();
  void UpdateWait();
  void SetBusy(bool busy);
  void ShowResult(TActionResult result, const QString& action);
  bool AskPassword();
  bool EditMail();
  bool ReadyForTask();
  sl::UserMessages& Messages() { return *m_messages; }

  std::unique_ptr<sl::UserMessages> m_ownMessages;
  sl::UserMessages* m_messages;
  std::unique_ptr<TMailcoveDialogs> m_ownDialogs;
  TMailcoveDialogs* m_dialogs;
  std::unique_ptr<TBackupLinkDialogs> m_ownLinks;
  TBackupLinkDialogs* m_links;
  std::unique_ptr<TMailcoveCore> m_core;
  std::unique_ptr<sl::TShellDirDialog> m_dirDialog;
  int m_caret = -1;  // the backup folder's caret when the field lost the focus
  bool m_loading = false;
  bool m_busy = false;
};

}  // namespace mailcove
