#include "devstow/CopyRun.h"

#include "common/FileUtils.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "devices/FolderDeviceBackend.h"
#include "devices/PortableDevices.h"
#include "devstow/DeviceSession.h"
#include "devstow/DevstowTexts.h"
#include "devstow/StagedFile.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <memory>

namespace devstow {
namespace {

QString Tr(const char* text) { return SL_TR("devstow", text); }

// A partial copy gets the earliest time, so that "existing files when older" replaces it.
const QDateTime kIncompleteFileTime(QDate(1980, 1, 1), QTime(0, 0), QTimeZone::utc());

QString SystemErrorLine(std::uint32_t code) {
  return sl::SafeFormat(Tr("System error: %s"), {sl::SystemErrorText(code)});
}

// The path with its links resolved as far as it exists; the rest is added as written.
QString PhysicalPath(const QString& path) {
  QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  QString rest;
  while (!QFileInfo::exists(existing) && existing.size() > 1) {
    const qsizetype slash = existing.lastIndexOf(u'/');
    rest.prepend(existing.mid(slash));
    existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
  }
  const QString canonical = QFileInfo(existing).canonicalFilePath();
  return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

}  // namespace

TCopyRun::TCopyRun(TDevstowLog& log, const TDevstowConfig& config, const TDeviceSession& session)
    : m_log(log), m_config(config), m_session(session) {}

QString TCopyRun::SafeName(const QString& name) const { return SafeFileName(name, m_windowsNames); }

QString TCopyRun::SafeObjectPath(sl::TPortableDeviceObject* object) const {
  QStringList parts;
  sl::TPortableDeviceContent* content = m_session.Content();
  // Up to (and with) the storage; the device object itself is no folder of the copy.
  for (sl::TPortableDeviceObject* current = object; current && current->ParentIndex() >= 0;
       current = content->GetObject(current->ParentIndex())) {
    parts.prepend(SafeName(current->DisplayName()));
  }
  if (parts.isEmpty() && object) parts.append(SafeName(object->DisplayName()));
  return parts.join(u'/');
}

void TCopyRun::Progress(TCopyProgressEvent::TKind kind, const QString& name, qint64 size, qint64 bytes) {
  if (!m_onProgress) return;
  TCopyProgressEvent event;
  event.Kind = kind;
  event.Name = name;
  event.FileSize = size;
  event.FileBytes = bytes;
  m_onProgress(event);
}

// The file's time is read once, after the name passed: each read converts local time.
TCopyRun::TChoice TCopyRun::Choose(sl::TPortableDeviceObject* file, const QDate& today, QString* filterError,
                                   QDateTime& utcTime) const {
  filterError->clear();
  const sl::TFilterVerdict verdict = m_config.Filter.Verdict(file->DisplayName(), filterError);
  if (verdict == sl::fvFail) return chNo;
  // A filter that cannot decide is the run's failure, not the file's silent absence.
  if (verdict == sl::fvError) return chFilterError;
  utcTime = DeviceTimeToUtc(file->LastWriteTime());
  return TimeSlotPasses(m_config.TimeSlot, utcTime, today) ? chYes : chNo;
}

// Counting ------------------------------------------------------------------------------

void TCopyRun::CountFolder(sl::TPortableDeviceObject* folder, const QDate& today, TCopyRunTotals& totals) const {
  QDateTime time;
  for (int i = 0; i < folder->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = folder->GetChild(i);
    const sl::TObjectType type = child->ObjectType();
    if (type == sl::otFolder) {
      CountFolder(child, today, totals);
    } else if (QString error; type == sl::otFile && Choose(child, today, &error, time) != chNo) {
      ++totals.Files;
      totals.Bytes += qint64(child->Size());
    }
  }
}

TCopyRunTotals TCopyRun::ChosenFiles() const {
  TCopyRunTotals totals;
  const QDate today = platform::Today();
  for (sl::TPortableDeviceObject* folder : m_session.SelectedFolders()) CountFolder(folder, today, totals);
  return totals;
}

// Folders -------------------------------------------------------------------------------

TCopyRunResult TCopyRun::Run(bool manualStart) {
  TCopyRunResult result;
  m_cancelRequested = false;
  if (manualStart) m_log.Clear();
  for (const QString& path : m_session.MissingPaths()) {
    m_log.AddError(sl::SafeFormat(Tr("Directory \"%s\" not found on the device"), {path}));
    ++result.Failed;
  }
  const QList<sl::TPortableDeviceObject*> folders = m_session.SelectedFolders();
  if (folders.isEmpty()) {
    m_log.Add(llTop, Tr("No directory selected"));
    result.NothingSelected = true;
    return result;
  }
  const QString destination = ExpandDestination(m_config.Destination, m_session.OpenDeviceName());
  if (destination.trimmed().isEmpty()) {
    // Without a destination the copy would land in the file system's root.
    m_log.AddError(Tr("No destination directory"));
    result.Failed = 1;
    return result;
  }
  if (!DestinationAllowed(destination)) {
    ++result.Failed;
    return result;
  }
  m_windowsNames = platform::HasWindowsNameRules(destination);
  for (sl::TPortableDeviceObject* folder : folders) {
    if (m_cancelRequested) break;
    m_fileCount = 0;
    const QString root = QDir::cleanPath(destination + u'/' + SafeObjectPath(folder));
    m_log.Add(llFolder, Tr("Destination directory") + QStringLiteral(": ") + root);
    CopyFolder(folder, root, result);
    m_log.Add(llFolder, FileCountText(m_fileCount));
  }
  if (m_cancelRequested) {
    m_log.AddError(Tr("Backup cancelled"));
    result.Cancelled = true;
  }
  return result;
}

// A copy into the device folder being read would overwrite the files it reads.
bool TCopyRun::DestinationAllowed(const QString& destination) {
  sl::TPortableDevice* device = m_session.Device();
  const QString deviceFolder = device ? device->DeviceID() : QString();
  if (!QDir::isAbsolutePath(deviceFolder) || !QFileInfo(deviceFolder).isDir()) return true;
  const QString root = PhysicalPath(deviceFolder);
  const QString target = PhysicalPath(destination);
  if (target != root && !target.startsWith(root + u'/') && root != QStringLiteral("/")) return true;
  m_log.AddError(
      sl::SafeFormat(Tr("The destination \"%s\" lies inside the device folder \"%s\""), {destination, deviceFolder}));
  return false;
}

void TCopyRun::LogNameChanges(const QString& name, const QString& safe, const QString& target) {
  // A device gives a name that is not valid UTF-8 with U+FFFD for its bad bytes.
  if (name.contains(QChar(QChar::ReplacementCharacter)))
    m_log.Add(llFile, sl::SafeFormat(Tr("Name is not valid UTF-8, invalid bytes replaced: \"%s\""), {safe}));
  if (safe != name)
    m_log.Add(llFile, sl::SafeFormat(Tr("Renamed for the destination: \"%s\" -> \"%s\""), {name, safe}));
  if (!target.isEmpty() && !target.startsWith(safe))
    m_log.Add(llFile, sl::SafeFormat(Tr("Name shortened for the destination: \"%s\""), {target}));
}

void TCopyRun::LogFileError(const QString& name, const QString& text) {
  m_log.AddError(name + QStringLiteral(": ") + text);
}

// Subfolders first, then the folder's own files.
void TCopyRun::CopyFolder(sl::TPortableDeviceObject* folder, const QString& destination, TCopyRunResult& result) {
  // A folder of the destination may be a link into the device.
  if (!DestinationAllowed(destination)) {
    ++result.Failed;
    return;
  }
  if (!QDir().mkpath(destination))
    m_log.AddError(sl::SafeFormat(Tr("Directory \"%s\" cannot be created"), {destination}));
  const QDate today = platform::Today();
  for (int i = 0; i < folder->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = folder->GetChild(i);
    if (m_cancelRequested) return;
    if (child->ObjectType() != sl::otFolder) continue;
    const QString name = child->DisplayName();
    const QString safe = SafeName(name);
    LogNameChanges(name, safe);
    CopyFolder(child, destination + u'/' + safe, result);
  }
  m_lastDir = folder->Path();
  m_log.Add(llFolder, Tr("Subdirectory") + QStringLiteral(": ") + m_lastDir);
  for (int i = 0; i < folder->ChildCount(); ++i) {
    if (m_cancelRequested) return;
    sl::TPortableDeviceObject* child = folder->GetChild(i);
    if (child->ObjectType() == sl::otFile) CopyFile(child, destination, today, result);
  }
}

// One file ------------------------------------------------------------------------------

void TCopyRun::CopyFile(sl::TPortableDeviceObject* file, const QString& folder, const QDate& today,
                        TCopyRunResult& result) {
  QString filterError;
  QDateTime time;
  const TChoice choice = Choose(file, today, &filterError, time);
  if (choice == chNo) return;
  if (choice == chFilterError) {
    LogFileError(file->DisplayName(), sl::SafeFormat(Tr("Filter error: %s"), {filterError}));
    ++result.Failed;
    return;
  }
  TFileJob job = NameTarget(file, folder, time);
  if (!OverwriteAllows(job)) {
    m_log.Add(llFile, QStringLiteral("- ") + Tr("Skipped") + QStringLiteral(": ") + job.Name);
    ++result.Skipped;
    Progress(TCopyProgressEvent::peSkipped, job.Name, job.Size, 0);
    return;
  }
  Progress(TCopyProgressEvent::peStarted, job.Name, job.Size, 0);
  Idle();
  if (m_cancelRequested) {
    // Cancelled before the copy began: the run's closing line says so.
    Failed(job, 0, result);
    return;
  }
  sl::TFileData data;
  if (!OpenSource(job, data, result)) return;
  TStagedFile staged;
  TFileOutcome outcome = Stage(job, data, staged) ? RunWorker(job, data, staged) : foFailed;
  data.StreamData.Reset();
  outcome = PutInPlace(job, staged, outcome);
  if (outcome == foCopied) {
    ++m_fileCount;
    ++result.Copied;
    // Only now: the line promises a complete copy.
    m_log.Add(llFile,
              QStringLiteral("+ ") + (job.Exists ? Tr("Updated") : Tr("Copied")) + QStringLiteral(": ") + job.Name);
  } else {
    ++result.Failed;
  }
  LogNameChanges(job.Name, job.SafeName, QFileInfo(job.Target).fileName());
  SetTimes(job, outcome);
}

void TCopyRun::Failed(const TFileJob& job, qint64 bytes, TCopyRunResult& result) {
  ++result.Failed;
  Progress(TCopyProgressEvent::peFinished, job.Name, job.Size, bytes);
}

// The destination name: the safe name, with ".zip" or ".gz" when compressed.
TCopyRun::TFileJob TCopyRun::NameTarget(sl::TPortableDeviceObject* file, const QString& folder,
                                        const QDateTime& utcTime) const {
  TFileJob job;
  job.File = file;
  job.Name = file->DisplayName();
  job.SafeName = SafeName(job.Name);
  job.Time = utcTime;
  job.Size = qint64(file->Size());
  const bool compress = m_config.CompressFile(job.Name);
  // The worker writes into the staged file made for it; the time is set when it is put in
  // place.
  job.Options = TCopyOptions{coOverwrite};
  QString suffix;
  if (m_config.Compress && m_config.CompressAsZip) {
    job.Options.Include(coZipCompress);
    suffix = QStringLiteral(".zip");
  } else if (compress) {
    suffix = QStringLiteral(".gz");
  }
  if (compress) job.Options.Include(coCompress);
  job.Target = folder + u'/' + FitFileName(job.SafeName, suffix);
  job.Exists = sl::FileExistsLong(job.Target, true);
  return job;
}

bool TCopyRun::OverwriteAllows(const TFileJob& job) const {
  switch (m_config.Overwrite) {
    case omOlder: {
      const QDateTime existing = job.Exists ? sl::GetFileLastWriteTime(job.Target) : QDateTime();
      return !job.Exists || !existing.isValid() || existing < job.Time;
    }
    case omAll: return true;
    default: return !job.Exists;
  }
}

bool TCopyRun::OpenSource(const TFileJob& job, sl::TFileData& data, TCopyRunResult& result) {
  const sl::HResult opened = job.File->GetFileStream(data.StreamData);
  if (opened == sl::TFolderDeviceBackend::kResultLinkOutside) {
    // Copying it would hand out a file the device folder does not hold.
    m_log.Add(llFile, QStringLiteral("- ") + Tr("Skipped") + QStringLiteral(": ") + job.Name + QStringLiteral(" (") +
                          Tr("symbolic link leading out of the device folder") + u')');
    ++result.Skipped;
    Progress(TCopyProgressEvent::peSkipped, job.Name, job.Size, 0);
    return false;
  }
  if (sl::Failed(opened) || !data.StreamData.FileStream) {
    LogFileError(job.Name, sl::ResultText(sl::Failed(opened) ? opened : sl::kResultFail));
    Failed(job, 0, result);
    return false;
  }
  // The name inside a gzip or zip file must not lead out of the folder it is unpacked into.
  data.FileName = job.SafeName;
  data.FullPath = job.File->Path();
  data.FileSize = job.Size;
  data.FileAttr = sl::TPortableDeviceObject::kAttributeNormal;
  data.TimeStamps.SetTimeStamps(job.Time, job.Time);
  return true;
}

// The worker writes a new file beside the target, so that an older copy stays whole until
// the new one is complete. A source only its owner may read gives an owner-only copy, from
// the start.
bool TCopyRun::Stage(const TFileJob& job, const sl::TFileData& data, TStagedFile& staged) {
  std::uint32_t sourceMode = 0;
  const int handle = data.StreamData.FileStream->FileHandle();
  const bool ownerOnly = handle >= 0 && platform::GetHandleMode(handle, sourceMode) == 0 && (sourceMode & 077) == 0;
  const std::uint32_t error = staged.Create(job.Target, job.Exists, ownerOnly ? 0600 : 0666);
  if (error == 0) return true;
  LogFileError(job.Name, SystemErrorLine(error));
  return false;
}

// Runs the worker to its end, passing on progress and a cancel request. A small file is
// copied on this thread: a thread's start and join would cost more than its copy.
TCopyRun::TFileOutcome TCopyRun::RunWorker(const TFileJob& job, const sl::TFileData& data, const TStagedFile& staged) {
  std::uint32_t error = 0;
  const int handle = staged.WriterHandle(error);
  if (handle < 0) {
    LogFileError(job.Name, SystemErrorLine(error));
    return foFailed;
  }
  auto worker = std::make_unique<TWinCopyThread>(data, job.Target, job.Options, true, QThread::NormalPriority);
  worker->SetDestinationHandle(handle);
  if (job.Size < kCopyHereBelow) {
    worker->RunHere();
  } else {
    worker->Start();
    bool cancelSent = false;
    while (!worker->Done()) {
      worker->wait(1);
      Progress(TCopyProgressEvent::peBytes, job.Name, job.Size, worker->BytesRead());
      Idle();
      if (m_cancelRequested && !cancelSent) {
        worker->CancelThread();
        cancelSent = true;
      }
    }
  }
  Progress(TCopyProgressEvent::peFinished, job.Name, job.Size, worker->BytesRead());
  if (worker->ErrorCode() == 0) return foCopied;
  LogWorkerError(job, *worker);
  return OutcomeOfError(worker->ErrorCode());
}

// The caller's idle work (a window's events) at most every few milliseconds, not per file.
void TCopyRun::Idle() {
  if (m_sinceIdle.isValid() && !m_sinceIdle.hasExpired(kIdleIntervalMs)) return;
  sl::CallIdle(m_idle);
  m_sinceIdle.start();
}

TCopyRun::TFileOutcome TCopyRun::OutcomeOfError(int errorCode) {
  const int code = errorCode & 0xFFF;
  // The data is complete when only the time stamps failed; the device time keeps the next
  // run from taking it for newer than the device's file.
  if (code == ceTimeStamp) return foDataComplete;
  // These stop a copy that had begun writing.
  const bool partial =
      code == ceReadSource || code == ceWrite || code == ceDiskFull || code == ceCancelled || code == ceZipStructure;
  return partial ? foPartial : foFailed;
}

void TCopyRun::LogWorkerError(const TFileJob& job, const TWinCopyThread& worker) {
  QString text = worker.SysErrorMsg();
  if (text.isEmpty())
    text = (worker.ErrorCode() & 0xFFF) == ceCancelled ? Tr("Backup cancelled")
                                                       : sl::SafeFormat(Tr("Copy error %d"), {worker.ErrorCode()});
  LogFileError(job.Name, text);
}

// A complete copy replaces the older one in one step, with the device's time. A failed one
// goes, so the older copy stays as it was; only where there was none is a partial copy kept
// (marked by SetTimes).
TCopyRun::TFileOutcome TCopyRun::PutInPlace(const TFileJob& job, TStagedFile& staged, TFileOutcome outcome) {
  if (!staged.IsOpen()) return outcome;
  const bool keep = outcome == foCopied || outcome == foDataComplete || (outcome == foPartial && !job.Exists);
  if (!keep) {
    staged.Discard();
    return outcome;
  }
  if (outcome != foPartial && job.Time.isValid()) staged.SetWriteTime(sl::LocalDateTimeToFileTime(job.Time));
  std::uint32_t timeError = 0;
  const std::uint32_t error = staged.PutInPlace(timeError);
  if (error != 0) {
    LogFileError(job.Name, SystemErrorLine(error));
    return foFailed;
  }
  if (timeError == 0 || outcome != foCopied) return outcome;
  // The data is complete; only the time stamp is missing.
  LogFileError(job.Name, SystemErrorLine(timeError));
  return foDataComplete;
}

// The earliest time on a partial copy, so that the next run replaces it.
void TCopyRun::SetTimes(const TFileJob& job, TFileOutcome outcome) {
  if (outcome == foPartial && !job.Exists && sl::FileExistsLong(job.Target, false)) {
    m_log.Add(llFile, sl::SafeFormat(Tr("Incomplete file: %s"), {job.Target}));
    sl::SetFileWriteTime(job.Target, kIncompleteFileTime);
  }
  const bool placed = outcome == foCopied || outcome == foDataComplete || (outcome == foPartial && !job.Exists);
  if (m_config.ArchBit && placed) platform::ApplyFileAttributes(job.Target, platform::kFileAttributeArchive);
}

}  // namespace devstow
