#include "common/ContentStream.h"

#include "platform/ErrorCodes.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sl {

qint64 ReadCount(TContentStream& stream, char* buffer, qint64 count, std::uint32_t* error) {
  std::int64_t done = 0;
  const std::uint32_t rc = stream.Read(buffer, count, done);
  if (rc == 0) return done;
  if (error) *error = rc;
  return -1;
}

namespace {

class FileContentStream final : public TContentStream {
public:
  explicit FileContentStream(int fd) : m_fd(fd) {}
  ~FileContentStream() override { ::close(m_fd); }

  std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& done) override {
    done = 0;
    for (;;) {
      const ssize_t got = ::read(m_fd, buffer, static_cast<size_t>(count));
      if (got >= 0) {
        done = got;
        return 0;
      }
      if (errno != EINTR) return platform::SystemErrorFromErrno(errno);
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
