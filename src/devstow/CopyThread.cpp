/*
 * Copies one source to a destination on a worker thread (or on the caller's thread), either
 * plainly or as a gzip or zip file. TCopyThread turns the options into flags and holds the
 * machinery every copy uses: an adopted destination handle, pause and cancel through one mutex and
 * condition variable, progress passed to the owner's thread, and the first error recorded. Its
 * run() calls Execute, then closes the destination, waits out a pause, and derives the ratio,
 * message and final error code. TWinCopyThread reads a device file stream and picks zip, gzip or
 * plain copy from the flags. A handle given by SetDestinationHandle before the run is used in
 * place of opening the target by name.
 */
#include "devstow/CopyThread.h"

#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "platform/Files.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace devstow {
namespace {

constexpr std::uint32_t kFacilityMask = 0x07FF0000;
constexpr std::uint32_t kFacilityWin32 = 0x00070000;
// A copy inside the kernel needs no buffer; its chunks only space the progress, pause and
// cancel checks (a few milliseconds each).
constexpr std::int64_t kKernelCopyChunk = 8 << 20;

// "System error: <text> (0x........)"; codes of facility 0 and 7 take the text of their
// low 16 bits.
QString SystemErrorMessageText(std::uint32_t code) {
  // For example, 0x80070070 masks to facility 7, so the message comes from 0x0070 and the full
  // code is appended as eight hex digits.
  const std::uint32_t facility = (code & kFacilityMask) >> 16;
  const QString text = facility == 0 || facility == 7 ? sl::SystemErrorMessage(code & 0xFFFF) +
                                                            QStringLiteral(" (0x%1)").arg(code, 8, 16, QLatin1Char('0'))
                                                      : sl::SystemErrorText(code);
  return SL_TR("devstow", "System error: %s").replace(QStringLiteral("%s"), text);
}

}  // namespace

// TCopyThread ---------------------------------------------------------------------------

TCopyThread::TCopyThread(const QString& sourceName, const QString& destName, TCopyOptions options,
                         QThread::Priority priority)
    : m_sourceName(sourceName),
      m_sourceNameXL(sl::LongPathName(sourceName)),
      m_destName(destName),
      m_destNameXL(sl::LongPathName(destName)),
      m_priority(priority) {
  m_compress = options.Contains(coCompress);
  m_zipCompress = options.Contains(coZipCompress);
  m_overwrite = options.Contains(coOverwrite);
  m_copyTimeStamp = options.Contains(coTimeStamp);
  m_copyCrTm = options.Contains(coCreationTime);
  m_checkTime = options.Contains(coCheckTime);
  m_copyAttr = options.Contains(coAttributes);
  if (options.Contains(coNoCache)) m_writeMode |= kWriteModeWriteThrough;
  // This flag is ORed into m_error at the end of run(), so the code tells which kind of copy
  // failed; the run strips it again with 0xFFF.
  m_errFlag = m_zipCompress ? kErrorFlagZip : m_compress ? kErrorFlagCompress : kErrorFlagCopy;
}

// The thread is stopped first so the handle is not closed under it; only a handle that was never
// adopted is still open here.
TCopyThread::~TCopyThread() {
  StopAndWait();
  if (m_destHandle >= 0) platform::CloseFile(m_destHandle);
}

void TCopyThread::SetDestinationHandle(int handle) {
  // Ownership of the handle passes to this object, and a handle given earlier is closed.
  if (m_destHandle >= 0) platform::CloseFile(m_destHandle);
  m_destHandle = handle;
}

bool TCopyThread::AdoptDestination() {
  if (m_destHandle < 0) return false;
  m_dest = std::make_unique<TWriteFileStream>(m_destHandle, m_destName);
  // Set to -1 so that neither the destructor nor a second call closes the handle the stream now
  // owns.
  m_destHandle = -1;
  return true;
}

char* TCopyThread::Buffer() {
  // The buffer is allocated on first use and only grows, so a copy done wholly in the kernel never
  // allocates it.
  if (m_buffer.size() < m_bufSize) m_buffer.resize(m_bufSize);
  return m_buffer.data();
}

