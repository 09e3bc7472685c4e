#pragma once
// The options of a desktop shortcut that starts a backup: name, description, the engine's
// status window, splash, parallel, run-as and end-of-run options.
#include "scheduler/ShortcutOptions.h"

#include <QDialog>
#include <QList>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace sl {

class TDesktopIconDialog : public QDialog {
  Q_OBJECT
public:
  explicit TDesktopIconDialog(QWidget* parent = nullptr);
  // tasks: one name or several (blank-separated, quoted when they hold blanks); autoTasks:
  // "number:text" entries, comma-separated. runAsStat -1 hides "Run as administrator",
  // else receives 1 or 0. autoTask receives the chosen automatic task (-1 none).
  bool Execute(const QString& caption, const QString& tasks, const QString& autoTasks, QString& shortcut,
               QString& description, QString& options, int& runAsStat, int& autoTask);

  QLineEdit* edShortcut;
  QLineEdit* edDescription;
  QLineEdit* edTasks;
  QToolButton* btAutoTask;
  QGroupBox* rgStatus;
  QList<QRadioButton*> rbStatus;  // TIconStatus order
  QCheckBox* cbSplash;
  QCheckBox* cbParallel;
  QCheckBox* cbRunAs;
  QGroupBox* gbAction;
  QList<QRadioButton*> rbAction;  // TIconAction order
  QCheckBox* cbAction;
  QPushButton* bbErrorAction;
  QPushButton* btOk;

  // The automatic-task list closed on entry index (-1: on nothing).
  void AutoTaskClosed(int index);
  QStringList AutoTaskList() const { return m_autoTasks; }
  void ErrorActionClick();
  // The dialog's choices as options.
  TDesktopIconOptions Chosen() const;

private:
  void ShowOptions();
  void ActionClick(int action);
  void ParallelClick(bool checked);
  void AutoTaskClick();

  QButtonGroup* m_status;
  QButtonGroup* m_action;
  QStringList m_autoTasks;
  QString m_task;  // FTask
  QString m_desc;  // FDesc
  QString m_act;   // FAct
  TDesktopIconOptions m_options;
  int m_autoTaskNr = -1;
};

}  // namespace sl
