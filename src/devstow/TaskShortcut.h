#pragma once
// The desktop launcher that runs a task unattended ("Sl-DevBu-<task>.desktop").
#include "devstow/DevstowPaths.h"

#include <QString>

namespace sl {
class UserMessages;
}

namespace devstow {

// The launcher's file for a task; empty without a desktop folder.
QString TaskShortcutFile(const QString& taskFile);
// Writes the launcher of the task after asking (create, or replace an existing one). True
// when it was written; a failure is reported.
bool CreateTaskShortcut(sl::UserMessages& messages, const TDevstowPaths& paths, const QString& taskFile);

}  // namespace devstow
