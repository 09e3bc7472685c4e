/*
 * Turns a task's definition into unit files through the platform's task activation layer, then
 * tells the user's service manager about the change. Activate builds the units and writes only
 * those whose text differs. It removes a timer that is no longer needed, sets the enable links,
 * and only after that asks the manager to reload and restart. Deactivate, SetWatcher and
 * RemoveOrphans use the same order: change the files first, reload second. Each manager reply goes
 * through TActivationReport::Note, so m_report gathers results across calls until ResetReport.
 * File errors end a call with a TaskResult; manager trouble only goes into the report.
 */
#include "scheduler/TaskActivator.h"

#include "platform/ErrorCodes.h"
#include "platform/TaskActivation.h"
#include "scheduler/WinTask.h"

namespace sl {

// Once a manager is unreached, ManagerReached stays false, and only the first unreached reply sets
// Detail; the error of an unreached reply is not looked at. A reached reply with a non-zero error
// sets Failed and overwrites Detail, so the last such error's detail is the one kept. A reached
// reply with error 0 changes nothing.
void TActivationReport::Note(bool reached, std::uint32_t error, const QString& detail) {
  if (!reached) {
    if (ManagerReached) Detail = detail;
    ManagerReached = false;
    return;
  }
  if (error != 0) {
    Failed = true;
    Detail = detail;
  }
}

// Comparing with the current text means an unchanged unit is neither rewritten nor counted as a
// change, which spares a reload. A failed write still returns true; its code replaces any earlier
// error, while a later successful write leaves it.
bool TTaskActivator::WriteIfChanged(const TUnitFile& unit, std::uint32_t& error) {
  platform::TaskActivation& activation = platform::taskActivation();
  if (activation.ReadUnit(unit.Name) == unit.Content) return false;
  const std::uint32_t written = activation.WriteUnit(unit.Name, unit.Content);
  if (written != 0) error = written;
  return true;
}

TaskResult TTaskActivator::Activate(const QString& taskPath, TWinTask& task, const QDateTime& now) {
  if (!task.Settings().Enabled()) return Deactivate(taskPath);
  platform::TaskActivation& activation = platform::taskActivation();
  const TTaskUnits units = BuildTaskUnits(taskPath, task, now, activation.HostProgram());
  std::uint32_t error = 0;
  bool changed = false;
  // The call comes before the || so that every unit is written; with changed first,
  // short-circuiting would skip the remaining units once one had changed.
  for (const TUnitFile& unit : units.Files) changed = WriteIfChanged(unit, error) || changed;
  // Any write failure returns here, before any enable link is touched.
  if (error != 0) return TaskResultFromWin32(error);
  // A timer that has nothing left to do goes.
  const QString timer = TaskUnitBaseName(taskPath) + QStringLiteral(".timer");
  // Only a timer file that exists is stopped and removed; a task that never had a timer skips
  // this.
  if (units.TimerName.isEmpty() && !activation.ReadUnit(timer).isEmpty()) {
    activation.Stop(timer);
    activation.RemoveUnit(timer);
    changed = true;
  }
  // Enabling is idempotent; links are refreshed every time.
  if (!units.TimerName.isEmpty()) error = activation.EnableUnit(units.TimerName, QStringLiteral("timers.target"));
  // The service link follows StartAtLogon on every call, so switching that setting off removes the
  // link the next time the task is activated.
  if (error == 0)
    error = units.StartAtLogon ? activation.EnableUnit(units.ServiceName, QStringLiteral("default.target"))
                               : activation.DisableUnit(units.ServiceName);
  if (error != 0) return TaskResultFromWin32(error);
  const bool newWatcher = units.NeedsWatcher && WriteWatcher();
  // When nothing was written or removed, the manager is not asked to reload at all.
  if (!changed && !newWatcher) return 0;
  const platform::ManagerReply reload = activation.Reload();
  m_report.Note(reload.reached, reload.error, reload.detail);
  // The units are already on disk, so manager trouble is left in the report and the call still
  // returns success.
  if (!reload.reached || reload.error != 0) return 0;
  // The timer is restarted only after a successful reload, and only when some unit changed.
  if (changed && !units.TimerName.isEmpty()) {
    const platform::ManagerReply restart = activation.Restart(units.TimerName);
    m_report.Note(restart.reached, restart.error, restart.detail);
  }
  if (newWatcher) activation.Restart(kWatcherUnit);
  return 0;
}

// Enabling runs even for an unchanged watcher, so its link is refreshed as Activate refreshes the
// task links. A write error skips enabling and makes the result false.
bool TTaskActivator::WriteWatcher() {
  platform::TaskActivation& activation = platform::taskActivation();
  std::uint32_t error = 0;
  const bool changed = WriteIfChanged(BuildWatcherUnit(activation.HostProgram()), error);
  if (error == 0) error = activation.EnableUnit(kWatcherUnit, QStringLiteral("default.target"));
  return changed && error == 0;
}

// Removes the timer before the service. The stop reply is noted with error 0, so a reached manager
// that fails to stop does not set Failed; only an unreached one is recorded.
TaskResult TTaskActivator::Deactivate(const QString& taskPath) {
  platform::TaskActivation& activation = platform::taskActivation();
  const QString base = TaskUnitBaseName(taskPath);
  bool removed = false;
  for (const QString& suffix : {QStringLiteral(".timer"), QStringLiteral(".service")}) {
    if (activation.ReadUnit(base + suffix).isEmpty()) continue;
    if (suffix == QLatin1String(".timer")) {
      const platform::ManagerReply stop = activation.Stop(base + suffix);
      m_report.Note(stop.reached, 0, stop.detail);
    }
    const std::uint32_t error = activation.RemoveUnit(base + suffix);
    // A failed removal returns at once, without the reload below.
    if (error != 0) return TaskResultFromWin32(error);
    removed = true;
  }
  if (removed) {
    const platform::ManagerReply reload = activation.Reload();
    m_report.Note(reload.reached, reload.error, reload.detail);
  }
  return 0;
}

// Removal happens only when the watcher file exists. Installing reloads only when WriteWatcher
// reports a new or changed watcher, and then restarts it whenever the manager was reached,
// whatever error the reload carried.
void TTaskActivator::SetWatcher(bool needed) {
  platform::TaskActivation& activation = platform::taskActivation();
  const bool present = !activation.ReadUnit(kWatcherUnit).isEmpty();
  if (!needed) {
    if (!present) return;
    activation.Stop(kWatcherUnit);
    activation.RemoveUnit(kWatcherUnit);
    const platform::ManagerReply reload = activation.Reload();
    m_report.Note(reload.reached, reload.error, reload.detail);
    return;
  }
  if (!WriteWatcher()) return;
  const platform::ManagerReply reload = activation.Reload();
  m_report.Note(reload.reached, reload.error, reload.detail);
  if (reload.reached) activation.Restart(kWatcherUnit);
}

void TTaskActivator::RemoveOrphans(const QStringList& taskPaths) {
  platform::TaskActivation& activation = platform::taskActivation();
  QStringList known;
  for (const QString& path : taskPaths) known.append(TaskUnitBaseName(path));
  bool removed = false;
  for (const QString& unit : activation.UnitNames(kUnitPrefix)) {
    // section(u'.', 0, -2) drops the last suffix, so a unit named base.timer is kept when some
    // given task path yields base. A unit whose base name matches no task path is stopped (timers
    // only) and removed.
    if (known.contains(unit.section(u'.', 0, -2))) continue;
    if (unit.endsWith(QLatin1String(".timer"))) activation.Stop(unit);
    activation.RemoveUnit(unit);
    removed = true;
  }
  if (!removed) return;
  const platform::ManagerReply reload = activation.Reload();
  m_report.Note(reload.reached, reload.error, reload.detail);
}

// Returns false both when no manager answered and when one answered with an error.
bool TTaskActivator::StartService(const QString& taskPath) {
  const platform::ManagerReply start =
      platform::taskActivation().Start(TaskUnitBaseName(taskPath) + QStringLiteral(".service"));
  return start.reached && start.error == 0;
}

// The service file is listed before the timer, each as a path under UnitFolder, and only when its
// text is non-empty.
QStringList TTaskActivator::UnitPaths(const QString& taskPath) const {
  platform::TaskActivation& activation = platform::taskActivation();
  QStringList paths;
  const QString base = TaskUnitBaseName(taskPath);
  for (const QString& suffix : {QStringLiteral(".service"), QStringLiteral(".timer")})
    if (!activation.ReadUnit(base + suffix).isEmpty()) paths.append(activation.UnitFolder() + u'/' + base + suffix);
  return paths;
}

}  // namespace sl
