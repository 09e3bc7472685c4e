#pragma once
// The environment the program was started with: variables that configure it, and the
// per-user folders the session names there. Read where needed; nothing here changes it.
#include <QString>

namespace platform {

// The value of an environment variable; empty when it is not set.
QString EnvironmentValue(const QString& name);
// True when the variable is set, even to an empty value.
bool EnvironmentHas(const QString& name);

// The session's runtime folder (sockets, desktop mounts); empty when the session names none.
QString RuntimeFolder();

}  // namespace platform
