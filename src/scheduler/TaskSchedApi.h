#pragma once
// The local task service: what the scheduler object model calls where Windows has the Task
// Scheduler's automation interface. Definitions live in the task store, run state beside
// them, and enabled tasks are carried out by units of the user's service manager.
#include "scheduler/TaskActivator.h"
#include "scheduler/TaskDefinition.h"
#include "scheduler/TaskResults.h"
#include "scheduler/TaskStore.h"
#include "scheduler/WinTaskTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace sl {

class TWinTask;

// A task as the service lists it.
class TRegisteredTaskInfo {
public:
  QString Path;  // "\Folder\Name" as stored
  QString Name;
  TTaskDefinitionPtr Definition;  // never null: an unreadable file gives an empty one
  QString ReadError;              // why the stored definition could not be read
};
using TRegisteredTaskPtr = std::shared_ptr<TRegisteredTaskInfo>;

class TTaskService {
public:
  explicit TTaskService(QString base = TTaskStore::DefaultBase());

  // Makes sure the store can be used and re-arms exact runs found in the past.
  // kTaskServiceNotRunning when the store is unusable.
  TaskResult Connect();
  bool Connected() const { return m_connected; }
  TTaskStore& Store() { return m_store; }
  TTaskActivator& Activator() { return m_activator; }

  bool FolderExists(const QString& folderPath) const;
  TaskResult GetFolders(const QString& folderPath, QStringList& names) const;
  TaskResult GetTasks(const QString& folderPath, bool includeHidden, std::vector<TRegisteredTaskPtr>& tasks) const;
  TaskResult GetTask(const QString& taskPath, TRegisteredTaskPtr& task) const;
  TaskResult CreateFolder(const QString& folderPath);
  TaskResult DeleteFolder(const QString& folderPath);
  TaskResult DeleteTask(const QString& taskPath);

  // Creates or updates a task (replace false: an existing task is an error). Refuses what
  // cannot be carried out here; checks the password of password logons (never kept).
  // message receives the reason of a refusal.
  TaskResult RegisterTaskDefinition(const QString& folderPath, const QString& name, TWinTask& task,
                                    const QString& userName, const QString& password, bool replace, QString& message);

  // Run state with instances that have ended dropped.
  TTaskRunState RunState(const QString& taskPath) const;
  TWinTaskStatus Status(const TRegisteredTaskInfo& task) const;
  QDateTime NextRunTime(const TRegisteredTaskInfo& task) const;
  QList<QDateTime> NextRuns(const TRegisteredTaskInfo& task, const QDateTime& after, int count) const;

  // Starts the task on demand (after delay seconds); kTaskIsDisabled when disabled.
  TaskResult Run(const QString& taskPath, QString& message, qint64 delay = 0);
  // Asks its running and queued instances to stop; kTaskNotRunning when there is none.
  TaskResult Stop(const QString& taskPath);
  TaskResult SetEnabled(const QString& taskPath, bool enabled, QString& message);
  // Writes the task's units as of now (the host does it at every start).
  TaskResult Rearm(const QString& taskPath);
  // Re-arms every task whose units are out of date; installs or removes the watcher.
  void RearmAll();
  // Paths of the enabled tasks with a wake-up trigger, with that trigger's delay.
  QList<QPair<QString, qint64>> ResumeTasks() const;
  // One line about how the task is carried out.
  QString ActivationText(const QString& taskPath) const;
  // Starts a task host for the task outside the manager.
  TaskResult StartHost(const QString& taskPath);

private:
  bool IsAlive(const TTaskInstance& instance) const;
  void CollectTasks(const QString& folderPath, std::vector<TRegisteredTaskPtr>& tasks) const;
  TaskResult CheckLogon(TWinTask& task, const QString& userName, const QString& password, bool& needsLinger,
                        QString& message);

  TTaskStore m_store;
  TTaskActivator m_activator;
  bool m_connected = false;
};

// Creates the service object of the current user.
class CoTaskScheduler_ {
public:
  static std::shared_ptr<TTaskService> Create();
};

}  // namespace sl
