// Next runs per kind of trigger, and the same runs from systemd's own calendar on the
// OnCalendar lines the task's timer gets.
#include "scheduler/NextRuns.h"
#include "scheduler/TaskUnits.h"
#include "scheduler/WinTask.h"
#include "support/FakeTaskActivation.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

using namespace sl;

namespace {

// Parses ISO text that has no offset, so the result is a local time; expected runs are compared in
// this same ISO form.
QDateTime At(const char* text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); }

// One table row: a trigger of kind `type` that starts at `start` and is adjusted by `setup`, with
// the runs expected strictly after `from`, in order. An empty list means the trigger never runs.
struct TRunCase {
  const char* name;
  TWinTaskTriggerType type;
  const char* start;
  std::function<void(TWinTaskTrigger&)> setup;
  const char* from;
  QStringList runs;
};

// Rows feed both the NextRuns test and the systemd test, which reads the same runs back from the
// timer's OnCalendar lines. Day-of-week masks put Sunday at bit 0, which the expected runs bear
// out.
const TRunCase kCases[] = {
    {"every 3 days over month ends",
     ttDaily,
     "2025-01-29T08:00:00",
     [](TWinTaskTrigger& t) { t.SetDaysInterval(3); },
     "2025-02-20T00:00:00",
     {"2025-02-22T08:00:00", "2025-02-25T08:00:00", "2025-02-28T08:00:00", "2025-03-03T08:00:00"}},
    {"every 2 weeks, Monday and Thursday, from a Tuesday",
     ttWeekly,
     "2025-01-07T07:45:00",
     [](TWinTaskTrigger& t) {
       t.SetWeeksInterval(2);
       // Bits 1 and 4 are Monday and Thursday. The start is a Tuesday, so the Monday of its week
       // is already past and the first run is that Thursday. The next week is skipped, then both
       // days run again in the week after.
       t.SetDaysOfWeek(0x12);
     },
     "2025-01-01T00:00:00",
     {"2025-01-09T07:45:00", "2025-01-20T07:45:00", "2025-01-23T07:45:00", "2025-02-03T07:45:00"}},
    {"every week, Monday and Thursday",
     ttWeekly,
     "2025-01-07T07:45:00",
     [](TWinTaskTrigger& t) { t.SetDaysOfWeek(0x12); },
     "2025-01-01T00:00:00",
     {"2025-01-09T07:45:00", "2025-01-13T07:45:00", "2025-01-16T07:45:00", "2025-01-20T07:45:00"}},
    {"day 31 skips the short months",
     ttMonthly,
     "2025-01-01T10:00:00",
     [](TWinTaskTrigger& t) {
       // Bit n of the day mask is day n+1, so bit 30 is day 31 and months without a 31st give no
       // run. 0xFFF turns on all twelve months.
       t.SetDaysOfMonth(1u << 30);
       t.SetMonthsOfYear(0xFFF);
     },
     "2025-01-01T00:00:00",
     {"2025-01-31T10:00:00", "2025-03-31T10:00:00", "2025-05-31T10:00:00", "2025-07-31T10:00:00"}},
    {"29 February",
     ttMonthly,
     "2025-01-01T10:00:00",
     [](TWinTaskTrigger& t) {
       // Bit 28 is day 29 and 0x002 is February alone, so only leap years run. That gives two runs
       // four years apart.
       t.SetDaysOfMonth(1u << 28);
       t.SetMonthsOfYear(0x002);
     },
     "2025-01-01T00:00:00",
     {"2028-02-29T10:00:00", "2032-02-29T10:00:00"}},
    {"last day and day 1",
     ttMonthly,
     "2025-01-01T06:00:00",
     [](TWinTaskTrigger& t) {
       // The top bit means the last day of the month, here combined with day 1. 0x00A picks
       // February and April, so the last days are the 28th and the 30th.
       t.SetDaysOfMonth(0x80000001u);
       t.SetMonthsOfYear(0x00A);
     },
     "2025-01-01T00:00:00",
     {"2025-02-01T06:00:00", "2025-02-28T06:00:00", "2025-04-01T06:00:00", "2025-04-30T06:00:00"}},
    {"last Friday",
     ttMonthlyDow,
     "2025-01-01T21:30:00",
     [](TWinTaskTrigger& t) {
       // Weeks bit 4 means the last occurrence and days bit 5 is Friday, so each month runs on its
       // last Friday: the 31st in January, the 28th in February.
       t.SetWeeksOfMonth(0x10);
       t.SetDaysOfWeek(0x20);
       t.SetMonthsOfYear(0xFFF);
     },
     "2025-01-01T00:00:00",
     {"2025-01-31T21:30:00", "2025-02-28T21:30:00", "2025-03-28T21:30:00", "2025-04-25T21:30:00"}},
    {"second and last week, Sunday and Monday, January and February",
     ttMonthlyDow,
     "2025-01-01T09:00:00",
     [](TWinTaskTrigger& t) {
       // Bit 1 means the second occurrence of the weekday, not the second calendar week. January
       // begins on a Wednesday, yet its second Sunday is the 12th and its second Monday the 13th.
       // After February, the next run is in the following January.
       t.SetWeeksOfMonth(0x12);
       t.SetDaysOfWeek(0x03);
       t.SetMonthsOfYear(0x003);
     },
     "2025-01-01T00:00:00",
     {"2025-01-12T09:00:00", "2025-01-13T09:00:00", "2025-01-26T09:00:00", "2025-01-27T09:00:00", "2025-02-09T09:00:00",
      "2025-02-10T09:00:00", "2025-02-23T09:00:00", "2025-02-24T09:00:00", "2026-01-11T09:00:00"}},
    {"boundaries: start included, end excluded",
     ttDaily,
     "2025-03-01T08:00:00",
     [](TWinTaskTrigger& t) { t.SetEndTime(At("2025-03-04T08:00:00")); },
     "2025-02-01T00:00:00",
     {"2025-03-01T08:00:00", "2025-03-02T08:00:00", "2025-03-03T08:00:00"}},
    {"repetition past midnight",
     ttDaily,
     "2025-03-01T23:30:00",
     [](TWinTaskTrigger& t) {
       // Every 900 s for 3600 s from 23:30 gives 23:30, 23:45, 00:00 and 00:15. The end at 00:30
       // is excluded, and the repetition spills into the next day.
       t.SetInterval(900);
       t.SetDuration(3600);
     },
     "2025-03-01T00:00:00",
     {"2025-03-01T23:30:00", "2025-03-01T23:45:00", "2025-03-02T00:00:00", "2025-03-02T00:15:00",
      "2025-03-02T23:30:00"}},
    {"weekly repetition past midnight wraps to Sunday",
     ttWeekly,
     "2025-03-01T23:30:00",
     [](TWinTaskTrigger& t) {
       // 0x40 is Saturday. The half-hourly repetition over one hour crosses midnight, so its
       // second run falls on Sunday even though Sunday is not in the mask.
       t.SetDaysOfWeek(0x40);
       t.SetInterval(1800);
       t.SetDuration(3600);
     },
     "2025-03-01T00:00:00",
     {"2025-03-01T23:30:00", "2025-03-02T00:00:00", "2025-03-08T23:30:00", "2025-03-09T00:00:00"}},
    {"one time, repeated, random delay ignored",
     ttTime,
     "2025-03-01T10:00:00",
     [](TWinTaskTrigger& t) {
       // From 10:00, every 1200 s for 3600 s gives 10:00, 10:20 and 10:40; 11:00 is excluded. The
       // 600 s random delay does not shift the computed runs.
       t.SetInterval(1200);
       t.SetDuration(3600);
       t.SetRandomDelay(600);
     },
     "2025-01-01T00:00:00",
     {"2025-03-01T10:00:00", "2025-03-01T10:20:00", "2025-03-01T10:40:00"}},
    {"repetition without end",
     ttDaily,
     "2025-03-01T22:00:00",
     [](TWinTaskTrigger& t) {
       // With no duration, the 6-hour repetition never stops. From 22:00 it runs at 04:00, 10:00,
       // 16:00 and 22:00, including on the day the 2-day interval skips.
       t.SetDaysInterval(2);
       t.SetInterval(6 * 3600);
     },
     "2025-03-02T09:00:00",
     {"2025-03-02T10:00:00", "2025-03-02T16:00:00", "2025-03-02T22:00:00", "2025-03-03T04:00:00"}},
    {"disabled",
     ttDaily,
     "2025-03-01T08:00:00",
     [](TWinTaskTrigger& t) { t.SetEnabled(false); },
     "2025-01-01T00:00:00",
     {}},
    {"ended",
     ttDaily,
     "2025-03-01T08:00:00",
     [](TWinTaskTrigger& t) { t.SetEndTime(At("2025-03-01T08:00:00")); },
     "2025-01-01T00:00:00",
     {}},
};

