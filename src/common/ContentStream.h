#pragma once
// The contents of one file as a stream of bytes, whatever its origin (a device object, a
// file on disk). Both the device layer and the copy worker use it.
#include "platform/ErrorCodes.h"

#include <cstdint>

namespace sl {

class TContentStream {
public:
  virtual ~TContentStream() = default;
  // Reads up to count bytes into buffer; done is the number read, 0 at the end of the
  // contents. Returns 0 or a system error code. Never raises.
  virtual std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& done) = 0;
  // Writes count bytes; done is the number written. Returns 0 or a system error code.
  virtual std::uint32_t Write(const void* buffer, std::int64_t count, std::int64_t& done) {
    done = 0;
    return platform::kErrorNotSupported;
  }
};

}  // namespace sl
