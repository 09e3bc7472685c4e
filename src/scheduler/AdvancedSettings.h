#pragma once
// The advanced settings of a schedule (expiry, repetition, run-time limit, missed starts,
// power and network), the units in which their number fields show minutes and seconds,
// and the error kinds on which the action after a backup is left out.
#include <QDateTime>
#include <QString>

namespace sl {

struct TAdvancedSettings {
  bool UseEndDate = false;
  bool RepeatTask = false;
  bool StopEndDuration = false;
  bool UseLimit = false;
  bool ReRun = false;
  bool PowerOnly = true;
  bool StopBattery = true;
  bool WakeUp = false;
  bool NetworkOnly = false;
  QDateTime EndDate;
  int MinutesLimit = 4320;
  int MinutesInterval = 60;
  int MinutesDuration = 480;

  bool operator==(const TAdvancedSettings&) const = default;
};

enum TTimeUnit { tuDays, tuHours, tuMinutes, tuSeconds };

// A number field: its value in a unit, the largest value and the step of its buttons.
struct TUnitValue {
  TTimeUnit Unit = tuMinutes;
  int Value = 0;
  int Maximum = 0;
  int Step = 1;
  bool operator==(const TUnitValue&) const = default;
};

// Repetition interval and duration: hours when the minutes are whole hours, else minutes.
TUnitValue RepetitionShown(int minutes);
// Run-time limit: days when whole days or at least a week, minutes when not whole hours
// and below a day, otherwise hours.
TUnitValue LimitShown(int minutes);
// What a field shows after its unit was changed by hand.
TUnitValue RepetitionAfterUnitChange(TTimeUnit unit);
TUnitValue LimitAfterUnitChange(TTimeUnit unit);
// value in unit as minutes (days 1440, hours 60).
int UnitMinutes(int value, TTimeUnit unit);

// Delay and random delay of a schedule (seconds): hours when whole hours or at least 12
// hours, seconds when not whole minutes and below 30 minutes, otherwise minutes.
TUnitValue DelayShown(qint64 seconds);
TUnitValue DelayAfterUnitChange(TTimeUnit unit);
qint64 UnitSeconds(int value, TTimeUnit unit);

// Unit names of the delay fields ("hour(s)", "minute(s)", "seconds(s)") and of the
// advanced fields ("day(s)", "hour(s)", "minute(s)"); the fields' hint "Number of " + name.
QString DelayUnitText(TTimeUnit unit);
QString AdvancedUnitText(TTimeUnit unit);
QString UnitHint(const QString& unitText);

// The expiry shown while none is set: today plus a year (366 days in a leap year) at 12:00.
QDateTime DefaultExpiry(const QDate& today);

// Error kinds: bit 1 task file not found, 2 destination not accessible, 4 source directory
// not found, 8 invalid task configuration, 16 other errors during backup.
inline constexpr int kErrorKindCount = 5;
int ErrorKindBit(int index);
QString ErrorKindText(int index);

}  // namespace sl
