// Child processes through the platform's one spawn call: no shell is involved, so arguments reach the
// program exactly as split.
#include "platform/Defaults.h"
#include "platform/ErrorCodes.h"
#include "platform/Processes.h"
#include "platform/posix/Spawn.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// A normal exit reports WEXITSTATUS, the low 8 bits of the status. A signal death leaves exitCode
// at its default and sets kErrorProcessAborted.
ProcessExit ExitFromStatus(int status) {
  ProcessExit result;
  result.ended = true;
  if (WIFEXITED(status)) {
    result.exitCode = static_cast<std::uint32_t>(WEXITSTATUS(status));
  } else {
    result.error = kErrorProcessAborted;  // ended by a signal
  }
  return result;
}

class PosixProcesses final : public Processes {
public:
  ProcessStart Start(const QStringList& arguments, const QString& workDir, const StartOptions& options) override {
    return Spawn(arguments, workDir, SpawnOptions{.newSession = options.newSession});
  }

  // Polls waitpid every 5 ms until the deadline. A zero or negative timeout checks once. A timeout
  // returns a default ProcessExit that is not ended. Errors other than EINTR, such as waiting on a
  // process that is not our child, end the wait with that error.
  ProcessExit Wait(qint64 pid, int timeoutMs) override {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      int status = 0;
      const pid_t rc = waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
      if (rc == pid) return ExitFromStatus(status);
      if (rc < 0 && errno != EINTR) {
        ProcessExit failed;
        failed.ended = true;
        failed.error = SystemErrorFromErrno(errno);
        return failed;
      }
      if (Clock::now() >= deadline) return ProcessExit{};
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Scans /proc entries with numeric names that belong to the real user and compares each comm
  // name to names without case. The kernel truncates comm to 15 characters, so longer names never
  // match.
  bool IsRunning(const QStringList& names) const override {
    const uid_t me = getuid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
      bool isPid = false;
      entry.toLongLong(&isPid);
      if (!isPid) continue;
      struct stat info {};
      if (stat(QFile::encodeName(QStringLiteral("/proc/") + entry).constData(), &info) != 0 || info.st_uid != me)
        continue;
      QFile comm(QStringLiteral("/proc/") + entry + QStringLiteral("/comm"));
      if (!comm.open(QIODevice::ReadOnly)) continue;
      const QString name = QString::fromLocal8Bit(comm.readAll()).trimmed();
      if (names.contains(name, Qt::CaseInsensitive)) return true;
    }
    return false;
  }
};

}  // namespace

// Signal 0 checks existence without delivering anything. pid 0 and negative values would address
// process groups, hence the early false.
bool ProcessExists(qint64 pid) {
  if (pid <= 0) return false;
  // EPERM: the process exists but belongs to someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

Processes& DefaultProcesses() {
  static PosixProcesses instance;
  return instance;
}

}  // namespace platform
