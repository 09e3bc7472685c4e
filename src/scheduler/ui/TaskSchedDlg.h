#pragma once
// The scheduled-task wizard: creates or edits one task that starts this program (or the
// engine) with a command line, at one schedule. Pages: the tasks and options (where the
// command line is built here), the schedule, and the user account. The state and its rules
// live in TTaskWizard; the window shows them and forwards the user's changes.
#include "scheduler/TaskWizard.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;
class QToolButton;

namespace sl {

class TCheckListCombo;
class TUnitField;
class TWinTask;
class TWinTaskScheduler;

class TTaskScheduleDialog : public QDialog {
  Q_OBJECT
public:
  explicit TTaskScheduleDialog(QWidget* parent = nullptr);
  ~TTaskScheduleDialog() override;

  // Keeps the connection (not owned; may be null).
  void InitTaskScheduler(TWinTaskScheduler* scheduler);
  bool IsAvailable() const { return m_scheduler != nullptr; }
  // Hopstart's groups, for editing the arguments of its tasks (comma-separated).
  void SetStarterGroups(const QString& configList) { m_starterGroups = configList; }

  // Names (with folder index) of the tasks whose program action runs filter; returns 0.
  int GetActiveTasks(const QString& filter, QList<QPair<QString, int>>& list);
  // 1-based position of the task whose data is the action's tag + "-" + userId; 0: none.
  int GetUserTask(TSlAction action, const QString& userId);
  QString GetStatus(int index);
  void RunTask(int index);
  void DeleteTask(int index);
  // The program's task for userId (GetUserTask), when there is one: a choice titled title
  // shows its status and offers "Run", "Edit" and "Remove"; running and removing are done
  // here. The task's position for "Edit", 0 when there is no such task (a new one is to be
  // made), -1 when nothing is left to do (run, removed, cancelled).
  int OfferUserTask(TSlAction action, const QString& userId, const QString& title);

  // index: -2 new task from the XML file task, -1 new task, 0 choose from the program's
  // tasks, n > 0 the task at position n. Results: 1 saved; 2 cancelled, unavailable or
  // failed; 4 user name or password refused (call again with retry); 6 from the task
  // list; 7 no task of the program exists and none was created.
  int Execute(int index, int trgIndex, TSlAction action, const QString& path, const QString& task,
              const QString& options, int& taskNr, int& trgNr, bool retry = false);
  int Execute(int index, int trgIndex, TSlAction action, const QString& path, const QString& task,
              const QString& options, bool retry = false);
  int Execute(int index, TSlAction action, const QString& path, const QString& task, const QString& options,
              bool retry = false);
  // Removes a schedule of the task at position index and registers the task again.
  int DeleteTrigger(int index, int trgIndex);

  TTaskWizard& Wizard() { return m_wizard; }
  int PageIndex() const;
  // The buttons' actions, also for tests.
  void NextClick();
  void BackClick();
  void AdvancedClick();
  void ErrorActionClick();
  void UserEventClick();
  void ResetEventClick();

  // Settings page.
  QLabel* laTasks;
  QLineEdit* edTasks;
  QPushButton* btAddTask;
  QLineEdit* edWorkDir;
  QToolButton* btWorkDir;
  QLineEdit* edIniFile;
  QCheckBox* cbHide;
  QCheckBox* cbParallel;
  QComboBox* cbxPrompt;
  QSpinBox* reWait;
  QComboBox* cbxPriority;
  QComboBox* cbLog;
  QGroupBox* rgEnd;
  QList<QRadioButton*> rbEnd;
  QPushButton* bbErrorAction;
  QLineEdit* edOptions;
  QLineEdit* edUserOptions;
  // Schedule page.
  QLabel* laTrigger;
  QGroupBox* rgCycle;
  QList<QRadioButton*> rbCycle;
  QCheckBox* cbEnabled;
  QStackedWidget* pcSchedule;
  QList<QDateEdit*> dtStart;  // one per sub-page, kept equal
  QList<QTimeEdit*> tmStart;
  QRadioButton* rbEveryDay;
  QRadioButton* rbEveryDays;
  QSpinBox* seDays;
  QSpinBox* seWeeks;
  QList<QCheckBox*> cbWeekDays;  // Monday first
  QRadioButton* rbMonthDays;
  QRadioButton* rbMonthOn;
  TCheckListCombo* clbDays;
  TCheckListCombo* clbWeeks;
  TCheckListCombo* clbWeekDays;
  TCheckListCombo* clbMonths;
  QCheckBox* cbRandomDelay;
  TUnitField* ufRandomDelay;
  QCheckBox* cbActivate;
  QCheckBox* cbDelay;
  TUnitField* ufDelay;
  QLabel* laLogonUser;
  QPushButton* btUserEvent;
  QPushButton* btResetEvent;
  QPushButton* btAdvanced;
  // Account page.
  QLineEdit* edDescription;
  QRadioButton* rbLoggedOn;
  QRadioButton* rbPassword;
  QLineEdit* edUser;
  QLineEdit* edPassword;
  QCheckBox* cbHighest;
  // Buttons.
  QPushButton* btBack;
  QPushButton* btNext;
  QPushButton* btCancel;

private:
  QWidget* BuildProgPage();
  QWidget* BuildSchedulePage();
  QWidget* BuildSchedulePages();
  QWidget* BuildAccountPage();
  QWidget* StartRow(QWidget* page, bool withActivate);
  void ConnectControls();
  void ShowActionTexts();
  void PushState();
  void PushOptions();
  void PushSchedule();
  void PullOptions();
  void PullSchedule();
  void PullAccount();
  void OptionsChanged();
  void CycleClick(int cycle);
  void StartChanged(const QDateTime& start);
  void UpdateScheduleControls();
  void UpdateAccountControls();
  void KeepMonth();
  void KeepWeekDay(TCheckListCombo* list);
  void KeepWeeklyDay();
  void ShowPage(int page);
  void AddTaskClick();
  void WorkDirClick();
  void DoneClick();
  int PrepareTask(int& index, int& trgIndex, const QString& options);
  int ChooseTask(int& index, int& trgIndex);
  int PrepareNewTask(int& index, int& trgIndex, const QString& options);
  bool AskTaskName(QString& name);
  void EditStarterArguments(bool& cancelled);
  QString ProgramFile() const;

  TWinTaskScheduler* m_scheduler = nullptr;
  TTaskWizard m_wizard;
  std::unique_ptr<TWinTask> m_task;  // a copy: the folder's objects go with its next refresh
  QString m_taskName;
  QString m_taskArgument;
  QString m_starterArguments;
  QString m_starterGroups;
  bool m_isNew = false;
  int m_result = 2;
  int m_taskNr = -1;
  int m_trgNr = -1;
  QButtonGroup* m_end;
  QButtonGroup* m_cycle;
  QStackedWidget* m_pages;
  QWidget* m_progPage;
  bool m_pushing = false;
};

}  // namespace sl
