#pragma once
// Starting and waiting for child processes. Error codes are the project's Windows-style
// codes (see common/SystemErrors.h).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace platform {

struct ProcessStart {
  qint64 pid = 0;           // valid when error == 0
  std::uint32_t error = 0;  // system error code when the process could not be started
};

struct StartOptions {
  // The child leads a session of its own: no controlling terminal, no hang-up when ours
  // ends, so it keeps running after the starting program has ended.
  bool newSession = false;
};

struct ProcessExit {
  bool ended = false;          // false: still running
  std::uint32_t exitCode = 0;  // the process's own exit code (0..255)
  std::uint32_t error = 0;     // non-zero: the exit status could not be read or the
                               // process was ended by a signal
};

class Processes {
public:
  virtual ~Processes() = default;
  // Starts arguments[0] with the remaining arguments, without a shell. A name without a
  // delimiter is searched in PATH. An empty workDir keeps the current folder.
  virtual ProcessStart Start(const QStringList& arguments, const QString& workDir,
                             const StartOptions& options = {}) = 0;
  // Waits up to timeoutMs (0: just looks) and reaps the process once it has ended.
  virtual ProcessExit Wait(qint64 pid, int timeoutMs) = 0;
  // True when a process whose command name is one of names runs for the current user.
  virtual bool IsRunning(const QStringList& names) const = 0;
};

// True when a process with this id exists (of any user).
bool ProcessExists(qint64 pid);

Processes& processes();
void SetProcesses(Processes* replacement);

}  // namespace platform
