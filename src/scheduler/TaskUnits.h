#pragma once
// How a task is carried out on Linux: a systemd user service that runs the task host, and
// a timer whose OnCalendar lines reproduce the task's time triggers. Patterns stand for
// one time, every day, every week, monthly and monthly by weekday triggers, with
// repetitions at fixed clock times; the others get their exact next run, which is written
// anew at each start and whenever the layer finds it in the past.
#include "scheduler/NextRuns.h"
#include "scheduler/TaskResults.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace sl {

class TWinTask;
class TWinTaskTrigger;

struct TUnitFile {
  QString Name;
  QByteArray Content;
};

struct TTaskUnits {
  QString ServiceName;
  QString TimerName;  // empty: the task needs no timer
  std::vector<TUnitFile> Files;
  bool StartAtLogon = false;  // the service is wanted by default.target
  bool NeedsWatcher = false;  // resume triggers or an exact next run
  QDateTime ExactRun;         // the exact next run written into the timer, if any
};

inline const QString kUnitPrefix = QStringLiteral("stowline-task-");
inline const QString kWatcherUnit = QStringLiteral("stowline-tasks.service");

// "stowline-task-" and the task path escaped the way systemd-escape --path does it.
QString TaskUnitBaseName(const QString& taskPath);
// An argument for ExecStart: in double quotes, with \ " escaped and % $ doubled.
QString UnitQuoted(const QString& argument);
// The program of ExecStart: in double quotes with % doubled ($ is not expanded there).
// systemd takes no quotes or backslashes in program paths; such a path is run through env.
QString UnitProgram(const QString& path);
// Text for a unit setting that expands specifiers (Description=): % doubled, no breaks.
QString UnitText(const QString& text);

// The OnCalendar lines that reproduce every run of the trigger's schedule (together with
// the host's check of its boundaries); empty when no pattern can.
QStringList CalendarLines(const TTriggerSchedule& schedule);
// True for the wake-up event query (resume from sleep).
bool IsResumeQuery(const QString& subscription);
bool IsResumeTrigger(const TWinTaskTrigger& trigger);

// Refuses what cannot be carried out here: triggers other than time, logon of this user,
// the wake-up event and task registration, and actions other than programs. The message
// names the trigger or action.
TaskResult CheckActivatable(TWinTask& task, const QString& userName, QString& message);

// The units of an enabled task as of now.
TTaskUnits BuildTaskUnits(const QString& taskPath, TWinTask& task, const QDateTime& now, const QString& hostProgram);
// The user service that re-arms exact runs after logon and starts resume tasks.
TUnitFile BuildWatcherUnit(const QString& hostProgram);

}  // namespace sl
