/*
 * Computes the next start times of time triggers by stepping through calendar days in a count of
 * wall-clock seconds. ScheduleOf copies a trigger into a TTriggerSchedule. Each schedule gets a
 * TRunFinder that, for a given instant, scans candidate days with IsBaseDay and uses FirstRunOf to
 * find the earliest start or repetition after it. NextRuns keeps one finder per schedule and
 * repeatedly takes the smallest answer, moving its search point to that run, so the list comes out
 * ascending with no time twice.
 */
#include "scheduler/NextRuns.h"

#include "scheduler/WinTaskTrigger.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace sl {

namespace {

// Wall-clock seconds: days since the Julian epoch times 86400 plus the time of day, so
// that daylight-saving changes do not move runs.
using TWall = std::int64_t;
constexpr std::int64_t kDay = 86400;
// Schedules that never match (30 February, no days) end the search here.
constexpr std::int64_t kHorizonDays = 366 * 40;

TWall ToWall(const QDateTime& value) {
  // Milliseconds are dropped, and only the date and time fields are read, so the value's zone or
  // offset plays no part.
  return value.date().toJulianDay() * kDay + value.time().msecsSinceStartOfDay() / 1000;
}

QDateTime FromWall(TWall wall) {
  // Floor division keeps the time of day in 0..86399 for negative values, e.g. -1 gives day -1 and
  // 86399 seconds (23:59:59).
  const std::int64_t day = wall >= 0 ? wall / kDay : (wall - kDay + 1) / kDay;
  return QDateTime(QDate::fromJulianDay(day),
                   QTime::fromMSecsSinceStartOfDay(static_cast<int>((wall - day * kDay) * 1000)));
}

// Qt numbers Monday 1 to Sunday 7; modulo 7 makes Sunday 0, which IsBaseDay tests as bit 0 of
// DaysOfWeek.
int SundayBasedDay(const QDate& day) { return day.dayOfWeek() % 7; }

// The Julian day of the Sunday that opens the day's week.
qint64 WeekStart(const QDate& day) { return day.toJulianDay() - SundayBasedDay(day); }

class TRunFinder {
public:
  explicit TRunFinder(const TTriggerSchedule& schedule) : m_schedule(schedule) {
    // An invalid finder answers no run to every query; the remaining members are set only for
    // valid ones.
    m_valid = schedule.Enabled && schedule.Start.isValid() && IsTimeTrigger(schedule.Type);
    if (!m_valid) return;
    m_start = ToWall(schedule.Start);
    m_end = schedule.End.isValid() ? ToWall(schedule.End) : std::numeric_limits<TWall>::max();
    m_timeOfDay = m_start % kDay;
    m_startDay = m_start / kDay;
  }

  std::optional<TWall> After(TWall after) const {
    if (!m_valid || after >= m_end) return std::nullopt;
    const std::int64_t interval = m_schedule.Interval;
    const std::int64_t duration = m_schedule.Duration;
    // How far back a start can still repeat into the time after "after".
    std::int64_t firstDay = after / kDay;
    // Without a duration a repetition never ends, so every day back to the first start may still
    // hold one. With a duration only the last ceil(duration/86400) days can, e.g. 90000 seconds
    // reaches back two days.
    if (interval > 0) firstDay = duration > 0 ? firstDay - (duration + kDay - 1) / kDay : m_startDay;
    firstDay = std::max(firstDay, m_startDay);
    // The scan stops 40 years of days ahead or one day past the end day, whichever comes first.
    const std::int64_t lastDay = std::min(after / kDay + kHorizonDays, m_end / kDay + 1);
    std::optional<TWall> best;
    for (std::int64_t day = firstDay; day <= lastDay; ++day) {
      if (!IsBaseDay(m_schedule, QDate::fromJulianDay(day))) continue;
      const TWall base = day * kDay + m_timeOfDay;
      // Base days come in increasing order and every run is at or after its base, so once a base
      // is not earlier than the best run, no later day can beat it.
      if (best && base >= *best) break;  // later starts give later runs
      const std::optional<TWall> run = FirstRunOf(base, after);
      if (run && (!best || *run < *best)) best = run;
      // The first base later than after is itself a run, and every later day gives a later one.
      if (base > after) break;
    }
    // Runs must satisfy start <= t < end; a repetition that lands at or after End is dropped here.
    if (best && (*best >= m_end || *best < m_start)) return std::nullopt;
    return best;
  }

private:
  // The first run of the start base later than after.
  std::optional<TWall> FirstRunOf(TWall base, TWall after) const {
    // A base later than after is itself the first run.
    if (base > after) return base;
    const std::int64_t interval = m_schedule.Interval;
    if (interval <= 0) return std::nullopt;
    // k is the smallest number of intervals that passes after: base 10:00, after 10:16:40 and
    // interval 900 give k = 1000/900 + 1 = 2 and the run 10:30.
    const std::int64_t k = (after - base) / interval + 1;
    // The repetition stops once k intervals reach the duration, so duration 3600 with interval 900
    // allows only base+900, base+1800 and base+2700.
    if (m_schedule.Duration > 0 && k * interval >= m_schedule.Duration) return std::nullopt;
    return base + k * interval;
  }

