#pragma once
// The scheduler object model: the connected service, folders, registered tasks and task
// definitions, over the local task service (TaskSchedApi.h). Properties use plain values;
// folder operations report errors through ErrorCode/ErrorMessage, other failing calls
// raise ETaskSchedulerError.
#include "scheduler/TaskDefinition.h"
#include "scheduler/TaskResults.h"
#include "scheduler/WinTaskAction.h"
#include "scheduler/WinTaskSettings.h"
#include "scheduler/WinTaskTrigger.h"
#include "scheduler/WinTaskTypes.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace sl {

class TTaskService;
class TRegisteredTaskInfo;

// A task definition, new or registered.
class TWinTask {
public:
  explicit TWinTask(TTaskDefinitionPtr definition);

  const TTaskDefinitionPtr& Definition() const { return m_definition; }
  // The new action becomes SelectedAction.
  TWinTaskAction* NewAction(TWinTaskActionType type);
  // Indexes outside the list change nothing and give true.
  bool DeleteAction(int index);
  // Start time now, the task's user as logon user.
  TWinTaskTrigger* NewTrigger(TWinTaskTriggerType type);
  bool DeleteTrigger(int index);
  // Rereads triggers and actions from the definition.
  void Refresh();
  // The first program action whose program has the file name of appFilter (or, for a
  // filter with a folder, ends with it at a folder boundary); stored as SelectedAction.
  int IndexOfApp(const QString& appFilter);
  int IndexOfNextExecAction(int fromIndex);
  TWinTaskAction* GetAction(int index) const { return m_actions->GetItem(index); }
  TWinTaskTrigger* GetTrigger(int index) const { return m_triggers->GetItem(index); }
  int ActionCount() const { return m_actions->Count(); }
  int TriggerCount() const { return m_triggers->Count(); }
  TWinTaskActions& Actions() { return *m_actions; }
  TWinTaskTriggers& Triggers() { return *m_triggers; }
  int SelectedAction() const { return m_selectedAction; }
  void SetSelectedAction(int index) { m_selectedAction = index; }
  TWinTaskSettings& Settings() { return *m_settings; }

  // Registration information.
  QString Author() const;
  void SetAuthor(const QString& value);
  QString Description() const;
  void SetDescription(const QString& value);
  QString Documentation() const;
  void SetDocumentation(const QString& value);
  QDateTime Date() const;
  void SetDate(const QDateTime& value);  // written without zone suffix
  QString DateAsString() const;

  // Principal.
  QString DisplayName() const;
  void SetDisplayName(const QString& value);
  QString GroupId() const;
  void SetGroupId(const QString& value);
  QString UserId() const;
  void SetUserId(const QString& value);
  TLogonType LogonType() const;
  void SetLogonType(TLogonType value);
  bool HighestRunLevel() const;
  void SetHighestRunLevel(bool value);
  QString Id() const;
  void SetId(const QString& value);

  // The definition's free data, its XML (setting it also refreshes), compatibility text.
  QString UserData() const;
  void SetUserData(const QString& value);
  QString XmlText() const;
  void SetXmlText(const QString& value);
  QString CompatibilityAsString() const;

private:
  void Wrap();
  QString Registration(const QString& name) const;
  void SetRegistration(const QString& name, const QString& value);
  QString PrincipalValue(const QString& name) const;
  void SetPrincipalValue(const QString& name, const QString& value);

  TTaskDefinitionPtr m_definition;
  std::unique_ptr<TWinTaskActions> m_actions;
  std::unique_ptr<TWinTaskTriggers> m_triggers;
  std::unique_ptr<TWinTaskSettings> m_settings;
  int m_selectedAction = -1;
};

// A task registered in a folder.
class TWinRegisteredTask {
public:
  TWinRegisteredTask(std::shared_ptr<TTaskService> service, std::shared_ptr<TRegisteredTaskInfo> registeredTask);
  ~TWinRegisteredTask();

  TWinTask& Definition() { return *m_task; }
  const TWinTask& Definition() const { return *m_task; }
  // Rereads the definition's triggers and actions.
  void Refresh() { m_task->Refresh(); }
  // Starts the task now / ends its running instances; raise ETaskSchedulerError.
  void Run();
  void Stop();
  int IndexOfApp(const QString& appFilter) { return m_task->IndexOfApp(appFilter); }

