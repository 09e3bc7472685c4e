/*
 * Implements the scheduler's service over a file store (m_store) and an activator (m_activator)
 * that keeps each task's systemd user units in step with its definition. Reads parse the stored
 * task XML. Changes take the store lock, write the task file and then re-activate the task, with a
 * failed lock reported as access denied. The run state comes from the store, after instances whose
 * process no longer carries their recorded mark are dropped. Run records a demand in that state
 * and then either starts the task's service through the activator or launches a detached host
 * process that applies the task's rules.
 */
#include "scheduler/TaskSchedApi.h"

#include "common/FileUtils.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "platform/Clock.h"
#include "platform/ErrorCodes.h"
#include "platform/SystemInfo.h"
#include "platform/TaskActivation.h"
#include "scheduler/NextRuns.h"
#include "scheduler/TaskEncodings.h"
#include "scheduler/WinTask.h"

namespace sl {

// The code is cast to unsigned so that negative HRESULTs look up their system text.
ETaskSchedulerError::ETaskSchedulerError(TaskResult code)
    : ESlError(SystemErrorText(static_cast<std::uint32_t>(code))), m_code(code) {}

TTaskService::TTaskService(QString base) : m_store(std::move(base)) {}

// An unusable store fails with kTaskServiceNotRunning; on success every stored task is
// re-activated from its file.
TaskResult TTaskService::Connect() {
  if (!m_store.Usable()) return kTaskServiceNotRunning;
  m_connected = true;
  RearmAll();
  return 0;
}

bool TTaskService::FolderExists(const QString& folderPath) const {
  return !m_store.FolderDirectory(folderPath).isEmpty();
}

TaskResult TTaskService::GetFolders(const QString& folderPath, QStringList& names) const {
  if (!FolderExists(folderPath)) return kResultFileNotFound;
  names = m_store.FolderNames(folderPath);
  return 0;
}

// A read failure is returned unchanged. A parse failure is not: the task gets an empty "Task"
// definition and ReadError holds the message, so lists still show it, Status reports tsUnknown,
// SetEnabled refuses it and Rearm skips it.
TaskResult TTaskService::GetTask(const QString& taskPath, TRegisteredTaskPtr& task) const {
  QByteArray bytes;
  const TaskResult read = m_store.ReadTask(taskPath, bytes);
  if (read != 0) return read;
  task = std::make_shared<TRegisteredTaskInfo>();
  task->Path = m_store.CanonicalPath(taskPath);
  task->Name = TTaskStore::LeafName(task->Path);
  try {
    task->Definition = TTaskDefinition::Parse(bytes);
  } catch (const ETaskSchedulerError& error) {
    task->Definition = std::make_shared<TTaskDefinition>(std::make_shared<TXmlElement>(QStringLiteral("Task")));
    task->ReadError = error.Message();
  }
  return 0;
}

TaskResult TTaskService::GetTasks(const QString& folderPath, bool includeHidden,
                                  std::vector<TRegisteredTaskPtr>& tasks) const {
  if (!FolderExists(folderPath)) return kResultFileNotFound;
  const QString folder = TTaskStore::NormalizePath(folderPath);
  for (const QString& name : m_store.TaskNames(folder)) {
    TRegisteredTaskPtr task;
    // Root is treated specially so that "\\" and "a" join to "\\a" rather than "\\\\a"; tasks that
    // cannot be read are skipped without an error.
    const QString path = folder == QLatin1String("\\") ? QString(u'\\' + name) : QString(folder + u'\\' + name);
    if (GetTask(path, task) != 0) continue;
    if (!includeHidden && TWinTask(task->Definition).Settings().Hidden()) continue;
    tasks.push_back(task);
  }
  return 0;
}

TaskResult TTaskService::CreateFolder(const QString& folderPath) {
  const TTaskStore::TLock lock(m_store);
  if (!lock.Locked()) return kResultAccessDenied;
  return m_store.CreateFolder(folderPath);
}

TaskResult TTaskService::DeleteFolder(const QString& folderPath) {
  const TTaskStore::TLock lock(m_store);
  if (!lock.Locked()) return kResultAccessDenied;
  return m_store.DeleteFolder(folderPath);
}

TaskResult TTaskService::DeleteTask(const QString& taskPath) {
  const TTaskStore::TLock lock(m_store);
  if (!lock.Locked()) return kResultAccessDenied;
  const QString path = m_store.CanonicalPath(taskPath);
  if (m_store.TaskFile(path).isEmpty()) return kResultFileNotFound;
  // Units are removed before the file. If deactivation fails, the file stays, so the task still
  // exists and can be deleted again.
  const TaskResult deactivated = m_activator.Deactivate(path);
  if (deactivated != 0) return deactivated;
  return m_store.DeleteTask(path);
}

namespace {

bool IsCurrentUser(const QString& userId) {
  // Only the part after the last backslash is compared, without regard to case, so "DOMAIN\\alice"
  // and "alice" both match the local user alice.
  return userId.section(u'\\', -1).compare(platform::systemInfo().UserName(), Qt::CaseInsensitive) == 0;
}

}  // namespace

TaskResult TTaskService::CheckLogon(TWinTask& task, const QString& userName, const QString& password, bool& needsLinger,
                                    QString& message) {
  // An empty userName falls back to the task's UserId. S4U needs only linger. Password logons need
  // a correct password and then linger, and every other logon type returns 0 with linger off.
  needsLinger = false;
  const TLogonType logonType = task.LogonType();
  const QString user = userName.isEmpty() ? task.UserId() : userName;
  if (!user.isEmpty() && !IsCurrentUser(user)) {
    message = SafeFormat(UnitsTr("Tasks run as the user who registers them; \"%s\" is another account."), {user});
    return kResultAccessDenied;
  }
  if (logonType == ltS4U) needsLinger = true;
  if (logonType != ltPassword && logonType != ltTokenPassword) return 0;
  // The password is checked and forgotten: the user's own service manager runs the task.
  const std::uint32_t checked = platform::taskActivation().CheckPassword(password);
  if (checked != 0) {
    message = SystemErrorMessage(checked);
    return TaskResultFromWin32(checked);
  }
  needsLinger = true;
  return 0;
}

// Checks come first (name, activatability, logon); then the existence check, URI, write and
// activation happen under one lock. Linger and the registration run come after the block, since
// Run takes the store lock itself.
TaskResult TTaskService::RegisterTaskDefinition(const QString& folderPath, const QString& name, TWinTask& task,
                                                const QString& userName, const QString& password, bool replace,
                                                QString& message) {
  message.clear();
  if (!TTaskStore::IsValidName(name)) {
    message = SafeFormat(UnitsTr("\"%s\" is not a valid task name."), {name});
    return kResultInvalidName;
  }
  TaskResult result = CheckActivatable(task, platform::systemInfo().UserName(), message);
  if (result != 0) return result;
  bool needsLinger = false;
  result = CheckLogon(task, userName, password, needsLinger, message);
  if (result != 0) return result;
  const QString folder = TTaskStore::NormalizePath(folderPath);
  QString path = (folder == QLatin1String("\\") ? QString() : folder) + u'\\' + name;
  // The stored user id is kept unless it is empty or an explicit userName replaces it.
  if (task.UserId().isEmpty() || !userName.isEmpty())
    task.SetUserId(userName.isEmpty() ? platform::systemInfo().UserName() : userName);
  {
    const TTaskStore::TLock lock(m_store);
    if (!lock.Locked()) return kResultAccessDenied;
    if (!m_store.TaskFile(path).isEmpty()) {
      if (!replace) {
        message = SafeFormat(UnitsTr("The task \"%s\" already exists."), {m_store.CanonicalPath(path)});
        return kResultAlreadyExists;
      }
      // A replaced task is written under the store's canonical spelling of its existing path, so
      // the old file is overwritten rather than joined by a second one.
      path = m_store.CanonicalPath(path);
    }
    task.Definition()
        ->Part(QStringLiteral("RegistrationInfo"), true)
        ->SetChildText(QStringLiteral("URI"), path, taskxml::kRegistrationOrder);
    result = m_store.WriteTask(path, XmlUtf16(*task.Definition()->Root()), true);
    if (result != 0) return result;
    result = m_activator.Activate(path, task, platform::Now());
    if (result != 0) return result;
  }
  if (needsLinger) {
    const platform::ManagerReply linger = platform::taskActivation().EnableLinger();
    m_activator.Note(linger.reached, linger.error, linger.detail);
  }
  // A registration trigger starts the task now.
  if (task.Settings().Enabled()) {
    // -1 means no enabled registration trigger. The smallest delay wins: triggers with 30 and 10
    // start one run after 10, and Run's own result is ignored because registration has already
    // succeeded.
    qint64 delay = -1;
    for (int i = 0; i < task.TriggerCount(); ++i) {
      const TWinTaskTrigger& trigger = *task.GetTrigger(i);
      if (trigger.TriggerType() == ttRegistration && trigger.Enabled())
        delay = delay < 0 ? trigger.Delay() : std::min<qint64>(delay, trigger.Delay());
    }
    QString ignored;
    if (delay >= 0) Run(path, ignored, delay);
  }
  return 0;
}

bool TTaskService::IsAlive(const TTaskInstance& instance) const {
  // A zero mark never counts as alive, and a reused pid whose process shows a different mark
  // counts as ended.
  return instance.Mark != 0 && platform::taskActivation().ProcessMark(instance.Pid) == instance.Mark;
}

TTaskRunState TTaskService::RunState(const QString& taskPath) const {
  TTaskRunState state = m_store.ReadState(taskPath);
  // Dead instances are dropped, so a host that ended without cleaning up does not leave the task
  // running or queued.
  state.Running.removeIf([this](const TTaskInstance& instance) { return !IsAlive(instance); });
  state.Queued.removeIf([this](const TTaskInstance& instance) { return !IsAlive(instance); });
  return state;
}

TWinTaskStatus TTaskService::Status(const TRegisteredTaskInfo& task) const {
  // Precedence: read error, then disabled, then running, then queued, then ready.
  if (!task.ReadError.isEmpty()) return tsUnknown;
  if (!TWinTask(task.Definition).Settings().Enabled()) return tsDisabled;
  const TTaskRunState state = RunState(task.Path);
  if (!state.Running.isEmpty()) return tsRunning;
  if (!state.Queued.isEmpty()) return tsQueued;
  return tsReady;
}

QList<QDateTime> TTaskService::NextRuns(const TRegisteredTaskInfo& task, const QDateTime& after, int count) const {
  TWinTask definition(task.Definition);
  // A disabled task has no runs; otherwise each trigger becomes a schedule and sl::NextRuns
  // combines them.
  if (!definition.Settings().Enabled()) return {};
  std::vector<TTriggerSchedule> schedules;
  for (int i = 0; i < definition.TriggerCount(); ++i) schedules.push_back(ScheduleOf(*definition.GetTrigger(i)));
  return sl::NextRuns(schedules, after, count);
}

QDateTime TTaskService::NextRunTime(const TRegisteredTaskInfo& task) const {
  const QList<QDateTime> runs = NextRuns(task, platform::Now(), 1);
  return runs.isEmpty() ? QDateTime() : runs.first();
}

TaskResult TTaskService::StartHost(const QString& taskPath) {
  platform::TaskActivation& activation = platform::taskActivation();
  const std::uint32_t error =
      activation.StartDetached({activation.HostProgram(), QStringLiteral("tasks"), QStringLiteral("host"), taskPath});
  return TaskResultFromWin32(error);
}

TaskResult TTaskService::Run(const QString& taskPath, QString& message, qint64 delay) {
  TRegisteredTaskPtr task;
  TaskResult result = GetTask(taskPath, task);
  if (result != 0) return result;
  TWinTask definition(task->Definition);
  if (!definition.Settings().Enabled()) return kTaskIsDisabled;
  if (!definition.Settings().AllowDemandStart()) return kTaskNoDemandStart;
  // busy is taken from the pruned state before the demand is written, and a negative delay is
  // stored as 0. The write happens under the lock so that the host reads a complete demand.
  bool busy = false;
  {
    const TTaskStore::TLock lock(m_store);
    if (!lock.Locked()) return kResultAccessDenied;
    TTaskRunState state = RunState(task->Path);
    busy = !state.Running.isEmpty() || !state.Queued.isEmpty();
    state.DemandPending = true;
    state.DemandDelay = std::max<qint64>(0, delay);
    result = m_store.WriteState(task->Path, state);
    if (result != 0) return result;
  }
  // The manager starts no second instance of an active service: the host then applies the
  // task's multiple-instance policy itself.
  if (!busy && m_activator.StartService(task->Path)) return 0;
  // Reached when an instance was already active or the activator could not start the service.
  result = StartHost(task->Path);
  if (result != 0) message = SystemErrorMessage(static_cast<std::uint32_t>(result));
  return result;
}

TaskResult TTaskService::Stop(const QString& taskPath) {
  TRegisteredTaskPtr task;
  const TaskResult result = GetTask(taskPath, task);
  if (result != 0) return result;
  const TTaskRunState state = RunState(task->Path);
  if (state.Running.isEmpty() && state.Queued.isEmpty()) return kTaskNotRunning;
  // Queued instances are signalled before running ones; the call returns without waiting for them
  // to end.
  for (const TTaskInstance& instance : state.Queued + state.Running)
    platform::taskActivation().RequestStop(instance.Pid);
  return 0;
}

TaskResult TTaskService::SetEnabled(const QString& taskPath, bool enabled, QString& message) {
  TRegisteredTaskPtr task;
  TaskResult result = GetTask(taskPath, task);
  if (result != 0) return result;
  if (!task->ReadError.isEmpty()) {
    message = task->ReadError;
    return kTaskMalformedXml;
  }
  TWinTask definition(task->Definition);
  // The flag is changed in memory first so that CheckActivatable sees the enabled task; disabling
  // skips that check.
  definition.Settings().SetEnabled(enabled);
  if (enabled) {
    result = CheckActivatable(definition, platform::systemInfo().UserName(), message);
    if (result != 0) return result;
  }
  const TTaskStore::TLock lock(m_store);
  if (!lock.Locked()) return kResultAccessDenied;
  result = m_store.WriteTask(task->Path, XmlUtf16(*task->Definition->Root()), false);
  if (result != 0) return result;
  return m_activator.Activate(task->Path, definition, platform::Now());
}

TaskResult TTaskService::Rearm(const QString& taskPath) {
  TRegisteredTaskPtr task;
  const TaskResult result = GetTask(taskPath, task);
  // A task with a read error returns 0 without being activated.
  if (result != 0 || !task->ReadError.isEmpty()) return result;
  TWinTask definition(task->Definition);
  const TTaskStore::TLock lock(m_store);
  if (!lock.Locked()) return kResultAccessDenied;
  return m_activator.Activate(task->Path, definition, platform::Now());
}

// Depth-first over all subfolders, hidden tasks included; errors from GetTasks are ignored.
void TTaskService::CollectTasks(const QString& folderPath, std::vector<TRegisteredTaskPtr>& tasks) const {
  GetTasks(folderPath, true, tasks);
  const QString folder = TTaskStore::NormalizePath(folderPath);
  for (const QString& sub : m_store.FolderNames(folder))
    CollectTasks((folder == QLatin1String("\\") ? QString() : folder) + u'\\' + sub, tasks);
}

void TTaskService::RearmAll() {
  std::vector<TRegisteredTaskPtr> tasks;
  // Tasks are collected before the lock is taken. If the lock fails, nothing changes, not even the
  // watcher.
  CollectTasks(QStringLiteral("\\"), tasks);
  bool watcher = false;
  const TTaskStore::TLock lock(m_store);
  if (!lock.Locked()) return;
  const QDateTime now = platform::Now();
  QStringList paths;
  for (const TRegisteredTaskPtr& task : tasks) paths.append(task->Path);
  // Units of paths that no longer hold a task are removed first.
  m_activator.RemoveOrphans(paths);
  for (const TRegisteredTaskPtr& task : tasks) {
    if (!task->ReadError.isEmpty()) continue;
    TWinTask definition(task->Definition);
    QString ignored;
    // Tasks this system cannot carry out keep no units.
    if (definition.Settings().Enabled() &&
        CheckActivatable(definition, platform::systemInfo().UserName(), ignored) != 0)
      continue;
    m_activator.Activate(task->Path, definition, now);
    if (definition.Settings().Enabled())
      watcher = watcher || BuildTaskUnits(task->Path, definition, now, QString()).NeedsWatcher;
  }
  m_activator.SetWatcher(watcher);
}

QList<QPair<QString, qint64>> TTaskService::ResumeTasks() const {
  std::vector<TRegisteredTaskPtr> tasks;
  CollectTasks(QStringLiteral("\\"), tasks);
  QList<QPair<QString, qint64>> result;
  for (const TRegisteredTaskPtr& task : tasks) {
    TWinTask definition(task->Definition);
    if (!definition.Settings().Enabled()) continue;
    for (int i = 0; i < definition.TriggerCount(); ++i) {
      const TWinTaskTrigger& trigger = *definition.GetTrigger(i);
      // Only the first enabled resume trigger counts, so each task appears at most once, paired
      // with that trigger's delay.
      if (trigger.Enabled() && IsResumeTrigger(trigger)) {
        result.append({task->Path, trigger.Delay()});
        break;
      }
    }
  }
  return result;
}

QString TTaskService::ActivationText(const QString& taskPath) const {
  const QStringList units = m_activator.UnitPaths(m_store.CanonicalPath(taskPath));
  if (units.isEmpty()) return UnitsTr("none");
  QStringList names;
  // Only each unit's file name, after the last '/', is shown; no units gives "none".
  for (const QString& unit : units) names.append(unit.section(u'/', -1));
  return SafeFormat(UnitsTr("systemd user units %s"), {names.join(QStringLiteral(", "))});
}

std::shared_ptr<TTaskService> CoTaskScheduler_::Create() { return std::make_shared<TTaskService>(); }

}  // namespace sl
