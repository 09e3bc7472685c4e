#pragma once
// What the window edits: the list's rows, the editor's values and their checks, the changes
// to the schedule list with the selection that follows, the scheduled tasks' names, and the
// desktop launcher of a schedule.
#include "rotaplan/Schedules.h"

#include <QStringList>
#include <cstdint>

namespace sl {
class UserMessages;
}

namespace rotaplan {

// The list's columns: name, task file without folder, "A" (a scheduled task starts it),
// cycles, steps, short weekday of the first day (empty for 0), "Diff" or "Incr".
struct TScheduleRow {
  QString Name, Task, Active, Cycles, Steps, Start, Type;
};
TScheduleRow ScheduleRow(const TSchedTask& task);

struct TEditorValues {
  QString Name;
  QString Task;
  int Cycles = 2;
  int Steps = 7;
  int FirstDay = 1;  // 0 only while not weekly
  bool Diff = false;
  bool Silent = false;

  static TEditorValues Of(const TSchedTask& task);
  // A schedule with these values whose rotation starts afresh.
  TSchedTask Schedule() const;
};

// Where the window puts the focus after a refused check.
enum TEditorField { efNone, efName, efTask, efCycles, efSteps };

struct TEditorCheck {
  TEditorField Focus = efNone;
  QString Message;  // empty: accepted
  bool Ok() const { return Message.isEmpty(); }
};

// The most steps a rotation may have: 693 weekly, else 999.
int MaxTotalSteps(int steps);
// The editor's values for the list position ownIndex (-1: a new schedule); a new one is
// refused when the file could not keep it.
TEditorCheck CheckEditor(const TSchedules& schedules, const TEditorValues& values, int ownIndex);

// The list after "Add", "Replace" and "Remove"; the schedules changed here are marked, so
// that closing does not take their state from the file.
class TScheduleEditing {
public:
  explicit TScheduleEditing(TSchedules& schedules) : m_schedules(schedules) {}
  // Both give the position of the changed schedule.
  int Add(const TEditorValues& values);
  int Replace(int index, const TEditorValues& values);
  // The position to select afterwards (-1: the list is empty).
  int Remove(int index);

private:
  TSchedules& m_schedules;
};

// The selection after a change of the list: the same position or the last entry.
int SelectionAfterChange(int position, int count);

// The schedules a scheduled task starts, from the names of the program's tasks (a name
// holding "Schedule-" stands for the text after it); sets every schedule's Active.
QStringList ActiveScheduleNames(const QStringList& taskNames);
void MarkActive(TSchedules& schedules, const QStringList& activeNames);

// The message for a scheduled task named name, or empty when the name is usable.
QString InvalidTaskNameMessage(const QString& name);

// "SlSched-" and the schedule name without extension; "/" and control characters become
// "_" so that the launcher stays in the desktop folder.
QString LauncherName(const QString& scheduleName);
QString SafeLauncherName(QString name);

struct TScheduleLauncher {
  QString Folder;  // the desktop folder
  QString Name;    // LauncherName, without ".desktop"
  QString Program;
  QString ScheduleName;
  QString Options;  // the engine's options, one text
  QString Description;
  QString WorkDir;
  bool RunAs = false;
};
// The program's arguments: the schedule name, the options, "/interactive".
QStringList LauncherArguments(const TScheduleLauncher& launcher);
QString LauncherFile(const TScheduleLauncher& launcher);
// Writes the launcher; an existing one only after the user agrees. Errors are shown. True
// when one was written.
bool CreateScheduleLauncher(const TScheduleLauncher& launcher, sl::UserMessages& messages);

// The state line of a schedule: "Next step 9 of 14, last run 2027-01-17" or "Not begun".
QString ScheduleStateText(const TSchedTask& task);

}  // namespace rotaplan
