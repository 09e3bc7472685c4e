#pragma once
// The copy worker's destination file: created for writing, raising on every failure.
#include "common/Errors.h"

#include <QString>
#include <cstdint>

namespace devstow {

// A destination write failed; carries the system error code.
class EWriteFileStreamError : public sl::ECodedError {
public:
  explicit EWriteFileStreamError(std::uint32_t errorCode);
};

// Extra creation flags (their Windows values, so task settings stay portable).
constexpr std::uint32_t kWriteModeSequential = 0x08000000;    // sequential scan
constexpr std::uint32_t kWriteModeWriteThrough = 0x80000000;  // bypass the write cache

class TWriteFileStream {
public:
  // Creates AFileName for writing: replaces an existing file with Overwrite, else fails when
  // it exists. ShareMode 0 asks for no sharing; POSIX knows no mandatory sharing, so it only
  // documents the intent. Raises EWriteFileStreamError.
  TWriteFileStream(const QString& AFileName, bool Overwrite, std::uint32_t WriteMode = 0, std::uint32_t ShareMode = 0);
  // Takes over a file already open for writing; AFileName names it in messages.
  TWriteFileStream(int handle, const QString& AFileName);
  ~TWriteFileStream();
  TWriteFileStream(const TWriteFileStream&) = delete;
  TWriteFileStream& operator=(const TWriteFileStream&) = delete;

  const QString& FileName() const { return m_fileName; }
  // Writes all of buffer; returns count. Raises EWriteFileStreamError.
  std::int64_t Write(const void* buffer, std::int64_t count);
  // origin: 0 begin, 1 current position, 2 end. Returns the new position.
  std::int64_t Seek(std::int64_t offset, int origin);
  std::int64_t Position() { return Seek(0, 1); }
  // Copies up to count bytes from a file descriptor's position inside the kernel. Returns
  // the count, 0 at the source's end, or -1 when the two files cannot be copied that way
  // (nothing is copied then). Raises EWriteFileStreamError.
  std::int64_t CopyFrom(int sourceHandle, std::int64_t count);
  // Reads from the file at the current position; returns the count, 0 at the end.
  std::int64_t FileRead(void* buffer, std::int64_t count);
  // Closes the file; a late write failure that the system reports here raises.
  void Close();

private:
  QString m_fileName;
  int m_handle = -1;
};

}  // namespace devstow
