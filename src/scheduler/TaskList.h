#pragma once
// The list of a program's scheduled tasks: its rows, which last results count as failures
// and how they are explained, sorting, the live comparison of states, and the look-ups the
// wizard offers its callers.
#include "scheduler/SlAction.h"
#include "scheduler/TaskResults.h"
#include "scheduler/WinTaskTypes.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace sl {

class TWinTaskFolder;

struct TTaskListRow {
  QString Name;
  int TaskIndex = -1;  // position in the folder
  TWinTaskStatus Status = tsUnknown;
  QString StatusText;
  QDateTime LastRun;  // invalid: not yet run
  QString LastRunText;
  QDateTime NextRun;
  QString NextRunText;
  TaskResult LastResult = 0;
};

// One row per task of the folder whose program action runs filter; states receives the
// state of every task of the folder.
QList<TTaskListRow> TaskListRows(TWinTaskFolder& folder, const QString& filter, QList<TWinTaskStatus>& states);
// True when a task's state differs from states (or the folder changed its size).
bool StatesChanged(const TWinTaskFolder& folder, const QList<TWinTaskStatus>& states);

// A last result is a failure unless it is 0 or one of the scheduler's informational codes
// 0x00041300..0x00041325 (ready, running, not yet run, ...); engine exit codes 1..255 too.
bool IsFailedResult(TaskResult code);
// The explanation of a failed result: the engine's text for 1..255, the system's otherwise;
// wrapped at 50 characters.
QString ResultBalloonText(TaskResult code);
// Breaks text at blanks into lines of at most width characters (longer words stay whole).
QString WrapText(const QString& text, int width);

// Columns: name, state, last run, next run. Names and states compare as texts without
// regard to case, the times as times (none counts as the earliest).
enum TTaskColumn { tcName, tcStatus, tcLastRun, tcNextRun };
void SortRows(QList<TTaskListRow>& rows, int column, bool ascending);
// A newly clicked column starts ascending for the name and descending for the others.
bool StartsAscending(int column);

// The wizard's look-ups. Names of the tasks whose program action runs filter, with their
// folder index.
QList<QPair<QString, int>> ActiveTasks(TWinTaskFolder& folder, const QString& filter);
// The 1-based position of the first task whose data is the action's tag, "-" and userId
// (without regard to case); 0 when none.
int UserTaskPosition(const TWinTaskFolder& folder, TSlAction action, const QString& userId);
// State, last and next run time of the task at 1-based position; empty outside the folder.
QString TaskStatusText(const TWinTaskFolder& folder, int position);

}  // namespace sl
