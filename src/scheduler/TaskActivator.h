#pragma once
// Keeps a task's units in step with its definition: writes, enables and removes them
// (which works without a service manager) and then tells the user's manager when one
// answers. What the manager said is collected in the report.
#include "scheduler/TaskResults.h"
#include "scheduler/TaskUnits.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace sl {

class TWinTask;

struct TActivationReport {
  bool ManagerReached = true;  // false: the units are on disk, no manager took them
  QString Detail;              // why not, or what the manager said
  bool Failed = false;         // a manager answered with an error

  void Note(bool reached, std::uint32_t error, const QString& detail);
};

class TTaskActivator {
public:
  // Writes the units of an enabled task (removing those it no longer needs) or removes
  // all of them for a disabled one; restarts its timer through the manager.
  TaskResult Activate(const QString& taskPath, TWinTask& task, const QDateTime& now);
  TaskResult Deactivate(const QString& taskPath);
  // Installs or removes the watcher service.
  void SetWatcher(bool needed);
  // Removes the units of tasks that are gone (their files deleted by hand).
  void RemoveOrphans(const QStringList& taskPaths);
  // Starts the task's service through the manager; false when none answered.
  bool StartService(const QString& taskPath);
  // The unit files of the task that exist.
  QStringList UnitPaths(const QString& taskPath) const;

  const TActivationReport& Report() const { return m_report; }
  void ResetReport() { m_report = {}; }
  void Note(bool reached, std::uint32_t error, const QString& detail) { m_report.Note(reached, error, detail); }

private:
  bool WriteIfChanged(const TUnitFile& unit, std::uint32_t& error);
  // Writes and enables the watcher; true when it was new or changed.
  bool WriteWatcher();

  TActivationReport m_report;
};

}  // namespace sl
