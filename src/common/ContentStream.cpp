#include "common/ContentStream.h"

#include "platform/ErrorCodes.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace sl {
namespace {

class FileContentStream final : public TContentStream {
public:
  explicit FileContentStream(int fd) : m_fd(fd) {}
  ~FileContentStream() override { ::close(m_fd); }

  qint64 Read(char* buffer, qint64 count, std::uint32_t* error) override {
    for (;;) {
      const ssize_t got = ::read(m_fd, buffer, static_cast<size_t>(count));
      if (got >= 0) return got;
      if (errno == EINTR) continue;
      if (error) *error = platform::SystemErrorFromErrno(errno);
      return -1;
    }
  }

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
