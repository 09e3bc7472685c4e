/*
 * Starts a program with posix_spawnp and reports its pid or an error code. SpawnSetup holds the
 * spawn attributes and file actions for a single call. Configure fills them from the options, and
 * Run hands them to posix_spawnp along with this process's environment.
 */
#include "platform/posix/Spawn.h"

#include "platform/ErrorCodes.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace platform {
namespace {

// Owns the attributes and file actions for one spawn.
class SpawnSetup {
public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&m_actions);
    posix_spawnattr_init(&m_attributes);
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&m_attributes);
    posix_spawn_file_actions_destroy(&m_actions);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  void Configure(const QByteArray& dir, const SpawnOptions& options) {
    // The child changes folder itself, after Spawn has already checked that the folder exists.
    if (!dir.isEmpty()) posix_spawn_file_actions_addchdir_np(&m_actions, dir.constData());
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    for (const int signal : options.defaultSignals) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&m_attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    // An empty mask keeps signals blocked in this process from staying blocked in the child.
    posix_spawnattr_setsigmask(&m_attributes, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options.newSession) flags |= POSIX_SPAWN_SETSID;
    if (options.newProcessGroup) {
      // Group id 0 makes the child the leader of a new group numbered by its own pid.
      posix_spawnattr_setpgroup(&m_attributes, 0);
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&m_attributes, flags);
  }

  int Run(pid_t* pid, char* const* argv) {
    return posix_spawnp(pid, argv[0], &m_actions, &m_attributes, argv, environ);
  }

private:
  posix_spawn_file_actions_t m_actions;
  posix_spawnattr_t m_attributes;
};

}  // namespace

ProcessStart Spawn(const QStringList& arguments, const QString& workDir, const SpawnOptions& options) {
  ProcessStart result;
  if (arguments.isEmpty() || arguments.first().isEmpty()) {
    result.error = kErrorFileNotFound;
    return result;
  }
  if (!workDir.isEmpty() && !QFileInfo(workDir).isDir()) {
    result.error = kErrorDirectory;
    return result;
  }
  std::vector<QByteArray> encoded;
  encoded.reserve(arguments.size());
  // encoded owns the bytes that argv points into, so it must outlive Run.
  for (const QString& argument : arguments) encoded.push_back(QFile::encodeName(argument));
  std::vector<char*> argv;
  for (QByteArray& argument : encoded) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  const QByteArray dir = workDir.isEmpty() ? QByteArray() : QFile::encodeName(workDir);
  setup.Configure(dir, options);
  pid_t pid = 0;
  const int rc = setup.Run(&pid, argv.data());
  if (rc != 0) {
    // posix_spawnp returns the error number instead of setting errno.
    result.error = SystemErrorFromErrno(rc);
    return result;
  }
  result.pid = pid;
  return result;
}

}  // namespace platform
