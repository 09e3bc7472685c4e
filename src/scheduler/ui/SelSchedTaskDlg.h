#pragma once
// The program's scheduled tasks: states and run times, the properties of the chosen task,
// running and stopping it, switching it on and off, deleting it, and choosing it (with one
// of its schedules) for editing. The list follows the store once a second.
#include "scheduler/TaskList.h"

#include <QDialog>
#include <QTimer>

class QGroupBox;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace sl {

class TElidedLabel;
class TToggleSwitch;
class TWinTaskScheduler;
class TWinRegisteredTask;

class TSelectSchedTaskDialog : public QDialog {
  Q_OBJECT
public:
  explicit TSelectSchedTaskDialog(QWidget* parent = nullptr);
  // 7 without a task of the program (the window is not shown); else 1 for "Edit task" or a
  // double click, 2 for "Close", 6 when nothing is selected at the end or a task was
  // deleted. taskIndex: the shown task's folder index; after 1 trgIndex: the selected
  // schedule (0 when none is selected, -1 when the task has none).
  int Execute(const QString& title, TWinTaskScheduler& scheduler, int& trgIndex, int& taskIndex, const QString& filter);

  QTreeWidget* lvTasks;
  QGroupBox* gbDetails;
  TToggleSwitch* tsStatus;
  TElidedLabel* laUser;
  TElidedLabel* laDescription;
  TElidedLabel* laCreator;
  TElidedLabel* laCreated;
  TElidedLabel* laApplication;
  TElidedLabel* laParameters;
  TElidedLabel* laWorkDir;
  QListWidget* lbTriggers;
  QPushButton* btEdit;
  QPushButton* btDelete;
  QPushButton* btClose;
  QToolButton* btRun;
  QTimer tmUpdate;

  int SelectedTaskIndex() const { return m_selected; }
  // Refills the list (with a refresh of the folder when refresh); the number of rows.
  int FillList(bool refresh);
  // The actions of the buttons and the timer, also for tests.
  void RunClick();
  void StatusClick();
  void DeleteClick();
  void EditClick();
  void UpdateTimer();
  void HeaderClick(int column);
  int SortColumn() const { return m_sortColumn; }
  bool SortAscending() const { return m_ascending; }

private:
  void ShowRows();
  void ShowDetails();
  void ShowRunButton(const TWinRegisteredTask* task);
  TWinRegisteredTask* SelectedTask() const;
  void SelectionChanged();

  TWinTaskScheduler* m_scheduler = nullptr;
  QString m_filter;
  QList<TTaskListRow> m_rows;
  QList<TWinTaskStatus> m_lastStatus;
  int m_selected = -1;
  bool m_changed = false;
  int m_sortColumn = tcName;
  bool m_ascending = true;
  bool m_filling = false;
};

}  // namespace sl
