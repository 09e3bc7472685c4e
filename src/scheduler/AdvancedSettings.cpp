/*
 * Converts the minutes and seconds stored in a schedule's advanced settings into what a number
 * field shows (unit, value, largest value, step of the buttons) and back again. The *Shown
 * functions choose the unit from a stored value, the *AfterUnitChange functions give the starting
 * value for a unit picked by hand, and UnitMinutes and UnitSeconds turn a field back into the
 * stored number. Unit names, the default expiry and the error-kind bits and texts complete the
 * set.
 */
#include "scheduler/AdvancedSettings.h"

#include "common/Translation.h"

namespace sl {

TUnitValue RepetitionAfterUnitChange(TTimeUnit unit) {
  if (unit == tuHours) return {tuHours, 1, 167, 1};
  return {tuMinutes, 30, 1439, 10};
}

TUnitValue RepetitionShown(int minutes) {
  // Example: 120 minutes show as 2 hours, while 90 minutes stay 90 minutes.
  if (minutes % 60 == 0) return {tuHours, minutes / 60, 167, 1};
  return {tuMinutes, minutes, 1439, 10};
}

TUnitValue LimitAfterUnitChange(TTimeUnit unit) {
  if (unit == tuDays) return {tuDays, 3, 3650, 1};
  if (unit == tuHours) return {tuHours, 6, 167, 1};
  return {tuMinutes, 30, 1439, 10};
}

TUnitValue LimitShown(int minutes) {
  // Examples: 4320 minutes show as 3 days; 10090 is not whole days but at least a week, and shows
  // 10090 / 1440 = 7 days.
  if (minutes % 1440 == 0 || minutes >= 10080) return {tuDays, minutes / 1440, 365, 1};
  // Examples: 90 minutes stay minutes; 1500 is not whole hours but is at least a day, and shows
  // 1500 / 60 = 25 hours.
  if (minutes % 60 != 0 && minutes < 1440) return {tuMinutes, minutes, 1439, 10};
  return {tuHours, minutes / 60, 167, 1};
}

int UnitMinutes(int value, TTimeUnit unit) {
  switch (unit) {
    case tuDays: return value * 1440;
    case tuHours: return value * 60;
    // Seconds are divided with the remainder dropped: 90 seconds give 1 minute.
    case tuSeconds: return value / 60;
    case tuMinutes: break;
  }
  return value;
}

TUnitValue DelayShown(qint64 seconds) {
  // Examples: 7200 seconds show as 2 hours, 45000 (at least 12 hours) as 12 hours, 90 as 90
  // seconds, 1860 as 31 minutes.
  if (seconds % 3600 == 0 || seconds >= 43200) return {tuHours, static_cast<int>(seconds / 3600), 24, 1};
  if (seconds % 60 != 0 && seconds < 1800) return {tuSeconds, static_cast<int>(seconds), 599, 1};
  return {tuMinutes, static_cast<int>(seconds / 60), 719, 1};
}

TUnitValue DelayAfterUnitChange(TTimeUnit unit) {
  if (unit == tuHours) return {tuHours, 1, 24, 1};
  if (unit == tuSeconds) return {tuSeconds, 30, 599, 1};
  return {tuMinutes, 1, 719, 1};
}

qint64 UnitSeconds(int value, TTimeUnit unit) {
  switch (unit) {
    // The value is widened to qint64 before multiplying, so large day counts do not overflow int.
    case tuDays: return qint64(value) * 86400;
    case tuHours: return qint64(value) * 3600;
    case tuMinutes: return qint64(value) * 60;
    case tuSeconds: break;
  }
  return value;
}

QString DelayUnitText(TTimeUnit unit) {
  switch (unit) {
    case tuHours: return UnitsTr("hour(s)");
    case tuSeconds: return UnitsTr("seconds(s)");
    default: return UnitsTr("minute(s)");
  }
}

QString AdvancedUnitText(TTimeUnit unit) {
  switch (unit) {
    case tuDays: return UnitsTr("day(s)");
    case tuHours: return UnitsTr("hour(s)");
    default: return UnitsTr("minute(s)");
  }
}

QString UnitHint(const QString& unitText) { return UnitsTr("Number of ") + unitText; }

QDateTime DefaultExpiry(const QDate& today) {
  // The year length comes from today's year: from a day in a leap year the expiry is 366 days
  // later.
  return QDateTime(today.addDays(QDate::isLeapYear(today.year()) ? 366 : 365), QTime(12, 0));
}

// Index 0 to kErrorKindCount - 1 gives the bits 1, 2, 4, 8 and 16.
int ErrorKindBit(int index) { return 1 << index; }

QString ErrorKindText(int index) {
  switch (index) {
    case 0: return UnitsTr("Task file not found");
    case 1: return UnitsTr("Destination not accessible");
    case 2: return UnitsTr("Source directory not found");
    case 3: return UnitsTr("Invalid task configuration");
    // Every index outside 0 to 3 gets the text of the last kind.
    default: return UnitsTr("Other errors during backup");
  }
}

}  // namespace sl
