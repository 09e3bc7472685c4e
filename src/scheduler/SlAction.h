#pragma once
// What a scheduled task of this suite starts: an engine action on task files, or one of the
// programs with its own argument. Each action has a tag that the task keeps in its free
// data, so that the program finds its tasks again.
#include <QString>

namespace sl {

enum TSlAction { paBackup, paRestore, paCleanup, paSchedule, paVerify, paStarter, paMailcove };

// "Backup", "Restore", "Cleanup", "Schedule", "Verify", "Starter", "Mailcove".
QString SlActionTag(TSlAction action);
// ".buj", ".rsj", ".cuj", "", ".vfj", "", ".buj".
QString SlActionExtension(TSlAction action);
// The translated action text of the window title ("Alternating schedule", ...).
QString SlActionText(TSlAction action);
// The label of the task field ("Tasks (Backup):", "Thunderbird mail profile:", ...).
QString SlActionTaskLabel(TSlAction action);
// The name a new task gets: the tag, "-" and the first task file's base name (engine
// actions) or the schedule, group or profile name.
QString SlActionTaskName(TSlAction action, const QString& task);
// The task's free data: tag + "-" + task for the programs' own actions, else the tag.
QString SlActionData(TSlAction action, const QString& task);

// paBackup, paRestore, paCleanup, paVerify: the engine runs task files.
bool IsEngineAction(TSlAction action);
// The wizard's settings page exists for every action but paStarter and paMailcove.
bool ShowsProgramPage(TSlAction action);
// The program named in "No scheduled tasks using %s found!".
QString SlActionProgramName(TSlAction action);

}  // namespace sl