  bool Enabled() const;
  void SetEnabled(bool value);
  TaskResult LastResult() const;
  QDateTime LastRunTime() const;
  QString LastRunTimeAsString() const;
  QDateTime NextRunTime() const;
  QString NextRunTimeAsString() const;
  int NumberOfMissedRuns() const;
  // The task path ("\Folder\Name").
  QString Path() const;
  TWinTaskStatus Status() const;
  QString StatusAsString() const;
  int TaskIndex() const { return m_index; }
  void SetTaskIndex(int index) { m_index = index; }
  QString TaskName() const { return m_taskName; }
  QString Xml() const;
  // How the task is carried out on this system (service manager units).
  QString ActivationText() const;

private:
  std::shared_ptr<TTaskService> m_service;
  std::shared_ptr<TRegisteredTaskInfo> m_registeredTask;
  QString m_taskName;
  int m_index = -1;
  std::unique_ptr<TWinTask> m_task;
};

class TWinTaskSubFolder {
public:
  TWinTaskSubFolder(QString name, QString path) : m_name(std::move(name)), m_path(std::move(path)) {}
  QString Name() const { return m_name; }
  QString Path() const { return m_path; }

private:
  QString m_name;
  QString m_path;
};

// One folder with its tasks and subfolders. Operations that return codes, indexes or
// booleans never raise: they clear and then set ErrorCode and ErrorMessage.
class TWinTaskFolder {
public:
  TWinTaskFolder(std::shared_ptr<TTaskService> service, QString folderPath);
  ~TWinTaskFolder();

  TaskResult Refresh();
  bool DeleteTask(const QString& taskName);
  int IndexOfTask(const QString& taskName) const;
  // Registers (creates or updates) the definition under taskName; -1 on failure.
  int RegisterTask(const QString& taskName, TWinTask& task, const QString& userName, const QString& password);
  int IndexOfFolder(const QString& folderName) const;
  int CreateFolder(const QString& name);
  bool DeleteFolder(const QString& name);
  TWinTaskSubFolder* GetFolder(int index) const;
  TWinRegisteredTask* GetTask(int index) const;
  TWinTaskSubFolder* Folders(int index) const { return GetFolder(index); }
  TWinRegisteredTask* Tasks(int index) const { return GetTask(index); }

  TaskResult ErrorCode() const { return m_errorCode; }
  QString ErrorMessage() const { return m_errMsg; }
  QString FolderName() const;
  QString FolderPath() const { return m_folderPath; }
  int FolderCount() const { return static_cast<int>(m_folders.size()); }
  int NumberOfTasks() const { return m_numTasks; }
  int TaskCount() const { return static_cast<int>(m_tasks.size()); }
  // Hidden tasks are listed too when set before Refresh.
  void SetIncludeHidden(bool value) { m_includeHidden = value; }

private:
  void ClearError();
  void SetError(TaskResult code, const QString& message);

  std::shared_ptr<TTaskService> m_service;
  QString m_folderPath;
  int m_numTasks = 0;
  int m_numFolders = 0;
  bool m_includeHidden = false;
  std::vector<std::unique_ptr<TWinRegisteredTask>> m_tasks;
  std::vector<std::unique_ptr<TWinTaskSubFolder>> m_folders;
  QString m_errMsg;
  TaskResult m_errorCode = 0;
};

// The connected local task service.
class TWinTaskScheduler {
public:
  TWinTaskScheduler();
  ~TWinTaskScheduler();

  TaskResult Init();
  TaskResult Refresh();
  // A new definition (compatibility: the current level); the caller owns it.
  std::unique_ptr<TWinTask> NewTask();
  // True when the local task service can keep tasks (its store is usable).
  static bool IsRunning();

  QString Path() const { return m_folder; }
  void SetPath(const QString& path);
  TWinTaskFolder* TaskFolder() const { return m_taskFolder.get(); }
  TTaskService& Service() { return *m_service; }

private:
  std::shared_ptr<TTaskService> m_service;
  QString m_folder = QStringLiteral("\\");
  std::unique_ptr<TWinTaskFolder> m_taskFolder;
  TaskResult m_result = 0;
};

// Connects to the local task service. A negative result means the scheduler is not
// available (show TaskSchedulerErrorText); a scheduler made on the way is the caller's.
TaskResult ConnectTaskScheduler(std::unique_ptr<TWinTaskScheduler>& scheduler);
QString TaskSchedulerErrorText(TaskResult code);

}  // namespace sl
