#pragma once
// What the local task service needs from the system: unit files for the user's service
// manager (systemd user units, enabled the way `systemctl --user enable` does it, which
// works without a running manager), talking to that manager when one answers, lingering,
// the current user's password check, and the processes of the task host.
#include "platform/Processes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace platform {

// The outcome of asking the user's service manager.
struct ManagerReply {
  bool reached = false;     // a manager answered
  std::uint32_t error = 0;  // 0 or a system error code
  QString detail;           // why it failed or was not reached
};

class TaskActivation {
public:
  virtual ~TaskActivation() = default;

  // Unit files -------------------------------------------------------------------------
  // The folder of the user's unit files ($XDG_CONFIG_HOME/systemd/user).
  virtual QString UnitFolder() const = 0;
  // Writes a unit file atomically, replacing an older one. 0 or an error code.
  virtual std::uint32_t WriteUnit(const QString& name, const QByteArray& content) = 0;
  // The unit file's content; empty when there is none.
  virtual QByteArray ReadUnit(const QString& name) const = 0;
  // Removes a unit file and every enablement link to it; a missing file is no error.
  virtual std::uint32_t RemoveUnit(const QString& name) = 0;
  // Links the unit into target.wants/ (what `enable` does for WantedBy=target).
  virtual std::uint32_t EnableUnit(const QString& name, const QString& target) = 0;
  // Removes every enablement link to the unit.
  virtual std::uint32_t DisableUnit(const QString& name) = 0;
  // Names of the unit files in the folder that begin with prefix.
  virtual QStringList UnitNames(const QString& prefix) const = 0;

  // The service manager ----------------------------------------------------------------
  virtual ManagerReply Reload() = 0;
  // (Re)starts a unit: a timer is restarted so that it reads its new schedule.
  virtual ManagerReply Restart(const QString& unit) = 0;
  virtual ManagerReply Start(const QString& unit) = 0;
  virtual ManagerReply Stop(const QString& unit) = 0;
  // Lets the user's manager run without a session (loginctl enable-linger).
  virtual ManagerReply EnableLinger() = 0;

  // Accounts ---------------------------------------------------------------------------
  // Checks the current user's password: 0, kErrorLogonFailure, or another code.
  virtual std::uint32_t CheckPassword(const QString& password) = 0;

  // Task host processes ----------------------------------------------------------------
  // Starts a program in a process group of its own (so that a time limit ends all of it).
  virtual ProcessStart StartInGroup(const QStringList& arguments, const QString& workDir) = 0;
  // Signals the process group of leader: terminate asks, kill forces.
  virtual std::uint32_t SignalGroup(qint64 leader, bool kill) = 0;
  // Asks a process (a task host) to stop.
  virtual std::uint32_t RequestStop(qint64 pid) = 0;
  // A mark that changes when a process id is reused (its start time); 0: not running.
  virtual qint64 ProcessMark(qint64 pid) const = 0;
  virtual qint64 CurrentProcessId() const = 0;
  // From now on, stop requests (SIGTERM, SIGINT, SIGHUP) set a flag instead of ending us.
  virtual void CatchStopRequests() = 0;
  virtual bool StopRequested() const = 0;
  // Starts a program that outlives the caller (a task host run outside the manager).
  virtual std::uint32_t StartDetached(const QStringList& arguments) = 0;
  // The program to put into units: this executable.
  virtual QString HostProgram() const = 0;

  // Calls resumed whenever the machine wakes from suspend; false when that cannot be
  // watched. Needs a running event loop.
  virtual bool WatchResume(std::function<void()> resumed) = 0;
};

TaskActivation& taskActivation();
void SetTaskActivation(TaskActivation* replacement);

}  // namespace platform
