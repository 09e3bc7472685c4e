// The service, folder and registered-task classes of the scheduler object model.
#include "common/FileUtils.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "platform/Clock.h"
#include "platform/Logon.h"
#include "scheduler/TaskEncodings.h"
#include "scheduler/TaskSchedApi.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"

namespace sl {

namespace {

QString ChildPath(const QString& folderPath, const QString& name) {
  const QString folder = TTaskStore::NormalizePath(folderPath);
  return (folder == QLatin1String("\\") ? QString() : folder) + u'\\' + name;
}

// A message is passed on only when it is not empty; otherwise the code-only constructor is used.
[[noreturn]] void Raise(TaskResult code, const QString& message = QString()) {
  if (message.isEmpty()) throw ETaskSchedulerError(code);
  throw ETaskSchedulerError(code, message);
}

}  // namespace

// TWinRegisteredTask -------------------------------------------------------------------

TWinRegisteredTask::TWinRegisteredTask(std::shared_ptr<TTaskService> service, TRegisteredTaskPtr registeredTask)
    : m_service(std::move(service)),
      m_registeredTask(std::move(registeredTask)),
      m_taskName(m_registeredTask->Name),
      m_task(std::make_unique<TWinTask>(m_registeredTask->Definition)) {}

TWinRegisteredTask::~TWinRegisteredTask() = default;

// Only a negative result throws; zero and positive codes count as success.
void TWinRegisteredTask::Run() {
  QString message;
  const TaskResult result = m_service->Run(m_registeredTask->Path, message);
  if (result < 0) Raise(result, message);
}

void TWinRegisteredTask::Stop() {
  const TaskResult result = m_service->Stop(m_registeredTask->Path);
  if (result < 0) Raise(result);
}

// Read from the definition copy held in m_task, not from the service; SetEnabled keeps that copy
// in step.
bool TWinRegisteredTask::Enabled() const { return m_task->Settings().Enabled(); }

void TWinRegisteredTask::SetEnabled(bool value) {
  QString message;
  const TaskResult result = m_service->SetEnabled(m_registeredTask->Path, value, message);
  if (result < 0) Raise(result, message);
  // The local copy changes only after the service has accepted the change, because Raise throws
  // before this line on failure.
  m_task->Settings().SetEnabled(value);
}

// Each run-state getter asks the service again, so reading several values costs one query each.
TaskResult TWinRegisteredTask::LastResult() const { return m_service->RunState(m_registeredTask->Path).LastResult; }

QDateTime TWinRegisteredTask::LastRunTime() const { return m_service->RunState(m_registeredTask->Path).LastRunTime; }

QString TWinRegisteredTask::LastRunTimeAsString() const { return TaskTimeText(LastRunTime()); }

QDateTime TWinRegisteredTask::NextRunTime() const { return m_service->NextRunTime(*m_registeredTask); }

QString TWinRegisteredTask::NextRunTimeAsString() const { return TaskTimeText(NextRunTime()); }

int TWinRegisteredTask::NumberOfMissedRuns() const { return m_service->RunState(m_registeredTask->Path).MissedRuns; }

QString TWinRegisteredTask::Path() const { return m_registeredTask->Path; }

TWinTaskStatus TWinRegisteredTask::Status() const { return m_service->Status(*m_registeredTask); }

QString TWinRegisteredTask::StatusAsString() const { return StatusText(Status()); }

QString TWinRegisteredTask::Xml() const { return m_task->XmlText(); }

QString TWinRegisteredTask::ActivationText() const { return m_service->ActivationText(m_registeredTask->Path); }

// TWinTaskFolder -----------------------------------------------------------------------

TWinTaskFolder::TWinTaskFolder(std::shared_ptr<TTaskService> service, QString folderPath)
    : m_service(std::move(service)), m_folderPath(TTaskStore::NormalizePath(folderPath)) {}

TWinTaskFolder::~TWinTaskFolder() = default;

void TWinTaskFolder::ClearError() {
  m_errorCode = 0;
  m_errMsg.clear();
}

void TWinTaskFolder::SetError(TaskResult code, const QString& message) {
  m_errorCode = code;
  m_errMsg = message.isEmpty() ? SystemErrorMessage(static_cast<std::uint32_t>(code)) : message;
}

// Lists and counts are emptied first, so after a failure the folder shows no tasks or folders and
// the error fields hold the code. Folders are only asked for when the task query succeeded.
TaskResult TWinTaskFolder::Refresh() {
  ClearError();
  m_tasks.clear();
  m_folders.clear();
  m_numTasks = m_numFolders = 0;
  std::vector<TRegisteredTaskPtr> tasks;
  TaskResult result = m_service->GetTasks(m_folderPath, m_includeHidden, tasks);
  QStringList folders;
  if (result == 0) result = m_service->GetFolders(m_folderPath, folders);
  if (result != 0) {
    SetError(result, QString());
    return result;
  }
  for (const TRegisteredTaskPtr& task : tasks) {
    m_tasks.push_back(std::make_unique<TWinRegisteredTask>(m_service, task));
    // Each task remembers its position, which matches the GetTask index until the next Refresh.
    m_tasks.back()->SetTaskIndex(static_cast<int>(m_tasks.size()) - 1);
  }
  for (const QString& name : folders)
    m_folders.push_back(std::make_unique<TWinTaskSubFolder>(name, ChildPath(m_folderPath, name)));
  // The counts are stored as plain numbers taken after both lists are filled.
  m_numTasks = TaskCount();
  m_numFolders = FolderCount();
  return 0;
}

// Names compare without regard to case; the first match wins, and -1 means none.
int TWinTaskFolder::IndexOfTask(const QString& taskName) const {
  for (int i = 0; i < TaskCount(); ++i)
    if (m_tasks[static_cast<size_t>(i)]->TaskName().compare(taskName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int TWinTaskFolder::IndexOfFolder(const QString& folderName) const {
  for (int i = 0; i < FolderCount(); ++i)
    if (m_folders[static_cast<size_t>(i)]->Name().compare(folderName, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// On success the lists are reloaded. False also comes back when the deletion worked but the reload
// failed, and then the reload's error is set.
bool TWinTaskFolder::DeleteTask(const QString& taskName) {
  ClearError();
  const TaskResult result = m_service->DeleteTask(ChildPath(m_folderPath, taskName));
  if (result != 0) {
    SetError(result, QString());
    return false;
  }
  return Refresh() == 0;
}

int TWinTaskFolder::RegisterTask(const QString& taskName, TWinTask& task, const QString& userName,
                                 const QString& password) {
  ClearError();
  QString user = userName;
  QString secret = password;
  // A token logon sends neither user nor password, and a service logon sends no password. Only
  // local copies are changed, so the caller's strings stay as they were.
  if (task.LogonType() == ltToken) user.clear();
  if (task.LogonType() == ltToken || task.LogonType() == ltService) secret.clear();
  QString message;
  const TaskResult result =
      m_service->RegisterTaskDefinition(m_folderPath, taskName, task, user, secret, true, message);
  // Only the local copy is wiped; the caller's password is not touched.
  platform::WipeSecret(secret);
  if (result != 0) {
    SetError(result, message);
    return -1;
  }
  if (Refresh() != 0) return -1;
  // -1 also comes back when the reloaded list has no task of that name.
  return IndexOfTask(taskName);
}

int TWinTaskFolder::CreateFolder(const QString& name) {
  ClearError();
  // An invalid name is refused with kResultInvalidName before the service is called.
  const TaskResult result =
      TTaskStore::IsValidName(name) ? m_service->CreateFolder(ChildPath(m_folderPath, name)) : kResultInvalidName;
  if (result != 0) {
    SetError(result, QString());
    return -1;
  }
  if (Refresh() != 0) return -1;
  return IndexOfFolder(name);
}

bool TWinTaskFolder::DeleteFolder(const QString& name) {
  ClearError();
  const TaskResult result = m_service->DeleteFolder(ChildPath(m_folderPath, name));
  if (result != 0) {
    SetError(result, QString());
    return false;
  }
  return Refresh() == 0;
}

TWinTaskSubFolder* TWinTaskFolder::GetFolder(int index) const {
  return index >= 0 && index < FolderCount() ? m_folders[static_cast<size_t>(index)].get() : nullptr;
}

TWinRegisteredTask* TWinTaskFolder::GetTask(int index) const {
  return index >= 0 && index < TaskCount() ? m_tasks[static_cast<size_t>(index)].get() : nullptr;
}

// The root folder has no name and gives an empty text.
QString TWinTaskFolder::FolderName() const {
  return m_folderPath == QLatin1String("\\") ? QString() : TTaskStore::LeafName(m_folderPath);
}

// TWinTaskScheduler --------------------------------------------------------------------

TWinTaskScheduler::TWinTaskScheduler() : m_service(CoTaskScheduler_::Create()) {}

TWinTaskScheduler::~TWinTaskScheduler() = default;

// A negative m_result stored earlier is returned as it is, without connecting. Otherwise Connect
// must succeed before the folder is loaded.
TaskResult TWinTaskScheduler::Init() {
  if (m_result < 0) return m_result;
  const TaskResult connected = m_service->Connect();
  if (connected != 0) return connected;
  return Refresh();
}

TaskResult TWinTaskScheduler::Refresh() {
  // A new folder object replaces the old one, so folder, task or subfolder pointers taken from the
  // old one no longer point to live objects.
  m_taskFolder = std::make_unique<TWinTaskFolder>(m_service, m_folder);
  return m_taskFolder->Refresh();
}

// A fresh, empty definition gets the tcWin10 level, which is written into its version attribute.
std::unique_ptr<TWinTask> TWinTaskScheduler::NewTask() {
  auto task = std::make_unique<TWinTask>(std::make_shared<TTaskDefinition>());
  task->Settings().SetCompatibility(tcWin10);
  return task;
}

// Static check of the default task store only; no service is connected.
bool TWinTaskScheduler::IsRunning() { return TTaskStore(TTaskStore::DefaultBase()).Usable(); }

void TWinTaskScheduler::SetPath(const QString& path) {
  m_folder = TTaskStore::NormalizePath(path);
  // The result of Refresh is dropped, so a failure shows only in the new folder's error fields.
  Refresh();
}

TaskResult ConnectTaskScheduler(std::unique_ptr<TWinTaskScheduler>& scheduler) {
  // The old scheduler is released first. When the store is unusable, scheduler stays null; when
  // Init fails, scheduler stays set and the failure code is returned.
  scheduler.reset();
  if (!TWinTaskScheduler::IsRunning()) return kTaskServiceNotRunning;
  scheduler = std::make_unique<TWinTaskScheduler>();
  return scheduler->Init();
}

QString TaskSchedulerErrorText(TaskResult code) {
  // One code gets its own text; every other code is shown with the system's error text for it.
  if (code == kTaskNoTaskScheduler2) return UnitsTr("Windows Task Scheduler 2.0 is not available on Windows XP");
  return SafeFormat(UnitsTr("Error on connecting to Windows Task Scheduler:\r\n%s"),
                    {SystemErrorText(static_cast<std::uint32_t>(code))});
}

}  // namespace sl
