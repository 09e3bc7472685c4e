/*
 * Converts between the schedule page's values and one task trigger. ReadTrigger refuses trigger
 * types the page cannot show, then fills the start time, the advanced settings and the fields of
 * the trigger's type. WriteTrigger goes the other way and writes the fields of whatever type the
 * trigger already has, with the start rounded to the minute. Weekday sets are converted between
 * the page's Monday-first order and the trigger's Sunday-first order each time they cross, and
 * empty bit sets are replaced by their first entry before writing.
 */
#include "scheduler/WizardSchedule.h"

#include "common/Translation.h"
#include "scheduler/WinTaskConsts.h"
#include "scheduler/WinTaskTrigger.h"

namespace sl {

// Example: Monday-first 0x41 (Monday and Sunday) gives (0x82 & 0x7E) | 1 = 0x03, which is Sunday
// at bit 0 and Monday at bit 1.
std::uint32_t SundayFirstDays(std::uint32_t mondayFirst) {
  // Monday..Saturday move up one bit, Sunday (bit 6) becomes bit 0.
  return ((mondayFirst << 1) & 0x7E) | ((mondayFirst >> 6) & 1);
}

// This is the inverse of SundayFirstDays, so Sunday-first 0x03 gives 0x01 | 0x40 = 0x41. Bits
// above bit 6 are dropped.
std::uint32_t MondayFirstDays(std::uint32_t sundayFirst) {
  return ((sundayFirst >> 1) & 0x3F) | ((sundayFirst & 1) << 6);
}

std::uint32_t KeepOneTicked(std::uint32_t bits) { return bits == 0 ? 1 : bits; }

// Monthly splits on ByWeekday. ceDaily and any value not listed give ttDaily.
TWinTaskTriggerType CycleTriggerType(const TWizardSchedule& s) {
  switch (s.Cycle) {
    case ceWeekly: return ttWeekly;
    case ceMonthly: return s.ByWeekday ? ttMonthlyDow : ttMonthly;
    case ceOnce: return ttTime;
    case ceLogon: return ttLogon;
    case ceWakeUp: return ttEvent;
    default: return ttDaily;
  }
}

namespace {

// Only an expiry still in the future counts. It is widened to 23:59:59 of its day. An absent or
// past expiry is unticked, and the proposed date becomes one year after registration (or now) less
// one second. The trigger holds seconds and the page holds minutes, so integer division drops the
// remainder: 90 s becomes 1 minute. When nothing repeats, the minute fields keep their previous
// values.
void ReadAdvanced(const TWinTaskTrigger& t, const QDateTime& now, const QDateTime& registered, TAdvancedSettings& adv) {
  const QDateTime end = t.EndTime();
  adv.UseEndDate = end.isValid() && end > now;
  if (adv.UseEndDate)
    adv.EndDate = QDateTime(end.date(), QTime(23, 59, 59));
  else
    adv.EndDate = (registered.isValid() ? registered : now).addDays(366).addSecs(-1);
  adv.RepeatTask = t.Interval() > 0;
  if (adv.RepeatTask) {
    adv.MinutesInterval = static_cast<int>(t.Interval() / 60);
    adv.MinutesDuration = static_cast<int>(t.Duration() / 60);
  }
  adv.StopEndDuration = t.StopAtDurationEnd();
  adv.UseLimit = t.ExecutionTimeLimit() > 0;
  if (adv.UseLimit) adv.MinutesLimit = static_cast<int>(t.ExecutionTimeLimit() / 60);
}

// A zero or negative delay leaves value untouched, so the page's earlier default (30 s) stays
// ready for when the box is ticked.
void ReadDelay(qint64 seconds, bool& use, qint64& value) {
  use = seconds > 0;
  if (use) value = seconds;
}

}  // namespace

// A logon trigger without a user id is refused like any type outside the listed ones.
bool ReadTrigger(const TWinTaskTrigger& t, const QDateTime& now, const QDateTime& registered, TWizardSchedule& s,
                 QString& unsupportedType) {
  const TWinTaskTriggerType type = t.TriggerType();
  const bool supported = type == ttEvent || type == ttTime || type == ttDaily || type == ttWeekly ||
                         type == ttMonthly || type == ttMonthlyDow || (type == ttLogon && !t.LogonUserId().isEmpty());
  if (!supported) {
    unsupportedType = TriggerTypeText(type);
    return false;
  }
  s.Enabled = t.Enabled();
  const QDateTime start = t.StartTime();
  if (start.isValid()) {
    s.Start = start;
  } else {
    // A missing start proposes now, cut to the minute. It clears Activate, so WriteTrigger writes
    // no start back for event or logon triggers. Activate is only cleared here, never set.
    s.Start = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    s.Activate = false;
  }
  ReadAdvanced(t, now, registered, s.AdvSet);
  switch (type) {
    case ttEvent:
      s.Cycle = ceWakeUp;
      s.Query = t.Subscription();
      ReadDelay(t.Delay(), s.UseDelay, s.Delay);
      break;
    case ttTime:
      s.Cycle = ceOnce;
      ReadDelay(t.RandomDelay(), s.UseRandomDelay, s.RandomDelay);
      break;
    case ttDaily:
      s.Cycle = ceDaily;
      // An interval of 0 or 1 counts as every day, and only 2 or more is copied.
      s.EveryDay = t.DaysInterval() < 2;
      if (!s.EveryDay) s.DaysInterval = t.DaysInterval();
      break;
    case ttWeekly:
      s.Cycle = ceWeekly;
      s.WeeksInterval = t.WeeksInterval();
      s.WeekDays = MondayFirstDays(t.DaysOfWeek());
      break;
    case ttMonthly:
      s.Cycle = ceMonthly;
      s.ByWeekday = false;
      s.MonthDays = t.DaysOfMonth();
      s.Months = t.MonthsOfYear();
      break;
    case ttMonthlyDow:
      s.Cycle = ceMonthly;
      s.ByWeekday = true;
      s.MonthWeeks = t.WeeksOfMonth();
      s.MonthWeekDays = MondayFirstDays(t.DaysOfWeek());
      s.Months = t.MonthsOfYear();
      break;
    default:  // logon of a user
      s.Cycle = ceLogon;
      s.LogonUser = t.LogonUserId();
      ReadDelay(t.Delay(), s.UseDelay, s.Delay);
      break;
  }
  return true;
}

// Adding 30 seconds and then dropping seconds and milliseconds rounds to the nearest minute:
// 10:15:29 becomes 10:15, and 10:15:30 becomes 10:16.
QDateTime StartBoundary(const QDateTime& start) {
  const QDateTime rounded = start.addSecs(30);
  return QDateTime(rounded.date(), QTime(rounded.time().hour(), rounded.time().minute()));
}

void WriteTrigger(const TWizardSchedule& s, TWinTaskTrigger& t) {
  const TAdvancedSettings& adv = s.AdvSet;
  const QDateTime start = StartBoundary(s.Start);
  t.SetEnabled(s.Enabled);
  // Compared with the start being written, so that an expiry never lies before it.
  if (!adv.UseEndDate)
    t.SetEndTime(QDateTime());
  else
    t.SetEndTime(adv.EndDate <= start ? start.addSecs(60) : adv.EndDate);
  // Stopping at the end of the duration is written only while repetition is on, and interval and
  // duration become 0 otherwise.
  t.SetStopAtDurationEnd(adv.RepeatTask && adv.StopEndDuration);
  t.SetInterval(adv.RepeatTask ? qint64(adv.MinutesInterval) * 60 : 0);
  t.SetDuration(adv.RepeatTask ? qint64(adv.MinutesDuration) * 60 : 0);
  t.SetExecutionTimeLimit(adv.UseLimit ? qint64(adv.MinutesLimit) * 60 : 0);
  // Every type except event and logon always gets the rounded start. Those two get it only when
  // Activate is set and are cleared otherwise.
  bool startSet = true;
  switch (t.TriggerType()) {
    case ttTime: t.SetRandomDelay(s.UseRandomDelay ? s.RandomDelay : 0); break;
    case ttDaily: t.SetDaysInterval(s.EveryDay ? 1 : s.DaysInterval); break;
    case ttWeekly:
      t.SetWeeksInterval(s.WeeksInterval);
      t.SetDaysOfWeek(SundayFirstDays(KeepOneTicked(s.WeekDays)));
      break;
    case ttMonthly:
      t.SetDaysOfMonth(KeepOneTicked(s.MonthDays));
      t.SetMonthsOfYear(KeepOneTicked(s.Months));
      break;
    case ttMonthlyDow:
      t.SetWeeksOfMonth(KeepOneTicked(s.MonthWeeks));
      t.SetDaysOfWeek(SundayFirstDays(KeepOneTicked(s.MonthWeekDays)));
      t.SetMonthsOfYear(KeepOneTicked(s.Months));
      break;
    case ttEvent:
    case ttLogon:
      if (t.TriggerType() == ttEvent) t.SetSubscription(s.Query);
      if (t.TriggerType() == ttLogon) t.SetLogonUserId(s.LogonUser);
      startSet = s.Activate;
      t.SetDelay(s.UseDelay ? s.Delay : 0);
      break;
    default: break;
  }
  t.SetStartTime(startSet ? start : QDateTime());
}

// A negative index means a trigger not yet added. From the fourth on, the number is followed by
// "th ", so index 10 gives "11th Schedule".
QString TriggerTitle(int triggerIndex) {
  if (triggerIndex < 0) return UnitsTr("New schedule");
  const int number = triggerIndex + 1;
  QString ordinal;
  switch (number) {
    case 1: ordinal = UnitsTr("1st "); break;
    case 2: ordinal = UnitsTr("2nd "); break;
    case 3: ordinal = UnitsTr("3rd "); break;
    default: ordinal = QString::number(number) + UnitsTr("th "); break;
  }
  return ordinal + UnitsTr("Schedule");
}

}  // namespace sl
