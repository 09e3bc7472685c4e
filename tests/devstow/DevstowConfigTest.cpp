// Configuration record, file formats, command line, placeholders, names and texts.
#include "common/IniFileUtils.h"
#include "devstow/DevstowConfig.h"
#include "devstow/DevstowTexts.h"
#include "platform/FileSystem.h"
#include "support/FakeClock.h"
#include "support/ScopedZone.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>

using namespace devstow;

namespace {

// SetText supplies the content the read functions parse, so each case is built from a string
// instead of a file on disk.
sl::TUnicodeIniFile IniWith(const QString& text) {
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(sltest::HomeFolder() + "/absent.ini");
  ini.SetText(text);
  return ini;
}

}  // namespace

TEST(DevstowCommandLine, SwitchesAndTaskFiles) {
  const QString tasks = QStringLiteral("/home/u/Documents/Stowline");
  struct Case {
    QStringList arguments;
    QString task;
    bool dark, close, force;
  };
  // Switches start with / or - and ignore case; "/FO" counts as force, an unknown switch is
  // ignored, and a path that begins with / is a task, not a switch. Relative tasks resolve under
  // the tasks folder, ".dbj" is added when there is no extension, and the last task argument wins.
  const Case cases[] = {
      {{"/f"}, "", false, false, true},
      {{"-Close"}, "", false, true, false},
      {{"/x"}, "", false, false, false},
      {{"/d", "-C", "/FO"}, "", true, true, true},
      {{"phone"}, tasks + "/phone.dbj", false, false, false},
      {{"sub/phone.task"}, tasks + "/sub/phone.task", false, false, false},
      {{"/srv/tasks/cam.dbj", "/f"}, "/srv/tasks/cam.dbj", false, false, true},
      {{"/srv/tasks/cam"}, "/srv/tasks/cam.dbj", false, false, false},
      {{"first", "second"}, tasks + "/second.dbj", false, false, false},
  };
  for (const Case& c : cases) {
    const TDevstowCommandLine line = ParseDevstowCommandLine(c.arguments, tasks);
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    EXPECT_EQ(line.TaskFile, c.task);
    EXPECT_EQ(line.Dark, c.dark);
    EXPECT_EQ(line.Close, c.close);
    EXPECT_EQ(line.Force, c.force);
  }
}

TEST(DevstowConfig, NoCompressionListFallbacksAndStoredForm) {
  TDevstowConfig config;
  config.NoCompTypes = {"keep"};
  ReadCopyOptions(IniWith("[Config]\nOverwrite=1\n"), config);
  EXPECT_EQ(config.NoCompTypes, QStringList{"keep"}) << "a missing key keeps the list";
  ReadCopyOptions(IniWith("[Config]\nNoCompTypes=\n"), config);
  EXPECT_EQ(config.NoCompTypes, QStringList{"keep"}) << "an empty value keeps the list";
  // "#" is the stored form of an empty list, so it clears the list where an empty value would not.
  ReadCopyOptions(IniWith("[Config]\nNoCompTypes=#\n"), config);
  EXPECT_TRUE(config.NoCompTypes.isEmpty());
  // Leading dots and blanks are stripped, "jpg" is dropped as a repeat of "JPG" whatever its case,
  // the first spelling is kept, and the result is sorted.
  ReadCopyOptions(IniWith("[Config]\nNoCompTypes=png,.JPG,jpg, raw\n"), config);
  EXPECT_EQ(config.NoCompTypes, (QStringList{"JPG", "png", "raw"}));

  config.NoCompTypes.clear();
  sl::TUnicodeIniFile out = sl::TUnicodeIniFile::CreateForRead(sltest::HomeFolder() + "/absent.ini");
  WriteCopyOptions(out, config);
  // The empty list is written back as "#", which reads back as empty.
  EXPECT_EQ(out.ReadString("Config", "NoCompTypes"), "#");
  EXPECT_TRUE(DefaultNoCompTypes().contains("zipx"));
  EXPECT_EQ(DefaultNoCompTypes().size(), 36);
}

