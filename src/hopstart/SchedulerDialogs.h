#pragma once
// The scheduler's windows as hopstart uses them: the shortcut dialog that composes a
// command line of groups and options, and the scheduled-task wizard in its task-starter
// mode. The window plugs in the real dialogs; tests plug in a script.
#include <QString>

namespace hopstart {

// Results of the wizard.
enum TWizardResult {
  wrSaved = 1,
  wrCancelled = 2,  // also: not available, failed
  wrRetry = 4,      // the account was refused: ask again with the same contents
  wrTaskList = 6,   // passed on from the task list
  wrNoTask = 7,     // no task of the program exists and none was made
};

class TSchedulerDialogs {
public:
  virtual ~TSchedulerDialogs() = default;

  // The shortcut dialog: title, label of the name field, whether "Lock screen during
  // backup" is offered, every group name (comma list), the name and the command line in
  // and out, the OK button's caption (empty: "OK"). True for OK.
  virtual bool Shortcut(const QString& title, const QString& caption, bool showLock, const QString& configList,
                        QString& name, QString& commandLine, const QString& okCaption) = 0;

  // The wizard for hopstart's tasks: index -1 makes a new task named task with options as
  // its arguments, index 0 lets the user choose one of hopstart's tasks (task: the group
  // names). path: the task folder; retry keeps the contents of the last call.
  virtual int Wizard(int index, const QString& path, const QString& task, const QString& options, bool retry) = 0;
};

}  // namespace hopstart
