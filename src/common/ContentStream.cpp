/*
 * Local-file content streams: each opener asks the platform layer for a descriptor, and StreamOver
 * either turns a failed open into nullptr plus the error code, or gives the descriptor a
 * sequential-read hint and wraps it in a FileContentStream. That stream reads through the
 * descriptor, offers it for in-kernel copies and closes it when its last shared owner lets go.
 * ReadCount adapts the Read contract to a count-or-minus-one form.
 */
#include "common/ContentStream.h"

#include "platform/ErrorCodes.h"
#include "platform/Files.h"

namespace sl {

qint64 ReadCount(TContentStream& stream, char* buffer, qint64 count, std::uint32_t* error) {
  std::int64_t done = 0;
  // done is passed on only when Read returns 0; any nonzero code gives -1 whatever done holds.
  const std::uint32_t rc = stream.Read(buffer, count, done);
  if (rc == 0) return done;
  if (error) *error = rc;
  return -1;
}

namespace {

class FileContentStream final : public TContentStream {
public:
  explicit FileContentStream(int fd) : m_fd(fd) {}
  ~FileContentStream() override { platform::CloseFile(m_fd); }

  std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& done) override {
    return platform::ReadFile(m_fd, buffer, count, done);
  }

  int FileHandle() const override { return m_fd; }

private:
  int m_fd;
};

TContentStreamPtr StreamOver(const platform::FileHandleResult& opened, std::uint32_t* error) {
  if (opened.handle < 0) {
    if (error) *error = opened.error;
    return nullptr;
  }
  platform::AdviseSequential(opened.handle);
  return std::make_shared<FileContentStream>(opened.handle);
}

}  // namespace

TContentStreamPtr OpenFileContentStream(const QString& path, std::uint32_t* error) {
  return StreamOver(platform::OpenFile(path, platform::FileOpen::Read), error);
}

TContentStreamPtr OpenFileContentStream(const QByteArray& nativePath, std::uint32_t* error) {
  return StreamOver(platform::OpenFileBytes(nativePath), error);
}

TContentStreamPtr OpenFileContentStreamBeneath(int folderHandle, const QByteArray& relativePath, std::uint32_t* error,
                                               bool* refused) {
  return StreamOver(platform::OpenFileBeneath(folderHandle, relativePath, *refused), error);
}

}  // namespace sl
