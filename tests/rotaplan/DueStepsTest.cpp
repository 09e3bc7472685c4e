// The due step of a day and the calendar of daily runs (2026-03-02 is a Monday).
#include "rotaplan/DueSteps.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

using namespace rotaplan;

namespace {

// The fixed starting day of every calendar, a Monday. With Steps of 7, the folder names carry the
// weekday.
const QDate kMonday(2026, 3, 2);

// Builds a schedule of Cycles times Steps steps. FirstDay is the step the rotation starts on, and
// Diff false makes the non-full steps incremental, as the incremental cases show.
TSchedTask Schedule(int cycles, int steps, int firstDay = 1, bool diff = true) {
  TSchedTask task;
  task.SName = "Docs";
  task.Task = "/x/Docs.buj";
  task.Cycles = cycles;
  task.Steps = steps;
  task.FirstDay = firstDay;
  task.Diff = diff;
  return task;
}

struct CalendarCase {
  const char* name;
  TSchedTask task;
  int days;
  QStringList expected;  // a prefix of the calendar when shorter than days
};

TEST(PlanCalendar, EdgeCasesOfTheRotation) {
  TSchedTask nearEnd = Schedule(20, 5, 1, false);
  // Step 99 of 100: the calendar shows 99, then 100, then wraps to a full step 1.
  nearEnd.NextCyc = 99;
  TSchedTask doneToday = Schedule(4, 5);
  doneToday.NextCyc = 3;
  // LastDay on the first day marks the task as run that day, so the first day shows done and the
  // next continues at NextCyc 3.
  doneToday.LastDay = DayNumber(kMonday);
  // With 7 steps, a name is Bu plus a weekday, the cycle number, and F, D or I. Otherwise it is Bu
  // plus the step number in two digits, or in three when Cycles times Steps exceeds 99; for
  // example, 20 x 5 = 100 gives Bu099I. On a weekly start day after the first week, a catch-up
  // line comes before the regular full line.
  const CalendarCase cases[] = {
      {"weekly first day 3 begun on a Monday",
       Schedule(2, 7, 3),
       4,
       {"2026-03-02 wait", "2026-03-03 wait", "2026-03-04 full BuWe1F 1", "2026-03-05 differential BuTh1D 2"}},
      {"weekly first day 1 over three Mondays, with both catch-ups",
       Schedule(2, 7, 1),
       16,
       {"2026-03-02 full BuMo1F 1", "2026-03-03 differential BuTu1D 2", "2026-03-04 differential BuWe1D 3",
        "2026-03-05 differential BuTh1D 4", "2026-03-06 differential BuFr1D 5", "2026-03-07 differential BuSa1D 6",
        "2026-03-08 differential BuSu1D 7", "2026-03-09 full BuMo2F 8 catch-up", "2026-03-09 full BuMo2F 8",
        "2026-03-10 differential BuTu2D 9", "2026-03-11 differential BuWe2D 10", "2026-03-12 differential BuTh2D 11",
        "2026-03-13 differential BuFr2D 12", "2026-03-14 differential BuSa2D 13", "2026-03-15 differential BuSu2D 14",
        "2026-03-16 full BuMo1F 1 catch-up", "2026-03-16 full BuMo1F 1", "2026-03-17 differential BuTu1D 2"}},
      {"incremental weekly steps",
       Schedule(1, 7, 2, false),
       3,
       {"2026-03-02 wait", "2026-03-03 full BuTu1F 1", "2026-03-04 incremental BuWe1I 2"}},
      {"20 x 5 names with three digits and wraps after 100",
       nearEnd,
       3,
       {"2026-03-02 incremental Bu099I 99", "2026-03-03 incremental Bu100I 100", "2026-03-04 full Bu001F 1"}},
      {"already done on the first day", doneToday, 2, {"2026-03-02 done", "2026-03-03 differential Bu03D 3"}},
  };
  for (const CalendarCase& c : cases) {
    const QStringList calendar = PlanCalendar(c.task, kMonday, c.days);
    // Only the first expected lines are compared, so a case can list just a prefix of a longer
    // calendar.
    EXPECT_EQ(calendar.mid(0, c.expected.size()), c.expected) << c.name;
  }
}

TEST(PlanCalendar, FourTimesFiveFullStepsAndTheWrapAfterStep20) {
  // With 4 x 5, the full steps fall on 1, 6, 11 and 16, the first step of each group of 5. After
  // step 20, the 21st day wraps to a full step 1.
  const QStringList calendar = PlanCalendar(Schedule(4, 5), kMonday, 22);
  ASSERT_EQ(calendar.size(), 22);
  QStringList full;
  for (const QString& line : calendar)
    if (line.contains(" full ")) full.append(line.section(u' ', 2));
  EXPECT_EQ(full, QStringList({"Bu01F 1", "Bu06F 6", "Bu11F 11", "Bu16F 16", "Bu01F 1"}));
  EXPECT_EQ(calendar[1], "2026-03-03 differential Bu02D 2");
  EXPECT_EQ(calendar[19], "2026-03-21 differential Bu20D 20");
  EXPECT_EQ(calendar[20], "2026-03-22 full Bu01F 1");
  EXPECT_EQ(calendar[21], "2026-03-23 differential Bu02D 2");
}

TEST(PlanDueSteps, RepeatGoesBackOneStep) {
  struct Case {
    const char* name;
    int nextCyc, lastDayOffset;
    bool repeat;
    QString dir;
    int step, shownStep, nextAfter;
  } cases[] = {
      {"repeat at NextCycle 1 performs the last step", 1, 0, true, "Bu20D", 20, 1, 1},
      {"repeat of an ordinary step", 8, 0, true, "Bu07D", 7, 8, 8},
      {"no repeat without a run today", 8, -1, true, "Bu08D", 8, 9, 9},
      {"a rotation not begun has nothing to repeat", 0, 0, true, "Bu01F", 1, 2, 2},
  };
  for (const Case& c : cases) {
    // Repeating on a day already run redoes the previous step: NextCyc 8 gives Bu07D, step 7, and
    // NextCyc stays 8. At NextCyc 1 the previous step is 20. Without a run today, or before any
    // step, the plan is a plain due step and NextCyc advances.
    TSchedTask task = Schedule(4, 5);
    task.NextCyc = c.nextCyc;
    task.LastDay = DayNumber(kMonday) + c.lastDayOffset;
    const TDuePlan plan = PlanDueSteps(task, kMonday, c.repeat);
    ASSERT_EQ(plan.Kind, dkDue) << c.name;
    ASSERT_EQ(plan.Starts.size(), 1u) << c.name;
    EXPECT_EQ(plan.Starts[0].Dir, c.dir) << c.name;
    EXPECT_EQ(plan.Starts[0].Step, c.step) << c.name;
    EXPECT_EQ(plan.Starts[0].ShownStep, c.shownStep) << c.name;
    EXPECT_EQ(plan.NextCyc, c.nextAfter) << c.name;
    EXPECT_EQ(plan.LastDay, DayNumber(kMonday)) << c.name;
  }
  TSchedTask done = Schedule(4, 5);
  done.NextCyc = 5;
  done.LastDay = DayNumber(kMonday);
  // Without repeat, a task already run today yields dkDoneToday instead of a start.
  EXPECT_EQ(PlanDueSteps(done, kMonday, false).Kind, dkDoneToday);
}

TEST(PlanDueSteps, CatchUpComesFirstAndTheRegularStartShowsTheNextStep) {
  TSchedTask task = Schedule(2, 7, 3);
  task.NextCyc = 8;  // the second cycle begins on a Friday: its full backup is caught up
  task.LastFull = 3;
  // The catch-up start comes first and is named after Wednesday, the weekday on which step 8 falls
  // when FirstDay is 3. The regular start keeps step 8 but shows 9 and is named after the Friday.
  // Afterwards NextCyc is 9 and LastFull is 8.
  const TDuePlan plan = PlanDueSteps(task, QDate(2026, 3, 6), false);
  ASSERT_EQ(plan.Starts.size(), 2u);
  EXPECT_TRUE(plan.Starts[0].CatchUp);
  EXPECT_EQ(plan.Starts[0].Dir, "BuWe2F");
  EXPECT_EQ(std::pair(plan.Starts[0].Step, plan.Starts[0].ShownStep), std::pair(8, 8));
  EXPECT_FALSE(plan.Starts[1].CatchUp);
  EXPECT_EQ(plan.Starts[1].Dir, "BuFr2D");
  EXPECT_EQ(std::pair(plan.Starts[1].Step, plan.Starts[1].ShownStep), std::pair(8, 9));
  EXPECT_EQ(std::pair(plan.NextCyc, plan.LastFull), std::pair(9, 8));
}

}  // namespace
