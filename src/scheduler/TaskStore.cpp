/*
 * Maps scheduler paths such as "\A\B" onto a directory tree under the tasks folder, where each
 * folder is a directory and each task is NAME.xml, and keeps each task's run state in an INI file
 * under the state folder. Names are looked up without regard to case, and the spelling found on
 * disk is reused, so "\a\b" and "\A\B" reach the same files. The state file's path mirrors the
 * task's canonical path. TLock serialises changes across processes through one lock file in the
 * base folder. Task files are written through QSaveFile, so a failed write leaves the old file in
 * place.
 */
#include "scheduler/TaskStore.h"

#include "common/IniFileUtils.h"
#include "platform/ErrorCodes.h"
#include "platform/KnownFolders.h"
#include "scheduler/TaskEncodings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <algorithm>

namespace sl {

namespace {

// Every key of a state file lives in this one section.
const QString kSection = QStringLiteral("State");
const QString kXml = QStringLiteral(".xml");
const QString kStateSuffix = QStringLiteral(".state");

// The entry of folder whose name equals name without regard to case.
QString FindEntry(const QString& folder, const QString& name, QDir::Filters filters) {
  const QDir dir(folder);
  if (QFileInfo(dir.filePath(name)).exists()) return name;
  for (const QString& entry : dir.entryList(filters | QDir::NoDotAndDotDot | QDir::Hidden))
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return QString();
}

QStringList SortedNames(QStringList names) {
  std::sort(names.begin(), names.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return names;
}

// Encodes instances as comma-joined "pid:mark" pairs, e.g. {1234,5},{1240,7} gives
// "1234:5,1240:7"; ReadInstances parses this form.
QString InstancesText(const QList<TTaskInstance>& instances) {
  QStringList parts;
  for (const TTaskInstance& instance : instances)
    parts.append(QStringLiteral("%1:%2").arg(instance.Pid).arg(instance.Mark));
  return parts.join(u',');
}

// Empty text gives an empty list. A part whose pid does not parse reads as 0 and is dropped along
// with any non-positive pid.
QList<TTaskInstance> ReadInstances(const QString& text) {
  QList<TTaskInstance> instances;
  for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
    TTaskInstance instance;
    instance.Pid = part.section(u':', 0, 0).toLongLong();
    instance.Mark = part.section(u':', 1, 1).toLongLong();
    if (instance.Pid > 0) instances.append(instance);
  }
  return instances;
}

}  // namespace

TTaskStore::TTaskStore(QString base) : m_base(std::move(base)) {}

QString TTaskStore::DefaultBase() { return platform::knownFolders().LocalAppData() + QStringLiteral("/Stowline6"); }

bool TTaskStore::Usable() const {
  // Both folders are created on demand; the store is unusable when either cannot be made or
  // written.
  if (!QDir().mkpath(TasksFolder()) || !QDir().mkpath(StateFolder())) return false;
  const QFileInfo info(TasksFolder());
  return info.isDir() && info.isWritable() && QFileInfo(StateFolder()).isWritable();
}

// Either slash is accepted and empty parts are dropped, e.g. "A//B/" gives "\A\B" and "" gives
// "\".
QString TTaskStore::NormalizePath(const QString& path) {
  QString text = path;
  text.replace(u'/', u'\\');
  QStringList parts = text.split(u'\\', Qt::SkipEmptyParts);
  return u'\\' + parts.join(u'\\');
}

// "\A\B" gives "\A"; a top-level path such as "\A" has its only backslash at index 0 and gives the
// root "\".
QString TTaskStore::ParentPath(const QString& path) {
  const QString normal = NormalizePath(path);
  const qsizetype last = normal.lastIndexOf(u'\\');
  return last <= 0 ? QStringLiteral("\\") : normal.left(last);
}

// The part after the last backslash, e.g. "B" for "\A\B"; the root gives an empty name.
QString TTaskStore::LeafName(const QString& path) { return NormalizePath(path).section(u'\\', -1); }

bool TTaskStore::IsValidName(const QString& name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
  for (const QChar c : name)
    if (c.unicode() < 32 || c.unicode() == 127 || forbidden.contains(c)) return false;
  return true;
}

QString TTaskStore::FolderDirectory(const QString& folderPath) const {
  QString directory = TasksFolder();
  // Each part is resolved in turn to its on-disk spelling; the first missing part ends the walk
  // with an empty result.
  for (const QString& part : NormalizePath(folderPath).split(u'\\', Qt::SkipEmptyParts)) {
    const QString entry = FindEntry(directory, part, QDir::Dirs);
    if (entry.isEmpty()) return QString();
    directory += u'/' + entry;
  }
  return QFileInfo(directory).isDir() ? directory : QString();
}

QString TTaskStore::TaskFile(const QString& taskPath) const {
  const QString folder = FolderDirectory(ParentPath(taskPath));
  if (folder.isEmpty()) return QString();
  const QString entry = FindEntry(folder, LeafName(taskPath) + kXml, QDir::Files);
  return entry.isEmpty() ? QString() : folder + u'/' + entry;
}

// For example "\a\b" stored as "A/B.xml" gives "\A\B"; a missing task keeps the normalised
// spelling it was given.
QString TTaskStore::CanonicalPath(const QString& taskPath) const {
  const QString file = TaskFile(taskPath);
  if (file.isEmpty()) return NormalizePath(taskPath);
  QString relative = QDir(TasksFolder()).relativeFilePath(file);
  relative.chop(kXml.size());
  return NormalizePath(relative);
}

QStringList TTaskStore::TaskNames(const QString& folderPath) const {
  const QString folder = FolderDirectory(folderPath);
  if (folder.isEmpty()) return {};
  QStringList names;
  // The ".xml" extension is cut off each listed name, leaving the task name.
  for (const QString& entry : QDir(folder).entryList({u'*' + kXml}, QDir::Files))
    names.append(entry.left(entry.size() - kXml.size()));
  return SortedNames(names);
}

QStringList TTaskStore::FolderNames(const QString& folderPath) const {
  const QString folder = FolderDirectory(folderPath);
  return folder.isEmpty() ? QStringList() : SortedNames(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot));
}

