// The one posix_spawnp call of the platform layer: no shell, arguments reach the program as
// split, and the child starts with default signal handling, not with what Qt installed here.
#pragma once

#include "platform/Processes.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace platform {

struct SpawnOptions {
  bool newSession = false;                         // setsid(): leaves the caller's terminal and session
  bool newProcessGroup = false;                    // own group, so that the group can be signalled as a whole
  std::initializer_list<int> defaultSignals = {};  // reset besides SIGPIPE and SIGCHLD
};

// Missing program → kErrorFileNotFound, missing working folder → kErrorDirectory, else the
// spawn's errno as a system code.
ProcessStart Spawn(const QStringList& arguments, const QString& workDir, const SpawnOptions& options);

}  // namespace platform
