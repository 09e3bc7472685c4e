#pragma once
// The state of the scheduled-task wizard and its rules: defaults, loading a task with one
// of its triggers, and saving the pages back into the task definition. The window only
// shows this state and forwards the user's changes.
#include "scheduler/SlAction.h"
#include "scheduler/TaskResults.h"
#include "scheduler/WizardOptions.h"
#include "scheduler/WizardSchedule.h"

#include <QDateTime>
#include <QString>

namespace sl {

class TWinTask;

struct TWizardAccount {
  QString Description;
  bool LoggedOnUser = true;  // interactive token; else a password logon
  QString UserName;
  QString Password;
  bool Highest = false;
};

class TTaskWizard {
public:
  TSlAction Action = paBackup;
  QString Path;  // task folder, with trailing "/"
  TWizardOptions Options;
  TWizardSchedule Schedule;
  TWizardAccount Account;
  // The program action's arguments, written unchanged where the settings page is not shown.
  QString Arguments;
  // The trigger being edited, -1 for a new one.
  int TriggerIndex = -1;

  void SetAction(TSlAction action, const QString& path);
  // The settings page's defaults and ResetSchedule(now).
  void SetDefaults(const QDateTime& now);
  // A new schedule: every sub-page starts at start, the advanced settings, ActErr and the
  // account take their defaults.
  void ResetSchedule(const QDateTime& start);

  // Loads the task and its trigger triggerIndex (a new trigger when it has none). False with
  // message when the trigger cannot be edited here.
  bool Load(TWinTask& task, int triggerIndex, const QDateTime& now, QString& message);
  // Writes the pages into task: description, data, account, settings, the program action
  // (programFile: this program) and the trigger. triggerNr receives the trigger's index.
  // False with message when the old trigger could not be replaced.
  bool Save(TWinTask& task, const QString& taskArgument, const QString& programFile, int& triggerNr, QString& message);

  // The settings page's generated options as it shows them.
  QString DisplayedOptions() const { return sl::DisplayedOptions(Options, Action); }
};

// What Execute returns after a refused registration: 4 when the user name or password was
// wrong (1326..1332) or a parameter was refused (87), so that the caller asks again; else 2.
int RegistrationFailureResult(TaskResult code);

}  // namespace sl
