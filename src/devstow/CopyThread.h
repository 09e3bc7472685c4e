#pragma once
// The copy worker: one thread per file reads a content stream and writes the destination
// file plainly, as a gzip member or as a one-entry zip file.
#include "common/FileUtils.h"
#include "devstow/ArchiveLayout.h"
#include "devstow/WriteFileStream.h"

#include <QDir>
#include <QThread>

#include <atomic>
#include "common/FileProgress.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <vector>

namespace devstow {

class TParallelDeflate;

// Bit positions in TCopyOptions.
enum TCopyOption {
  coCompress,
  coZipCompress,
  coVerify,
  coOverwrite,
  coStorage,
  coAltStreams,
  coPermissions,
  coAttributes,
  coTimeStamp,
  coCreationTime,
  coCheckTime,
  coNoCache,
  coResetArchive,
};

// A 16-bit set of TCopyOption.
class TCopyOptions {
public:
  constexpr TCopyOptions() = default;
  constexpr TCopyOptions(std::initializer_list<TCopyOption> options) {
    for (const TCopyOption option : options) Include(option);
  }
  static constexpr TCopyOptions FromBits(std::uint16_t bits) {
    TCopyOptions options;
    options.m_bits = bits;
    return options;
  }
  constexpr std::uint16_t Bits() const { return m_bits; }
  constexpr bool Contains(TCopyOption option) const { return (m_bits >> option) & 1u; }
  constexpr TCopyOptions& Include(TCopyOption option) {
    m_bits = std::uint16_t(m_bits | (1u << option));
    return *this;
  }
  constexpr TCopyOptions& Exclude(TCopyOption option) {
    m_bits = std::uint16_t(m_bits & ~(1u << option));
    return *this;
  }
  friend constexpr bool operator==(TCopyOptions, TCopyOptions) = default;

private:
  std::uint16_t m_bits = 0;
};

// Progress actions and event are shared with the stream encryption.
using TFileAction = sl::TFileAction;
using enum sl::TFileAction;
using TFileProgressEvent = sl::TFileProgressEvent;

// Result codes of a copy; ErrorCode() adds the class flag of the thread.
enum TCopyError : int {
  ceZipStructure = 5,  // zip directory or sizes cannot be written
  ceCancelled = 128,
  ceCreateDest = 257,  // destination cannot be created
  ceReadSource = 260,  // source read error, or fewer bytes than announced
  ceWrite = 261,
  ceResetAttr = 262,  // an existing destination cannot be made writable
  ceDiskFull = 263,   // disk full or short write
  ceTimeStamp = 527,  // time stamps cannot be set
};
constexpr int kErrorFlagCopy = 0x1000;
constexpr int kErrorFlagCompress = 0x2000;
constexpr int kErrorFlagZip = 0x4000;

// Transfer size when the source recommends none.
constexpr std::uint32_t kDefaultBufferSize = 256 * 1024;

class TCopyThread : public QThread {
  Q_OBJECT
public:
  // A thread still running is cancelled (and released from a pause) and waited for, so no
  // worker outlives its object.
  ~TCopyThread() override;

  void Start() { start(m_priority); }
  // Runs the whole copy on the calling thread instead: for small files, whose copy costs less
  // than starting and joining a thread. Progress handlers are then called directly.
  void RunHere();
  bool Done() const { return isFinished() || m_ranHere; }
  // 0, or the result code OR the class flag (0x1000 copy, 0x2000 gzip, 0x4000 zip).
  int ErrorCode() const { return m_error; }
  // The class flag of a failure, 0 on success.
  int ErrorType() const { return m_error ? m_errFlag : 0; }
  const QString& SysErrorMsg() const { return m_sysErrMsg; }
  // The system error behind the failure (with facility 7 for plain codes), 0 if none.
  std::uint32_t SysError() const { return m_sysError; }
  // Compressed size in per mille of the bytes read; 1000 without compression.
  int Ratio() const { return m_ratio; }
  std::int64_t BytesRead() const { return m_uTotal; }
  std::int64_t BytesWritten() const { return m_cTotal; }

  // Requests the end; the worker stops after the current block with result 128.
  void CancelThread();
  bool Paused() const;
  // Ignored once the thread has finished.
  void SetPaused(bool paused);

  bool CheckTime() const { return m_checkTime; }
  void SetCheckTime(bool value) { m_checkTime = value; }
  bool CopyTimeStamp() const { return m_copyTimeStamp; }
  void SetCopyTimeStamp(bool value) { m_copyTimeStamp = value; }
  bool CopyCreationTime() const { return m_copyCrTm; }
  void SetCopyCreationTime(bool value) { m_copyCrTm = value; }
  bool CopyAttr() const { return m_copyAttr; }
  bool Overwrite() const { return m_overwrite; }
  void SetOverwrite(bool value) { m_overwrite = value; }
  bool NoWriteCache() const { return m_writeMode & kWriteModeWriteThrough; }
  // The system's temporary folder unless set (looked up when asked: it resolves links).
  QString TempDir() const { return m_tmpDir.isEmpty() ? QDir::tempPath() : m_tmpDir; }
  void SetTempDir(const QString& folder) { m_tmpDir = folder; }
  // Runs on the thread that owns this object (by a blocking queued call), which must
  // therefore keep processing events while the copy runs.
  void SetOnProgress(TFileProgressEvent handler) { m_onProgress = std::move(handler); }

