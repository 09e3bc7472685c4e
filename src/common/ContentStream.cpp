#include "common/ContentStream.h"

#include "platform/ErrorCodes.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sl {

qint64 TContentStream::Read(char* buffer, qint64 count, std::uint32_t* error) {
  std::int64_t done = 0;
  const std::uint32_t rc = Read(static_cast<void*>(buffer), std::int64_t(count), done);
  if (rc == 0) return done;
  if (error) *error = rc;
  return -1;
}

std::uint32_t TContentStream::Read(void* buffer, std::int64_t count, std::int64_t& done) {
  std::uint32_t error = 0;
  const qint64 got = Read(static_cast<char*>(buffer), qint64(count), &error);
  done = got < 0 ? 0 : got;
  return got < 0 ? (error ? error : platform::kErrorReadFault) : 0;
}

namespace {

class FileContentStream final : public TContentStream {
public:
  explicit FileContentStream(int fd) : m_fd(fd) {}
  ~FileContentStream() override { ::close(m_fd); }

  using TContentStream::Read;
  qint64 Read(char* buffer, qint64 count, std::uint32_t* error) override {
    for (;;) {
      const ssize_t got = ::read(m_fd, buffer, static_cast<size_t>(count));
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      if (error) *error = platform::SystemErrorFromErrno(errno);
      return -1;
    }
  }

  int FileHandle() const override { return m_fd; }

private:
  int m_fd;
};

}  // namespace

TContentStreamPtr OpenFileContentStream(const QString& path, std::uint32_t* error) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = platform::SystemErrorFromErrno(errno);
    return nullptr;
  }
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return std::make_shared<FileContentStream>(fd);
}

}  // namespace sl