TaskResult TTaskStore::ReadTask(const QString& taskPath, QByteArray& bytes) const {
  const QString file = TaskFile(taskPath);
  if (file.isEmpty()) return kResultFileNotFound;
  QFile input(file);
  // A file that exists but cannot be opened is reported as access denied, not as missing.
  if (!input.open(QIODevice::ReadOnly)) return kResultAccessDenied;
  bytes = input.readAll();
  return 0;
}

TaskResult TTaskStore::WriteTask(const QString& taskPath, const QByteArray& bytes, bool makeFolders) {
  const QString parent = ParentPath(taskPath);
  // Every folder part and the leaf are checked before anything on disk changes.
  for (const QString& part : parent.split(u'\\', Qt::SkipEmptyParts))
    if (!IsValidName(part)) return kResultInvalidName;
  if (!IsValidName(LeafName(taskPath))) return kResultInvalidName;
  QString folder = FolderDirectory(parent);
  if (folder.isEmpty()) {
    if (!makeFolders) return TaskResultFromWin32(platform::kErrorPathNotFound);
    const TaskResult created = CreateFolder(parent);
    // AlreadyExists is accepted because the folder may have appeared since the lookup, e.g. from
    // another process.
    if (created != 0 && created != kResultAlreadyExists) return created;
    folder = FolderDirectory(parent);
  }
  // An existing file is reused under its on-disk spelling, so a path that differs only in case
  // overwrites it instead of creating a second file.
  QString file = TaskFile(taskPath);
  if (file.isEmpty()) file = folder + u'/' + LeafName(taskPath) + kXml;
  QSaveFile output(file);
  if (!output.open(QIODevice::WriteOnly)) return kResultAccessDenied;
  // QSaveFile writes to a temporary file and replaces the target only on commit; a short write or
  // a failed flush or commit leaves the old file as it was.
  if (output.write(bytes) != bytes.size() || !output.flush() || !output.commit()) return TaskResultFromWin32(platform::kErrorWriteFault);
  return 0;
}

TaskResult TTaskStore::DeleteTask(const QString& taskPath) {
  const QString file = TaskFile(taskPath);
  if (file.isEmpty()) return kResultFileNotFound;
  if (!QFile::remove(file)) return kResultAccessDenied;
  // The result of removing the state file is not checked; the task counts as deleted once its
  // definition is gone.
  QFile::remove(StateFile(taskPath));
  return 0;
}

