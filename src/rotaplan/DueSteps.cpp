/*
 * Computes which engine starts a schedule makes on one day and the rotation state it then stores.
 * The answer is done-today, waiting, or one start, or two when a weekly cycle missed its full
 * backup. Steps run from 1 to TotalSteps and then wrap. Weekly schedules group the steps in cycles
 * of seven, and other schedules make a full backup every Steps steps. PlanCalendar feeds each
 * day's resulting state into the next day to list the days ahead.
 */
#include "rotaplan/DueSteps.h"

namespace rotaplan {
namespace {

TBackupMode BetweenFullMode(const TSchedTask& task) { return task.Diff ? bmDifferential : bmIncremental; }

// The weekly step: a catch-up full backup when the last full one belongs to another
// cycle, then today's step.
void PlanWeeklyStep(const TSchedTask& task, QDate today, TDuePlan& plan) {
  const int weekday = today.dayOfWeek();
  // Steps 1-7 form cycle 1 and steps 8-14 form cycle 2. With NextCyc 9 and LastFull 3 the cycles
  // differ (2 against 1), so a catch-up full backup runs and LastFull becomes 8, the cycle's first
  // step. A LastFull below 1 never triggers it.
  const int cycle = (plan.NextCyc - 1) / 7 + 1;
  const int lastFullCycle = plan.LastFull < 1 ? cycle : (plan.LastFull - 1) / 7 + 1;
  if (lastFullCycle != cycle) {
    plan.LastFull = (plan.NextCyc - 1) / 7 * 7 + 1;
    plan.Starts.push_back({bmFull, WeeklyStepDir(task.FirstDay, cycle, bmFull), plan.NextCyc, plan.NextCyc, true});
  }
  TStepStart start;
  if (task.FirstDay == weekday) {
    start.Mode = bmFull;
    plan.LastFull = plan.NextCyc;
  } else {
    start.Mode = BetweenFullMode(task);
  }
  start.Dir = WeeklyStepDir(weekday, cycle, start.Mode);
  start.Step = plan.NextCyc;
  plan.Starts.push_back(start);
}

void PlanStep(const TSchedTask& task, TDuePlan& plan) {
  TStepStart start;
  // A full backup falls on steps 1, Steps+1, 2*Steps+1 and so on: with Steps 5, step 6 is full and
  // step 7 is not.
  start.Mode = (plan.NextCyc - 1) % task.Steps == 0 ? bmFull : BetweenFullMode(task);
  start.Dir = StepDir(plan.NextCyc, task.TotalSteps(), start.Mode);
  start.Step = plan.NextCyc;
  plan.Starts.push_back(start);
}

}  // namespace

TDuePlan PlanDueSteps(const TSchedTask& task, QDate today, bool repeat) {
  TDuePlan plan;
  plan.NextCyc = task.NextCyc;
  plan.LastFull = task.LastFull;
  plan.LastDay = DayNumber(today);
  const bool doneToday = task.LastDay == plan.LastDay;
  if (doneToday && !repeat) {
    plan.Kind = dkDoneToday;
    return plan;
  }
  repeat = repeat && doneToday;
  if (plan.NextCyc == 0) {
    // NextCyc 0 means the rotation has not begun. A schedule that is not weekly starts at step 1,
    // while a weekly one starts only on its FirstDay and waits on every other day.
    if (!task.Weekly() || today.dayOfWeek() == task.FirstDay) plan.NextCyc = 1;
    repeat = false;  // nothing was performed that could be repeated
  }
  if (plan.NextCyc < 1) {
    plan.Kind = dkWaiting;
    return plan;
  }
  // A repeat steps back to the step done today, wrapping from 1 to the last step.
  if (repeat) plan.NextCyc = plan.NextCyc == 1 ? task.TotalSteps() : plan.NextCyc - 1;

  if (task.Weekly())
    PlanWeeklyStep(task, today, plan);
  else
    PlanStep(task, plan);

  ++plan.NextCyc;
  // Wraps after the last step: with TotalSteps 14, step 14 leaves NextCyc 1, and that is the step
  // the report shows.
  if (plan.NextCyc > task.TotalSteps()) plan.NextCyc = 1;
  plan.Starts.back().ShownStep = plan.NextCyc;
  plan.Kind = dkDue;
  return plan;
}

QStringList PlanCalendar(TSchedTask task, QDate first, int days) {
  QStringList lines;
  for (int i = 0; i < days; ++i) {
    const QDate day = first.addDays(i);
    const QString date = day.toString(Qt::ISODate);
    const TDuePlan plan = PlanDueSteps(task, day, false);
    if (plan.Kind != dkDue) {
      lines.append(date + (plan.Kind == dkDoneToday ? QStringLiteral(" done") : QStringLiteral(" wait")));
      continue;
    }
    for (const TStepStart& start : plan.Starts)
      lines.append(date + u' ' + ModeValue(start.Mode) + u' ' + start.Dir + u' ' + QString::number(start.Step) +
                   (start.CatchUp ? QStringLiteral(" catch-up") : QString()));
    // Only a due day advances the state, as if its starts succeeded; done and waiting days leave
    // it unchanged.
    task.NextCyc = plan.NextCyc;
    task.LastFull = plan.LastFull;
    task.LastDay = plan.LastDay;
  }
  return lines;
}

}  // namespace rotaplan
