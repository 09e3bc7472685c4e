#pragma once
// The engine's command lines for a group's tasks and for editing one task.
#include "hopstart/TaskProperties.h"

#include <QList>
#include <QString>

namespace hopstart {

// The "prompt" value of a status window mode: quiet, delay, wait, error, silent.
QString PromptValue(int statusMode);

// Engine path, "startapp", "prompt", "ini" (only with iniPath), "logdir", "hide", "nosound",
// "elevate", "wait" (modes 1 and 3), "force" and "noaction".
QString BaseCommandLine(const QString& enginePath, const TTaskProperties& group, const QString& iniPath);

// One engine process for every checked task, in list order.
QString SequentialCommandLine(const QString& baseLine, const TTaskProperties& group);

// One engine process per checked task. Each later start carries the "delay" options of the
// earlier ones and its own last, then "xinst" with its position from 1.
struct TParallelTask {
  int Position = 0;  // index in the group's list, unchecked entries counted
  QString TaskFile;
  QString CommandLine;
};
QList<TParallelTask> ParallelCommandLines(const QString& baseLine, const TTaskProperties& group);

// Opens one task in the engine's editor.
QString EditCommandLine(const QString& enginePath, const QString& altLogDir, const QString& taskFile);

}  // namespace hopstart
