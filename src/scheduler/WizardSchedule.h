#pragma once
// The wizard's schedule page: what it shows of one trigger, read from the trigger and
// written back into it. Weekday lists are Monday-first here (bit 0 Monday .. bit 6 Sunday),
// as the page shows them; the trigger's bit sets are Sunday-first.
#include "scheduler/AdvancedSettings.h"
#include "scheduler/WinTaskTypes.h"

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace sl {

class TWinTaskTrigger;

// Entries of "Perform this task:".
enum TCycleEntry { ceDaily, ceWeekly, ceMonthly, ceOnce, ceLogon, ceWakeUp };

struct TWizardSchedule {
  int Cycle = ceDaily;
  bool Enabled = true;
  QDateTime Start;  // the start date and time shared by every sub-page
  bool EveryDay = true;
  int DaysInterval = 2;
  int WeeksInterval = 1;
  std::uint32_t WeekDays = 1;       // Monday-first
  bool ByWeekday = false;           // monthly "On:" rather than "Days:"
  std::uint32_t MonthDays = 0;      // bit 0 day 1 .. bit 30 day 31, bit 31 last day
  std::uint32_t MonthWeeks = 0;     // bit 0 first .. bit 4 last week
  std::uint32_t MonthWeekDays = 0;  // Monday-first
  std::uint32_t Months = 0xFFF;
  bool UseRandomDelay = false;
  qint64 RandomDelay = 30;  // seconds
  bool Activate = true;     // event and logon: the start date and time apply
  bool UseDelay = false;
  qint64 Delay = 30;  // seconds
  QString Query;      // event query of the wake-up trigger
  QString LogonUser;
  TAdvancedSettings AdvSet;

  bool operator==(const TWizardSchedule&) const = default;
};

std::uint32_t SundayFirstDays(std::uint32_t mondayFirst);
std::uint32_t MondayFirstDays(std::uint32_t sundayFirst);
// At least one month and one weekday stay ticked: an empty set becomes its first entry.
std::uint32_t KeepOneTicked(std::uint32_t bits);

// The trigger type the page stands for.
TWinTaskTriggerType CycleTriggerType(const TWizardSchedule& schedule);

// Reads trigger into schedule (start, expiry, repetition and limit, and what its type
// has). A trigger the page cannot show gives false and the text of its type.
bool ReadTrigger(const TWinTaskTrigger& trigger, const QDateTime& now, const QDateTime& registered,
                 TWizardSchedule& schedule, QString& unsupportedType);
// Writes schedule into a trigger of CycleTriggerType(schedule).
void WriteTrigger(const TWizardSchedule& schedule, TWinTaskTrigger& trigger);

// The start boundary: the page's date and time rounded to the whole minute.
QDateTime StartBoundary(const QDateTime& start);
// "New schedule" for a new trigger, else "1st Schedule", "2nd Schedule", ... for index 0, 1, ...
QString TriggerTitle(int triggerIndex);

}  // namespace sl
