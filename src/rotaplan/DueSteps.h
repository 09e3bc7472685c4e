#pragma once
// Which engine starts a schedule's run makes on a given day, and the state it leaves: one
// pure function, shared by the run and the dry-run calendar. Callers pass today from the
// clock facade (platform::Today()).
#include "rotaplan/Schedules.h"

#include <QStringList>

namespace rotaplan {

struct TStepStart {
  TBackupMode Mode = bmFull;
  QString Dir;           // the "backupdir" value
  int Step = 0;          // the step performed
  int ShownStep = 0;     // the step the report names: the next one after a regular start
  bool CatchUp = false;  // the full backup a weekly cycle missed; waited for
};

enum TDueKind {
  dkDoneToday,  // already started today, and no repeat was asked for
  dkWaiting,    // a weekly rotation waits for its first weekday
  dkDue,        // Starts hold the engine starts, in order
};

struct TDuePlan {
  TDueKind Kind = dkDue;
  std::vector<TStepStart> Starts;  // a catch-up start comes first
  // The state to store after a successful regular start.
  int NextCyc = 0;
  int LastFull = 0;
  int LastDay = 0;
};

// The due step of task on today. repeat: the user confirmed running today's step again
// (only meaningful when the schedule already ran today and the rotation has begun).
// Expects a schedule that InvalidScheduleKey accepts.
TDuePlan PlanDueSteps(const TSchedTask& task, QDate today, bool repeat);

// The calendar of days runs, one a day from first on, every start succeeding: a line per
// engine start "DATE MODE DIR STEP" (" catch-up" appended to a catch-up start), "DATE done"
// when that day already ran, "DATE wait" while a weekly rotation waits. DATE is ISO.
QStringList PlanCalendar(TSchedTask task, QDate first, int days);

}  // namespace rotaplan
