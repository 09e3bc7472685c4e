#pragma once
// What starts hopstart's groups from outside: a desktop launcher, and a scheduled task of
// the local task service. Both compose the command line in the shortcut dialog; the
// scheduled task then goes through the wizard.
#include "hopstart/SchedulerDialogs.h"
#include "scheduler/TaskResults.h"

#include <QString>
#include <memory>

namespace sl {
class TWinTaskScheduler;
class UserMessages;
}  // namespace sl

namespace hopstart {

class THopstartCore;

class TStarterLinks {
public:
  // programFile: the executable the launchers and tasks start.
  TStarterLinks(THopstartCore& core, sl::UserMessages& messages, TSchedulerDialogs& dialogs, QString programFile);
  ~TStarterLinks();

  // Connects to the task service; remembers why it is not available.
  void ConnectScheduler();
  bool SchedulerAvailable() const { return m_scheduler != nullptr; }
  sl::TaskResult SchedulerStatus() const { return m_status; }
  // The connection the wizard works with; null when not available.
  sl::TWinTaskScheduler* Scheduler() const { return m_scheduler.get(); }

  // The command line the dialog starts from: "/ini:" with the settings directory given on
  // the command line (when one was), and "/logmode:1".
  QString PresetCommandLine() const;

  // "Create Desktop shortcut": the launcher NAME.desktop in the desktop folder. True when
  // one was written.
  bool CreateDesktopShortcut();
  // "Create Scheduled Task": the shortcut dialog, then the wizard as long as it asks again.
  // Gives the wizard's result (wrCancelled when it did not get that far).
  int NewScheduledTask();
  // "Edit scheduled task": the wizard chooses among hopstart's tasks; without one the user
  // may make a new one.
  int EditScheduledTask();

private:
  bool ReportUnavailable();

  THopstartCore& m_core;
  sl::UserMessages& m_messages;
  TSchedulerDialogs& m_dialogs;
  QString m_programFile;
  std::unique_ptr<sl::TWinTaskScheduler> m_scheduler;
  sl::TaskResult m_status = 0;
};

}  // namespace hopstart
