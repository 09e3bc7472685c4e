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
  // Reads up to count bytes. Returns the number of bytes read, 0 at the end of the data, or
  // -1 on failure with *error set to a system error code (platform/ErrorCodes.h).
  virtual qint64 Read(char* buffer, qint64 count, std::uint32_t* error);
  // The same read in the form of the file streams: done is the number read (0 at the end),
  // the result 0 or a system error code. Each form is implemented by the other, so a stream
  // overrides at least one of them. Never raises.
  virtual std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& done);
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

// A content stream over a local file (for folder-backed devices and the command line).
// Returns nullptr and sets *error when the file cannot be opened.
TContentStreamPtr OpenFileContentStream(const QString& path, std::uint32_t* error);

}  // namespace sl
