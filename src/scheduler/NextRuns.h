#pragma once
// When time triggers start their task: local wall-clock times, time-zone suffixes ignored.
// Weeks begin on Sunday and the week that holds the start is week 0; week n of a month is
// days 7n-6..7n and the last week its last seven days; days a month lacks are skipped.
// A repetition repeats each start b at b + k*interval while k*interval < duration (no
// duration: without end). Every run t satisfies start <= t < end. Random delays are not
// part of the times; disabled triggers have no runs.
#include "scheduler/WinTaskTypes.h"

#include <QDateTime>
#include <QList>
#include <cstdint>
#include <vector>

namespace sl {

class TWinTaskTrigger;

// A trigger's schedule in plain values.
struct TTriggerSchedule {
  TWinTaskTriggerType Type = ttTime;
  bool Enabled = true;
  QDateTime Start;            // invalid: no start boundary (no runs)
  QDateTime End;              // invalid: no end
  std::int64_t Interval = 0;  // repetition, seconds
  std::int64_t Duration = 0;
  int DaysInterval = 1;
  int WeeksInterval = 1;
  std::uint32_t DaysOfWeek = 0;
  std::uint32_t WeeksOfMonth = 0;
  std::uint32_t DaysOfMonth = 0;
  std::uint32_t MonthsOfYear = 0;
};

TTriggerSchedule ScheduleOf(const TWinTaskTrigger& trigger);
// One time, daily, weekly, monthly and monthly by weekday.
bool IsTimeTrigger(TWinTaskTriggerType type);

// Up to count runs later than after, in order (equal times from several triggers once).
QList<QDateTime> NextRuns(const TTriggerSchedule& schedule, const QDateTime& after, int count);
QList<QDateTime> NextRuns(const std::vector<TTriggerSchedule>& schedules, const QDateTime& after, int count);
// The first run later than after; invalid when there is none.
QDateTime NextRun(const std::vector<TTriggerSchedule>& schedules, const QDateTime& after);

// Whether day is a day on which the trigger starts (before repetitions).
bool IsBaseDay(const TTriggerSchedule& schedule, const QDate& day);

}  // namespace sl
