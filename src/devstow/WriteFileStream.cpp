/*
 * Wraps a platform file handle as a write destination whose every failing call raises
 * EWriteFileStreamError with the system code. The handle comes either from creating the file or
 * from an already open descriptor. Every operation turns the platform status into an exception
 * through RaiseOnError. The destructor closes silently, while Close reports a close failure.
 */
#include "devstow/WriteFileStream.h"

#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "platform/ErrorCodes.h"
#include "platform/Files.h"

namespace devstow {
namespace {

// Any status other than success becomes an exception, so callers never see a failing return value.
void RaiseOnError(std::uint32_t error) {
  if (error != platform::kErrorSuccess) throw EWriteFileStreamError(error);
}

}  // namespace

EWriteFileStreamError::EWriteFileStreamError(std::uint32_t errorCode)
    : ECodedError(SL_TR("devstow", "System error: %s").replace(QStringLiteral("%s"), sl::SystemErrorText(errorCode)),
                  errorCode) {}

TWriteFileStream::TWriteFileStream(const QString& AFileName, bool Overwrite, std::uint32_t WriteMode,
                                   std::uint32_t ShareMode)
    : m_fileName(AFileName) {
  // Only the write-through bit is passed to creation; the sequential bit becomes an access hint
  // after the file is open.
  const platform::FileHandleResult created =
      platform::CreateFileHandle(AFileName, Overwrite, (WriteMode & kWriteModeWriteThrough) != 0);
  // The handle is stored only after creation succeeded, so a throwing constructor leaves nothing
  // to close.
  RaiseOnError(created.error);
  m_handle = created.handle;
  if (WriteMode & kWriteModeSequential) platform::AdviseSequential(m_handle);
}

// The handle is taken over as it is and closed by this object.
TWriteFileStream::TWriteFileStream(int handle, const QString& AFileName) : m_fileName(AFileName), m_handle(handle) {}

TWriteFileStream::~TWriteFileStream() {
  // The destructor ignores errors because it cannot raise; call Close to learn about them.
  if (m_handle >= 0) platform::CloseFile(m_handle);
}

std::int64_t TWriteFileStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  RaiseOnError(platform::WriteFile(m_handle, buffer, count, done));
  return done;
}

std::int64_t TWriteFileStream::CopyFrom(int sourceHandle, std::int64_t count) {
  std::int64_t copied = 0;
  RaiseOnError(platform::CopyFileRange(sourceHandle, m_handle, count, copied));
  return copied;
}

std::int64_t TWriteFileStream::Seek(std::int64_t offset, int origin) {
  std::int64_t position = 0;
  RaiseOnError(platform::SeekFile(m_handle, offset, origin, position));
  return position;
}

std::int64_t TWriteFileStream::FileRead(void* buffer, std::int64_t count) {
  std::int64_t done = 0;
  RaiseOnError(platform::ReadFile(m_handle, buffer, count, done));
  return done;
}

void TWriteFileStream::Close() {
  if (m_handle < 0) return;
  const int handle = m_handle;
  // The handle is marked closed before the close can raise, so the destructor never closes it a
  // second time.
  m_handle = -1;
  // Some file systems (NFS, FUSE) report a failed write only here.
  RaiseOnError(platform::CloseFile(handle));
}

}  // namespace devstow
