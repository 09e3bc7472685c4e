#include "devstow/WriteFileStream.h"

#include "common/SystemErrors.h"
#include "common/Translation.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace devstow {
namespace {

[[noreturn]] void RaiseErrno() { throw EWriteFileStreamError(platform::SystemErrorFromErrno(errno)); }

}  // namespace

EWriteFileStreamError::EWriteFileStreamError(std::uint32_t errorCode)
    : ESlError(SL_TR("devstow", "System error: %s").replace(QStringLiteral("%s"), sl::SystemErrorText(errorCode))),
      m_code(errorCode) {}

TWriteFileStream::TWriteFileStream(const QString& AFileName, bool Overwrite, std::uint32_t WriteMode,
                                   std::uint32_t ShareMode)
    : m_fileName(AFileName) {
  int flags = O_RDWR | O_CREAT | O_CLOEXEC | (Overwrite ? O_TRUNC : O_EXCL);
  if (WriteMode & kWriteModeWriteThrough) flags |= O_DSYNC;
  do {
    m_handle = ::open(QFile::encodeName(AFileName).constData(), flags, 0666);
  } while (m_handle < 0 && errno == EINTR);
  if (m_handle < 0) RaiseErrno();
  if (WriteMode & kWriteModeSequential) posix_fadvise(m_handle, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TWriteFileStream::~TWriteFileStream() {
  if (m_handle >= 0) ::close(m_handle);
}

std::int64_t TWriteFileStream::Write(const void* buffer, std::int64_t count) {
  const char* data = static_cast<const char*>(buffer);
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t written = ::write(m_handle, data + done, size_t(count - done));
    if (written < 0) {
      if (errno == EINTR) continue;
      RaiseErrno();
    }
    if (written == 0) break;  // nothing more fits: the caller sees a short write
    done += written;
  }
  return done;
}

std::int64_t TWriteFileStream::CopyFrom(int sourceHandle, std::int64_t count) {
  for (;;) {
    const ssize_t copied = ::copy_file_range(sourceHandle, nullptr, m_handle, nullptr, size_t(count), 0);
    if (copied >= 0) return copied;
    switch (errno) {
      case EINTR: continue;
      case EXDEV:
      case EINVAL:
      case ENOSYS:
      case EOPNOTSUPP:
      case EBADF: return -1;
      default: RaiseErrno();
    }
  }
}

std::int64_t TWriteFileStream::Seek(std::int64_t offset, int origin) {
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t position = ::lseek(m_handle, off_t(offset), whence);
  if (position < 0) RaiseErrno();
  return position;
}

std::int64_t TWriteFileStream::FileRead(void* buffer, std::int64_t count) {
  for (;;) {
    const ssize_t got = ::read(m_handle, buffer, size_t(count));
    if (got >= 0) return got;
    if (errno != EINTR) RaiseErrno();
  }
}

void TWriteFileStream::Close() {
  if (m_handle < 0) return;
  const int handle = m_handle;
  m_handle = -1;
  // Some file systems (NFS, FUSE) report a failed write only here.
  if (::close(handle) != 0 && errno != EINTR) RaiseErrno();
}

}  // namespace devstow
