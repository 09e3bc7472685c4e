#pragma once
// Hopstart's main window: the task groups with their task files, the account the engine
// runs as, how the engine shows itself, the log folder and the error mail; it starts a
// group, an application as the group's account, and makes launchers and scheduled tasks.
// The core controller holds the state; this window shows it and forwards the user's actions.
#include "hopstart/HopstartCore.h"

#include <QMainWindow>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace sl {
class TRangeEdit;
class TNumUpDown;
class TShellDirDialog;
}  // namespace sl

namespace hopstart {

class TAppDialog;
class TSchedulerDialogs;
class TStarterLinks;

class TMainForm : public QMainWindow {
  Q_OBJECT
public:
  // arguments: the command line without the program. messages: where questions go (null:
  // the message dialogs). dialogs: the scheduler's windows (null: none yet, their buttons
  // are disabled).
  explicit TMainForm(const QStringList& arguments, sl::UserMessages* messages = nullptr,
                     TSchedulerDialogs* dialogs = nullptr, QWidget* parent = nullptr);
  ~TMainForm() override;

  THopstartCore& Core() { return *m_core; }
  TStarterLinks& Links() { return *m_links; }
  TAppDialog& AppDialog() { return *m_appDialog; }

  // Controls, named as in the form.
  QComboBox* cbTasks;
  QToolButton* bbNewGroup;
  QToolButton* bbEditGroups;
  QListWidget* lbTasks;
  QToolButton* bbAddTask;
  QToolButton* bbRemTask;
  QToolButton* UpBtn;
  QToolButton* DownBtn;
  QToolButton* bbEdit;
  QToolButton* bbShowSlLog;
  QLineEdit* edAccount;
  QRadioButton* rbPwdPrompt;
  QRadioButton* rbPwdFixed;
  QToolButton* btnUserPwd;
  QGroupBox* rgStatus;
  QRadioButton* rbStatus[5];
  QWidget* pnWait;  // "Status display time:"
  sl::TRangeEdit* reWait;
  QCheckBox* cbRunAs;
  QCheckBox* cbSplash;
  QCheckBox* cbSound;
  QCheckBox* cbParallel;
  QCheckBox* cbDelay;
  sl::TRangeEdit* reDelay;
  QLineEdit* edLogDir;
  QToolButton* bbLogDir;
  QCheckBox* cbMail;
  QToolButton* MailBtn;
  QPushButton* bbStart;
  QPushButton* bbDesktop;
  QPushButton* bbStartApp;
  QPushButton* bbNewWinTask;
  QPushButton* bbEditWinTask;
  QPushButton* bbShowLog;
  QPushButton* bbHelp;
  QPushButton* bbInfo;
  QPushButton* bbQuit;
  QLabel* laVersion;

  // Actions of buttons and keys (public for tests).
  void ShowGroups();  // the group box and the displayed group
  void GroupChosen(int index);
  void NewGroupClick();
  void EditGroupsClick();
  void AddTaskClick();
  void AddTaskFiles(const QStringList& files);
  void RemoveTaskClick();
  void MoveTaskClick(int delta);
  void EditTaskClick();
  void ShowTaskLogClick();
  void FixedPasswordClick();
  void UserPasswordClick();
  void LogDirClick();
  void MailBoxClick(bool checked);
  void MailSettingsClick();
  void StartClick();
  void StartAppClick();
  void ShowOwnLogClick();
  void InfoClick();
  // F11: the focused control's help text.
  QString HintOf(const QWidget* control) const;

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  QWidget* BuildGroupPanel();
  QWidget* BuildAccountPanel();
  QWidget* BuildSettingsPanel();
  QWidget* BuildButtonRows();
  void ConnectControls();

  void ShowGroup();
  void ShowTasks(int selected);
  void ShowPasswordChoice();
  void UpdateStatusPanel();
  void UpdateDelayControls();
  void UpdateLogButton();
  void UpdateTaskButtons();
  void ShowRunState();
  void SetBusy(bool busy);
  bool ChooseMail();
  void ShowLogFile(const QString& fileName, bool own);

  TTaskProperties& Shown() { return m_core->Form().Shown(); }
  sl::UserMessages& Messages() { return *m_messages; }

  std::unique_ptr<sl::UserMessages> m_ownMessages;
  sl::UserMessages* m_messages;
  std::unique_ptr<TActionChoice> m_choice;
  std::unique_ptr<THopstartCore> m_core;
  std::unique_ptr<TStarterLinks> m_links;
  std::unique_ptr<TAppDialog> m_appDialog;
  std::unique_ptr<sl::TShellDirDialog> m_dirDialog;
  QWidget* m_settingsPanel = nullptr;
  bool m_loading = false;  // controls being filled from the displayed group
  bool m_busy = false;
  bool m_hasDialogs = false;
};

}  // namespace hopstart
