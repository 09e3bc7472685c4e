#pragma once
// The unattended run: "hopstart GROUP... /force [options]", from a timer, cron or a launcher.
// The run log goes to standard output line by line, messages to standard error.
#include "common/Idle.h"

#include <QStringList>

namespace sl {
class UserMessages;
}

namespace hopstart {

class TActionChoice;

// Exit status when neither a window nor an unattended run is possible.
constexpr int kExitNoDisplay = 64;

// The program's base name: names the settings file, the log and the log's sections.
QString BaseName();

// Without a display: runs with "force" and answers every question with Cancel (so a group
// without a fixed password counts an error); returns the exit status of TRunStatus, or
// kExitNoDisplay without "force".
int RunHeadless(const QStringList& arguments);

// The run with "force" through the given messages and choice; returns the exit status.
// canAsk: somebody may answer questions (a display is there); idle keeps a display alive.
int RunUnattended(const QStringList& arguments, sl::UserMessages& messages, TActionChoice& choice, bool canAsk,
                  const sl::TIdle& idle = {});

}  // namespace hopstart
