#pragma once
// File records shared by the device layer and the copy worker, extended-length paths,
// file-time conversions, file times and attributes, a file stream that reports system
// error codes, a copy that keeps times and attributes, error texts and size texts.
// All functions are stateless and thread-safe; failures are system error codes (0 =
// success) unless stated otherwise.
#include "common/ContentStream.h"
#include "common/Errors.h"
#include "common/SystemErrors.h"
#include "platform/Files.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace sl {

// A Windows file time: 100-ns intervals since 1601-01-01 UTC.
using TFileTime = std::uint64_t;

// Windows file attributes.
using platform::kFileAttributeArchive;
using platform::kFileAttributeDirectory;
using platform::kFileAttributeHidden;
using platform::kFileAttributeNormal;
using platform::kFileAttributeReadOnly;
using platform::kFileAttributeReparsePoint;
using platform::kFileAttributeSystem;

struct TFileTimestamps {
  bool Valid = false;  // the three times are set
  TFileTime CreationTime = 0;
  TFileTime LastAccessTime = 0;
  TFileTime LastWriteTime = 0;

  void Reset();
  // Both are local date-times: the creation time from CTime, access and write time from MTime.
  void SetTimeStamps(const QDateTime& CTime, const QDateTime& MTime);
};

struct TFileStreamData {
  std::shared_ptr<TContentStream> FileStream;  // may be empty
  std::uint32_t BufferSize = 0;                // transfer size the stream's owner recommends

  void Reset();
};

// One file to copy, whatever its origin.
struct TFileData {
  QString FileName;  // without directory
  QString FullPath;  // full path or object path, may be empty
  TFileStreamData StreamData;
  std::int64_t FileSize = 0;
  std::uint32_t FileAttr = kFileAttributeArchive;
  TFileTimestamps TimeStamps;

  void Reset();
};

// Paths -------------------------------------------------------------------------------

// The extended-length ("\\?\") form of a Windows path. A pure string rule; POSIX file
// access uses paths unchanged.
QString LongPathName(const QString& path);
// Whether a file (not a folder) exists.
bool FileExistsLong(const QString& path, bool followLinks = true);

// Time conversions ---------------------------------------------------------------------

// The file time as a UTC date-time. Fails (false) for times the system cannot convert;
// then dateTime is the current local date-time.
bool FileTimeToUtcDateTime(TFileTime fileTime, QDateTime& dateTime);
// The file time as local date-time; 1980-01-01 00:00 when it cannot be converted.
QDateTime FileTimeToLocalDateTime(TFileTime fileTime);
// Local time packed as MS-DOS date (high 16 bits) and time (low 16 bits, two-second
// resolution); kInvalidMsdosDateTime when it cannot be converted or lies outside 1980..2107.
constexpr std::uint32_t kInvalidMsdosDateTime = 0xFFFFFFFFu;
std::uint32_t FileTimeToMsdosDateTime(TFileTime fileTime);
// Seconds since 1970-01-01 UTC, rounded to the nearest second (ties to even).
std::int64_t FileTimeToUnixTime(TFileTime fileTime);
// The file time (UTC) of a date-time. A local date-time uses the zone's daylight saving
// at that instant; a date-time of another zone or UTC converts from its own zone.
// 0 for an invalid date-time or one before 1601.
TFileTime LocalDateTimeToFileTime(const QDateTime& dateTime);

// File metadata ------------------------------------------------------------------------

using TFileAttributeData = platform::FileAttributeData;
std::uint32_t GetFileAttributeData(const QString& path, TFileAttributeData& data, bool followLinks = true);
// Last write time (UTC), following links; an invalid date-time when it cannot be read.
QDateTime GetFileLastWriteTime(const QString& path);

// Sets the times of a file or folder. Invalid stamps give all times the current time; with
// checkTime, a time that cannot be converted or lies more than a day ahead becomes the
// current time. allTimes sets creation, access and write time, otherwise the write time only.
std::uint32_t SetFileTimes(const QString& path, const TFileTimestamps& timeStamps, bool checkTime = false,
                           bool followLinks = true, bool allTimes = true);
