/*
 * Helpers shared by workers: file records, long path prefixes, conversions between 100-ns file
 * times since 1601 and Qt date-times, MS-DOS and Unix times, attribute and timestamp access over
 * the platform layer, size formatting and parsing, a type-checked printf-like SafeFormat, a
 * descriptor-based file stream and file copying. CopyFileKeepTimes ties these together: it opens
 * both ends with TExtFileStream, moves the bytes with CopyStreamContents (in the kernel when both
 * ends are descriptors) and then applies the source's times and permissions. Failures are raised
 * as ECopyError or EExtFileStreamError carrying the platform code.
 */
#include "common/FileUtils.h"

#include "common/Translation.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <vector>

namespace sl {
namespace {

constexpr std::int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns
constexpr std::int64_t kTicksPerSecond = 10000000LL;
constexpr std::int64_t kTicksPerMs = 10000LL;
constexpr TFileTime kTicksPerDay = 864000000000ULL;
// Larger file times are rejected by the system's conversions.
constexpr TFileTime kLargestFileTime = 0x7FFFFFFFFFFFFFFFULL;

// Division that rounds toward negative infinity, so times before 1970 map to the earlier unit;
// e.g. -15 divided by 10 gives -2, where plain C++ division gives -1.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  if (value % divisor != 0 && value < 0) --quotient;
  return quotient;
}

// The current time as a file time; SetFileTimes compares stored stamps against it.
TFileTime NowFileTime() { return LocalDateTimeToFileTime(platform::Now()); }

}  // namespace

// Records --------------------------------------------------------------------------------

void TFileTimestamps::Reset() { *this = TFileTimestamps(); }

void TFileTimestamps::SetTimeStamps(const QDateTime& CTime, const QDateTime& MTime) {
  CreationTime = LocalDateTimeToFileTime(CTime);
  LastAccessTime = LastWriteTime = LocalDateTimeToFileTime(MTime);
  Valid = true;
}

void TFileStreamData::Reset() {
  FileStream.reset();
  BufferSize = 0;
}

void TFileData::Reset() {
  FileName.clear();
  FullPath.clear();
  StreamData.Reset();
  FileSize = 0;
  FileAttr = kFileAttributeArchive;
  TimeStamps.Reset();
}

// Paths ----------------------------------------------------------------------------------

QString LongPathName(const QString& path) {
  constexpr qsizetype kLimit = 248;
  if (path.startsWith(QStringLiteral("\\\\"))) {
    if (path.mid(2, 2) == QStringLiteral("?\\") || path.size() < kLimit) return path;
    return QStringLiteral("\\\\?\\UNC\\") + path.mid(2);
  }
  // A path whose second character is not a drive colon counts as relative and is never prefixed; a
  // one-character path goes on to the length test.
  if (path.size() >= 2 && path[1] != u':') return path;  // relative paths stay as they are
  if (path.size() < kLimit) return path;
  return QStringLiteral("\\\\?\\") + path;
}

bool FileExistsLong(const QString& path, bool followLinks) {
  if (path.isEmpty()) return false;
  TFileAttributeData data;
  if (platform::QueryFileAttributes(path, followLinks, data) != platform::kErrorSuccess) return false;
  if (data.attributes & kFileAttributeReparsePoint) {
    // A link to a folder is no file; a dangling link still is an entry of its own.
    TFileAttributeData target;
    if (platform::QueryFileAttributes(path, true, target) == platform::kErrorSuccess)
      return !(target.attributes & kFileAttributeDirectory);
    return true;
  }
  return !(data.attributes & kFileAttributeDirectory);
}

// Time conversions ---------------------------------------------------------------------

bool FileTimeToUtcDateTime(TFileTime fileTime, QDateTime& dateTime) {
  // Values above the signed 64-bit range report failure but still put the current time into
  // dateTime, so a caller that ignores the result gets a usable date.
  if (fileTime > kLargestFileTime) {
    dateTime = platform::Now();
    return false;
  }
  // E.g. file time 116444736000010000 lies 10000 ticks after the Unix epoch, which gives 1 ms.
  const std::int64_t ms = FloorDiv(static_cast<std::int64_t>(fileTime) - kEpochDifference, kTicksPerMs);
  dateTime = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
  return true;
}

