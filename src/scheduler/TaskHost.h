#pragma once
// The task host: what a task's service runs (`sltool tasks host PATH`). It checks that a
// scheduled start lies within a trigger's boundaries, applies the multiple-instance
// policy, starts the program actions one after the other, enforces the run-time limit
// (to the second: SIGTERM to the process group, then SIGKILL) and records the last run
// time and result: the exit code, 0x00041306 when stopped or over the limit, 0x8007xxxx
// when a program cannot start, 0x8007042b when it ends by another signal.
#include "scheduler/TaskResults.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace sl {

class TTaskService;
class TWinTask;

class TTaskHost {
public:
  TTaskHost(TTaskService& service, QString taskPath);

  // One run. Returns the host's exit status: 0 when the run was made or skipped by the
  // task's rules, 1 when the task cannot be read. message says what happened.
  int Run(QString& message);

  // Seconds between SIGTERM and SIGKILL.
  void SetGracePeriod(int seconds) { m_graceSeconds = seconds; }

private:
  enum class TAdmission { Run, Skip, Stopped };
  TAdmission Admit(TWinTask& task, QString& message);
  bool WaitForTurn();
  TaskResult RunActions(TWinTask& task, std::int64_t limitSeconds);
  // One program; started tells whether it could be started at all.
  TaskResult RunOne(const QStringList& arguments, const QString& workDir, qint64 deadlineMs, bool& started);
  void Record(TaskResult result);
  std::int64_t TimeLimit(TWinTask& task) const;
  bool WithinBoundaries(TWinTask& task, const QDateTime& now) const;

  TTaskService& m_service;
  QString m_taskPath;
  qint64 m_pid = 0;
  qint64 m_mark = 0;
  int m_graceSeconds = 5;
};

}  // namespace sl
