#pragma once
// The copy run: counts what the selected folders hold, copies their files through the copy
// worker (plain, gzip or zip) under the overwrite policy, reports progress file by file
// and ends early on request.
#include "common/Idle.h"
#include "devstow/CopyThread.h"
#include "devstow/DevstowConfig.h"
#include "devstow/DevstowLog.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <functional>

namespace sl {
class TPortableDeviceObject;
struct TFileData;
}  // namespace sl

namespace devstow {

class TDeviceSession;
class TStagedFile;

struct TCopyRunResult {
  int Copied = 0;
  int Skipped = 0;
  int Failed = 0;  // chosen but not (completely) copied
  bool NothingSelected = false;
  bool Cancelled = false;
};

// What a copy run will take up: the files of the selected folders that pass the filter and
// the time slot (whether they are then copied or skipped).
struct TCopyRunTotals {
  int Files = 0;
  qint64 Bytes = 0;
};

// Progress of a copy run, file by file, on the thread that runs it.
struct TCopyProgressEvent {
  enum TKind { peStarted, peBytes, peFinished, peSkipped };
  TKind Kind = peStarted;
  QString Name;
  qint64 FileSize = 0;
  qint64 FileBytes = 0;  // bytes of this file read so far
};

class TCopyRun {
public:
  using TProgressHandler = std::function<void(const TCopyProgressEvent&)>;

  TCopyRun(TDevstowLog& log, const TDevstowConfig& config, const TDeviceSession& session);

  // The files of the selected folders that pass the filter and the time slot.
  TCopyRunTotals ChosenFiles() const;
  // Copies the selected folders; a manual start clears the log first.
  TCopyRunResult Run(bool manualStart);
  // The folder being copied ("Subdirectory").
  const QString& LastDir() const { return m_lastDir; }
  // Called while a copy runs so that the owner stays responsive.
  void SetIdle(sl::TIdle idle) { m_idle = std::move(idle); }
  void SetOnProgress(TProgressHandler handler) { m_onProgress = std::move(handler); }
  // Asks the running copy to end: the file being copied is cancelled (and logged as
  // incomplete) and no further file follows. Meant for the progress or event callbacks.
  void Cancel() { m_cancelRequested = true; }

private:
  // One chosen file on its way to the destination.
  struct TFileJob {
    sl::TPortableDeviceObject* File = nullptr;
    QString Name;      // as the device names it
    QString SafeName;  // as the destination may name it
    QDateTime Time;    // UTC
    qint64 Size = 0;
    QString Target;  // with ".gz" or ".zip" when compressed
    TCopyOptions Options;
    bool Exists = false;  // an older copy is there
  };
  // How the worker left the file.
  enum TFileOutcome { foCopied, foFailed, foPartial, foDataComplete };
  enum TChoice { chNo, chYes, chFilterError };
  // Files below this size are copied without a thread of their own.
  static constexpr qint64 kCopyHereBelow = 256 * 1024;
  static constexpr qint64 kIdleIntervalMs = 15;

  void CountFolder(sl::TPortableDeviceObject* folder, const QDate& today, TCopyRunTotals& totals) const;
  TChoice Choose(sl::TPortableDeviceObject* file, const QDate& today, QString* filterError, QDateTime& utcTime) const;
  bool DestinationAllowed(const QString& destination);
  void CopyFolder(sl::TPortableDeviceObject* folder, const QString& destination, TCopyRunResult& result);
  void CopyFile(sl::TPortableDeviceObject* file, const QString& folder, const QDate& today, TCopyRunResult& result);
  TFileJob NameTarget(sl::TPortableDeviceObject* file, const QString& folder, const QDateTime& utcTime) const;
  bool OverwriteAllows(const TFileJob& job) const;
  bool OpenSource(const TFileJob& job, sl::TFileData& data, TCopyRunResult& result);
  bool Stage(const TFileJob& job, const sl::TFileData& data, TStagedFile& staged);
  TFileOutcome RunWorker(const TFileJob& job, const sl::TFileData& data, const TStagedFile& staged);
  static TFileOutcome OutcomeOfError(int errorCode);
  void LogWorkerError(const TFileJob& job, const TWinCopyThread& worker);
  TFileOutcome PutInPlace(const TFileJob& job, TStagedFile& staged, TFileOutcome outcome);
  void SetTimes(const TFileJob& job, TFileOutcome outcome);
  void Failed(const TFileJob& job, qint64 bytes, TCopyRunResult& result);
  // Destination path of an object: its safe display names from the storage down.
  QString SafeObjectPath(sl::TPortableDeviceObject* object) const;
  QString SafeName(const QString& name) const;
  // Says how the destination names an object when that differs from the device's name.
  void LogNameChanges(const QString& name, const QString& safe, const QString& target = QString());
  void LogFileError(const QString& name, const QString& text);
  void Progress(TCopyProgressEvent::TKind kind, const QString& name, qint64 size, qint64 bytes);
  void Idle();

  TDevstowLog& m_log;
  const TDevstowConfig& m_config;
  const TDeviceSession& m_session;
  QString m_lastDir;
  int m_fileCount = 0;
  bool m_windowsNames = false;  // the destination follows the Windows naming rules
  sl::TIdle m_idle;
  QElapsedTimer m_sinceIdle;
  TProgressHandler m_onProgress;
  bool m_cancelRequested = false;
};

}  // namespace devstow
