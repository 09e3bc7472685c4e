#pragma once
// The run of a named schedule at start-up, which needs no window: from a systemd timer, cron,
// a terminal or a launcher.
#include <QStringList>

namespace sl {
class UserMessages;
}

namespace rotaplan {

// Runs the schedule the command line names (arguments without the program), telling the
// user through messages, and returns the exit status (TRunStatus). Without a name nothing
// runs: the usage error, exit status 2.
int RunNamedSchedule(const QStringList& arguments, sl::UserMessages& messages);

// The same with the messages on standard error, for runs without a display.
int RunHeadless(const QStringList& arguments);

}  // namespace rotaplan
