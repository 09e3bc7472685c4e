/*
 * Carries out one start of a registered task in the current process. Run reads the task and takes
 * any pending start on demand out of the shared run state. For trigger starts it re-arms the next
 * run and checks Enabled and the trigger boundaries. Admit then applies the multiple-instance
 * policy to the Running and Queued lists. RunActions starts the exec actions in process groups
 * under the time limit, and Record writes the result. Each read-modify-write of the run state
 * takes the store's TLock, and an instance is the pair of process id and process mark.
 */
#include "scheduler/TaskHost.h"

#include "common/CommandLine.h"
#include "common/FileUtils.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "platform/Clock.h"
#include "platform/KnownFolders.h"
#include "platform/Processes.h"
#include "platform/TaskActivation.h"
#include "scheduler/NextRuns.h"
#include "scheduler/TaskSchedApi.h"
#include "scheduler/TaskUnits.h"
#include "scheduler/WinTask.h"

#include <QElapsedTimer>
#include <QThread>

namespace sl {

namespace {

// How often a wait looks at the stop request or the child's exit.
constexpr int kPollMs = 50;
// How often a queued start checks whether its turn has come.
constexpr int kQueuePollMs = 200;

// Sleeps up to ms, returning early (false) when a stop was requested.
bool Pause(int ms) {
  // Sleeps in slices of at most kPollMs, so a stop is seen within one slice. The +1 keeps each
  // slice at least 1 ms while time remains.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    if (platform::taskActivation().StopRequested()) return false;
    QThread::msleep(static_cast<unsigned long>(std::min<qint64>(kPollMs, ms - timer.elapsed() + 1)));
  }
  return !platform::taskActivation().StopRequested();
}

}  // namespace

TTaskHost::TTaskHost(TTaskService& service, QString taskPath) : m_service(service), m_taskPath(std::move(taskPath)) {}

// Returns 1 only when the task cannot be read. Skips, stops and failing actions all return 0, with
// the reason in message.
int TTaskHost::Run(QString& message) {
  TRegisteredTaskPtr task;
  TaskResult result = m_service.GetTask(m_taskPath, task);
  if (result != 0 || !task->ReadError.isEmpty()) {
    message = result != 0 ? SystemErrorMessage(static_cast<std::uint32_t>(result)) : task->ReadError;
    return 1;
  }
  // The stored path replaces the one passed in, and the run state below is read and written under
  // it.
  m_taskPath = task->Path;
  platform::TaskActivation& activation = platform::taskActivation();
  // This comes before any waiting, because Pause and RunOne poll StopRequested.
  activation.CatchStopRequests();
  m_pid = activation.CurrentProcessId();
  m_mark = activation.ProcessMark(m_pid);
  TWinTask definition(task->Definition);

  // A start on demand left its mark; anything else came from a trigger.
  bool demand = false;
  qint64 delay = 0;
  {
    // Reading and clearing the demand flag under one lock keeps two hosts from both taking the
    // same pending start.
    const TTaskStore::TLock lock(m_service.Store());
    TTaskRunState state = m_service.Store().ReadState(m_taskPath);
    demand = state.DemandPending;
    delay = state.DemandDelay;
    if (demand) {
      state.DemandPending = false;
      state.DemandDelay = 0;
      m_service.Store().WriteState(m_taskPath, state);
    }
  }
  // A start on demand skips the re-arm, the Enabled check and the boundary check.
  if (!demand) {
    // The next exact run is written before this one starts, so that a long run misses none.
    m_service.Rearm(m_taskPath);
    if (!definition.Settings().Enabled()) {
      message = UnitsTr("The task is disabled.");
      return 0;
    }
    if (!WithinBoundaries(definition, platform::Now())) {
      message = UnitsTr("No trigger of the task is active now; the start is skipped.");
      return 0;
    }
  }
  // The delay is capped at 86400 s before the conversion, so 86400 * 1000 = 86400000 ms fits in
  // int. A stop during the delay ends the run before admission, so nothing is recorded.
  if (delay > 0 && !Pause(static_cast<int>(std::min<qint64>(delay, 86400) * 1000))) return 0;
  const TAdmission admission = Admit(definition, message);
  if (admission != TAdmission::Run) return 0;
  result = RunActions(definition, TimeLimit(definition));
  Record(result);
  message = SystemErrorText(static_cast<std::uint32_t>(result));
  return 0;
}