// The start time is set before `setup`, so a row can still change any setting. The row's trigger
// is the task's only one, at index 0.
std::unique_ptr<TWinTask> TaskOf(const TRunCase& c) {
  auto task = std::make_unique<TWinTask>(std::make_shared<TTaskDefinition>());
  TWinTaskTrigger& trigger = *task->NewTrigger(c.type);
  trigger.SetStartTime(At(c.start));
  c.setup(trigger);
  return task;
}

// ISO strings make a mismatch print readable times.
QStringList Texts(const QList<QDateTime>& runs) {
  QStringList texts;
  for (const QDateTime& run : runs) texts.append(run.toString(Qt::ISODate));
  return texts;
}

TEST(NextRuns, PerKindOfTrigger) {
  for (const TRunCase& c : kCases) {
    const auto task = TaskOf(c);
    // ScheduleOf yields the schedule value that NextRuns works on for this trigger.
    const TTriggerSchedule schedule = ScheduleOf(*task->GetTrigger(0));
    // Asks for exactly as many runs as the row lists. When the row lists none it asks for one, so
    // an empty row still checks that nothing at all comes back.
    EXPECT_EQ(Texts(NextRuns(schedule, At(c.from), static_cast<int>(c.runs.size()) + (c.runs.isEmpty() ? 1 : 0))),
              c.runs)
        << c.name;
    // Runs are strictly later than the time asked from.
    if (!c.runs.isEmpty()) {
      // Asking from the first expected run must give the second, which shows that a run at exactly
      // `from` is not returned.
      EXPECT_EQ(Texts(NextRuns(schedule, At(c.runs.first().toLatin1().constData()), 1)), c.runs.mid(1, 1)) << c.name;
    }
  }
}

