/*
 * Converts between the scheduler's text forms and program values: ISO 8601 durations and seconds,
 * task time stamps and QDateTime, and seconds or bit sets and translated display texts. The two
 * parsers walk the text one character at a time and skip what they cannot use. They return 0 or an
 * invalid QDateTime instead of failing. Display texts go through UnitsTr, QLocale and the
 * program's locale formats, so they follow the current translation and locale.
 */
#include "scheduler/TaskEncodings.h"

#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "platform/Clock.h"
#include "scheduler/WinTaskConsts.h"

#include <QLocale>
#include <QStringList>

#include <cstdlib>
#include <functional>

namespace sl {

// Example: 90061 gives days 1 and rest 3661, which becomes 1 hour, 1 minute and 1 second, so
// "P1DT1H1M1S". Exactly 86400 leaves rest 0 and gives "P1D", without "T".
QString SecondsToDuration(std::int64_t seconds) {
  if (seconds <= 0) return QString();
  const std::int64_t days = seconds / 86400;
  const std::int64_t rest = seconds % 86400;
  QString text = QStringLiteral("P");
  if (days > 0) text += QString::number(days) + u'D';
  if (rest > 0) {
    text += u'T';
    if (rest / 3600 > 0) text += QString::number(rest / 3600) + u'H';
    if (rest / 60 % 60 > 0) text += QString::number(rest / 60 % 60) + u'M';
    if (rest % 60 > 0) text += QString::number(rest % 60) + u'S';
  }
  return text;
}

// Each digit run is added when the unit letter that follows it is reached. A letter that is
// invalid where it stands (M before T, or Y) has unit 0, so its number is dropped: "P1Y2D" gives
// 172800. "PT1H30M" gives 3600 + 1800 = 5400.
std::int64_t DurationToSeconds(const QString& duration) {
  const QString text = duration.trimmed().toUpper();
  if (!text.startsWith(u'P')) return 0;
  std::int64_t total = 0;
  bool timePart = false;
  std::int64_t number = 0;
  bool haveNumber = false;
  bool fraction = false;
  // Digits stop being added once number reaches kLimit, so a long digit run cannot overflow
  // number.
  constexpr std::int64_t kLimit = std::int64_t(1) << 40;  // far beyond any schedule
  for (qsizetype i = 1; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isDigit() && c.unicode() < 128) {
      if (!fraction && number < kLimit) number = number * 10 + (c.unicode() - '0');
      haveNumber = true;
      continue;
    }
    if (c == u'.' || c == u',') {
      // Digits after the separator are not added: "P1.5D" gives 86400.
      fraction = true;  // fractions of a unit are dropped
      continue;
    }
    std::int64_t unit = 0;
    if (c == u'T') {
      timePart = true;
    } else if (c == u'W' && !timePart) {
      unit = 7 * 86400;
    } else if (c == u'D' && !timePart) {
      unit = 86400;
    } else if (c == u'H' && timePart) {
      unit = 3600;
    } else if (c == u'M' && timePart) {
      unit = 60;
    } else if (c == u'S' && timePart) {
      unit = 1;
    }
    if (haveNumber) total += number * unit;
    number = 0;
    haveNumber = false;
    fraction = false;
  }
  return total;
}

// The offset comes from platform::Now(), not from value, so it is the offset in force today.
// Example: -16200 s gives 270 minutes, so "-04:30".
QString DateTimeToTaskTime(const QDateTime& value, bool timeZone) {
  if (!value.isValid()) return QString();
  QString text = value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
  if (timeZone) {
    const int offset = platform::Now().offsetFromUtc();
    if (offset == 0) {
      text += u'Z';
    } else {
      const int minutes = std::abs(offset) / 60;
      text += QStringLiteral("%1%2:%3")
                  .arg(QChar(offset < 0 ? u'-' : u'+'))
                  .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                  .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
  }
  return text;
}

// Collects up to six runs of ASCII digits, whatever lies between them. Each run stops growing once
// it reaches 100000, so it cannot overflow int. Three numbers are enough, and the time is then
// midnight. A text with fewer than six numbers is used up by the loop, so it never reports a zone.
// The result is built from date and time alone, in local time.
QDateTime TaskTimeToDateTime(const QString& text, bool* timeZone) {
  if (timeZone) *timeZone = false;
  int numbers[6] = {0, 0, 0, 0, 0, 0};
  int found = 0;
  qsizetype i = 0;
  const qsizetype length = text.size();
  while (i < length && found < 6) {
    if (!(text[i].isDigit() && text[i].unicode() < 128)) {
      ++i;
      continue;
    }
    int value = 0;
    while (i < length && text[i].isDigit() && text[i].unicode() < 128) {
      if (value < 100000) value = value * 10 + (text[i].unicode() - '0');
      ++i;
    }
    numbers[found++] = value;
  }
  if (found < 3) return QDateTime();
  // Fractions of a second belong to the time; what follows them is the zone.
  if (i < length && text[i] == u'.') {
    ++i;
    while (i < length && text[i].isDigit()) ++i;
  }
  if (timeZone && !text.mid(i).trimmed().isEmpty()) *timeZone = true;
  const QDate date(numbers[0], numbers[1], numbers[2]);
  const QTime time(numbers[3], numbers[4], numbers[5]);
  if (!date.isValid() || !time.isValid()) return QDateTime();
  return QDateTime(date, time);
}

QString TaskTimeText(const QDateTime& value) {
  // Values before the year 2000 are shown as empty.
  if (!value.isValid() || value.date() < QDate(2000, 1, 1)) return QString();
  const TLocaleFormats& formats = ProgramInfo().LocaleFormats;
  return value.toString(formats.DateFormat + u' ' + formats.LongTimeFormat);
}

QString IsoTimeText(const QDateTime& value) {
  return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) : QString();
}