// A trigger with no valid start or end is open on that side, and the end is exclusive. Disabled
// triggers are passed over, so a task with no enabled trigger is never within.
bool TTaskHost::WithinBoundaries(TWinTask& task, const QDateTime& now) const {
  for (int i = 0; i < task.TriggerCount(); ++i) {
    const TWinTaskTrigger& trigger = *task.GetTrigger(i);
    if (!trigger.Enabled()) continue;
    const QDateTime start = trigger.StartTime();
    const QDateTime end = trigger.EndTime();
    // Wall-clock comparison, as the schedule is computed.
    const QDateTime wall(now.date(), now.time());
    if ((!start.isValid() || start <= wall) && (!end.isValid() || wall < end)) return true;
  }
  return false;
}

// The smallest positive limit among the settings and the enabled triggers wins; 0 means no limit.
// Example: settings 7200 and trigger 3600 give 3600; settings 0 and trigger 600 give 600.
std::int64_t TTaskHost::TimeLimit(TWinTask& task) const {
  std::int64_t limit = task.Settings().ExecutionTimeLimitSeconds();
  for (int i = 0; i < task.TriggerCount(); ++i) {
    const TWinTaskTrigger& trigger = *task.GetTrigger(i);
    const std::int64_t own = trigger.Enabled() ? trigger.ExecutionTimeLimit() : 0;
    if (own > 0 && (limit <= 0 || own < limit)) limit = own;
  }
  return limit;
}

// Busy with IgnoreNew skips this start. Idle, or Parallel, runs it at once. Any other policy
// queues it, and StopExisting also asks each running instance to stop.
TTaskHost::TAdmission TTaskHost::Admit(TWinTask& task, QString& message) {
  const TMultipleInstances policy = task.Settings().MultipleInstances();
  const TTaskInstance self{m_pid, m_mark};
  {
    const TTaskStore::TLock lock(m_service.Store());
    TTaskRunState state = m_service.RunState(m_taskPath);
    const bool busy = !state.Running.isEmpty() || !state.Queued.isEmpty();
    if (busy && policy == miIgnoreNew) {
      message = UnitsTr("An instance of this task is already running; the new start is ignored.");
      return TAdmission::Skip;
    }
    if (!busy || policy == miParallel) {
      state.Running.append(self);
      state.LastRunTime = platform::Now();
      state.LastResult = kTaskRunning;
      m_service.Store().WriteState(m_taskPath, state);
      return TAdmission::Run;
    }
    state.Queued.append(self);
    m_service.Store().WriteState(m_taskPath, state);
    if (policy == miStopExisting)
      for (const TTaskInstance& instance : state.Running) platform::taskActivation().RequestStop(instance.Pid);
  }
  // The wait starts after the lock is released, so running instances can record their result and
  // leave Running.
  if (WaitForTurn()) return TAdmission::Run;
  message = UnitsTr("The queued start was stopped.");
  return TAdmission::Stopped;
}

// A start takes its turn only when nothing runs and it heads the queue, so queued starts run one
// at a time in arrival order. A stop during the pause removes this instance from the queue so it
// does not hold up those behind it.
bool TTaskHost::WaitForTurn() {
  const TTaskInstance self{m_pid, m_mark};
  for (;;) {
    const bool keepWaiting = Pause(kQueuePollMs);
    const TTaskStore::TLock lock(m_service.Store());
    TTaskRunState state = m_service.RunState(m_taskPath);
    if (!keepWaiting) {
      state.Queued.removeAll(self);
      m_service.Store().WriteState(m_taskPath, state);
      return false;
    }
    if (!state.Running.isEmpty() || state.Queued.isEmpty() || !(state.Queued.first() == self)) continue;
    state.Queued.removeFirst();
    state.Running.append(self);
    state.LastRunTime = platform::Now();
    state.LastResult = kTaskRunning;
    m_service.Store().WriteState(m_taskPath, state);
    return true;
  }
}