TaskResult TTaskStore::CreateFolder(const QString& folderPath) {
  QString directory = TasksFolder();
  const QStringList parts = NormalizePath(folderPath).split(u'\\', Qt::SkipEmptyParts);
  // The root has no parts and always exists.
  if (parts.isEmpty()) return kResultAlreadyExists;
  bool created = false;
  for (const QString& part : parts) {
    if (!IsValidName(part)) return kResultInvalidName;
    QString entry = FindEntry(directory, part, QDir::Dirs);
    if (entry.isEmpty()) {
      if (!QDir(directory).mkdir(part)) return kResultAccessDenied;
      entry = part;
      created = true;
    }
    directory += u'/' + entry;
  }
  // AlreadyExists is returned only when every level was already present; creating any level counts
  // as success.
  return created ? 0 : kResultAlreadyExists;
}

TaskResult TTaskStore::DeleteFolder(const QString& folderPath) {
  // The root folder can never be deleted.
  if (NormalizePath(folderPath) == QLatin1String("\\")) return kResultAccessDenied;
  const QString directory = FolderDirectory(folderPath);
  if (directory.isEmpty()) return kResultFileNotFound;
  // Hidden entries count too, so only a truly empty directory is removed.
  if (!QDir(directory).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) return kResultDirNotEmpty;
  return QDir().rmdir(directory) ? 0 : kResultAccessDenied;
}

QString TTaskStore::StateFile(const QString& taskPath) const {
  // "\A\B" becomes "<state folder>/A/B.state", using the task's spelling on disk.
  QString relative = CanonicalPath(taskPath).mid(1);
  relative.replace(u'\\', u'/');
  return StateFolder() + u'/' + relative + kStateSuffix;
}

TTaskRunState TTaskStore::ReadState(const QString& taskPath) const {
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(StateFile(taskPath));
  TTaskRunState state;
  state.LastRunTime = TaskTimeToDateTime(ini.ReadString(kSection, QStringLiteral("LastRunTime")));
  // The result is kept as its unsigned 32-bit value, so a result with the high bit set reads back
  // unchanged; a missing key gives kTaskHasNotRun.
  state.LastResult = static_cast<TaskResult>(static_cast<std::uint32_t>(
      ini.ReadInt64(kSection, QStringLiteral("LastResult"), static_cast<std::uint32_t>(kTaskHasNotRun))));
  state.MissedRuns = ini.ReadInteger(kSection, QStringLiteral("MissedRuns"), 0);
  state.Running = ReadInstances(ini.ReadString(kSection, QStringLiteral("Running")));
  state.Queued = ReadInstances(ini.ReadString(kSection, QStringLiteral("Queued")));
  state.DemandPending = ini.ReadBool(kSection, QStringLiteral("DemandPending"), false);
  state.DemandDelay = ini.ReadInt64(kSection, QStringLiteral("DemandDelay"), 0);
  return state;
}

TaskResult TTaskStore::WriteState(const QString& taskPath, const TTaskRunState& state) {
  const QString file = StateFile(taskPath);
  // Subfolders of the state folder are created as needed to mirror the task's folders.
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) return kResultAccessDenied;
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, true);
  ini.WriteString(kSection, QStringLiteral("LastRunTime"), DateTimeToTaskTime(state.LastRunTime));
  ini.WriteInt64(kSection, QStringLiteral("LastResult"), static_cast<std::uint32_t>(state.LastResult));
  ini.WriteInteger(kSection, QStringLiteral("MissedRuns"), state.MissedRuns);
  ini.WriteString(kSection, QStringLiteral("Running"), InstancesText(state.Running));
  ini.WriteString(kSection, QStringLiteral("Queued"), InstancesText(state.Queued));
  ini.WriteBool(kSection, QStringLiteral("DemandPending"), state.DemandPending);
  ini.WriteInt64(kSection, QStringLiteral("DemandDelay"), state.DemandDelay);
  // UpdateFile reports a failed write by throwing, and the exception is mapped to a write-fault
  // result.
  try {
    ini.UpdateFile();
  } catch (const EWriteError&) {
    return TaskResultFromWin32(platform::kErrorWriteFault);
  }
  return 0;
}

TTaskStore::TLock::TLock(const TTaskStore& store) {
  // The base folder must exist before the lock file can be created in it.
  QDir().mkpath(store.m_base);
  m_file = std::make_unique<QLockFile>(store.m_base + QStringLiteral("/tasks.lock"));
  // A holder that died leaves a stale lock, which QLockFile takes over after this long.
  m_file->setStaleLockTime(60000);
  // Waits up to 30 seconds; Locked() reports whether the lock was taken.
  m_locked = m_file->tryLock(30000);
}

TTaskStore::TLock::~TLock() {
  // Only a lock that was actually taken is released.
  if (m_locked) m_file->unlock();
}

}  // namespace sl
