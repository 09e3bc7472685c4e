/*
 * Connects to the task service and keeps its scheduler object, on which the wizard dialog is
 * created when first needed and then reused unless a fresh one is requested. ActiveTasks and
 * Wizard both go through Dialog; the desktop-icon dialog is built anew on each call.
 */
#include "rotaplan/ui/PlannerSchedulerDialogs.h"

#include "scheduler/SlAction.h"
#include "scheduler/WinTask.h"
#include "scheduler/ui/DesktopIconDlg.h"
#include "scheduler/ui/TaskSchedDlg.h"

namespace rotaplan {

TPlannerSchedulerDialogs::TPlannerSchedulerDialogs(QWidget* parent) : m_parent(parent) {}

TPlannerSchedulerDialogs::~TPlannerSchedulerDialogs() = default;

sl::TaskResult TPlannerSchedulerDialogs::Connect() {
  const sl::TaskResult status = sl::ConnectTaskScheduler(m_scheduler);
  // A negative status drops the scheduler, so later wizard dialogs are set up with a null
  // scheduler.
  if (status < 0) m_scheduler.reset();
  return status;
}

sl::TTaskScheduleDialog& TPlannerSchedulerDialogs::Dialog(bool fresh) {
  // The dialog is rebuilt when none exists or a fresh one is requested, each time set up on the
  // current scheduler.
  if (!m_wizard || fresh) {
    m_wizard = std::make_unique<sl::TTaskScheduleDialog>(m_parent);
    m_wizard->InitTaskScheduler(m_scheduler.get());
  }
  return *m_wizard;
}

QStringList TPlannerSchedulerDialogs::ActiveTasks(const QString& program) {
  QList<QPair<QString, int>> tasks;
  Dialog(false).GetActiveTasks(program, tasks);
  QStringList names;
  for (const auto& task : tasks) names.append(task.first);
  return names;
}

int TPlannerSchedulerDialogs::Wizard(int index, const QString& path, const QString& task, const QString& options,
                                     bool retry) {
  // A first attempt gets a fresh wizard; a retry reuses the previous one with the values already
  // entered.
  return Dialog(!retry).Execute(index, sl::paSchedule, path, task, options, retry);
}

bool TPlannerSchedulerDialogs::DesktopIcon(const QString& caption, const QString& schedule, QString& shortcut,
                                           QString& description, QString& options, bool& runAs) {
  sl::TDesktopIconDialog dialog(m_parent);
  // The dialog takes the run-as choice as 1 or 0 and returns it the same way; -1 is passed for the
  // automatic task, and what comes back there is not used.
  int runAsStat = runAs ? 1 : 0;
  int autoTask = -1;
  if (!dialog.Execute(caption, schedule, QString(), shortcut, description, options, runAsStat, autoTask)) return false;
  runAs = runAsStat == 1;
  return true;
}

}  // namespace rotaplan