TEST(NextRuns, SeveralTriggersMergeAndCountOnce) {
  const QDateTime start = At("2025-03-01T08:00:00");
  TTriggerSchedule daily;
  daily.Type = ttDaily;
  daily.Start = start;
  TTriggerSchedule once;
  once.Type = ttTime;
  once.Start = At("2025-03-02T08:00:00");  // the same time as a daily run
  // Starting from `once` keeps its ttTime type; only the time moves to noon.
  TTriggerSchedule later = once;
  later.Start = At("2025-03-02T12:00:00");
  // The daily run and `once` both fall at 08:00 on the next day and appear only once. The three
  // runs are therefore 08:00, 12:00, then the following daily 08:00.
  EXPECT_EQ(Texts(NextRuns({daily, once, later}, At("2025-03-01T09:00:00"), 3)),
            QStringList({"2025-03-02T08:00:00", "2025-03-02T12:00:00", "2025-03-03T08:00:00"}));
  // A logon trigger has a start time but is not a time trigger, so it adds no runs.
  TTriggerSchedule logon;
  logon.Type = ttLogon;
  logon.Start = start;
  EXPECT_TRUE(NextRuns({logon}, start, 1).isEmpty()) << "no time trigger, no run";
}

// Runs from `systemd-analyze calendar` of the lines, merged, inside the trigger's boundaries.
QStringList SystemdRuns(const QStringList& lines, const QDateTime& from, int count, const QDateTime& start,
                        const QDateTime& end) {
  // Sets TZ to a fixed zone. The times systemd-analyze prints are parsed below as local times.
  sltest::ScopedEnv zone("TZ", "Europe/Berlin");
  // Each line gets its own series of iterations. Some runs fall outside the trigger's boundaries
  // or repeat across lines, so 40 extra iterations leave enough after filtering and merging to
  // fill `count`.
  QStringList arguments = {"calendar", "--base-time", from.toString("yyyy-MM-dd HH:mm:ss"), "--iterations",
                           QString::number(count + 40)};
  arguments += lines;
  const sltest::RunResult result = sltest::RunProgram("systemd-analyze", arguments);
  EXPECT_EQ(result.exitCode, 0) << result.err.constData();
  // Captures the date and time after the weekday name, from the "Next elapse" line and from each
  // "Iter. #n" line.
  static const QRegularExpression elapse(
      "(?:Next elapse|Iter\\. #\\d+): \\w+ (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)");
  QStringList runs;
  auto it = elapse.globalMatch(QString::fromUtf8(result.out));
  while (it.hasNext()) {
    const QDateTime run = QDateTime::fromString(it.next().captured(1), "yyyy-MM-dd HH:mm:ss");
    // Only runs inside the trigger's boundaries count: start included, end excluded, and no end
    // limit when the end is invalid.
    if (run >= start && (!end.isValid() || run < end)) runs.append(run.toString(Qt::ISODate));
  }
  // The ISO strings have fixed width, so sorting them as text sorts them by time. Duplicates come
  // from separate lines that produce the same time.
  runs.sort();
  runs.removeDuplicates();
  return runs.mid(0, count);
}

// Collects the expressions of the timer's OnCalendar= lines in file order; 11 is the length of
// that prefix.
QStringList CalendarLinesOfTimer(const QByteArray& timer) {
  QStringList lines;
  for (const QString& line : QString::fromUtf8(timer).split(u'\n'))
    if (line.startsWith("OnCalendar=")) lines.append(line.mid(11));
  return lines;
}