namespace {

// one and many are untranslated texts marked with UnitsN. They are translated with UnitsTr only
// when used, and many carries the %u for the count.
struct TUnitTexts {
  std::int64_t seconds;
  const char* one;
  const char* many;
};

// Largest unit first.
const TUnitTexts kIntervalUnits[] = {
    {86400, UnitsN("every day"), UnitsN("every %u days")},
    {3600, UnitsN("every hour"), UnitsN("every %u hours")},
    {60, UnitsN("every minute"), UnitsN("every %u minutes")},
    {1, UnitsN("every second"), UnitsN("every %u seconds")},
};
const TUnitTexts kDurationUnits[] = {
    {86400, UnitsN("1 day"), UnitsN("%u days")},
    {3600, UnitsN("1 hour"), UnitsN("%u hours")},
    {60, UnitsN("1 minute"), UnitsN("%u minutes")},
    {1, UnitsN("1 second"), UnitsN("%u seconds")},
};

// Tries the units from largest to smallest; the first that divides exactly wins. Example: for
// 5400, 5400 % 86400 and 5400 % 3600 are not 0, but 5400 % 60 is, so the result is 90 with the
// minutes plural. Every positive value divides by 1, so the final line is reached only for zero or
// negative seconds, which read as 0 of the smallest unit.
QString UnitText(std::int64_t seconds, const TUnitTexts (&units)[4]) {
  for (const TUnitTexts& unit : units) {
    if (seconds <= 0 || seconds % unit.seconds != 0) continue;
    const std::int64_t count = seconds / unit.seconds;
    return count == 1 ? UnitsTr(unit.one) : SafeFormat(UnitsTr(unit.many), {QVariant::fromValue<qulonglong>(count)});
  }
  return SafeFormat(UnitsTr(units[3].many), {QVariant::fromValue<qulonglong>(0)});
}

// Bits are listed from bit 0 upward, and only the lowest count bits are looked at. 1u keeps bit 31
// unsigned when count is 32.
QString JoinBits(std::uint32_t bits, int count, const std::function<QString(int)>& text) {
  QStringList parts;
  for (int bit = 0; bit < count; ++bit)
    if (bits & (1u << bit)) parts.append(text(bit));
  return parts.join(QStringLiteral(", "));
}

}  // namespace

QString IntervalText(std::int64_t seconds) { return UnitText(seconds, kIntervalUnits); }

QString DurationText(std::int64_t seconds) { return UnitText(seconds, kDurationUnits); }

// bit 0 maps to Qt's day 7 (Sunday), and bits 1..6 map to Monday..Saturday unchanged.
QString DaysOfWeekText(std::uint32_t days) {
  // Qt counts Monday 1 .. Sunday 7; the bits count Sunday 0 .. Saturday 6.
  return JoinBits(days, 7, [](int bit) { return QLocale().dayName(bit == 0 ? 7 : bit, QLocale::LongFormat); });
}

QString WeeksOfMonthText(std::uint32_t weeks) {
  return JoinBits(weeks, 5, [](int bit) { return WeekOfMonthText(bit); });
}

QString DaysOfMonthText(std::uint32_t days) {
  // Bit 31 has no day number; it uses the week-of-month text for index 4, the same text
  // WeeksOfMonthText gives for its last bit.
  return JoinBits(days, 32, [](int bit) { return bit == 31 ? WeekOfMonthText(4) : QString::number(bit + 1); });
}

QString MonthsText(std::uint32_t months) {
  // QLocale numbers months from 1, so bit 0 is January.
  return JoinBits(months, 12, [](int bit) { return QLocale().monthName(bit + 1, QLocale::LongFormat); });
}

}  // namespace sl