// Progress blocks the worker until the owner's thread runs the call. Waiting here without
// delivering those calls would deadlock, so the wait runs in 20 ms slices and delivers posted meta
// calls in between.
void TCopyThread::StopAndWait() {
  if (!isRunning()) return;
  CancelThread();
  // A progress call may be waiting for this thread; deliver it so that the worker can end.
  while (!wait(QDeadlineTimer(20))) QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void TCopyThread::run() {
  try {
    Execute();
  } catch (const std::exception& e) {
    // Nothing may leave a thread; an unexpected failure (out of memory) ends the file.
    Fail(ceWrite, 0, QString::fromLocal8Bit(e.what()));
  }
  // Closes the destination on every path, including an exception, before the pause wait and the
  // final bookkeeping.
  m_dest.reset();
  {
    std::unique_lock lock(m_pauseMutex);
    m_event.wait(lock, [this] { return !m_paused || m_userBreak; });
  }
  // Ratio in per mille. For example, 300 compressed bytes from 1000 read give 300; a plain copy
  // sets m_cTotal to m_uTotal and so gets 1000.
  if ((m_compress || m_zipCompress) && m_uTotal > 0)
    m_ratio = int(std::llround(double(m_cTotal) * 1000.0 / double(m_uTotal)));
  else
    m_ratio = 1000;
  if (m_sysError != 0) m_sysErrMsg = SystemErrorMessageText(m_sysError);
  // A result of zero leaves m_error unchanged.
  if (m_result != 0) m_error = m_result | m_errFlag;
}

void TCopyThread::RunHere() {
  // Runs at most once, and never while the thread itself is running. Progress is then called
  // directly because this is the owner's thread.
  if (isRunning() || m_ranHere) return;
  run();
  m_ranHere = true;
}

void TCopyThread::Fail(int code, std::uint32_t sysError, const QString& message) {
  // The first failure wins, so a later follow-up error (such as the close after a failed write)
  // does not hide its cause.
  if (m_result != 0) return;
  m_result = code;
  // A bare system code gets the Win32 facility, e.g. 5 becomes 0x00070005, so that
  // SystemErrorMessageText reads it as such.
  if (sysError != 0) m_sysError = (sysError & kFacilityMask) ? sysError : (sysError | kFacilityWin32);
  m_sysErrMsg = message;
}

void TCopyThread::CancelThread() {
  {
    std::lock_guard lock(m_pauseMutex);
    m_userBreak = true;
  }
  // The notify wakes the pause waits in ContinueCopy and run(), which end on m_userBreak.
  m_event.notify_all();
}

bool TCopyThread::Paused() const {
  std::lock_guard lock(m_pauseMutex);
  return m_paused;
}

void TCopyThread::SetPaused(bool paused) {
  // A finished thread ignores the request, so a later pause cannot stall anything.
  if (isFinished()) return;
  {
    std::lock_guard lock(m_pauseMutex);
    m_paused = paused;
  }
  if (!paused) m_event.notify_all();
}

bool TCopyThread::ContinueCopy() {
  {
    std::unique_lock lock(m_pauseMutex);
    // A cancel request also ends a pause, so a paused worker can always be stopped.
    m_event.wait(lock, [this] { return !m_paused || m_userBreak; });
  }
  // Called before each chunk. A cancel is recorded as ceCancelled, which the run treats as a
  // partial file.
  if (!m_userBreak) return true;
  Fail(ceCancelled);
  return false;
}

void TCopyThread::Progress(TFileAction action, std::int64_t count) {
  if (!m_onProgress) return;
  if (QThread::currentThread() == thread()) {
    m_onProgress(action, count, false);
    return;
  }
  QMetaObject::invokeMethod(
      this, [this, action, count] { m_onProgress(action, count, false); }, Qt::BlockingQueuedConnection);
}

// A short write counts as disk full. A thrown error maps to exceptionCode, unless diskFullIs263 is
// set and the stream reports disk full.
bool TCopyThread::WriteDestination(const char* data, std::int64_t count, int exceptionCode, bool diskFullIs263) {
  try {
    if (m_dest->Write(data, count) == count) return true;
    Fail(ceDiskFull, platform::kErrorDiskFull);
  } catch (const EWriteFileStreamError& e) {
    Fail(diskFullIs263 && e.ErrorCode() == platform::kErrorDiskFull ? ceDiskFull : exceptionCode, 0, e.Message());
  }
  return false;
}

bool TCopyThread::CopyData() {
  std::int64_t remaining = m_srcSize;
  bool ok = true;
  // A plain copy of a local file runs inside the kernel as cp does; only zip entries need
  // the CRC of the data, so they always pass through the buffer.
  const int handle = m_zipCompress ? -1 : SourceHandle();
  // direct is cleared for good once the kernel copy declines, and the rest then goes through the
  // buffer.
  bool direct = handle >= 0;
  while (remaining > 0) {
    if (!ContinueCopy()) {
      ok = false;
      break;
    }
    if (direct) {
      std::int64_t copied = 0;
      try {
        copied = m_dest->CopyFrom(handle, std::min<std::int64_t>(kKernelCopyChunk, remaining));
      } catch (const EWriteFileStreamError& e) {
        Fail(e.ErrorCode() == platform::kErrorDiskFull ? ceDiskFull : ceWrite, 0, e.Message());
        ok = false;
        break;
      }
      // A negative count means the kernel copy is not possible here; continue retries the same
      // range buffered after the cancel check.
      if (copied < 0) {
        direct = false;
        continue;
      }
      if (copied == 0) {
        Fail(ceReadSource, platform::kErrorHandleEof);
        ok = false;
        break;
      }
      m_uTotal += copied;
      Progress(acCopy, m_uTotal);
      remaining -= copied;
      continue;
    }
    char* buffer = Buffer();
    const std::int64_t got = ReadSource(buffer, std::min<std::int64_t>(m_bufSize, remaining));
    if (got < 0) {
      ok = false;
      break;
    }
    if (got == 0) {  // the source ended before its announced size
      Fail(ceReadSource, platform::kErrorHandleEof);
      ok = false;
      break;
    }
    m_uTotal += got;
    Progress(acCopy, m_uTotal);
    // The CRC covers only the buffered path, which a zip entry always takes.
    m_crc = std::uint32_t(crc32_z(m_crc, reinterpret_cast<const Bytef*>(buffer), size_t(got)));
    if (!WriteDestination(buffer, got, ceWrite, true)) {
      ok = false;
      break;
    }
    remaining -= got;
  }
  m_cTotal = m_uTotal;
  return ok;
}

// TWinCopyThread ------------------------------------------------------------------------

TWinCopyThread::TWinCopyThread(const sl::TFileData& ASource, const QString& ADestName, TCopyOptions AOptions,
                               bool ASuspend, QThread::Priority APriority)
    : TGZipThread(ASource.FullPath, ADestName, AOptions, APriority),
      m_sourceFileData(ASource),
      m_source(ASource.StreamData.FileStream) {
  // A buffer size given by the stream overrides the default one.
  if (ASource.StreamData.BufferSize > 0) m_bufSize = ASource.StreamData.BufferSize;
  m_copyAttr = false;  // a stream has no attributes of its own to copy
  m_fName = ASource.FileName;
  m_fileAttr = ASource.FileAttr;
  // With ASuspend the owner chooses between RunHere and Start, as the copy run does.
  if (!ASuspend) Start();
}

// The times stored inside a gzip or zip file (local time conversions, so only for those).
void TWinCopyThread::SetArchiveTimes() {
  // Both values come from the last write time; the MS-DOS form gets a fallback below when the year
  // has none.
  m_unixTime = std::uint32_t(sl::FileTimeToUnixTime(m_sourceFileData.TimeStamps.LastWriteTime));
  m_dosDateTime = sl::FileTimeToMsdosDateTime(m_sourceFileData.TimeStamps.LastWriteTime);
  // Years outside 1980..2107 have no MS-DOS form; the earliest date keeps the entry readable.
  if (m_dosDateTime == sl::kInvalidMsdosDateTime) m_dosDateTime = (1u << 5 | 1u) << 16;
}

// Without a readable stream nothing is opened. The gzip path goes through WriteGZip alone, while
// the other two paths end in FinishFile.
void TWinCopyThread::Execute() {
  if (!m_source) {
    Fail(ceReadSource, platform::kErrorInvalidHandle);
    return;
  }
  if (m_zipCompress || m_compress) SetArchiveTimes();
  if (m_zipCompress) {
    if (OpenStreams()) WriteZip();
    FinishFile();
  } else if (m_compress) {
    WriteGZip();
  } else {
    if (OpenStreams()) CopyData();
    FinishFile();
  }
}

bool TWinCopyThread::OpenStreams() {
  // The announced size bounds CopyData. A source that ends sooner fails with ceReadSource instead
  // of leaving a short file that looks whole.
  m_srcSize = m_sourceFileData.FileSize;
  if (AdoptDestination()) return true;
  if (m_overwrite && sl::FileExistsLong(m_destName, true)) {
    // A read-only copy from an earlier run must not block the new one.
    const std::uint32_t rc = platform::ApplyFileAttributes(m_destName, platform::kFileAttributeArchive);
    if (rc != 0) {
      Fail(ceResetAttr, rc);
      return false;
    }
  }
  try {
    m_dest = std::make_unique<TWriteFileStream>(m_destName, m_overwrite, m_writeMode, 0);
  } catch (const EWriteFileStreamError& e) {
    Fail(ceCreateDest, 0, e.Message());
    return false;
  }
  return true;
}

std::int64_t TWinCopyThread::ReadSource(char* buffer, std::int64_t count) {
  std::uint32_t error = 0;
  // Returns -1 after recording the failure, and 0 at the end of the source.
  const std::int64_t got = sl::ReadCount(*m_source, buffer, count, &error);
  if (got >= 0) return got;
  Fail(ceReadSource, error ? error : platform::kErrorReadFault);
  return -1;
}

void TWinCopyThread::FinishFile() {
  // The source is committed even when no destination was opened.
  if (m_source) m_source->Commit();
  if (!m_dest) return;
  try {
    m_dest->Close();
  } catch (const EWriteFileStreamError& e) {
    Fail(e.ErrorCode() == platform::kErrorDiskFull ? ceDiskFull : ceWrite, 0, e.Message());
  }
  m_dest.reset();
  // Time stamps are only set on an intact copy. Their failure gives ceTimeStamp, which the run
  // takes as complete data.
  if (Failed() || !m_copyTimeStamp) return;
  const std::uint32_t rc = sl::SetFileTimes(m_destName, m_sourceFileData.TimeStamps, false, false, m_copyCrTm);
  if (rc != 0) Fail(ceTimeStamp, rc);
}

}  // namespace devstow