TEST(DevstowConfig, ZipOnlyWithCompressionAndCompressionByExtension) {
  TDevstowConfig config;
  // CompressAsZip is accepted only when Compress is on.
  ReadCopyOptions(IniWith("[Config]\nCompress=0\nCompressAsZip=1\n"), config);
  EXPECT_FALSE(config.CompressAsZip);
  ReadCopyOptions(IniWith("[Config]\nCompress=1\nCompressAsZip=1\n"), config);
  EXPECT_TRUE(config.CompressAsZip);
  // A file with no extension is compressed; "JPG" is on the no-compression list; with Compress off
  // no file is compressed.
  EXPECT_TRUE(config.CompressFile("notes.txt"));
  EXPECT_FALSE(config.CompressFile("IMG_1.JPG"));
  EXPECT_TRUE(config.CompressFile("README"));
  config.Compress = false;
  EXPECT_FALSE(config.CompressFile("notes.txt"));
}

TEST(DevstowConfig, FilterFallsBackToEverything) {
  struct Case {
    const char* text;
    sl::TFilterMode mode;
    bool regular;
    QString filter;
  };
  // Every rejected filter turns the filter off: an unreadable wildcard becomes "*", a bad regular
  // expression becomes ".", including "*" or excluding "*.*" switches it off, and an unknown mode
  // or an empty file gives the defaults.
  const Case cases[] = {
      {"[FileFilter]\nRegular=0\nFilterMode=1\nFilter=*.jpg|*.png\n", sl::fmInclude, false, "*.jpg|*.png"},
      {"[FileFilter]\nRegular=0\nFilterMode=1\nFilter=[ab\n", sl::fmOff, false, "*"},
      {"[FileFilter]\nRegular=0\nFilterMode=2\nFilter=*.*\n", sl::fmOff, false, "*.*"},
      {"[FileFilter]\nRegular=0\nFilterMode=1\nFilter=*\n", sl::fmOff, false, "*.*"},
      {"[FileFilter]\nRegular=1\nFilterMode=2\nFilter=^IMG\n", sl::fmExclude, true, "^IMG"},
      {"[FileFilter]\nRegular=1\nFilterMode=1\nFilter=(a\n", sl::fmOff, true, "."},
      {"[FileFilter]\nRegular=1\nFilterMode=2\nFilter=(a\n", sl::fmOff, true, "."},
      {"[FileFilter]\nFilterMode=7\nFilter=*.jpg\n", sl::fmOff, false, "*.jpg"},
      {"", sl::fmOff, false, "*.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sl::TTextFilter filter(true, true);
    ReadFilter(IniWith(c.text), filter);
    EXPECT_EQ(filter.Mode(), c.mode);
    EXPECT_EQ(filter.Regular(), c.regular);
    EXPECT_EQ(filter.Filter(), c.filter);
  }
}

TEST(DevstowConfig, TimeSlotReadingAndFallbacks) {
  TTimePeriod period;
  period.Mode = tmSince;
  period.Days = 30;
  // An out-of-range mode falls back to tmAll, and a key that is absent leaves the current value.
  ReadTimeSlot(IniWith("[TimeSlot]\nTimeMode=9\n"), period);
  EXPECT_EQ(period.Mode, tmAll);
  EXPECT_EQ(period.Days, 30) << "a missing value keeps the current one";

  TTimePeriod written;
  written.Mode = tmPeriod;
  written.Days = 12;
  written.DayTime = QTime(9, 15);
  written.Dat1 = QDate(2024, 2, 29);
  written.Dat2 = QDate(2025, 1, 3);
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(sltest::HomeFolder() + "/absent.ini");
  WriteTimeSlot(ini, written);
  TTimePeriod read;
  ReadTimeSlot(ini, read);
  EXPECT_EQ(read.Mode, tmPeriod);
  EXPECT_EQ(read.Days, 12);
  EXPECT_EQ(read.DayTime, QTime(9, 15));
  EXPECT_EQ(read.Dat1, written.Dat1);
  EXPECT_EQ(read.Dat2, written.Dat2);

  ini.WriteString("TimeSlot", "DateFrom", "no date");
  // An unreadable date turns the slot off but leaves Dat1 unchanged.
  ReadTimeSlot(ini, read);
  EXPECT_EQ(read.Mode, tmAll) << "an unreadable date turns the slot off";
  EXPECT_EQ(read.Dat1, written.Dat1);
}

TEST(DevstowTimeSlot, PickersKeepThePeriodOrdered) {
  TTimePeriod p;
  p.Dat1 = QDate(2026, 1, 10);
  p.Dat2 = QDate(2026, 1, 20);
  // A from-date after the to-date moves the to-date to the next day: from the 25th, the to-date
  // becomes the 26th.
  p.SetDateFrom(QDate(2026, 1, 25));
  EXPECT_EQ(p.Dat2, QDate(2026, 1, 26));
  p.SetDateFrom(QDate(2026, 1, 5));
  EXPECT_EQ(p.Dat2, QDate(2026, 1, 26)) << "an earlier from-date leaves the to-date";
  // A to-date before the from-date pulls the from-date back to the same day.
  p.SetDateTo(QDate(2026, 1, 1));
  EXPECT_EQ(p.Dat1, QDate(2026, 1, 1));
}

TEST(DevstowConfig, FilterAsShown) {
  sl::TTextFilter filter(true, true);
  EXPECT_EQ(FilterDisplayText(filter), "All files");
  filter.SetMode(sl::fmInclude);
  filter.SetFilter("*.jpg|*.png");
  EXPECT_EQ(FilterDisplayText(filter), "only *.jpg|*.png");
  filter.SetMode(sl::fmExclude);
  EXPECT_EQ(FilterDisplayText(filter), "all except *.jpg|*.png");
}

TEST(DevstowTimeSlot, ModesOnUtcTimes) {
  const QDate today(2026, 6, 15);
  const auto utc = [](int y, int m, int d, int h = 0, int min = 0, int s = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
  };
  TTimePeriod p;
  p.Dat1 = QDate(2026, 6, 1);
  p.Dat2 = QDate(2026, 6, 10);
  p.DayTime = QTime(9, 0);
  p.Days = 7;
  struct Case {
    int mode;
    QDateTime t;
    bool passes;
  };
  // tmSince includes Dat1 from midnight; tmBefore excludes Dat2; tmPeriod includes all of Dat2;
  // tmTodayFrom starts at DayTime today; with Days 7 and today the 15th, tmNotOlder starts at
  // midnight on the 8th and tmOlder is strictly before it.
  const Case cases[] = {
      {tmAll, utc(1999, 1, 1), true},
      {tmSince, utc(2026, 6, 1), true},
      {tmSince, utc(2026, 5, 31, 23, 59, 59), false},
      {tmBefore, utc(2026, 6, 9, 23, 59, 59), true},
      {tmBefore, utc(2026, 6, 10), false},
      {tmPeriod, utc(2026, 6, 10, 23, 59, 59), true},
      {tmPeriod, utc(2026, 6, 11), false},
      {tmPeriod, utc(2026, 5, 31, 23, 59), false},
      {tmTodayFrom, utc(2026, 6, 15, 9, 0), true},
      {tmTodayFrom, utc(2026, 6, 15, 8, 59, 59), false},
      {tmNotOlder, utc(2026, 6, 8), true},
      {tmNotOlder, utc(2026, 6, 7, 23, 59), false},
      {tmOlder, utc(2026, 6, 7, 23, 59), true},
      {tmOlder, utc(2026, 6, 8), false},
  };
  for (const Case& c : cases) {
    p.Mode = c.mode;
    EXPECT_EQ(TimeSlotPasses(p, c.t, today), c.passes)
        << "mode " << c.mode << " " << c.t.toString(Qt::ISODate).toStdString();
  }
}

TEST(DevstowTimeSlot, LocalDeviceTimeComparedInUtc) {
  // 10:30 on a system two hours east of UTC is 08:30 UTC: before a "today from 09:00".
  sltest::ScopedZone zone("Etc/GMT-2");
  const QDate today(2026, 3, 2);
  const QDateTime deviceTime(today, QTime(10, 30));  // local
  const QDateTime utc = DeviceTimeToUtc(deviceTime);
  EXPECT_EQ(utc.time(), QTime(8, 30));
  TTimePeriod p;
  p.Mode = tmTodayFrom;
  p.DayTime = QTime(9, 0);
  EXPECT_FALSE(TimeSlotPasses(p, utc, today));
  p.DayTime = QTime(8, 30);
  EXPECT_TRUE(TimeSlotPasses(p, utc, today));
}

TEST(DevstowTexts, DestinationPlaceholders) {
  sltest::FakeClock clock(QDateTime(QDate(2021, 1, 3), QTime(14, 5, 6)));
  EXPECT_EQ(ExpandDestination("/backup/%device%/%date%", "Pixel 7"), "/backup/Pixel 7/2021-01-03");
  // Placeholder names ignore case; on the fixed clock's day the expected %Yaw% value is the last
  // ISO week of the year before, %day% is the three-digit day of the year, and %dnw% is the
  // weekday number, 7.
  EXPECT_EQ(ExpandDestination("/b/%DEVICE%-%Yaw%/%month%/%day%/%dnw%", "Cam"), "/b/Cam-2020-53/01/003/7");
  // Placeholders outside the device table stay as literal text.
  EXPECT_EQ(ExpandDestination("/b/%time%/%user%", "Cam"), "/b/%time%/%user%") << "only the device table";
  EXPECT_EQ(ExpandDestination("/b/%device%%device%", "X"), "/b/XX");
}

TEST(DevstowTexts, SafeNamesStayInsideTheirFolder) {
  // On POSIX only the separator and NUL are replaced, "." and ".." become underscores, an empty
  // name becomes "_", and "...", backslash and colon are kept.
  const std::pair<QString, QString> cases[] = {
      {"photo.jpg", "photo.jpg"},
      {"Ärger Фото.txt", "Ärger Фото.txt"},
      {"a/b", "a_b"},
      {"../../etc/passwd", ".._.._etc_passwd"},
      {".", "_"},
      {"..", "__"},
      {"", "_"},
      {QString("x") + QChar(0) + "y", "x_y"},
      {"...", "..."},
      {"back\\slash:colon", "back\\slash:colon"},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(SafeFileName(name), safe) << name.toStdString();
  // Destinations with the Windows naming rules (FAT and exFAT sticks, NTFS, SMB shares).
  const std::pair<QString, QString> windows[] = {
      {"Ärger Фото.txt", "Ärger Фото.txt"},
      {"a:b*c?.txt", "a_b_c_.txt"},
      {"x\\y|z\"q<r>", "x_y_z_q_r_"},
      {"tab\there", "tab_here"},
      {"trailing.", "trailing_"},
      {"blank ", "blank_"},
      {"..", "__"},
      {"a/b", "a_b"},
  };
  for (const auto& [name, safe] : windows) EXPECT_EQ(SafeFileName(name, true), safe) << name.toStdString();
  // A POSIX destination (the test's temporary home) keeps every such character.
  EXPECT_FALSE(platform::HasWindowsNameRules(sltest::HomeFolder() + "/not/yet/created"));
}

TEST(DevstowTexts, CountsAndThousandsSeparators) {
  // Grouping starts at five digits: 9999 has no separator, 10000 has one.
  EXPECT_EQ(CountText(9999), "9999");
  EXPECT_EQ(CountText(10000), QString("10") + QLocale().groupSeparator() + "000");
  EXPECT_EQ(CountText(1234567), QString("1") + QLocale().groupSeparator() + "234" + QLocale().groupSeparator() + "567");
  // Zero gives its own "No ..." text, and one takes the singular.
  EXPECT_EQ(DeviceCountText(0), "No portable device found");
  EXPECT_EQ(DeviceCountText(1), "1 portable device found");
  EXPECT_EQ(DeviceCountText(3), "3 portable devices found");
  EXPECT_EQ(FileCountText(0), "No files copied");
  EXPECT_EQ(FileCountText(1), "1 file copied");
  EXPECT_EQ(FileCountText(12000), QString("12") + QLocale().groupSeparator() + "000 files copied");
}