QDateTime FileTimeToLocalDateTime(TFileTime fileTime) {
  QDateTime utc;
  if (!FileTimeToUtcDateTime(fileTime, utc)) return QDateTime(QDate(1980, 1, 1), QTime(0, 0), Qt::LocalTime);
  return utc.toLocalTime();
}

// Packs the local time into the MS-DOS layout: the date sits in the high 16 bits (7 bits of years
// since 1980, 4 of month, 5 of day) and the time in the low 16 (5 of hour, 6 of minute, 5 of
// halved seconds). E.g. 10:30:45 packs to (10<<11)|(30<<5)|22 = 0x53D6.
std::uint32_t FileTimeToMsdosDateTime(TFileTime fileTime) {
  QDateTime utc;
  if (!FileTimeToUtcDateTime(fileTime, utc)) return kInvalidMsdosDateTime;
  const QDateTime local = utc.toLocalTime();
  const QDate date = local.date();
  const QTime time = local.time();
  // Seven bits hold years 0 to 127 counted from 1980, so only 1980 to 2107 fit; any other year
  // gives the invalid marker.
  if (date.year() < 1980 || date.year() > 2107) return kInvalidMsdosDateTime;
  const std::uint32_t dosDate =
      (std::uint32_t(date.year() - 1980) << 9) | (std::uint32_t(date.month()) << 5) | std::uint32_t(date.day());
  const std::uint32_t dosTime =
      (std::uint32_t(time.hour()) << 11) | (std::uint32_t(time.minute()) << 5) | std::uint32_t(time.second() / 2);
  return (dosDate << 16) | dosTime;
}

std::int64_t FileTimeToUnixTime(TFileTime fileTime) {
  if (fileTime > kLargestFileTime) {
    // The failed conversion yields the local wall-clock time, taken as it stands.
    const QDateTime now = platform::Now();
    return QDateTime(now.date(), now.time(), Qt::UTC).toSecsSinceEpoch();
  }
  // Integer arithmetic: exact rounding to the nearest second, ties to even.
  const std::int64_t ticks = static_cast<std::int64_t>(fileTime) - kEpochDifference;
  std::int64_t seconds = FloorDiv(ticks, kTicksPerSecond);
  const std::int64_t rest = ticks - seconds * kTicksPerSecond;
  // Ties go to the even second: a rest of 5000000 ticks keeps 2 s at 2 but turns 3 s into 4, and
  // 2.6 s gives 3.
  if (rest * 2 > kTicksPerSecond || (rest * 2 == kTicksPerSecond && (seconds & 1))) ++seconds;
  return seconds;
}

TFileTime LocalDateTimeToFileTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return 0;
  const std::int64_t ms = dateTime.toMSecsSinceEpoch();
  // kFirstMs is file time 0 in Unix milliseconds and kLastMs the largest file time; anything
  // outside that range maps to 0 rather than overflowing.
  constexpr std::int64_t kFirstMs = -kEpochDifference / kTicksPerMs;
  constexpr std::int64_t kLastMs = (static_cast<std::int64_t>(kLargestFileTime) - kEpochDifference) / kTicksPerMs;
  if (ms < kFirstMs || ms > kLastMs) return 0;
  // Both bounds hold here, so the multiplication cannot overflow; e.g. ms 0 gives exactly
  // kEpochDifference.
  return static_cast<TFileTime>(ms * kTicksPerMs + kEpochDifference);
}

// File metadata ------------------------------------------------------------------------

std::uint32_t GetFileAttributeData(const QString& path, TFileAttributeData& data, bool followLinks) {
  // POSIX has no sharing or lock violations on metadata queries, so the find-first
  // fallback of other systems is not needed: a file held open by anyone can be queried.
  return platform::QueryFileAttributes(path, followLinks, data);
}

