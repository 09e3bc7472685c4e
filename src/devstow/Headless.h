#pragma once
// The unattended run without a window: a task with "force", from a timer, cron or a
// launcher, where no display may exist.
#include <QStringList>

namespace devstow {

// Runs the task of the command line (arguments without the program) and returns the exit
// status: 0 every chosen file copied, 1 some file failed, 2 the task could not be loaded
// or its device was not found (also without a task or without "force"). The log goes to
// standard output line by line and into "db-<task>.log".
int RunHeadless(const QStringList& arguments);

}  // namespace devstow
