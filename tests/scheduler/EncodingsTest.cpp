// Durations, times and the texts of intervals and bit sets, as task definitions hold them.
#include "common/SystemErrors.h"
#include "scheduler/TaskEncodings.h"
#include "scheduler/TaskResults.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace sl;

namespace {

TEST(TaskEncodings, DurationsAreExactBothWays) {
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // Zero parts are left out. 3720 s is 1 h 2 min, giving PT1H2M. 65536×60 = 3932160 s, which is 45
  // days (3888000 s) plus 44160 s, i.e. 12 h 16 min.
  const Case cases[] = {
      {0, ""},
      {30, "PT30S"},
      {300, "PT5M"},
      {3720, "PT1H2M"},
      {5400, "PT1H30M"},
      {86399, "PT23H59M59S"},
      {86400, "P1D"},
      {90000, "P1DT1H"},
      {129600, "P1DT12H"},
      {172799, "P1DT23H59M59S"},
      {172800, "P2D"},
      {65536 * 60, "P45DT12H16M"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SecondsToDuration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    // Zero is written as the empty string, so only positive values are read back here.
    if (c.seconds > 0) {
      EXPECT_EQ(DurationToSeconds(QString::fromLatin1(c.text)), c.seconds) << c.text;
    }
  }
  // A negative count is written as the empty string, like zero.
  EXPECT_EQ(SecondsToDuration(-5), "");
}

TEST(TaskEncodings, DurationTextsFromElsewhere) {
  struct Case {
    const char* text;
    std::int64_t seconds;
  };
  // Reading is lenient. Lowercase is accepted, W counts as 604800 s, fractional seconds are cut
  // (1.5 → 1), any year or month makes the result 0, and values beyond 32 bits are kept.
  const Case cases[] = {
      {"PT0S", 0},       {"", 0},          {"1D", 0},       // no "P": nothing
      {"P1W", 604800},   {"P1Y2M", 0},     {"pt2h", 7200},  // months and years have no length
      {"PT1.5S", 1},     {"P1DT", 86400},  {"PT4294967296S", 4294967296},
      {"PT72H", 259200}, {"P0DT0H1M", 60}, {"PT65537M", 65537 * 60},  // no wrap at 65536
  };
  for (const Case& c : cases) EXPECT_EQ(DurationToSeconds(QString::fromLatin1(c.text)), c.seconds) << c.text;
}

TEST(TaskEncodings, TimesReadAsLocalWallClock) {
  bool zone = true;
  // The flag is set to false when the text has no zone suffix, so it must be checked after each
  // call.
  EXPECT_EQ(TaskTimeToDateTime("2025-03-01T14:30:00", &zone), QDateTime(QDate(2025, 3, 1), QTime(14, 30)));
  EXPECT_FALSE(zone);
  // A zone suffix is noted and otherwise ignored: 08:00 stays 08:00.
  EXPECT_EQ(TaskTimeToDateTime("2025-01-05T08:00:00+01:00", &zone), QDateTime(QDate(2025, 1, 5), QTime(8, 0)));
  EXPECT_TRUE(zone);
  EXPECT_EQ(TaskTimeToDateTime("2025-01-05T08:00:00.123Z", &zone), QDateTime(QDate(2025, 1, 5), QTime(8, 0)));
  EXPECT_TRUE(zone);
  EXPECT_FALSE(TaskTimeToDateTime("").isValid());
  // An impossible date or hour gives an invalid QDateTime, not a rolled-over one.
  EXPECT_FALSE(TaskTimeToDateTime("2025-02-30T10:00:00").isValid());
  EXPECT_FALSE(TaskTimeToDateTime("2025-01-05T25:00:00").isValid());
}

TEST(TaskEncodings, TimesWrittenWithTheCurrentOffsetWhenAsked) {
  const QDateTime value(QDate(2025, 1, 5), QTime(8, 0));
  EXPECT_EQ(DateTimeToTaskTime(value), "2025-01-05T08:00:00");
  EXPECT_EQ(DateTimeToTaskTime(QDateTime()), "");
  // The offset written comes from the fake clock's current time, not from the January value. +7200
  // s gives +02:00, −34200 s gives −09:30, and UTC gives Z.
  sltest::FakeClock plusTwo(QDateTime(QDate(2025, 7, 1), QTime(12, 0), QTimeZone(7200)));
  EXPECT_EQ(DateTimeToTaskTime(value, true), "2025-01-05T08:00:00+02:00");
  plusTwo.Set(QDateTime(QDate(2025, 7, 1), QTime(12, 0), QTimeZone(-34200)));
  EXPECT_EQ(DateTimeToTaskTime(value, true), "2025-01-05T08:00:00-09:30");
  plusTwo.Set(QDateTime(QDate(2025, 7, 1), QTime(12, 0), QTimeZone::utc()));
  EXPECT_EQ(DateTimeToTaskTime(value, true), "2025-01-05T08:00:00Z");
}

TEST(TaskEncodings, DisplayTimesStartIn2000) {
  // Invalid times and anything before 2000-01-01 display as empty text.
  EXPECT_EQ(TaskTimeText(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59))), "");
  EXPECT_EQ(TaskTimeText(QDateTime()), "");
  EXPECT_EQ(TaskTimeText(QDateTime(QDate(2000, 1, 1), QTime(0, 0))), "2000-01-01 00:00:00");
}

