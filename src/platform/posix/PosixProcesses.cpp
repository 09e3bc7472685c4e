// Child processes through posix_spawnp: no shell is involved, so arguments reach the
// program exactly as split.
#include "platform/Defaults.h"
#include "platform/ErrorCodes.h"
#include "platform/Processes.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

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
    ProcessStart result;
    if (arguments.isEmpty() || arguments.first().isEmpty()) {
      result.error = kErrorFileNotFound;
      return result;
    }
    std::vector<QByteArray> encoded;
    encoded.reserve(arguments.size());
    for (const QString& argument : arguments) encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : encoded) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workDir.isEmpty()) {
      const QByteArray dir = QFile::encodeName(workDir);
      if (!QDir(workDir).exists()) {
        posix_spawn_file_actions_destroy(&actions);
        result.error = kErrorDirectory;
        return result;
      }
      posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child starts with default signal handling, not with what Qt installed here.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options.newSession) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes, flags);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      result.error = SystemErrorFromErrno(rc);
      return result;
    }
    result.pid = pid;
    return result;
  }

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
