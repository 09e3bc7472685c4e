#pragma once
// The wizard's settings page: the tasks and the options of the command line that a
// scheduled task gives the engine or Rotaplan, read from stored arguments and built anew.
#include "scheduler/SlAction.h"

#include <QString>
#include <QStringList>

namespace sl {

// Entries of "Status window".
enum TPromptEntry { peWait, peDelay, peQuiet, peError, peSilent };
// Entries of "Process priority".
enum TPriorityEntry { prNormal, prLow, prHigh };
// Entries of "Subsequent action".
enum TEndEntry { eeNone, eeStandby, eeHibernate, eeLogoff, eeShutdown, eeRestart };

struct TWizardOptions {
  QString Tasks;  // comma-separated task files, or the schedule name
  QString WorkDir;
  QString IniFile;
  bool Hide = true;
  bool Parallel = false;
  int Prompt = peDelay;
  int Wait = 3;  // seconds, for "Close automatically" and "Wait only on errors"
  int Priority = prNormal;
  int LogMode = 0;  // "As in task", "Short", "Long", "Verbose"
  int EndAction = eeNone;
  int ActErr = 0;  // error kinds on which the subsequent action is left out
  QString UserOptions;

  bool operator==(const TWizardOptions&) const = default;
};

// Splits arguments as the started program receives them (blanks separate, double quotes group).
QStringList ArgumentTokens(const QString& arguments);

// True for an option ("/name", "-name", "/name:value"), whose sign is then removed. Absolute
// paths begin with the sign too: an option's name holds no "/" and no ".".
bool StripOptionSign(QString& token);

// Reads stored arguments into options: plain tokens are task files (shown relative to
// path when they lie there), options are recognised in a fixed order, and what is not
// known becomes a user-defined parameter. Options that name an engine action switch action.
void ParseArguments(const QString& arguments, const QString& path, TWizardOptions& options, TSlAction& action);

// The generated options, each with a leading blank, in their fixed order; "ini" only
// withIni and when set.
QString BuildOptions(const TWizardOptions& options, TSlAction action, bool withIni);
// The same as the page shows it: without "ini" and the leading blank.
QString DisplayedOptions(const TWizardOptions& options, TSlAction action);
bool UsesWait(int prompt);
// "None", "Standby", ... (translated).
QString EndActionText(int endAction);

// A task file made absolute against path (which ends with "/").
QString AbsoluteTask(const QString& task, const QString& path);
// In double quotes when it holds a blank or a comma.
QString QuotedTask(const QString& task);

// The arguments of a new task's program action: the tasks (or the schedule name) and the
// caller's options.
QString PreparedArguments(TSlAction action, const QString& path, const QString& task, const QString& options);
// The arguments written when the wizard saves an engine or paSchedule task.
QString SavedArguments(TSlAction action, const QString& path, const TWizardOptions& options);
// Why "Next" on the settings page is refused ("No tasks specified!", "File not found:\n
// FILE"); empty when the tasks are fine.
QString CheckTasks(TSlAction action, const QString& path, const QString& tasks);

}  // namespace sl