  const QString& SourceName() const { return m_sourceName; }
  const QString& DestName() const { return m_destName; }
  // Writes into this open, empty file instead of creating the destination by its name;
  // the worker closes it. The destination name then only names the file in messages.
  void SetDestinationHandle(int handle);

protected:
  TCopyThread(const QString& sourceName, const QString& destName, TCopyOptions options, QThread::Priority priority);

  void run() final;
  virtual void Execute() = 0;
  // Cancels a running worker, releases a pause and waits for the end. The most derived
  // class calls it in its destructor, before the members the worker uses are gone.
  void StopAndWait();

  // Stream hooks of the concrete source.
  virtual bool OpenStreams() = 0;
  // Up to count bytes; 0 at the end; -1 after recording the failure.
  virtual std::int64_t ReadSource(char* buffer, std::int64_t count) = 0;
  virtual void FinishFile() = 0;
  // A local file descriptor behind the source, or -1.
  virtual int SourceHandle() const { return -1; }

  // Records the first failure of the copy; a plain system code gains facility 7.
  void Fail(int code, std::uint32_t sysError = 0, const QString& message = QString());
  bool Failed() const { return m_result != 0; }
  // Blocks while paused; returns false when the copy is to be cancelled (result 128 set).
  bool ContinueCopy();
  void Progress(TFileAction action, std::int64_t count);
  // Writes all bytes to the destination or records a failure: a write exception gives
  // exceptionCode, or 263 for a full disk when diskFullIs263; a short write 263.
  bool WriteDestination(const char* data, std::int64_t count, int exceptionCode, bool diskFullIs263);
  // Copies the announced size unchanged (plain copy and stored zip entries).
  bool CopyData();
  // The transfer buffer of m_bufSize bytes, made on first use: a copy inside the kernel
  // needs none.
  char* Buffer();
  // The destination handed over by SetDestinationHandle, as a stream; false without one.
  bool AdoptDestination();

  QString m_sourceName, m_sourceNameXL;
  QString m_destName, m_destNameXL;
  std::unique_ptr<TWriteFileStream> m_dest;  // sDest
  std::int64_t m_srcSize = 0;
  std::uint32_t m_bufSize = kDefaultBufferSize;
  std::vector<char> m_buffer;
  int m_destHandle = -1;
  std::int64_t m_uTotal = 0;
  std::int64_t m_cTotal = 0;
  std::uint32_t m_crc = 0;
  bool m_compress = false, m_zipCompress = false, m_overwrite = false, m_copyTimeStamp = false;
  bool m_copyCrTm = false, m_checkTime = false, m_copyAttr = false;
  std::uint32_t m_writeMode = kWriteModeSequential;
  int m_compLevel = -1;  // zlib's default level
  int m_errFlag = kErrorFlagCopy;
  QString m_tmpDir;

private:
  QThread::Priority m_priority;
  int m_result = 0;
  int m_error = 0;
  std::uint32_t m_sysError = 0;
  QString m_sysErrMsg;
  int m_ratio = 1000;
  bool m_ranHere = false;
  std::atomic<bool> m_userBreak{false};
  mutable std::mutex m_pauseMutex;
  std::condition_variable m_event;  // signalled when not paused
  bool m_paused = false;
  TFileProgressEvent m_onProgress;
};

// Adds the gzip and zip writers.
class TGZipThread : public TCopyThread {
  Q_OBJECT
public:
  int CompressionLevel() const { return m_compLevel; }
  void SetCompressionLevel(int level) { m_compLevel = level; }
  // The name stored inside the gzip or zip file.
  const QString& Filename() const { return m_fName; }
  void SetFilename(const QString& name) { m_fName = name; }

protected:
  using TCopyThread::TCopyThread;

  // Opens the streams and finishes the file itself.
  void WriteGZip();
  // Expects the streams open; the caller finishes the file.
  void WriteZip();
  // The whole source as one raw deflate stream; false after a recorded failure. Large
  // files are compressed in blocks on several threads, small ones on this one.
  bool DeflateSource();

  QString m_fName;
  std::uint32_t m_unixTime = 0;
  std::uint32_t m_dosDateTime = 0;
  std::uint32_t m_fileAttr = 0;

private:
  bool DeflateSerial();
  bool DeflateParallel();
  // Fills block from the source up to its size; the bytes read, or -1 after a failure.
  std::int64_t FillBlock(std::vector<char>& block);
  // Writes the oldest finished block and adds its CRC.
  bool WriteDeflated(TParallelDeflate& pool, std::int64_t& written);
  // Input without any output means the destination took nothing.
  bool CheckSomethingWritten(std::int64_t written);
};

// The worker for a content-stream source (device files, local files from the command line).
class TWinCopyThread final : public TGZipThread {
  Q_OBJECT
public:
  // ASource holds the open stream and its recommended transfer size. Structured storage,
  // alternate streams, permissions, attributes, verification and archive reset have no
  // meaning for a stream source and are ignored. Starts at once unless ASuspend.
  TWinCopyThread(const sl::TFileData& ASource, const QString& ADestName, TCopyOptions AOptions, bool ASuspend = true,
                 QThread::Priority APriority = QThread::NormalPriority);
  ~TWinCopyThread() override { StopAndWait(); }

protected:
  void Execute() override;
  bool OpenStreams() override;
  std::int64_t ReadSource(char* buffer, std::int64_t count) override;
  void FinishFile() override;
  int SourceHandle() const override { return m_source ? m_source->FileHandle() : -1; }

private:
  void SetArchiveTimes();

  sl::TFileData m_sourceFileData;
  sl::TContentStreamPtr m_source;  // iSource
};

}  // namespace devstow