TEST(NextRuns, SystemdCalendarAgreesOnTheTimerLines) {
  sltest::FakeTaskActivation activation;
  int patterns = 0;
  int exact = 0;
  for (const TRunCase& c : kCases) {
    // A row with no runs has nothing to compare with systemd's output.
    if (c.runs.isEmpty()) continue;
    const auto task = TaskOf(c);
    const TWinTaskTrigger& trigger = *task->GetTrigger(0);
    const TTaskUnits units = BuildTaskUnits("\\Case", *task, At(c.from), "/bin/true");
    // Exactly two unit files are expected, and the second is read as the timer.
    ASSERT_EQ(units.Files.size(), 2u) << c.name;
    const QStringList lines = CalendarLinesOfTimer(units.Files[1].Content);
    ASSERT_FALSE(lines.isEmpty()) << c.name;
    // A valid exact run means the timer's lines name one time, so only the first expected run can
    // match.
    if (units.ExactRun.isValid()) {
      // No pattern: the timer holds the next run, written anew at each start.
      ++exact;
      EXPECT_EQ(SystemdRuns(lines, At(c.from), 1, trigger.StartTime(), trigger.EndTime()), c.runs.mid(0, 1)) << c.name;
    } else {
      ++patterns;
      const int count = static_cast<int>(c.runs.size());
      // A pattern must reproduce every expected run of the row. On a mismatch the lines are
      // printed with the failure.
      EXPECT_EQ(SystemdRuns(lines, At(c.from), count, trigger.StartTime(), trigger.EndTime()), c.runs)
          << c.name << "\n"
          << lines.join("\n").toStdString();
    }
  }
  // These floors keep both branches in use: at least eight rows checked by pattern and three by
  // exact run.
  EXPECT_GE(patterns, 8);
  EXPECT_GE(exact, 3);
}

// CalendarLines is called directly on bare schedules. An empty expected list means the schedule
// has no pattern.
TEST(NextRuns, CalendarLinesOfPatterns) {
  struct Case {
    const char* name;
    TWinTaskTriggerType type;
    std::function<void(TTriggerSchedule&)> setup;
    QStringList lines;
  };
  const Case cases[] = {
      {"daily", ttDaily, [](TTriggerSchedule&) {}, {"*-*-* 08:00:00"}},
      {"every 2 days", ttDaily, [](TTriggerSchedule& s) { s.DaysInterval = 2; }, {}},
      {"weekly", ttWeekly, [](TTriggerSchedule& s) { s.DaysOfWeek = 0x41; }, {"Sat,Sun *-*-* 08:00:00"}},
      {"one time", ttTime, [](TTriggerSchedule&) {}, {"2025-03-01 08:00:00"}},
      {"repeated at fixed clock times",
       ttDaily,
       [](TTriggerSchedule& s) {
         // Every 900 s for 3600 s from 08:00 hits minutes 00, 15, 30 and 45 of one hour, so one
         // line lists them all; 09:00 is the excluded end.
         s.Interval = 900;
         s.Duration = 3600;
       },
       {"*-*-* 08:00,15,30,45:00"}},
      {"a repetition crossing the hour",
       ttTime,
       [](TTriggerSchedule& s) {
         // The start moves to 08:50. With 900 s over 1800 s the runs are 08:50 and 09:05, which
         // lie in different hours, so each gets its own line.
         s.Start = s.Start.addSecs(50 * 60);
         s.Interval = 900;
         s.Duration = 1800;
       },
       {"2025-03-01 08:50:00", "2025-03-01 09:05:00"}},
      {"monthly",
       ttMonthly,
       [](TTriggerSchedule& s) {
         // Days 1 and 3 share one line. The top bit, the last day, gets its own "~01" line, which
         // counts from the month's end.
         s.DaysOfMonth = 0x80000005u;
         s.MonthsOfYear = 0xFFF;
       },
       {"*-*-01,03 08:00:00", "*-*~01 08:00:00"}},
      {"monthly past midnight has no pattern",
       ttMonthly,
       [](TTriggerSchedule& s) {
         s.DaysOfMonth = 1;
         s.MonthsOfYear = 1;
         // The start becomes 23:30, so two hours of hourly runs reach 00:30 on the next day; such
         // a schedule yields no lines.
         s.Start = s.Start.addSecs(15 * 3600 + 30 * 60);
         s.Interval = 3600;
         s.Duration = 7200;
       },
       {}},
      {"repetition without end has none", ttDaily, [](TTriggerSchedule& s) { s.Interval = 3600; }, {}},
      {"disabled has none", ttDaily, [](TTriggerSchedule& s) { s.Enabled = false; }, {}},
  };
  for (const Case& c : cases) {
    TTriggerSchedule schedule;
    schedule.Type = c.type;
    // Every case starts at 08:00 before `setup` adjusts it.
    schedule.Start = At("2025-03-01T08:00:00");
    c.setup(schedule);
    EXPECT_EQ(CalendarLines(schedule), c.lines) << c.name;
  }
}

}  // namespace
