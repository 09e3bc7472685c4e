/*
 * Opens the scheduler's shortcut dialog and its task wizard, in task-starter mode, for hopstart.
 * The scheduler service is connected once in the constructor and handed to each new wizard.
 */
#include "hopstart/ui/StarterSchedulerDialogs.h"

#include "scheduler/SlAction.h"
#include "scheduler/WinTask.h"
#include "scheduler/ui/ShortcutDlg.h"
#include "scheduler/ui/TaskSchedDlg.h"

namespace hopstart {

TStarterSchedulerDialogs::TStarterSchedulerDialogs(QWidget* parent) : m_parent(parent) {
  // A negative result drops the connection, so every wizard built later is given a null scheduler.
  if (sl::ConnectTaskScheduler(m_scheduler) < 0) m_scheduler.reset();
}

TStarterSchedulerDialogs::~TStarterSchedulerDialogs() = default;

bool TStarterSchedulerDialogs::Shortcut(const QString& title, const QString& caption, bool showLock,
                                        const QString& configList, QString& name, QString& commandLine,
                                        const QString& okCaption) {
  sl::TShortcutDialog dialog(m_parent);
  return dialog.Execute(title, caption, showLock, configList, name, commandLine, okCaption);
}

int TStarterSchedulerDialogs::Wizard(int index, const QString& path, const QString& task, const QString& options,
                                     bool retry) {
  // A retry reuses the previous wizard with its entries. On the first call, or when it is not a
  // retry, a fresh one is built.
  if (!m_wizard || !retry) {
    m_wizard = std::make_unique<sl::TTaskScheduleDialog>(m_parent);
    m_wizard->InitTaskScheduler(m_scheduler.get());
  }
  // Choosing an existing task: its arguments are edited against the current groups.
  if (index == 0) m_wizard->SetStarterGroups(task);
  return m_wizard->Execute(index, sl::paStarter, path, task, options, retry);
}

}  // namespace hopstart