QDateTime GetFileLastWriteTime(const QString& path) {
  TFileAttributeData data;
  // Follows links and gives a null QDateTime on any failure; the result is in UTC, not local time.
  if (platform::QueryFileAttributes(path, true, data) != platform::kErrorSuccess) return QDateTime();
  QDateTime result;
  if (!FileTimeToUtcDateTime(data.lastWriteTime, result)) return QDateTime();
  return result;
}

std::uint32_t SetFileTimes(const QString& path, const TFileTimestamps& timeStamps, bool checkTime, bool followLinks,
                           bool allTimes) {
  // One value of now serves all three stamps, so any stamps that get replaced agree with each
  // other.
  const TFileTime now = NowFileTime();
  TFileTime times[3] = {timeStamps.CreationTime, timeStamps.LastAccessTime, timeStamps.LastWriteTime};
  // An invalid record takes the current time for every stamp. With checkTime, a stamp beyond the
  // file-time range or more than one day ahead is replaced too; e.g. a write time two days in the
  // future becomes now.
  for (TFileTime& time : times) {
    if (!timeStamps.Valid)
      time = now;
    else if (checkTime && (time > kLargestFileTime || time > now + kTicksPerDay))
      time = now;
  }
  if (allTimes) return platform::SetFileTimes(path, &times[0], &times[1], &times[2], followLinks);
  return platform::SetFileTimes(path, nullptr, nullptr, &times[2], followLinks);
}

std::uint32_t SetFileWriteTime(const QString& path, const QDateTime& dateTime) {
  if (!dateTime.isValid()) return platform::kErrorInvalidParameter;
  const TFileTime time = LocalDateTimeToFileTime(dateTime);
  return platform::SetFileTimes(path, nullptr, nullptr, &time, true);
}

// Sizes ------------------------------------------------------------------------------

QString FormatSize(std::int64_t bytes, bool decimalUnits, bool trimZeros, QChar decimalSeparator) {
  const std::int64_t unit = decimalUnits ? 1000 : 1024;
  // Below one unit the exact count is shown, e.g. 999 B with decimal units or 1023 B with binary
  // units.
  if (bytes < unit) return QString::number(bytes) + QStringLiteral(" B");
  const double value = static_cast<double>(bytes);
  const double unit2 = double(unit) * double(unit);
  const double unit3 = unit2 * double(unit);
  double shown = 0;
  int decimals = 2;
  QString name;
  if (value < unit2) {
    shown = value / double(unit);
    name = decimalUnits ? QStringLiteral("kB") : QStringLiteral("KiB");
  } else if (value < unit3) {
    shown = value / unit2;
    name = decimalUnits ? QStringLiteral("MB") : QStringLiteral("MiB");
  } else {
    shown = value / unit3;
    name = decimalUnits ? QStringLiteral("GB") : QStringLiteral("GiB");
  }
  // Below the largest unit there are two decimals under 10, one under 100 and none above; gigabyte
  // values keep two. E.g. 1536 bytes in binary units give 1.50 KiB, and 150000 in decimal units
  // give 150 kB.
  if (value < unit3) decimals = shown < 10 ? 2 : shown < 100 ? 1 : 0;
  // trimZeros drops the decimals when the value lies within the last shown digit of a whole
  // number; e.g. 2.004 with two decimals shows as 2.
  if (trimZeros && decimals > 0 && std::fabs(shown - std::round(shown)) < (decimals == 1 ? 0.1 : 0.01)) decimals = 0;
  QString number = QString::number(shown, 'f', decimals);
  // A null separator means the current locale's decimal point; the number is formatted with '.'
  // first and that is then swapped.
  const QString separator = decimalSeparator.isNull() ? QLocale().decimalPoint() : QString(decimalSeparator);
  number.replace(u'.', separator);
  return number + u' ' + name;
}

