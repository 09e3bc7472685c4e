/*
 * Maps each TSlAction to its fixed texts: an untranslated tag, a task-file extension, translated
 * captions and labels, the name and data strings built from a task, and the program that runs it.
 * Switches without a default fall through to an empty string for values outside the enum.
 */
#include "scheduler/SlAction.h"

#include "common/CommandLine.h"
#include "common/FileUtils.h"
#include "common/Translation.h"

#include <QFileInfo>

namespace sl {

QString SlActionTag(TSlAction action) {
  switch (action) {
    case paBackup: return QStringLiteral("Backup");
    case paRestore: return QStringLiteral("Restore");
    case paCleanup: return QStringLiteral("Cleanup");
    case paSchedule: return QStringLiteral("Schedule");
    case paVerify: return QStringLiteral("Verify");
    case paStarter: return QStringLiteral("Starter");
    case paMailcove: return QStringLiteral("Mailcove");
  }
  return QString();
}

QString SlActionExtension(TSlAction action) {
  switch (action) {
    case paBackup:
    // Backup and mail actions share one extension; schedule and starter actions have none and give
    // an empty string.
    case paMailcove: return QStringLiteral(".buj");
    case paRestore: return QStringLiteral(".rsj");
    case paCleanup: return QStringLiteral(".cuj");
    case paVerify: return QStringLiteral(".vfj");
    case paSchedule:
    case paStarter: break;
  }
  return QString();
}

QString SlActionText(TSlAction action) {
  switch (action) {
    case paBackup: return UnitsTr("Backup");
    case paRestore: return UnitsTr("Restore");
    case paCleanup: return UnitsTr("Cleanup");
    case paSchedule: return UnitsTr("Alternating schedule");
    case paVerify: return UnitsTr("Verify");
    case paStarter: return UnitsTr("Start backups");
    case paMailcove: return UnitsTr("Thunderbird mail backup");
  }
  return QString();
}

QString SlActionTaskLabel(TSlAction action) {
  switch (action) {
    case paSchedule: return UnitsTr("Name of alternating schedule:");
    // The starter action has no task label.
    case paStarter: return QString();
    case paMailcove: return UnitsTr("Thunderbird mail profile:");
    // Every other action formats its translated caption into the label.
    default: return SafeFormat(UnitsTr("Tasks (%s):"), {SlActionText(action)});
  }
}

QString SlActionTaskName(TSlAction action, const QString& task) {
  QString name = task;
  // For engine actions, the task list C:/jobs/daily.buj, weekly.buj gives daily, and for the
  // backup action the name Backup-daily.
  if (IsEngineAction(action)) {
    // The first task file of the list, without folder and extension.
    const QString first = task.section(u',', 0, 0).trimmed();
    name = QFileInfo(first).completeBaseName();
  }
  return SlActionTag(action) + u'-' + name;
}

QString SlActionData(TSlAction action, const QString& task) {
  // Only these three actions carry the task in the data; engine actions give the bare tag.
  if (action == paSchedule || action == paStarter || action == paMailcove) return SlActionTag(action) + u'-' + task;
  return SlActionTag(action);
}

bool IsEngineAction(TSlAction action) {
  return action == paBackup || action == paRestore || action == paCleanup || action == paVerify;
}

bool ShowsProgramPage(TSlAction action) { return action != paStarter && action != paMailcove; }

QString SlActionProgramName(TSlAction action) {
  switch (action) {
    // Schedule, mail and starter actions each have their own program name; every other action uses
    // the default one.
    case paSchedule: return QStringLiteral("Rotaplan");
    case paMailcove: return QStringLiteral("Mailcove");
    case paStarter: return QStringLiteral("Hopstart");
    default: return QStringLiteral("Stowline");
  }
}

}  // namespace sl
