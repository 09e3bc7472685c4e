#include "devstow/CopyRun.h"

#include "common/FileUtils.h"
#include "common/Translation.h"
#include "devices/PortableDevices.h"
#include "devstow/DeviceSession.h"
#include "devstow/DevstowTexts.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"

#include <QDir>
#include <QTimeZone>

#include <memory>

namespace devstow {
namespace {

QString Tr(const char* text) { return SL_TR("devstow", text); }

// A partial copy gets the earliest time, so that "existing files when older" replaces it.
const QDateTime kIncompleteFileTime(QDate(1980, 1, 1), QTime(0, 0), QTimeZone::utc());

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

bool TCopyRun::Chosen(sl::TPortableDeviceObject* file, const QDate& today) const {
  return m_config.Filter.MatchesFilter(file->DisplayName()) &&
         TimeSlotPasses(m_config.TimeSlot, DeviceTimeToUtc(file->LastWriteTime()), today);
}

// Counting ------------------------------------------------------------------------------

void TCopyRun::CountFolder(sl::TPortableDeviceObject* folder, const QDate& today, TCopyRunTotals& totals) const {
  for (int i = 0; i < folder->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = folder->GetChild(i);
    const sl::TObjectType type = child->ObjectType();
    if (type == sl::otFolder) {
      CountFolder(child, today, totals);
    } else if (type == sl::otFile && Chosen(child, today)) {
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

void TCopyRun::LogRenamed(const QString& name, const QString& safe) {
  if (safe != name)
    m_log.Add(llFile, sl::SafeFormat(Tr("Renamed for the destination: \"%s\" -> \"%s\""), {name, safe}));
}

// Subfolders first, then the folder's own files.
void TCopyRun::CopyFolder(sl::TPortableDeviceObject* folder, const QString& destination, TCopyRunResult& result) {
  if (!QDir().mkpath(destination))
    m_log.AddError(sl::SafeFormat(Tr("Directory \"%s\" cannot be created"), {destination}));
  const QDate today = platform::Today();
  for (int i = 0; i < folder->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = folder->GetChild(i);
    if (m_cancelRequested) return;
    if (child->ObjectType() != sl::otFolder) continue;
    const QString name = child->DisplayName();
    const QString safe = SafeName(name);
    LogRenamed(name, safe);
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
  if (!Chosen(file, today)) return;
  const TFileJob job = NameTarget(file, folder);
  if (!OverwriteAllows(job)) {
    m_log.Add(llFile, QStringLiteral("- ") + Tr("Skipped") + QStringLiteral(": ") + job.Name);
    ++result.Skipped;
    Progress(TCopyProgressEvent::peSkipped, job.Name, job.Size, 0);
    return;
  }
  m_log.Add(llFile,
            QStringLiteral("+ ") + (job.Exists ? Tr("Updated") : Tr("Copied")) + QStringLiteral(": ") + job.Name);
  LogRenamed(job.Name, job.SafeName);
  Progress(TCopyProgressEvent::peStarted, job.Name, job.Size, 0);
  Idle();
  if (m_cancelRequested) {
    // Cancelled before the copy began: the run's closing line says so.
    Failed(job, 0, result);
    return;
  }
  sl::TFileData data;
  if (!OpenSource(job, data, result)) return;
  const TFileOutcome outcome = RunWorker(job, data);
  data.StreamData.Reset();
  if (outcome == foCopied) {
    ++m_fileCount;
    ++result.Copied;
  } else {
    ++result.Failed;
  }
  SetTimes(job, outcome);
}

void TCopyRun::Failed(const TFileJob& job, qint64 bytes, TCopyRunResult& result) {
  ++result.Failed;
  Progress(TCopyProgressEvent::peFinished, job.Name, job.Size, bytes);
}

// The destination name: the safe name, with ".zip" or ".gz" when compressed.
TCopyRun::TFileJob TCopyRun::NameTarget(sl::TPortableDeviceObject* file, const QString& folder) const {
  TFileJob job;
  job.File = file;
  job.Name = file->DisplayName();
  job.SafeName = SafeName(job.Name);
  job.Time = DeviceTimeToUtc(file->LastWriteTime());
  job.Size = qint64(file->Size());
  job.Target = folder + u'/' + job.SafeName;
  const bool compress = m_config.CompressFile(job.Name);
  job.Options = TCopyOptions{coOverwrite, coTimeStamp};
  if (m_config.Compress && m_config.CompressAsZip) {
    job.Options.Include(coZipCompress);
    job.Target += QStringLiteral(".zip");
  } else if (compress) {
    job.Target += QStringLiteral(".gz");
  }
  if (compress) job.Options.Include(coCompress);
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
  const sl::HResult opened = job.File->GetFileData(data, true);
  if (sl::Failed(opened) || !data.StreamData.FileStream) {
    // Not copied: say so rather than leave the "+" line as if all went well.
    m_log.AddError(sl::ResultText(sl::Failed(opened) ? opened : sl::kResultFail));
    Failed(job, 0, result);
    return false;
  }
  // The name inside a gzip or zip file must not lead out of the folder it is unpacked into.
  data.FileName = job.SafeName;
  data.FullPath = job.File->Path();
  return true;
}

// Runs the worker to its end, passing on progress and a cancel request. A small file is
// copied on this thread: a thread's start and join would cost more than its copy.
TCopyRun::TFileOutcome TCopyRun::RunWorker(const TFileJob& job, const sl::TFileData& data) {
  auto worker = std::make_unique<TWinCopyThread>(data, job.Target, job.Options, true, QThread::NormalPriority);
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
  LogWorkerError(*worker);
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

void TCopyRun::LogWorkerError(const TWinCopyThread& worker) {
  QString text = worker.SysErrorMsg();
  if (text.isEmpty())
    text = (worker.ErrorCode() & 0xFFF) == ceCancelled ? Tr("Backup cancelled")
                                                       : sl::SafeFormat(Tr("Copy error %d"), {worker.ErrorCode()});
  m_log.AddError(text);
}

// The device's time on a complete copy; the earliest time on a partial one, so that the next
// run replaces it.
void TCopyRun::SetTimes(const TFileJob& job, TFileOutcome outcome) {
  if (outcome == foCopied || outcome == foDataComplete) {
    sl::SetFileWriteTime(job.Target, job.Time);
  } else if (outcome == foPartial && sl::FileExistsLong(job.Target, false)) {
    m_log.Add(llFile, sl::SafeFormat(Tr("Incomplete file: %s"), {job.Target}));
    sl::SetFileWriteTime(job.Target, kIncompleteFileTime);
  }
  if (m_config.ArchBit) platform::ApplyFileAttributes(job.Target, platform::kFileAttributeArchive);
}

}  // namespace devstow
