#pragma once
// A readable stream over one file's contents, as a device backend or a plain file hands it
// out. The copy worker reads it on its own thread; the backend that made it must allow that.
#include <QString>
#include <cstdint>
#include <memory>

namespace sl {

class TContentStream {
public:
  virtual ~TContentStream() = default;
  // Reads up to count bytes. Returns the number of bytes read, 0 at the end of the data, or
  // -1 on failure with *error set to a system error code (platform/ErrorCodes.h).
  virtual qint64 Read(char* buffer, qint64 count, std::uint32_t* error) = 0;
  // Tells the source that reading is complete; failures are of no interest to the reader.
  virtual void Commit() {}
};

using TContentStreamPtr = std::shared_ptr<TContentStream>;

// A content stream over a local file (for folder-backed devices and the command line).
// Returns nullptr and sets *error when the file cannot be opened.
TContentStreamPtr OpenFileContentStream(const QString& path, std::uint32_t* error);

}  // namespace sl