  // Refers to the caller's schedule, which must therefore outlive the finder.
  const TTriggerSchedule& m_schedule;
  bool m_valid = false;
  TWall m_start = 0;
  TWall m_end = 0;
  std::int64_t m_timeOfDay = 0;
  std::int64_t m_startDay = 0;
};

}  // namespace

bool IsTimeTrigger(TWinTaskTriggerType type) {
  return type == ttTime || type == ttDaily || type == ttWeekly || type == ttMonthly || type == ttMonthlyDow;
}

bool IsBaseDay(const TTriggerSchedule& schedule, const QDate& day) {
  const QDate startDay = schedule.Start.date();
  if (day < startDay) return false;
  // Bit 0 of MonthsOfYear stands for January.
  const int monthBit = 1 << (day.month() - 1);
  switch (schedule.Type) {
    case ttTime: return day == startDay;
    // Days are counted from the start date, e.g. DaysInterval 3 with a start on the 1st matches
    // the 1st, 4th, 7th and so on.
    case ttDaily: return startDay.daysTo(day) % std::max(1, schedule.DaysInterval) == 0;
    case ttWeekly: {
      // Weeks are counted between the Sundays that open them, so a Wednesday start and the
      // following Monday are one week apart.
      const qint64 week = (WeekStart(day) - WeekStart(startDay)) / 7;
      return week % std::max(1, schedule.WeeksInterval) == 0 && (schedule.DaysOfWeek & (1u << SundayBasedDay(day)));
    }
    case ttMonthly: {
      if (!(schedule.MonthsOfYear & monthBit)) return false;
      // Bit d-1 of DaysOfMonth stands for day d; bit 31 matches the month's last day, whatever its
      // number.
      const bool last = (schedule.DaysOfMonth & 0x80000000u) && day.day() == day.daysInMonth();
      return last || (schedule.DaysOfMonth & (1u << (day.day() - 1)));
    }
    case ttMonthlyDow: {
      if (!(schedule.MonthsOfYear & monthBit) || !(schedule.DaysOfWeek & (1u << SundayBasedDay(day)))) return false;
      const int week = (day.day() - 1) / 7;  // 0..4; the fifth partial week has no bit
      const bool inWeek = week < 4 && (schedule.WeeksOfMonth & (1u << week));
      // Bit 4 matches the last seven days; day 30 of a 31-day month (week index 4, no bit of its
      // own) matches only through it.
      const bool inLast = (schedule.WeeksOfMonth & 0x10u) && day.day() > day.daysInMonth() - 7;
      return inWeek || inLast;
    }
    default: return false;
  }
}

TTriggerSchedule ScheduleOf(const TWinTaskTrigger& trigger) {
  TTriggerSchedule schedule;
  schedule.Type = trigger.TriggerType();
  schedule.Enabled = trigger.Enabled();
  schedule.Start = trigger.StartTime();
  schedule.End = trigger.EndTime();
  schedule.Interval = trigger.Interval();
  schedule.Duration = trigger.Duration();
  // Intervals below 1 become 1.
  schedule.DaysInterval = std::max(1, trigger.DaysInterval());
  schedule.WeeksInterval = std::max(1, trigger.WeeksInterval());
  schedule.DaysOfWeek = trigger.DaysOfWeek();
  schedule.WeeksOfMonth = trigger.WeeksOfMonth();
  schedule.DaysOfMonth = trigger.DaysOfMonth();
  schedule.MonthsOfYear = trigger.MonthsOfYear();
  return schedule;
}

QList<QDateTime> NextRuns(const TTriggerSchedule& schedule, const QDateTime& after, int count) {
  return NextRuns(std::vector<TTriggerSchedule>{schedule}, after, count);
}

QList<QDateTime> NextRuns(const std::vector<TTriggerSchedule>& schedules, const QDateTime& after, int count) {
  QList<QDateTime> runs;
  // An invalid after, or a count of zero or less, gives an empty list.
  if (!after.isValid()) return runs;
  std::vector<TRunFinder> finders;
  finders.reserve(schedules.size());
  for (const TTriggerSchedule& schedule : schedules) finders.emplace_back(schedule);
  TWall from = ToWall(after);
  while (static_cast<int>(runs.size()) < count) {
    std::optional<TWall> next;
    for (const TRunFinder& finder : finders) {
      const std::optional<TWall> run = finder.After(from);
      if (run && (!next || *run < *next)) next = run;
    }
    if (!next) break;
    runs.append(FromWall(*next));
    // Searching again strictly after the run just taken makes runs of several schedules at the
    // same second appear once.
    from = *next;
  }
  return runs;
}

QDateTime NextRun(const std::vector<TTriggerSchedule>& schedules, const QDateTime& after) {
  const QList<QDateTime> runs = NextRuns(schedules, after, 1);
  return runs.isEmpty() ? QDateTime() : runs.first();
}

}  // namespace sl
