/*
 * Checks the file helpers against fixed tables and real files: long-path prefixing, size
 * formatting and parsing, conversions between file ticks and Unix, UTC, local and MS-DOS times,
 * record resets, error texts, guarded formatting, and file metadata and timestamps. Time tests pin
 * TZ with LocalZone so that daylight saving is predictable. Tests that depend on "now" build a
 * FakeClock at a fixed instant and compare against clock.Now(). Metadata tests create files,
 * folders and symbolic links under the test home folder through the sltest helpers, then read them
 * back with GetFileAttributeData.
 */
#include "common/FileUtils.h"

#include "support/FakeClock.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace sl;

namespace {

// Tick count of the Unix epoch. The last UnixTime case shows that tick 0 maps to -11644473600
// seconds, which is kUnixEpoch / kSecond.
constexpr TFileTime kUnixEpoch = 116444736000000000ULL;
// Ticks per second, so one tick is 100 nanoseconds.
constexpr TFileTime kSecond = 10000000ULL;

// Pins the local zone for the test; restored afterwards.
class LocalZone {
public:
  // Records whether TZ was set as well as its value, so the destructor can unset it rather than
  // write back an empty value.
  explicit LocalZone(const char* zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
    qputenv("TZ", zone);
    // tzset makes the C library re-read TZ; without it, local conversions would keep using the
    // zone read before the change.
    tzset();
  }
  ~LocalZone() {
    if (m_had)
      qputenv("TZ", m_old);
    else
      qunsetenv("TZ");
    // Re-reads TZ after restoring it so later tests see the original zone again.
    tzset();
  }

private:
  QByteArray m_old;
  bool m_had;
};

TEST(LongPathName, FollowsTheExtendedLengthRule) {
  // "C:\" plus 244 letters is 247 characters, the longest drive path left as is; drive248 is one
  // longer and is the first to be prefixed.
  const QString drive247 = "C:\\" + QString(244, u'a');
  const QString drive248 = "C:\\" + QString(245, u'a');
  const QString unc = "\\\\server\\share\\" + QString(240, u'd');
  const QString relative = QString(300, u'r');
  struct Case {
    QString path, expected;
  } cases[] = {
      {drive247, drive247},
      {drive248, "\\\\?\\" + drive248},
      {relative, relative},
      {"a:" + QString(300, u'x'), "\\\\?\\a:" + QString(300, u'x')},
      {unc, "\\\\?\\UNC\\server\\share\\" + QString(240, u'd')},
      {"\\\\?\\" + drive248, "\\\\?\\" + drive248},
      {"\\\\short\\share", "\\\\short\\share"},
      {"", ""},
      {"C", "C"},
  };
  // Pins the boundary itself, so a miscounted literal cannot silently shift the threshold under
  // test.
  ASSERT_EQ(drive247.size(), 247);
  for (const Case& c : cases) EXPECT_EQ(LongPathName(c.path), c.expected) << c.path.left(20).toStdString();
}

// Values below one unit print as whole bytes. Under 1000 of a unit the value keeps three
// significant digits (1.50, 20.5, 500), while past the largest unit, GiB or GB, it keeps two
// decimals (5 TiB is 5120.00 GiB). Trim drops decimals only when they round to zero: 20*1024+20 is
// 20.0195 KiB, which becomes 20.0 and prints as 20.
TEST(FileSizes, FormatSizeTable) {
  struct Case {
    std::int64_t bytes;
    bool decimal, trim;
    const char* expected;
  } cases[] = {
      {0, false, false, "0 B"},
      {1023, false, false, "1023 B"},
      {1024, false, false, "1.00 KiB"},
      {1536, false, false, "1.50 KiB"},
      {2048, false, true, "2 KiB"},
      {1536, false, true, "1.50 KiB"},
      {20 * 1024 + 512, false, false, "20.5 KiB"},
      {20 * 1024 + 20, false, true, "20 KiB"},
      {500 * 1024, false, false, "500 KiB"},
      {999, true, false, "999 B"},
      {1000, true, false, "1.00 kB"},
      {123456789, true, false, "123 MB"},
      {5 * 1024 * 1024, false, false, "5.00 MiB"},
      {3LL * 1024 * 1024 * 1024, false, true, "3 GiB"},
      {1536LL * 1024 * 1024, false, false, "1.50 GiB"},
      {5LL * 1024 * 1024 * 1024 * 1024, false, false, "5120.00 GiB"},
      {2000000000000LL, true, false, "2000.00 GB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatSize(c.bytes, c.decimal, c.trim, u'.'), QString::fromUtf8(c.expected)) << c.bytes;
  // The last argument is the decimal separator, so the same value gives "1,50 KiB" with a comma.
  EXPECT_EQ(FormatSize(1536, false, false, u','), "1,50 KiB");
}

// Units ignore case, and a bare M counts as MB; i-units are powers of 1024 and the others powers
// of 1000. Fractions round to the nearest byte, blanks around the text and an empty text are
// accepted, and an unknown unit, a missing number, the wrong separator or an overflow all fail.
TEST(FileSizes, ParseSizeTable) {
  struct Case {
    const char* text;
    bool ok;
    std::int64_t bytes;
  } cases[] = {
      {"1.50 KiB", true, 1536},
      {"2 MB", true, 2000000},
      {"2M", true, 2000000},
      {"1 TiB", true, 1099511627776LL},
      {"3 tb", true, 3000000000000LL},
      {"1023 B", true, 1023},
      {"  42  ", true, 42},
      {"", true, 0},
      {"0.5 kib", true, 512},
      {"2.5", true, 2},  // ties go to the even neighbour
      {"3.5", true, 4},
      {"12 X", false, 0},
      {"12 XB", false, 0},
      {"KB", false, 0},
      {"abc", false, 0},
      {"1,5 KiB", false, 0},
      {"99999999999 TiB", false, 0},
  };
  for (const Case& c : cases) {
    // Starting from -7 exposes a parser that reports success without storing a result; the value
    // is compared only when parsing succeeded.
    std::int64_t bytes = -7;
    EXPECT_EQ(ParseSize(QString::fromUtf8(c.text), bytes, u'.'), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
  std::int64_t bytes = 0;
  // With ',' as the separator, the text rejected above is accepted: 1.5 * 1024 = 1536.
  EXPECT_TRUE(ParseSize("1,5 KiB", bytes, u','));
  EXPECT_EQ(bytes, 1536);
  // Every formatted size reads back close to its value.
  for (std::int64_t value : {1023LL, 1536LL, 123456789LL, 7LL * 1024 * 1024 * 1024}) {
    ASSERT_TRUE(ParseSize(FormatSize(value, false, false, u'.'), bytes, u'.'));
    // Three significant digits lose well under 1%, e.g. 1536 prints as 1.50 KiB and reads back
    // exactly, so a 1% window absorbs the rounding.
    EXPECT_NEAR(double(bytes), double(value), double(value) * 0.01);
  }
}

// Ticks round to the nearest Unix second with halves going to the even second: +0.5 s gives 0,
// +1.5 s gives 2 and -1.5 s gives -2. One tick either side of a half breaks the tie.
TEST(FileTimes, UnixTimeRoundsToNearestEvenSecond) {
  struct Case {
    TFileTime fileTime;
    std::int64_t expected;
  } cases[] = {
      {kUnixEpoch, 0},
      {kUnixEpoch + kSecond / 2, 0},
      {kUnixEpoch + 3 * kSecond / 2, 2},
      {kUnixEpoch + kSecond / 2 - 1, 0},
      {kUnixEpoch + kSecond / 2 + 1, 1},
      {kUnixEpoch - kSecond / 2, 0},
      {kUnixEpoch - 3 * kSecond / 2, -2},
      {kUnixEpoch + 1700000000ULL * kSecond, 1700000000},
      {0, -11644473600LL},
  };
  for (const Case& c : cases) EXPECT_EQ(FileTimeToUnixTime(c.fileTime), c.expected) << c.fileTime;
}

// Berlin is UTC+2 in summer and UTC+1 in winter, so the same 12:00 wall clock becomes 10:00 and
// 11:00 UTC. The offset must come from the converted instant, not from the current date.
TEST(FileTimes, LocalConversionsUseDaylightSavingOfTheInstant) {
  LocalZone zone("Europe/Berlin");
  const QDateTime summer(QDate(2024, 7, 1), QTime(12, 0, 30), Qt::LocalTime);
  const QDateTime winter(QDate(2024, 1, 15), QTime(12, 0), Qt::LocalTime);
  const TFileTime summerTime = LocalDateTimeToFileTime(summer);
  const TFileTime winterTime = LocalDateTimeToFileTime(winter);
  QDateTime utc;
  ASSERT_TRUE(FileTimeToUtcDateTime(summerTime, utc));
  EXPECT_EQ(utc, QDateTime(QDate(2024, 7, 1), QTime(10, 0, 30), Qt::UTC));
  EXPECT_EQ(utc.timeSpec(), Qt::UTC);
  ASSERT_TRUE(FileTimeToUtcDateTime(winterTime, utc));
  EXPECT_EQ(utc.time(), QTime(11, 0));

  // Converting back to local must reproduce the original wall-clock fields, seconds included.
  const QDateTime local = FileTimeToLocalDateTime(summerTime);
  EXPECT_EQ(local.date(), summer.date());
  EXPECT_EQ(local.time(), summer.time());

  // MS-DOS form packs the local fields; seconds in steps of two.
  const std::uint32_t dos = FileTimeToMsdosDateTime(summerTime);
  // The high word holds years since 1980 in bits 9-15, the month in bits 5-8 and the day in bits
  // 0-4, so 2024-07-01 packs as (44 << 9) | (7 << 5) | 1.
  EXPECT_EQ(dos >> 16, ((2024u - 1980) << 9) | (7u << 5) | 1u);
  // The low word holds the hour in bits 11-15, the minute in bits 5-10 and halved seconds in bits
  // 0-4, so 12:00:30 stores 15.
  EXPECT_EQ(dos & 0xFFFF, (12u << 11) | (0u << 5) | 15u);
  // 1979 lies before the 1980 base year, so it cannot be packed and yields the invalid marker.
  EXPECT_EQ(FileTimeToMsdosDateTime(LocalDateTimeToFileTime(QDateTime(QDate(1979, 12, 31), QTime(23, 0)))),
            kInvalidMsdosDateTime);

  TFileTimestamps stamps;
  // The first argument sets the creation time and the second sets both access and write time; the
  // stamps then count as valid.
  stamps.SetTimeStamps(winter, summer);
  EXPECT_TRUE(stamps.Valid);
  EXPECT_EQ(stamps.CreationTime, winterTime);
  EXPECT_EQ(stamps.LastAccessTime, summerTime);
  EXPECT_EQ(stamps.LastWriteTime, summerTime);
  stamps.Reset();
  EXPECT_FALSE(stamps.Valid);
  EXPECT_EQ(stamps.LastWriteTime, 0u);
}

// A tick count with the top bit set cannot be converted. The UTC form reports false and returns
// the clock's now, the local form falls back to 1980-01-01 00:00, the MS-DOS form to the invalid
// marker and the Unix form to now in seconds; an invalid QDateTime converts to 0.
TEST(FileTimes, UnconvertibleTimesFallBack) {
  // With UTC as the zone, local and UTC fallbacks compare without offsets.
  LocalZone zone("UTC");
  sltest::FakeClock clock(QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::LocalTime));
  const TFileTime huge = 0x8000000000000000ULL;
  QDateTime result;
  EXPECT_FALSE(FileTimeToUtcDateTime(huge, result));
  EXPECT_EQ(result, clock.Now());
  EXPECT_EQ(FileTimeToLocalDateTime(huge), QDateTime(QDate(1980, 1, 1), QTime(0, 0), Qt::LocalTime));
  EXPECT_EQ(FileTimeToMsdosDateTime(huge), kInvalidMsdosDateTime);
  EXPECT_EQ(FileTimeToUnixTime(huge), clock.Now().toSecsSinceEpoch());
  EXPECT_EQ(LocalDateTimeToFileTime(QDateTime()), 0u);
}

// Reset must clear names, size, stamps and buffer size, set the attributes to 32 rather than 0,
// and drop the record's hold on its stream.
TEST(FileRecords, ResetGivesAnEmptyArchiveRecord) {
  TFileData data;
  data.FileName = "a.jpg";
  data.FullPath = "/x/a.jpg";
  data.FileSize = 12;
  data.FileAttr = kFileAttributeReadOnly;
  data.TimeStamps.Valid = true;
  data.StreamData.BufferSize = 4096;
  // A minimal stream gives the record a real shared object whose release can be observed.
  struct Dummy : TContentStream {
    std::uint32_t Read(void*, std::int64_t, std::int64_t& done) override { return done = 0; }
  };
  data.StreamData.FileStream = std::make_shared<Dummy>();
  // The weak pointer does not keep the stream alive, so it expires only when Reset drops the last
  // shared reference.
  const std::weak_ptr<TContentStream> stream = data.StreamData.FileStream;
  data.Reset();
  EXPECT_TRUE(data.FileName.isEmpty());
  EXPECT_TRUE(data.FullPath.isEmpty());
  EXPECT_EQ(data.FileSize, 0);
  EXPECT_EQ(data.FileAttr, 32u);
  EXPECT_FALSE(data.TimeStamps.Valid);
  EXPECT_EQ(data.StreamData.BufferSize, 0u);
  EXPECT_TRUE(stream.expired());
}

// Known codes render their message followed by the code as eight hex digits in parentheses; a code
// with no message becomes "Error code = " plus eight hex digits. In the errno mapping, EROFS
// shares the access-denied code 5 with EACCES.
TEST(SystemErrors, TextsAndErrnoMapping) {
  EXPECT_EQ(SystemErrorText(5), "Access is denied. (0x00000005)");
  EXPECT_EQ(SystemErrorText(112), "There is not enough space on the disk. (0x00000070)");
  EXPECT_EQ(SystemErrorText(0xDEAD), "Error code = 0x0000dead");
  EXPECT_EQ(SystemErrorMessage(2), "The system cannot find the file specified.");
  struct Case {
    int errnoValue;
    std::uint32_t code;
  } cases[] = {{ENOENT, 2}, {EACCES, 5}, {EROFS, 5}, {ENOSPC, 112}, {EFBIG, 223}, {EISDIR, 267}, {ENXIO, 21}};
  for (const Case& c : cases) EXPECT_EQ(platform::SystemErrorFromErrno(c.errnoValue), c.code) << c.errnoValue;
}

// Supports indexed arguments (%1:s), width and left alignment, and precision on hex (uppercase,
// zero padded) and floats. %% gives a literal percent, and negatives print in hex as 32-bit two's
// complement. Too few arguments, a type mismatch, a lone % or an unknown conversion return "Format
// error: " followed by the format.
TEST(SafeFormat, FormatsOrReportsTheFormat) {
  struct Case {
    QString format;
    QVariantList arguments;
    QString expected;
  } cases[] = {
      {"File not found: \"%s\"", {QString("a b")}, "File not found: \"a b\""},
      {"%d of %d", {3, 10}, "3 of 10"},
      {"(0x%.8x)", {255}, "(0x000000FF)"},
      {"%x", {-2147024891}, "80070005"},
      {"%1:s %0:s", {QString("a"), QString("b")}, "b a"},
      {"[%5s|%-4d]", {QString("ab"), 7}, "[   ab|7   ]"},
      {"%.2f%%", {12.345}, "12.35%"},  // 12.345 is stored slightly above
      {"%s and %s", {QString("one")}, "Format error: %s and %s"},
      {"%d", {QString("text")}, "Format error: %d"},
      {"%s", {42}, "Format error: %s"},
      {"100%", {}, "Format error: 100%"},
      {"%q", {1}, "Format error: %q"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeFormat(c.format, c.arguments), c.expected) << c.format.toStdString();
}

// Plain files report only the archive bit, folders the directory bit and dot-files the hidden bit.
// Following a link reports its target, while not following sets the reparse-point bit; a missing
// path, or a dangling link that is followed, gives code 2.
TEST(FileMetadata, AttributesTimesAndExistence) {
  const QString file = sltest::WriteFile("meta/file.txt", "12345");
  const QString folder = sltest::MakeFolder("meta/sub");
  const QString hidden = sltest::WriteFile("meta/.hidden", "x");
  const QString link = sltest::HomeFolder() + "/meta/link";
  const QString dangling = sltest::HomeFolder() + "/meta/dangling";
  const QString folderLink = sltest::HomeFolder() + "/meta/folderlink";
  // The link targets are relative, so they resolve against the link's own folder, not the current
  // directory.
  ASSERT_EQ(symlink("file.txt", QFile::encodeName(link).constData()), 0);
  ASSERT_EQ(symlink("missing", QFile::encodeName(dangling).constData()), 0);
  ASSERT_EQ(symlink("sub", QFile::encodeName(folderLink).constData()), 0);

  TFileAttributeData data;
  ASSERT_EQ(GetFileAttributeData(file, data), 0u);
  EXPECT_EQ(data.size, 5);
  EXPECT_EQ(data.attributes, kFileAttributeArchive);
  ASSERT_EQ(GetFileAttributeData(folder, data), 0u);
  EXPECT_TRUE(data.attributes & kFileAttributeDirectory);
  ASSERT_EQ(GetFileAttributeData(hidden, data), 0u);
  EXPECT_TRUE(data.attributes & kFileAttributeHidden);
  ASSERT_EQ(GetFileAttributeData(link, data, true), 0u);  // relative target beside the link
  EXPECT_EQ(data.size, 5);
  EXPECT_FALSE(data.attributes & kFileAttributeReparsePoint);
  ASSERT_EQ(GetFileAttributeData(link, data, false), 0u);
  EXPECT_TRUE(data.attributes & kFileAttributeReparsePoint);
  EXPECT_EQ(GetFileAttributeData(dangling, data, true), 2u);
  EXPECT_EQ(GetFileAttributeData(sltest::HomeFolder() + "/none/x", data), 2u);
  ASSERT_EQ(platform::ApplyFileAttributes(file, kFileAttributeReadOnly), 0u);
  ASSERT_EQ(GetFileAttributeData(file, data), 0u);
  EXPECT_TRUE(data.attributes & kFileAttributeReadOnly);

  EXPECT_TRUE(FileExistsLong(file));
  EXPECT_TRUE(FileExistsLong(link));
  EXPECT_FALSE(FileExistsLong(folder));
  EXPECT_FALSE(FileExistsLong(folderLink));
  // With true, a dangling link counts as missing because its target is checked; with false, the
  // link itself is enough.
  EXPECT_FALSE(FileExistsLong(dangling, true));
  EXPECT_TRUE(FileExistsLong(dangling, false));
  EXPECT_FALSE(FileExistsLong(sltest::HomeFolder() + "/meta/none"));

  // A file locked by another holder still yields its metadata.
  const int holder = open(QFile::encodeName(file).constData(), O_RDONLY);
  ASSERT_GE(holder, 0);
  // flock takes an exclusive advisory lock through a read-only descriptor; metadata must still be
  // readable while the lock is held.
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_EQ(GetFileAttributeData(file, data), 0u);
  EXPECT_EQ(data.size, 5);
  close(holder);
}

// With the future check on, a write time later than now is replaced by now; with it off, stamps
// are stored as given. The call with extra flags touches only the write time, and setters on a
// missing path return code 2.
TEST(FileMetadata, SetTimesChecksFutureAndWriteTimeRoundTrips) {
  LocalZone zone("Europe/Berlin");
  const QDateTime now(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime);
  // Fixing now makes the replaced write time equal nowTime exactly.
  sltest::FakeClock clock(now);
  const TFileTime nowTime = LocalDateTimeToFileTime(now);
  const QString file = sltest::WriteFile("times/f.bin", "x");
  const QString folder = sltest::MakeFolder("times/dir");

  TFileTimestamps stamps;
  stamps.Valid = true;
  // Offsets of 100, 50 and 10 seconds keep the three times distinct, so a swapped field would show
  // up.
  stamps.CreationTime = nowTime - 100 * kSecond;
  stamps.LastAccessTime = nowTime - 50 * kSecond;
  stamps.LastWriteTime = nowTime - 10 * kSecond;
  TFileAttributeData data;
  ASSERT_EQ(SetFileTimes(file, stamps, true), 0u);
  ASSERT_EQ(GetFileAttributeData(file, data), 0u);
  EXPECT_EQ(data.lastWriteTime, stamps.LastWriteTime);
  EXPECT_EQ(data.lastAccessTime, stamps.LastAccessTime);

  // Two days ahead: replaced by now when checked, kept otherwise.
  stamps.LastWriteTime = nowTime + 2 * 864000000000ULL;
  ASSERT_EQ(SetFileTimes(folder, stamps, true), 0u);
  ASSERT_EQ(GetFileAttributeData(folder, data), 0u);
  EXPECT_EQ(data.lastWriteTime, nowTime);
  ASSERT_EQ(SetFileTimes(folder, stamps, false), 0u);
  ASSERT_EQ(GetFileAttributeData(folder, data), 0u);
  EXPECT_EQ(data.lastWriteTime, stamps.LastWriteTime);

  // Write time only leaves the access time alone; invalid stamps mean now.
  TFileTimestamps invalid;
  ASSERT_EQ(SetFileTimes(file, invalid, false, true, false), 0u);
  ASSERT_EQ(GetFileAttributeData(file, data), 0u);
  EXPECT_EQ(data.lastWriteTime, nowTime);
  EXPECT_EQ(data.lastAccessTime, nowTime - 50 * kSecond);

  // A leap day just before midnight, given in UTC, checks that date and time fields survive the
  // round trip unchanged.
  const QDateTime written(QDate(2020, 2, 29), QTime(23, 59, 58), Qt::UTC);
  ASSERT_EQ(SetFileWriteTime(file, written), 0u);
  EXPECT_EQ(GetFileLastWriteTime(file), written);
  // A missing file yields an invalid QDateTime rather than a fallback time.
  EXPECT_FALSE(GetFileLastWriteTime(sltest::HomeFolder() + "/times/none").isValid());
  EXPECT_EQ(SetFileWriteTime(sltest::HomeFolder() + "/times/none", written), 2u);
  EXPECT_EQ(SetFileTimes(sltest::HomeFolder() + "/times/none", stamps), 2u);
}

}  // namespace
