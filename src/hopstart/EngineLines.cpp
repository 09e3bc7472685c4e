/*
 * Builds the engine's command lines as text. A base line comes from a group's settings, sequential
 * or parallel runs add their task tails to it, and a separate line opens one task for editing.
 * Each task file follows the options, quoted when it has blanks. The parallel builder adds its
 * delay options to a shared base, so later lines grow with each checked task.
 */
#include "hopstart/EngineLines.h"

#include "common/CommandLine.h"
#include "engine/Engine.h"

namespace hopstart {
namespace {

QString StartApp() { return sl::OptionValueText(QStringLiteral("startapp"), QStringLiteral("hopstart")); }

QString TaskArgument(const QString& taskFile) { return u' ' + sl::QuoteIfBlank(taskFile); }

}  // namespace

QString PromptValue(int statusMode) {
  switch (statusMode) {
    case swNone: return QStringLiteral("quiet");
    case swWait: return QStringLiteral("wait");
    case swWaitOnError: return QStringLiteral("error");
    case swShowOnError: return QStringLiteral("silent");
    // Every other value, swAutoClose included, maps to delay.
    default: return QStringLiteral("delay");
  }
}

QString BaseCommandLine(const QString& enginePath, const TTaskProperties& group, const QString& iniPath) {
  QString line = sl::QuoteIfBlank(enginePath) + StartApp() +
                 sl::OptionValueText(QStringLiteral("prompt"), PromptValue(group.Status));
  if (!iniPath.isEmpty()) line += sl::OptionValueText(QStringLiteral("ini"), iniPath);
  if (!group.AltLogDir.isEmpty()) line += sl::OptionValueText(QStringLiteral("logdir"), group.AltLogDir);
  if (group.NoSplash) line += sl::OptionText(QStringLiteral("hide"));
  if (!group.PlaySound) line += sl::OptionText(QStringLiteral("nosound"));
  if (group.RunAs) line += sl::OptionText(QStringLiteral("elevate"));
  // Only the auto-close and wait-on-error modes pass the group's Delay as the wait value.
  if (group.Status == swAutoClose || group.Status == swWaitOnError)
    line += sl::OptionValueText(QStringLiteral("wait"), group.Delay);
  return line + sl::OptionText(QStringLiteral("force")) + sl::OptionText(QStringLiteral("noaction"));
}

QString SequentialCommandLine(const QString& baseLine, const TTaskProperties& group) {
  QString line = baseLine;
  for (int i = 0; i < group.TaskCount(); ++i)
    if (group.IsChecked(i)) line += TaskArgument(group.TaskFile(i));
  return line;
}

QList<TParallelTask> ParallelCommandLines(const QString& baseLine, const TTaskProperties& group) {
  QList<TParallelTask> tasks;
  QString base = baseLine;
  for (int i = 0; i < group.TaskCount(); ++i) {
    if (!group.IsChecked(i)) continue;
    // The first list entry never gets a delay. Unchecked entries are skipped before this, but
    // their positions still count in the product below.
    if (group.StartDelay > 0 && i > 0)
      base += sl::OptionValueText(QStringLiteral("delay"), static_cast<qint64>(i) * group.StartDelay);
    const QString file = group.TaskFile(i);
    // xinst is the list position plus 1, so unchecked entries leave gaps in the numbers.
    tasks.append({i, file, base + sl::OptionValueText(QStringLiteral("xinst"), i + 1) + TaskArgument(file)});
  }
  return tasks;
}

QString EditCommandLine(const QString& enginePath, const QString& altLogDir, const QString& taskFile) {
  QString line = sl::QuoteIfBlank(enginePath) + StartApp();
  if (!altLogDir.isEmpty()) line += sl::OptionValueText(QStringLiteral("logdir"), altLogDir);
  // Here edit follows the task file, whereas the run lines end with their task files.
  return line + TaskArgument(taskFile) + sl::OptionText(QStringLiteral("edit"));
}

}  // namespace hopstart