TaskResult TTaskHost::RunActions(TWinTask& task, std::int64_t limitSeconds) {
  QElapsedTimer clock;
  clock.start();
  TaskResult result = 0;
  bool ranOne = false;
  for (int i = 0; i < task.ActionCount(); ++i) {
    const TWinTaskAction& action = *task.GetAction(i);
    if (action.ActionType() != taExec) continue;
    ranOne = true;
    // The arguments are split after a placeholder first word, which mid(1) drops again. The
    // program path then goes in front of them.
    QStringList arguments = SplitCommandLine(QStringLiteral("x ") + action.Arguments()).mid(1);
    arguments.prepend(action.ApplicationPath());
    QString workDir = UnquotedPath(action.WorkingDirectory());
    if (workDir.isEmpty()) workDir = platform::knownFolders().Profile();
    // The remaining milliseconds of the whole run, shared by all actions. Example: with a 60 s
    // limit and 45 s used, the next action gets 15000 ms. Without a limit, -1 means no deadline.
    const qint64 deadline = limitSeconds > 0 ? limitSeconds * 1000 - clock.elapsed() : -1;
    if (limitSeconds > 0 && deadline <= 0) return kTaskTerminated;
    bool started = false;
    result = RunOne(arguments, workDir, deadline, started);
    // A program that cannot start, or a stop, ends the run.
    if (!started || result == kTaskTerminated) break;
  }
  // With no exec action the result is kResultFileNotFound; otherwise it is the result of the last
  // action that ran.
  return ranOne ? result : kResultFileNotFound;
}

// ok tells the caller whether a process was started at all. On a stop or deadline, the group first
// gets the non-forced signal and m_graceSeconds to end, then the forced one.
TaskResult TTaskHost::RunOne(const QStringList& arguments, const QString& workDir, qint64 deadlineMs, bool& ok) {
  platform::TaskActivation& activation = platform::taskActivation();
  ok = false;
  if (arguments.first().isEmpty()) return kResultFileNotFound;
  const platform::ProcessStart started = activation.StartInGroup(arguments, workDir);
  if (started.error != 0) return TaskResultFromWin32(started.error);
  ok = true;
  QElapsedTimer clock;
  clock.start();
  bool stopping = false;
  for (;;) {
    const platform::ProcessExit exit = platform::processes().Wait(started.pid, kPollMs);
    if (exit.ended) {
      if (stopping) return kTaskTerminated;
      // An abnormal end gives kResultProcessAborted; a normal one passes the exit code on as the
      // result.
      return exit.error != 0 ? kResultProcessAborted : static_cast<TaskResult>(exit.exitCode);
    }
    if (stopping) continue;
    if (activation.StopRequested() || (deadlineMs >= 0 && clock.elapsed() >= deadlineMs)) {
      stopping = true;
      activation.SignalGroup(started.pid, false);
      const platform::ProcessExit ended = platform::processes().Wait(started.pid, m_graceSeconds * 1000);
      if (!ended.ended) {
        activation.SignalGroup(started.pid, true);
        platform::processes().Wait(started.pid, 10000);
      } else {
        // Programs the action started in its group go too.
        activation.SignalGroup(started.pid, true);
      }
      return kTaskTerminated;
    }
  }
}

// Only this instance's pid and mark pair is removed, so parallel instances stay in Running.
void TTaskHost::Record(TaskResult result) {
  const TTaskStore::TLock lock(m_service.Store());
  TTaskRunState state = m_service.Store().ReadState(m_taskPath);
  state.LastResult = result;
  state.Running.removeAll(TTaskInstance{m_pid, m_mark});
  m_service.Store().WriteState(m_taskPath, state);
}

}  // namespace sl
