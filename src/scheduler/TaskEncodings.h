#pragma once
// How the scheduler layer exchanges values with task definitions: durations as ISO 8601
// texts, points in time as local "yyyy-MM-ddTHH:mm:ss" texts, and the texts that describe
// intervals and bit sets.
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace sl {

// Whole seconds as an ISO 8601 duration: 0 (or less) gives an empty text; otherwise "P",
// whole days with "D", and after "T" the non-zero hours, minutes and seconds, so that the
// text holds the exact value (90000 gives P1DT1H).
QString SecondsToDuration(std::int64_t seconds);
// The inverse: days, weeks, hours, minutes and seconds are read in any combination;
// years and months have no fixed length and are not read; a text without "P" gives 0.
std::int64_t DurationToSeconds(const QString& duration);

// "yyyy-MM-ddTHH:mm:ss"; an invalid value gives an empty text. With timeZone, the current
// offset of the local time zone follows ("Z" for offset zero, else "+hh:mm"/"-hh:mm").
QString DateTimeToTaskTime(const QDateTime& value, bool timeZone = false);
// The first six numbers as local date and time; a rest after them (a zone suffix) sets
// *timeZone and is otherwise ignored. An empty text or an invalid date gives an invalid value.
QDateTime TaskTimeToDateTime(const QString& text, bool* timeZone = nullptr);
// Display form (the locale's date and long time); empty before 1 January 2000.
QString TaskTimeText(const QDateTime& value);
// The form sltool and logs use: "yyyy-MM-ddTHH:mm:ss", empty for an invalid value.
QString IsoTimeText(const QDateTime& value);

// "every 90 minutes": the largest unit that holds the value exactly ("every day",
// "every %u hours", ...).
QString IntervalText(std::int64_t seconds);
// The same without "every": "1 hour", "90 minutes", "2 days".
QString DurationText(std::int64_t seconds);

// Lists joined with ", " (Algorithm 3 of the task descriptions).
QString DaysOfWeekText(std::uint32_t days);     // bit 0 Sunday .. bit 6 Saturday
QString WeeksOfMonthText(std::uint32_t weeks);  // bit 0 first .. bit 3 fourth, bit 4 last
QString DaysOfMonthText(std::uint32_t days);    // bit 0 day 1 .. bit 30 day 31, bit 31 last
QString MonthsText(std::uint32_t months);       // bit 0 January .. bit 11 December

}  // namespace sl