TEST(TaskEncodings, IntervalsInTheLargestExactUnit) {
  struct Case {
    std::int64_t seconds;
    const char* interval;
    const char* duration;
  };
  // The largest unit that divides exactly is used. 5400 is 90 minutes, not 1.5 hours. 5401 fits
  // only seconds. 90000 is 25 hours because it is not a whole number of days. A count of 1 drops
  // the number: "every minute", "1 hour".
  const Case cases[] = {
      {1, "every second", "1 second"},
      {45, "every 45 seconds", "45 seconds"},
      {60, "every minute", "1 minute"},
      {900, "every 15 minutes", "15 minutes"},
      {3600, "every hour", "1 hour"},
      {5400, "every 90 minutes", "90 minutes"},
      {5401, "every 5401 seconds", "5401 seconds"},
      {86400, "every day", "1 day"},
      {90000, "every 25 hours", "25 hours"},
      {172800, "every 2 days", "2 days"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntervalText(c.seconds), QString::fromLatin1(c.interval)) << c.seconds;
    EXPECT_EQ(DurationText(c.seconds), QString::fromLatin1(c.duration)) << c.seconds;
  }
}

TEST(TaskEncodings, BitSetLists) {
  // Bit 0 is Sunday and bit 6 is Saturday (0x41). In days of the month, bit 30 is day 31 and bit
  // 31 is Last.
  EXPECT_EQ(DaysOfWeekText(0x41), "Sunday, Saturday");
  EXPECT_EQ(DaysOfWeekText(0x12), "Monday, Thursday");
  EXPECT_EQ(WeeksOfMonthText(0x11), "First, Last");
  EXPECT_EQ(DaysOfMonthText(0x80000001u), "1, Last");
  EXPECT_EQ(DaysOfMonthText(1u << 30), "31");
  EXPECT_EQ(MonthsText(0x041), "January, July");
  EXPECT_EQ(MonthsText(0), "");
}

}  // namespace

namespace {

TEST(TaskResults, CodesHaveTheSystemsTexts) {
  struct Case {
    std::uint32_t code;
    const char* text;
  };
  // A code without a known message falls back to "Error code = " plus the hex value.
  const Case cases[] = {
      {0x00041301u, "The task is currently running. (0x00041301)"},
      {0x00041303u, "The task has not yet run. (0x00041303)"},
      {0x00041306u, "The last run of the task was terminated by the user. (0x00041306)"},
      {0x80041315u, "The Task Scheduler service is not running. (0x80041315)"},
      {0x80070002u, "The system cannot find the file specified. (0x80070002)"},
      {0x8007042Bu, "The process terminated unexpectedly. (0x8007042b)"},
      {0x8007052Eu, "The user name or password is incorrect. (0x8007052e)"},
      {0x80070000u, "Error code = 0x80070000"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemErrorText(c.code), QString::fromLatin1(c.text)) << c.text;
  // 1326 is 0x52E, placed in the 0x8007 range; 0 stays 0.
  EXPECT_EQ(TaskResultFromWin32(1326), static_cast<TaskResult>(0x8007052Eu));
  EXPECT_EQ(TaskResultFromWin32(0), 0);
}

}  // namespace
