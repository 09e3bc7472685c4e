#pragma once
// A readable stream over one file's contents, as a device backend or a plain file hands it
// out. The copy worker reads it on its own thread; the backend that made it must allow that.
#include "platform/ErrorCodes.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace sl {

class TContentStream {
public:
  virtual ~TContentStream() = default;
  // Reads up to count bytes into buffer; done is the number read, 0 at the end of the
  // contents. Returns 0 or a system error code (platform/ErrorCodes.h). Never raises.
  virtual std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& done) = 0;
  // Writes count bytes; done is the number written. Returns 0 or a system error code.
  virtual std::uint32_t Write(const void* buffer, std::int64_t count, std::int64_t& done) {
    done = 0;
    return platform::kErrorNotSupported;
  }
  // Tells the source that reading is complete; failures are of no interest to the reader.
  virtual void Commit() {}
  // A file descriptor positioned where Read would continue, for copies inside the kernel;
  // -1 when the contents do not come from a local file.
  virtual int FileHandle() const { return -1; }
};

using TContentStreamPtr = std::shared_ptr<TContentStream>;

// Read in the form "count or -1": the number of bytes read, 0 at the end, or -1 with *error
// set to the system error code.
qint64 ReadCount(TContentStream& stream, char* buffer, qint64 count, std::uint32_t* error);

// A content stream over a local file (for folder-backed devices and the command line).
// Returns nullptr and sets *error when the file cannot be opened.
TContentStreamPtr OpenFileContentStream(const QString& path, std::uint32_t* error);
// The same by the exact bytes of the path (names that are not valid text).
TContentStreamPtr OpenFileContentStream(const QByteArray& nativePath, std::uint32_t* error);
// The same for a file below an open folder that may not lead out of it; refused as
// platform::OpenFileBeneath says.
TContentStreamPtr OpenFileContentStreamBeneath(int folderHandle, const QByteArray& relativePath, std::uint32_t* error,
                                               bool* refused);

}  // namespace sl
