#pragma once
// One task group: the backup task files that run together, the account they run as and how
// the engine shows itself.
#include <QString>
#include <QStringList>

namespace hopstart {

// Status window modes (the engine's "prompt" option).
enum TStatusMode {
  swNone = 0,         // "None"
  swAutoClose = 1,    // "Close automatically"
  swWait = 2,         // "Always wait for prompt"
  swWaitOnError = 3,  // "Wait for prompt only on errors"
  swShowOnError = 4,  // "Show only on errors"
};

struct TTaskProperties {
  explicit TTaskProperties(const QString& desc = QString());

  // The values of a new group; the name stays.
  void Reset();
  void ClearTasks() { Tasks.clear(); }
  // Appends "path|1" or "path|0"; returns the new index.
  int AddTask(const QString& fileName, bool enabled);
  // The entry's value as a number: non-zero means it runs.
  int IsChecked(int index) const;
  void SetChecked(int index, bool enabled);
  void RemoveTask(int index);
  // The path of an entry (the part before "|").
  QString TaskFile(int index) const;
  int TaskCount() const { return static_cast<int>(Tasks.size()); }

  QString Desc;       // group name, unique without regard to case
  QString User;       // account, optionally "DOMAIN\user"
  QString Pwd;        // fixed password, plain in memory
  QString AltLogDir;  // the engine's log folder for this group
  bool PwdPrompt = true;
  bool NoSplash = false;
  bool PlaySound = false;
  bool ParProc = false;  // tasks in parallel
  bool RunAs = false;    // engine elevated
  int Index = -1;        // position in the group list
  int Delay = 5;         // status display time (s)
  int StartDelay = 0;    // between the starts of parallel tasks (s)
  int Status = swAutoClose;
  QStringList Tasks;  // "path|1" (runs) or "path|0" (kept, skipped), in the order they run
};

}  // namespace hopstart
