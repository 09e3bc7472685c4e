#pragma once
// What starts a schedule from outside: a scheduled task of the local task service made with
// the wizard, and a desktop launcher made with the desktop-icon dialog. The window plugs in
// the real dialogs; tests plug in a script.
#include "scheduler/TaskResults.h"

#include <QString>
#include <QStringList>

namespace sl {
class UserMessages;
}

namespace rotaplan {

class TRotaplanCore;

// Results of the wizard.
enum TWizardResult { wrSaved = 1, wrCancelled = 2, wrRetry = 4, wrTaskList = 6, wrNoTask = 7 };

class TPlannerDialogs {
public:
  virtual ~TPlannerDialogs() = default;
  // Connects to the task service; negative when it is not available.
  virtual sl::TaskResult Connect() = 0;
  // The names of the tasks whose program action starts program (a file name).
  virtual QStringList ActiveTasks(const QString& program) = 0;
  // The wizard for schedule tasks: index -1 a new task named task, 0 choose among the
  // program's tasks. retry keeps the contents of the last call.
  virtual int Wizard(int index, const QString& path, const QString& task, const QString& options, bool retry) = 0;
  // The desktop-icon dialog with caption for the schedule; true for OK.
  virtual bool DesktopIcon(const QString& caption, const QString& schedule, QString& shortcut, QString& description,
                           QString& options, bool& runAs) = 0;
};

class TScheduleLinks {
public:
  // programFile: the executable the launchers and tasks start.
  TScheduleLinks(TRotaplanCore& core, sl::UserMessages& messages, TPlannerDialogs& dialogs, QString programFile);

  // Connects to the task service; false (after saying why) when it is not available.
  bool ConnectScheduler();
  bool SchedulerAvailable() const { return m_status >= 0; }
  // Every schedule's Active from the program's scheduled tasks.
  void RefreshActive();
  // "Create scheduled task" for the schedule name: the name check, then the wizard.
  int NewScheduledTask(const QString& name);
  // "Edit scheduled task": the wizard chooses among the program's tasks, again while it
  // asks to.
  int EditScheduledTask(const QString& name);
  // "Create desktop shortcut for alternating backup". True when one was written.
  bool CreateLauncher(const QString& name);

private:
  TRotaplanCore& m_core;
  sl::UserMessages& m_messages;
  TPlannerDialogs& m_dialogs;
  QString m_programFile;
  sl::TaskResult m_status = -1;
};

}  // namespace rotaplan
