#pragma once
// What the desktop-shortcut dialogs read from and build into the options of a shortcut:
// the engine's status window, splash, parallel and end-of-run options (TDesktopIconDialog),
// and Hopstart's groups and options (TShortcutDialog).
#include <QString>
#include <QStringList>

namespace sl {

// "Status window" of a desktop icon.
enum TIconStatus { isQuiet, isDelay, isWait, isError, isSilent };
// "Action after backup".
enum TIconAction { iaNone, iaStandby, iaHibernate, iaLogoff, iaRestart, iaShutdown, iaLockdown, iaHybrid };

struct TDesktopIconOptions {
  int Status = isDelay;
  bool Splash = true;  // "No splash screen"
  bool Parallel = false;
  int Action = iaNone;
  bool ActionChangeable = true;
  int ActErr = 0;
  QString Opt;  // options the dialog does not show, each as " /option"

  // Starts from the defaults above and reads options; what is not shown goes to Opt.
  void Read(const QString& options);
  QString Build() const;
  bool operator==(const TDesktopIconOptions&) const = default;
};

// "None", "Standby", ... "Hybrid shutdown" (translated).
QString IconActionText(int action);

// The task field of the desktop icon: one name as given, several as "%u selected tasks"
// with the names one per line as hint.
struct TIconTaskField {
  QString Text;
  QString Hint;
  bool Several = false;
};
TIconTaskField IconTaskField(const QString& tasks);

// The automatic-task list: heading, "0: " entry, the caller's entries ("number:text",
// comma-separated), "None".
QStringList AutoTaskEntries(const QString& autoTasks);
struct TAutoTaskChoice {
  int Number = -1;
  QString TaskText;
  QString Description;
  bool ActionChangeableShown = true;
};
// The list closed on entry index of entries (-1: on nothing); task and description are
// what the dialog was given.
TAutoTaskChoice ChooseAutoTask(const QStringList& entries, int index, const QString& task, const QString& description);

// "Action after backups" of a Hopstart shortcut.
enum TShortcutAction { saNone, saPrompt, saStandby, saHibernate, saLogoff, saShutdown, saRestart };

struct TShortcutOptions {
  QStringList Groups;    // every group, in list order
  QStringList Selected;  // the chosen ones, spelt as in Groups
  int Action = saNone;
  bool Term = false;
  bool WriteLog = false;
  bool LockScreen = false;
  QString IniPath;
  int ActErr = 0;

  // Starts from the defaults and reads a command line; "lockscreen" only when showLock.
  void Read(const QString& commandLine, bool showLock);
  // The groups in list order, "/force" and the options.
  QString Build() const;
};

// "Terminate all running programs" is offered for Logoff, Shutdown and Restart only.
bool TermEnabled(int action);

// Why OK is refused: no group, an empty name, or a name with invalid characters (the
// name only while its field is shown). Empty when OK may close.
enum TShortcutRefusal { srNone, srNoGroup, srNoName, srInvalidName };
TShortcutRefusal CheckShortcut(int selectedGroups, bool nameShown, const QString& name);
QString ShortcutRefusalText(TShortcutRefusal refusal, const QString& name);

}  // namespace sl
