/*
 * Holds the scheduled-task wizard's state and moves it between the pages' fields and a TWinTask.
 * Load copies the account, the first program action, the advanced settings and one trigger into
 * the fields. Save writes the fields back and either reuses that trigger or replaces it.
 * TriggerIndex links the two: Load sets it, and Save edits that trigger and then stores the index
 * it actually wrote. SetDefaults and ResetSchedule give the state for a new task, and
 * RegistrationFailureResult maps a refused registration to a result code.
 */
#include "scheduler/TaskWizard.h"

#include "common/CommandLine.h"
#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"

#include <QFileInfo>

namespace sl {

void TTaskWizard::SetAction(TSlAction action, const QString& path) {
  Action = action;
  // Path always ends with a delimiter, so later code can append a file name directly.
  Path = IncludeTrailingDelimiter(path);
}

void TTaskWizard::SetDefaults(const QDateTime& now) {
  Options = TWizardOptions();
  Arguments.clear();
  ResetSchedule(now);
}

void TTaskWizard::ResetSchedule(const QDateTime& start) {
  // The schedule struct is replaced whole, so LogonUser is saved first and put back; every other
  // schedule field returns to its default.
  const QString logonUser = Schedule.LogonUser;
  Schedule = TWizardSchedule();
  Schedule.Start = start;
  Schedule.Query = QString::fromLatin1(kResumeEventQuery);
  Schedule.LogonUser = logonUser;
  // The advanced end date starts equal to the start, not empty.
  Schedule.AdvSet.EndDate = start;
  Options.ActErr = 0;
  Account.LoggedOnUser = true;
  Account.Highest = false;
  Account.Password.clear();
}

bool TTaskWizard::Load(TWinTask& task, int triggerIndex, const QDateTime& now, QString& message) {
  Account.Description = task.Description();
  // Only ltToken counts as the logged-on user; any other logon type, including ltNone, reads as a
  // password logon.
  Account.LoggedOnUser = task.LogonType() == ltToken;
  Account.Highest = task.HighestRunLevel();
  Account.UserName = task.UserId();
  Schedule.LogonUser = task.UserId();
  // A task without a program action gets one, so GetAction(SelectedAction()) below always has a
  // valid index. IndexOfNextExecAction selects an existing action, and NewAction selects the new
  // one.
  if (task.IndexOfNextExecAction(0) < 0) task.NewAction(taExec);
  const TWinTaskAction& action = *task.GetAction(task.SelectedAction());
  Options.WorkDir = UnquotedPath(action.WorkingDirectory());
  Arguments = action.Arguments();
  // Only when the program page is shown are the arguments split into Path and Options; otherwise
  // Arguments stays raw text for Save to write back unchanged.
  if (ShowsProgramPage(Action)) ParseArguments(Arguments, Path, Options, Action);
  TWinTaskSettings& settings = task.Settings();
  TAdvancedSettings& adv = Schedule.AdvSet;
  adv.ReRun = settings.RunIfMissed();
  adv.PowerOnly = settings.DisallowOnBatteries();
  adv.StopBattery = settings.StopOnBatteries();
  adv.WakeUp = settings.WakeToRun();
  adv.NetworkOnly = settings.RunOnlyIfNetwork();
  // Loading changes the task: a definition below tcVista compatibility is raised to tcWin10.
  if (settings.Compatibility() < tcVista) settings.SetCompatibility(tcWin10);

  // An out-of-range index becomes -1. For example, triggerIndex 2 on a task with two triggers
  // gives -1, which means a new trigger with a daily cycle.
  TriggerIndex = triggerIndex >= 0 && triggerIndex < task.TriggerCount() ? triggerIndex : -1;
  if (TriggerIndex < 0) {
    Schedule.Cycle = ceDaily;
    return true;
  }
  QString type;
  // ReadTrigger fills Schedule and names the trigger's type; on false, that type goes into the
  // message.
  if (ReadTrigger(*task.GetTrigger(TriggerIndex), now, task.Date(), Schedule, type)) return true;
  message = SafeFormat(UnitsTr("The trigger mode \"%s\" is not supported by Stowline.\r\n"
                               "Please edit this task with sltool tasks export and import!"),
                       {type});
  return false;
}

namespace {

// A program action that starts the program from another folder starts this program's copy.
QString ProgramPath(const QString& stored, const QString& programFile) {
  // The folders are compared case-insensitively. For example, stored "/opt/old/slrun" with
  // programFile "/usr/bin/sltool" becomes "/usr/bin/slrun"; a stored path already in "/usr/bin" is
  // kept as it is.
  const QFileInfo storedInfo(stored);
  const QString folder = QFileInfo(programFile).absolutePath();
  if (storedInfo.absolutePath().compare(folder, Qt::CaseInsensitive) == 0) return QuoteIfBlank(stored);
  return QuoteIfBlank(IncludeTrailingDelimiter(folder) + storedInfo.fileName());
}

QString TaskData(const TTaskWizard& wizard, const TWinTask& task, const QString& taskArgument) {
  // For paSchedule the data names only the first comma-separated entry of Tasks, trimmed, so "a,
  // b" gives "a".
  if (wizard.Action == paSchedule) return SlActionData(paSchedule, wizard.Options.Tasks.section(u',', 0, 0).trimmed());
  // A task chosen from the list keeps the profile or group its arguments run.
  const QString prefix = SlActionTag(wizard.Action) + u'-';
  // The existing UserData is kept when it already starts with this action's tag and "-", compared
  // case-insensitively.
  if ((wizard.Action == paStarter || wizard.Action == paMailcove) &&
      task.UserData().startsWith(prefix, Qt::CaseInsensitive))
    return task.UserData();
  return SlActionData(wizard.Action, taskArgument);
}

}  // namespace

bool TTaskWizard::Save(TWinTask& task, const QString& taskArgument, const QString& programFile, int& triggerNr,
                       QString& message) {
  task.SetDescription(Account.Description);
  task.SetUserData(TaskData(*this, task, taskArgument));
  task.SetLogonType(Account.LoggedOnUser ? ltToken : ltPassword);
  task.SetHighestRunLevel(Account.Highest);
  TWinTaskSettings& settings = task.Settings();
  const TAdvancedSettings& adv = Schedule.AdvSet;
  settings.SetRunIfMissed(adv.ReRun);
  settings.SetDisallowOnBatteries(adv.PowerOnly);
  settings.SetStopOnBatteries(adv.StopBattery);
  settings.SetWakeToRun(adv.WakeUp);
  settings.SetRunOnlyIfNetwork(adv.NetworkOnly);

  // This is the same rule as in Load, so that a program action exists and is selected before it is
  // written.
  if (task.IndexOfNextExecAction(0) < 0) task.NewAction(taExec);
  TWinTaskAction& action = *task.GetAction(task.SelectedAction());
  action.SetApplicationPath(ProgramPath(action.ApplicationPath(), programFile));
  action.SetWorkingDirectory(QuoteIfBlank(Options.WorkDir.trimmed()));
  // Without the program page, the arguments read by Load go back unchanged.
  action.SetArguments(ShowsProgramPage(Action) ? SavedArguments(Action, Path, Options) : Arguments);

  const TWinTaskTriggerType type = CycleTriggerType(Schedule);
  TWinTaskTrigger* trigger = nullptr;
  // A trigger is reused only when its type still matches the schedule's cycle. Otherwise it is
  // deleted and a new one is appended at the end. For example, editing trigger 0 of 3 with a
  // changed type deletes it, appends a new trigger, and sets triggerNr to 3 - 1 = 2.
  if (TriggerIndex >= 0 && TriggerIndex < task.TriggerCount()) {
    trigger = task.GetTrigger(TriggerIndex);
    triggerNr = TriggerIndex;
    if (trigger->TriggerType() != type) {
      if (!task.DeleteTrigger(TriggerIndex)) {
        message = SafeFormat(UnitsTr("Could not delete trigger (%u)\r\nTask: "), {TriggerIndex}) + taskArgument;
        return false;
      }
      trigger = nullptr;
    }
  }
  if (!trigger) {
    trigger = task.NewTrigger(type);
    triggerNr = task.TriggerCount() - 1;
  }
  WriteTrigger(Schedule, *trigger);
  // The new index is stored so that a later Save edits the same trigger.
  TriggerIndex = triggerNr;
  return true;
}

int RegistrationFailureResult(TaskResult code) {
  // Only the low 16 bits count. For example, 0x8007052E gives 0x052E = 1326, which returns 4;
  // 0x80070005 gives 5, which returns 2.
  const int low = static_cast<int>(static_cast<std::uint32_t>(code) & 0xFFFF);
  return (low >= 1326 && low <= 1332) || low == 87 ? 4 : 2;
}

}  // namespace sl