bool ParseSize(const QString& text, std::int64_t& bytes, QChar decimalSeparator) {
  QString rest = text.trimmed();
  if (rest.isEmpty()) rest = QStringLiteral("0");
  double factor = 1000;
  // A trailing B is stripped, and then an i that selects binary units; e.g. "1.5 KiB" leaves "1.5
  // K" with factor 1024, and "2MB" leaves "2M" with factor 1000.
  if (rest.endsWith(u'B', Qt::CaseInsensitive)) rest.chop(1);
  if (rest.endsWith(u'i', Qt::CaseInsensitive)) {
    factor = 1024;
    rest.chop(1);
  }
  rest = rest.trimmed();
  if (rest.isEmpty()) return false;
  double multiplier = 1;
  QString number = rest;
  const QChar last = rest.back();
  // A final letter must be an ASCII K, M, G or T in either case, giving the factor to the power 1
  // to 4. The number is the text before the first blank, or everything but the letter; e.g. "1.5
  // K" with factor 1024 gives 1536.
  if (last.isLetter()) {
    const qsizetype position = QStringLiteral("KMGT").indexOf(last.toUpper());
    if (position < 0 || last.unicode() > 127) return false;
    multiplier = std::pow(factor, double(position + 1));
    const qsizetype blank = rest.indexOf(u' ');
    number = blank >= 0 ? rest.left(blank) : rest.left(rest.size() - 1);
  } else if (!last.isDigit() || last.unicode() > 127) {
    return false;
  }
  const QString separator = decimalSeparator.isNull() ? QLocale().decimalPoint() : QString(decimalSeparator);
  // When the separator is not '.', a '.' in the input is rejected rather than read as a decimal
  // point; e.g. "1.5" fails when the separator is ','.
  if (separator != QStringLiteral(".")) {
    if (number.contains(u'.')) return false;
    number.replace(separator, QStringLiteral("."));
  }
  bool ok = false;
  const double value = QLocale::c().toDouble(number.trimmed(), &ok);
  if (!ok || !std::isfinite(value)) return false;
  // The value is rounded to a whole number of bytes under the current rounding mode.
  const double result = std::nearbyint(value * multiplier);
  // Out of range counts as no size rather than an undefined conversion.
  if (!(result >= -9.2e18 && result <= 9.2e18)) return false;
  bytes = static_cast<std::int64_t>(result);
  return true;
}

}  // namespace sl