// Sets only the last write time.
std::uint32_t SetFileWriteTime(const QString& path, const QDateTime& dateTime);

// Streams and copying ------------------------------------------------------------------

// An error with a system error code.
class EExtFileStreamError : public ECodedError {
public:
  using ECodedError::ECodedError;
};

class ECopyError : public ECodedError {
public:
  using ECodedError::ECodedError;
};

// A file stream over a system file handle. Read and Write never raise.
class TExtFileStream final : public TContentStream {
public:
  // Modes: the high byte all ones creates (truncates) the file, otherwise an existing file
  // is opened with the access of the low nibble. The sharing bits are kept for the
  // callers' sake; POSIX has no mandatory sharing.
  static constexpr std::uint16_t fmCreate = 0xFF00;
  static constexpr std::uint16_t fmOpenRead = 0x0000;
  static constexpr std::uint16_t fmOpenWrite = 0x0001;
  static constexpr std::uint16_t fmOpenReadWrite = 0x0002;
  static constexpr std::uint16_t fmExclusive = 0x0004;
  static constexpr std::uint16_t fmShareExclusive = 0x0010;
  static constexpr std::uint16_t fmShareDenyWrite = 0x0020;
  static constexpr std::uint16_t fmShareDenyNone = 0x0040;

  // Raises EExtFileStreamError when the file cannot be created or opened. Rights are the
  // permissions of a created file (before the umask).
  TExtFileStream(const QString& AFileName, std::uint16_t Mode, std::uint32_t Rights = 0666);
  ~TExtFileStream() override;
  TExtFileStream(const TExtFileStream&) = delete;
  TExtFileStream& operator=(const TExtFileStream&) = delete;

  const QString& FileName() const { return m_fileName; }
  std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& done) override;
  std::uint32_t Write(const void* buffer, std::int64_t count, std::int64_t& done) override;
  // origin: 0 begin, 1 current position, 2 end.
  std::uint32_t Seek(std::int64_t offset, int origin, std::int64_t& position);
  std::int64_t Size() const;
  std::uint32_t SetSize(std::int64_t size);
  // Closes the handle now (the destructor does it otherwise); returns 0 or the error.
  std::uint32_t Close();
  int FileHandle() const override { return m_handle; }

private:
  QString m_fileName;
  int m_handle = -1;
};

// Copies source to destination in blocks of bufferSize bytes, then gives the copy the
// source's write time and its own permissions (attributes < 0) or the given attributes.
// Does nothing when both name the same file. Raises ECopyError.
void CopyFileKeepTimes(const QString& source, const QString& destination, std::int64_t attributes = -1,
                       std::int64_t bufferSize = 64 * 1024);
// The block loop of the copy: raises ECopyError "Error reading from" (sourceName) or
// "Error writing to" (destinationName); a short write counts as a full disk. Two local
// files are copied by the kernel where it can.
void CopyStreamContents(TContentStream& source, TContentStream& destination, std::int64_t bufferSize,
                        const QString& sourceName, const QString& destinationName);

// Texts --------------------------------------------------------------------------------

// Formats with the Delphi-style specifiers %s %d %u %x %f %e %g %% (optionally with
// "index:", "-", width and ".precision"); when the arguments do not fit the format the
// result is "Format error: " followed by the format.
QString SafeFormat(const QString& format, std::initializer_list<QVariant> arguments);
QString SafeFormat(const QString& format, const QVariantList& arguments);

// Byte counts as "1.50 KiB" (1024-based) or "1.54 kB" (decimal). decimalSeparator 0 uses
// the locale's.
QString FormatSize(std::int64_t bytes, bool decimalUnits = false, bool trimZeros = false,
                   QChar decimalSeparator = QChar());
// The inverse of FormatSize (also "2M", "1.5 GiB", "3 TB"); false when text is no size.
bool ParseSize(const QString& text, std::int64_t& bytes, QChar decimalSeparator = QChar());

}  // namespace sl
