#pragma once
// The runs without a window: the unattended backup (/force), restore (/restore) and move
// (/move:D), from a timer, cron, a launcher or a shell, where no display may exist.
#include <QStringList>

namespace sl {
class UserMessages;
}

namespace mailcove {

// Runs the form the arguments (without the program) ask for, with every message on
// standard error as "mailcove: TEXT". Exit status: 0 done; 1 the engine reported an error,
// or the move failed while moving; 2 nothing was run (usage, no profiles, unknown profile,
// no engine or task folder, destination or task file not writable, Thunderbird running, a
// refused restore or move).
int RunHeadless(const QStringList& arguments);
// The same with other messages; messagesNameProgram tells that they name the program.
int RunUnattended(const QStringList& arguments, sl::UserMessages& messages, bool messagesNameProgram);
// The forms without a window, on standard error.
void PrintUsage();

}  // namespace mailcove