namespace sl {

// Texts ------------------------------------------------------------------------------

namespace {

// The QVariant types that %d, %u and %x accept, and that a '*' width or precision accepts.
bool IsIntegerVariant(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
  }
}

bool IsNumberVariant(const QVariant& value) {
  return IsIntegerVariant(value) || value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool IsTextVariant(const QVariant& value) {
  return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QChar ||
         value.typeId() == QMetaType::QByteArray;
}

// One specifier; false when it does not fit its argument.
bool FormatOne(QChar type, const QVariant& value, int precision, QString& text) {
  switch (type.toLower().unicode()) {
    case 's':
      if (!IsTextVariant(value)) return false;
      text = value.toString();
      if (precision >= 0) text.truncate(precision);
      return true;
    case 'd':
    case 'u': {
      if (!IsIntegerVariant(value)) return false;
      // %d prints the sign and then the magnitude, so zero padding goes after the '-': -5 with
      // precision 3 gives -005. %u shows only the low 32 bits.
      const bool negative = type.toLower() == u'd' && value.toLongLong() < 0;
      QString digits = type.toLower() == u'd' ? QString::number(negative ? -value.toLongLong() : value.toLongLong())
                                              : QString::number(value.toULongLong() & 0xFFFFFFFFu);
      if (precision > digits.size()) digits = QString(precision - digits.size(), u'0') + digits;
      text = negative ? u'-' + digits : digits;
      return true;
    }
    case 'x': {
      if (!IsIntegerVariant(value)) return false;
      // Negative 32-bit values show as their two's complement, as the system's codes do.
      const qint64 signedValue = value.toLongLong();
      const quint64 number =
          (signedValue < 0 && signedValue >= INT32_MIN) ? quint64(quint32(signedValue)) : value.toULongLong();
      text = QString::number(number, 16).toUpper();
      if (precision > text.size()) text = QString(precision - text.size(), u'0') + text;
      return true;
    }
    case 'f':
    case 'n':
    case 'e':
    case 'g': {
      if (!IsNumberVariant(value)) return false;
      const char format = char(type.toLower().unicode()) == 'n' ? 'f' : char(type.toLower().unicode());
      // 'n' is formatted like 'f', with no digit grouping; the default precision is 15 for 'g' and
      // 2 otherwise, e.g. %f of 3.14159 gives 3.14.
      text = QString::number(value.toDouble(), format, precision >= 0 ? precision : (format == 'g' ? 15 : 2));
      return true;
    }
    default: return false;
  }
}

}  // namespace

QString SafeFormat(const QString& format, std::initializer_list<QVariant> arguments) {
  return SafeFormat(format, QVariantList(arguments));
}

// Handles specifiers %[index:][-][width][.precision]type and checks each one against its argument.
// A malformed specifier, a missing argument or a type mismatch returns "Format error: " plus the
// format instead of raising; e.g. "%s has %d" with a name and 3 gives "x has 3", while the
// arguments swapped give the error text.
QString SafeFormat(const QString& format, const QVariantList& arguments) {
  const QString failed = QStringLiteral("Format error: ") + format;
  QString result;
  qsizetype next = 0;
  const qsizetype length = format.size();
  // Reads a decimal number, or '*', which takes the next argument (it must be an integer). number
  // stays -1 when there are no digits, and values above 100000 fail.
  auto readNumber = [&](qsizetype& i, int& number) {
    number = -1;
    if (i < length && format[i] == u'*') {
      if (next >= arguments.size() || !IsIntegerVariant(arguments[next])) return false;
      number = arguments[next++].toInt();
      ++i;
      return true;
    }
    while (i < length && format[i].isDigit() && format[i].unicode() < 128) {
      number = (number < 0 ? 0 : number) * 10 + (format[i].unicode() - '0');
      if (number > 100000) return false;
      ++i;
    }
    return true;
  };
  for (qsizetype i = 0; i < length; ++i) {
    if (format[i] != u'%') {
      result += format[i];
      continue;
    }
    if (++i >= length) return failed;
    if (format[i] == u'%') {
      result += u'%';
      continue;
    }
    int number = -1;
    if (!readNumber(i, number)) return failed;
    // A number followed by ':' is an argument index that moves the cursor, and later specifiers go
    // on from there; e.g. "%1:s %0:s" prints the second argument first.
    if (i < length && format[i] == u':') {
      if (number < 0) return failed;
      next = number;
      ++i;
      number = -1;
    }
    const bool left = i < length && format[i] == u'-';
    if (left) ++i;
    // Without an index, the number already read is the width; otherwise the width is read after
    // the optional '-'.
    int width = number;
    if (width < 0 && !readNumber(i, width)) return failed;
    int precision = -1;
    if (i < length && format[i] == u'.') {
      ++i;
      if (!readNumber(i, precision)) return failed;
      if (precision < 0) precision = 0;
    }
    if (i >= length || next >= arguments.size()) return failed;
    QString text;
    if (!FormatOne(format[i], arguments[next++], precision, text)) return failed;
    // Width pads with blanks, right-aligned unless '-' was given; text longer than the width is
    // never cut.
    if (width > text.size()) text = left ? text.leftJustified(width) : text.rightJustified(width);
    result += text;
  }
  return result;
}

// Streams ------------------------------------------------------------------------------

TExtFileStream::TExtFileStream(const QString& AFileName, std::uint16_t Mode, std::uint32_t Rights)
    : m_fileName(AFileName) {
  // A high byte of all ones means create or truncate. Otherwise the low two bits choose read,
  // write or read-write, and no other bit of Mode is consulted here.
  const bool create = (Mode & 0xFF00) == 0xFF00;
  platform::FileHandleResult opened;
  if (create) {
    opened = platform::CreateOrTruncateFile(AFileName, Rights);
  } else {
    const int access = Mode & 0x3;
    opened = platform::OpenFile(AFileName, access == fmOpenWrite       ? platform::FileOpen::Write
                                           : access == fmOpenReadWrite ? platform::FileOpen::ReadWrite
                                                                       : platform::FileOpen::Read);
  }
  if (opened.error != platform::kErrorSuccess) {
    // The message names the absolute path, while the raised error keeps the platform code for
    // callers such as CopyFileKeepTimes.
    const QString expanded = AFileName.isEmpty() ? AFileName : QFileInfo(AFileName).absoluteFilePath();
    const QString text = create ? UnitsTr("Cannot create file \"%s\". %s") : UnitsTr("Cannot open file \"%s\". %s");
    throw EExtFileStreamError(SafeFormat(text, {expanded, SystemErrorMessage(opened.error)}), opened.error);
  }
  m_handle = opened.handle;
}

TExtFileStream::~TExtFileStream() { Close(); }

// After Close the handle is -1, so reads and writes report an invalid handle rather than using a
// descriptor that is no longer valid.
std::uint32_t TExtFileStream::Read(void* buffer, std::int64_t count, std::int64_t& done) {
  if (m_handle < 0) {
    done = 0;
    return platform::kErrorInvalidHandle;
  }
  return platform::ReadFile(m_handle, buffer, count, done);
}

std::uint32_t TExtFileStream::Write(const void* buffer, std::int64_t count, std::int64_t& done) {
  if (m_handle < 0) {
    done = 0;
    return platform::kErrorInvalidHandle;
  }
  return platform::WriteFile(m_handle, buffer, count, done);
}

std::uint32_t TExtFileStream::Seek(std::int64_t offset, int origin, std::int64_t& position) {
  return platform::SeekFile(m_handle, offset, origin, position);
}

std::int64_t TExtFileStream::Size() const {
  std::int64_t size = 0;
  return platform::FileSize(m_handle, size) == platform::kErrorSuccess ? size : -1;
}

std::uint32_t TExtFileStream::SetSize(std::int64_t size) { return platform::TruncateFile(m_handle, size); }

std::uint32_t TExtFileStream::Close() {
  // A second Close finds -1 and succeeds, which lets the destructor close again after an explicit
  // Close.
  if (m_handle < 0) return platform::kErrorSuccess;
  const std::uint32_t result = platform::CloseFile(m_handle);
  m_handle = -1;
  return result;
}

// Copying ------------------------------------------------------------------------------

namespace {

[[noreturn]] void RaiseCopyError(const QString& text, const QString& name, std::uint32_t code) {
  throw ECopyError(SafeFormat(text, {name}), code);
}

// Copies by copy_file_range while the kernel accepts it; false when it refused before the end,
// with the file positions where the copy stopped.
bool CopyInKernel(int source, int destination, const QString& destinationName) {
  constexpr std::int64_t kChunk = 8 << 20;
  for (;;) {
    std::int64_t copied = 0;
    const std::uint32_t error = platform::CopyFileRange(source, destination, kChunk, copied);
    if (error != platform::kErrorSuccess) RaiseCopyError(UnitsTr("Error writing to \"%s\""), destinationName, error);
    // A negative count means the kernel refused the range copy; CopyStreamContents then goes on
    // with buffered copying from the current positions.
    if (copied < 0) return false;
    if (copied == 0) return true;
  }
}

}  // namespace

void CopyStreamContents(TContentStream& source, TContentStream& destination, std::int64_t bufferSize,
                        const QString& sourceName, const QString& destinationName) {
  // The kernel copy is tried only when both sides expose descriptors. If it refuses partway, the
  // buffered loop picks up at the same file positions, so no byte is copied twice.
  if (source.FileHandle() >= 0 && destination.FileHandle() >= 0 &&
      CopyInKernel(source.FileHandle(), destination.FileHandle(), destinationName))
    return;
  if (bufferSize <= 0) bufferSize = 64 * 1024;
  std::vector<char> buffer(static_cast<size_t>(bufferSize));
  for (;;) {
    std::int64_t got = 0;
    const std::uint32_t readError = source.Read(buffer.data(), bufferSize, got);
    if (readError != platform::kErrorSuccess)
      RaiseCopyError(UnitsTr("Error reading from \"%s\""), sourceName, readError);
    if (got <= 0) return;
    std::int64_t put = 0;
    const std::uint32_t writeError = destination.Write(buffer.data(), got, put);
    if (writeError != platform::kErrorSuccess)
      RaiseCopyError(UnitsTr("Error writing to \"%s\""), destinationName, writeError);
    // A short write with no error code is reported as a full disk.
    if (put < got) RaiseCopyError(UnitsTr("Error writing to \"%s\""), destinationName, platform::kErrorDiskFull);
  }
}

void CopyFileKeepTimes(const QString& source, const QString& destination, std::int64_t attributes,
                       std::int64_t bufferSize) {
  // The same file under another spelling (a link, "./", a hard link) must not be
  // truncated before it is read.
  if (!destination.isEmpty() && (source == destination || platform::IsSameFile(source, destination))) return;
  if (!FileExistsLong(source)) RaiseCopyError(UnitsTr("File not found: \"%s\""), source, platform::kErrorFileNotFound);
  if (destination.isEmpty())
    RaiseCopyError(UnitsTr("File not found: \"%s\""), destination, platform::kErrorFileNotFound);

  TFileAttributeData sourceData;
  std::uint32_t sourceMode = 0;
  // Times and mode are read before any copying, so what is applied afterwards is the source's
  // original values.
  std::uint32_t error = platform::QueryFileAttributes(source, true, sourceData);
  if (error == platform::kErrorSuccess) error = platform::GetFileMode(source, sourceMode);
  if (error != platform::kErrorSuccess) RaiseCopyError(UnitsTr("Error opening \"%s\""), source, error);
  {
    // Both streams exist only in this block, so the destination is closed before its times and
    // permissions are set.
    std::unique_ptr<TExtFileStream> input;
    try {
      input = std::make_unique<TExtFileStream>(source, TExtFileStream::fmOpenRead | TExtFileStream::fmShareDenyWrite);
    } catch (const EExtFileStreamError& failure) {
      RaiseCopyError(UnitsTr("Error opening \"%s\""), source, failure.ErrorCode());
    }
    // An existing destination first gets only the archive attribute, before fmCreate truncates it.
    if (FileExistsLong(destination, false)) {
      error = platform::ApplyFileAttributes(destination, kFileAttributeArchive);
      if (error != platform::kErrorSuccess) RaiseCopyError(UnitsTr("Error creating \"%s\""), destination, error);
    }
    std::unique_ptr<TExtFileStream> output;
    try {
      // Owner-only until the copy is complete and gets its final permissions.
      output = std::make_unique<TExtFileStream>(destination, TExtFileStream::fmCreate, 0600);
    } catch (const EExtFileStreamError& failure) {
      RaiseCopyError(UnitsTr("Error creating \"%s\""), destination, failure.ErrorCode());
    }
    CopyStreamContents(*input, *output, bufferSize, source, destination);
    // The close result of the source is ignored; only closing the destination can fail the copy.
    input->Close();
    // Delayed write errors (network file systems) surface when the file is closed.
    error = output->Close();
    if (error != platform::kErrorSuccess) RaiseCopyError(UnitsTr("Error writing to \"%s\""), destination, error);
  }

  TFileTimestamps stamps;
  // The stamps go through checkTime, so source times in the future or out of range become now;
  // with allTimes false only the write time is applied.
  stamps.Valid = true;
  stamps.CreationTime = sourceData.creationTime;
  stamps.LastAccessTime = sourceData.lastAccessTime;
  stamps.LastWriteTime = sourceData.lastWriteTime;
  error = SetFileTimes(destination, stamps, true, true, false);
  if (error != platform::kErrorSuccess)
    RaiseCopyError(UnitsTr("Error setting timestamps of \"%s\""), destination, error);

  // Without given attributes the copy gets the source's permissions (set-id bits dropped).
  error = attributes < 0 ? platform::SetFileMode(destination, sourceMode & 01777)
                         : platform::ApplyFileAttributes(destination, static_cast<std::uint32_t>(attributes));
  if (error != platform::kErrorSuccess)
    RaiseCopyError(UnitsTr("Error setting attributes of \"%s\""), destination, error);
}

}  // namespace sl
