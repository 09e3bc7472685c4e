/*
 * Turns a scheduled command's argument string into TWizardOptions plus an action, and builds such
 * strings back. ParseArguments tokenizes the string; StripOptionSign separates options from task
 * names, and ParseValueOption and ParseSwitch fill the known fields. Unknown options are kept
 * verbatim in UserOptions. BuildOptions, SavedArguments and PreparedArguments write command lines
 * from the fields, and CheckTasks checks that engine task files exist. Tasks travel as one
 * comma-separated string that TaskList splits.
 */
#include "scheduler/WizardOptions.h"

#include "common/CommandLine.h"
#include "common/SlUtils.h"
#include "common/Translation.h"
#include "engine/Engine.h"

#include <QFileInfo>

namespace sl {
namespace {

// BuildOptions indexes this list by the prompt value; parsing maps its keywords through its own
// entries table instead.
const QStringList kPromptValues = {QStringLiteral("wait"), QStringLiteral("delay"), QStringLiteral("quiet"),
                                   QStringLiteral("error"), QStringLiteral("silent")};

// The options with values; true when token was one of them.
bool ParseValueOption(const QString& token, TWizardOptions& o) {
  QString v = token;
  // On a match v holds the option's value part, which is why each later test first resets v from
  // token.
  if (IsOptionWithValue(v, QStringLiteral("end"))) {
    const int k = OptionKeyword(v, {QStringLiteral("logoff"), QStringLiteral("restart"), QStringLiteral("poweroff"),
                                    QStringLiteral("shutdown")});
    if (k == 0) o.EndAction = eeLogoff;
    if (k == 1) o.EndAction = eeRestart;
    // Both "poweroff" and "shutdown" map to eeShutdown; an unmatched keyword leaves EndAction as
    // it was.
    if (k >= 2) o.EndAction = eeShutdown;
  } else if (v = token; IsOptionWithValue(v, QStringLiteral("suspend"))) {
    const int k = OptionKeyword(v, {QStringLiteral("standby"), QStringLiteral("hibernate")});
    if (k == 0) o.EndAction = eeStandby;
    if (k == 1) o.EndAction = eeHibernate;
  } else if (v = token; IsOptionWithValue(v, QStringLiteral("erractions"))) {
    o.ActErr = static_cast<int>(OptionNumber(v, 0));
  } else if (v = token; IsOptionWithValue(v, QStringLiteral("speed"))) {
    const int k = OptionKeyword(v, {QStringLiteral("fast"), QStringLiteral("slow")});
    if (k == 0) o.Priority = prHigh;
    if (k == 1) o.Priority = prLow;
  } else if (v = token; IsOptionWithValue(v, QStringLiteral("ini"))) {
    o.IniFile = v;
  } else if (v = token; IsOptionWithValue(v, QStringLiteral("wait"))) {
    o.Wait = static_cast<int>(OptionNumber(v, 5));
  } else if (v = token; IsOptionWithValue(v, QStringLiteral("logmode"))) {
    o.LogMode = static_cast<int>(OptionNumber(v, 0));
  } else if (v = token; IsOptionWithValue(v, QStringLiteral("prompt"))) {
    static const int entries[] = {peWait, peDelay, peError, peQuiet, peSilent};
    const int k = OptionKeyword(v, {QStringLiteral("wait"), QStringLiteral("delay"), QStringLiteral("error"),
                                    QStringLiteral("quiet"), QStringLiteral("silent")});
    // A negative k (no keyword matched) leaves Prompt unchanged.
    if (k >= 0) o.Prompt = entries[k];
  } else {
    return false;
  }
  return true;
}

// The switches; true when token was one of them.
bool ParseSwitch(const QString& token, TWizardOptions& o, TSlAction& action) {
  // Action switches overwrite each other, so the last one on the line wins.
  if (IsOption(token, QStringLiteral("quiet")))
    o.Prompt = peQuiet;
  else if (IsOption(token, QStringLiteral("hide")))
    o.Hide = true;
  else if (IsOption(token, QStringLiteral("parallel")))
    o.Parallel = true;
  else if (IsOption(token, QStringLiteral("force")))
    action = action == paMailcove ? paMailcove : paBackup;
  else if (IsOption(token, QStringLiteral("clean")))
    action = paCleanup;
  else if (IsOption(token, QStringLiteral("restore")))
    action = paRestore;
  else if (IsOption(token, QStringLiteral("verify")))
    action = paVerify;
  else if (IsOption(token, QStringLiteral("mode")))
    action = paSchedule;
  else
    return false;
  return true;
}

}  // namespace

QStringList ArgumentTokens(const QString& arguments) {
  // The program part of a command line follows other rules: put a stand-in there.
  return SplitCommandLine(QStringLiteral("x ") + arguments).mid(1);
}

bool StripOptionSign(QString& token) {
  const QString name = token.section(u':', 0, 0);
  // Text before the first colon that holds a '.' or another '/' is a path, not an option:
  // "/dir/task" has '/' at position 4, so it is kept as a task name.
  if (name.indexOf(u'/', 1) > 0 || name.contains(u'.')) return false;
  return StripOptionPrefix(token);
}

void ParseArguments(const QString& arguments, const QString& path, TWizardOptions& options, TSlAction& action) {
  QStringList tasks;
  QString user;
  for (const QString& token : ArgumentTokens(arguments)) {
    QString option = token;
    if (!StripOptionSign(option)) {
      // A task given with the full path prefix is stored relative to path.
      tasks.append(!path.isEmpty() && token.startsWith(path) ? token.mid(path.size()) : token);
      continue;
    }
    if (ParseValueOption(option, options) || ParseSwitch(option, options, action)) continue;
    QString value = option;
    // sched and startapp are swallowed, because BuildOptions writes startapp itself.
    if (IsOptionWithValue(value, QStringLiteral("sched"))) continue;
    value = option;
    if (IsOptionWithValue(value, QStringLiteral("startapp"))) continue;
    // Quoted again when it holds a blank, so that it stays one parameter.
    user += u' ' + QuoteIfBlank(u'/' + option);
  }
  // Tasks are joined with commas, the separator TaskList splits on.
  options.Tasks = tasks.join(u',');
  options.UserOptions = user.trimmed();
}

bool UsesWait(int prompt) { return prompt == peDelay || prompt == peError; }

QString BuildOptions(const TWizardOptions& o, TSlAction action, bool withIni) {
  QString s;
  switch (action) {
    case paRestore: s = OptionText(QStringLiteral("restore")); break;
    case paCleanup: s = OptionText(QStringLiteral("clean")); break;
    case paVerify: s = OptionText(QStringLiteral("verify")); break;
    case paSchedule:
    // A single blank, so the text never starts with an option directly after the task.
    case paStarter: s = QStringLiteral(" "); break;
    case paBackup:
    case paMailcove:
      s = OptionText(QStringLiteral("force")) +
          OptionValueText(QStringLiteral("startapp"), QStringLiteral("scheduler"));
      break;
  }
  if (o.Hide) s += OptionText(QStringLiteral("hide"));
  if (o.Parallel) s += OptionText(QStringLiteral("parallel"));
  // A prompt value outside the list falls back to the "delay" text.
  s += OptionValueText(QStringLiteral("prompt"), kPromptValues.value(o.Prompt, kPromptValues[peDelay]));
  // The wait value is written only for the prompts that use it (delay and error).
  if (UsesWait(o.Prompt)) s += OptionValueText(QStringLiteral("wait"), o.Wait);
  if (o.ActErr > 0) s += OptionValueText(QStringLiteral("erractions"), o.ActErr);
  if (o.Priority == prLow) s += OptionValueText(QStringLiteral("speed"), QStringLiteral("slow"));
  if (o.Priority == prHigh) s += OptionValueText(QStringLiteral("speed"), QStringLiteral("fast"));
  if (withIni && !o.IniFile.isEmpty()) s += OptionValueText(QStringLiteral("ini"), o.IniFile);
  if (o.LogMode > 0) s += OptionValueText(QStringLiteral("logmode"), o.LogMode);
  switch (o.EndAction) {
    case eeStandby: s += OptionValueText(QStringLiteral("suspend"), QStringLiteral("standby")); break;
    case eeHibernate: s += OptionValueText(QStringLiteral("suspend"), QStringLiteral("hibernate")); break;
    case eeLogoff: s += OptionValueText(QStringLiteral("end"), QStringLiteral("logoff")); break;
    case eeShutdown: s += OptionValueText(QStringLiteral("end"), QStringLiteral("shutdown")); break;
    case eeRestart: s += OptionValueText(QStringLiteral("end"), QStringLiteral("restart")); break;
    default: break;
  }
  return s;
}

QString DisplayedOptions(const TWizardOptions& options, TSlAction action) {
  QString text = BuildOptions(options, action, false);
  qsizetype blanks = 0;
  while (blanks < text.size() && text[blanks] == u' ') ++blanks;
  return text.mid(blanks);
}

QString EndActionText(int endAction) {
  switch (endAction) {
    case eeStandby: return UnitsTr("Standby");
    case eeHibernate: return UnitsTr("Hibernate");
    case eeLogoff: return UnitsTr("Logoff");
    case eeShutdown: return UnitsTr("Shutdown");
    case eeRestart: return UnitsTr("Restart");
    default: return UnitsTr("None");
  }
}

QString AbsoluteTask(const QString& task, const QString& path) {
  const QString name = task.trimmed();
  // Names starting with '/' are already absolute; others get path joined as is, so "/Backups/" and
  // "Daily" give "/Backups/Daily".
  if (name.isEmpty() || name.startsWith(u'/')) return name;
  return path + name;
}

QString QuotedTask(const QString& task) {
  // Commas are quoted too, since an unquoted comma would split the name in the task list.
  if (task.contains(u' ') || task.contains(u',')) return u'"' + task + u'"';
  return task;
}

namespace {
QStringList TaskList(const QString& tasks) {
  QStringList list;
  // Blank and empty entries are dropped, and each name is trimmed.
  for (const QString& task : tasks.split(u',', Qt::SkipEmptyParts))
    if (!task.trimmed().isEmpty()) list.append(task.trimmed());
  return list;
}
}  // namespace

QString PreparedArguments(TSlAction action, const QString& path, const QString& task, const QString& options) {
  // A schedule action takes one name; starter and mail actions pass only the options.
  if (action == paSchedule) return QuoteIfBlank(task) + u' ' + options;
  if (action == paStarter || action == paMailcove) return options;
  QStringList files;
  // Only backup splits the task string into several files; the other actions treat it as one name.
  const QStringList tasks = action == paBackup ? TaskList(task) : QStringList{task};
  for (const QString& file : tasks) files.append(QuotedTask(AbsoluteTask(file, path)));
  return files.join(u' ') + u' ' + options;
}

QString SavedArguments(TSlAction action, const QString& path, const TWizardOptions& options) {
  QString text;
  if (action == paSchedule) {
    // Quoted: "My Docs /hide" would start the schedules "My" and "Docs".
    text = QuoteIfBlank(TaskList(options.Tasks).value(0));
  } else {
    // Each file is followed by a blank, so the options appended next stay separate.
    for (const QString& file : TaskList(options.Tasks)) text += QuotedTask(AbsoluteTask(file, path)) + u' ';
  }
  text += BuildOptions(options, action, true);
  // User options come last, after the ones built from the fields.
  if (!options.UserOptions.isEmpty()) text += u' ' + options.UserOptions;
  return text;
}

QString CheckTasks(TSlAction action, const QString& path, const QString& tasks) {
  const QStringList list = TaskList(tasks);
  if (list.isEmpty()) return UnitsTr("No tasks specified!");
  // Only engine actions name files, so other actions pass once at least one task is given.
  if (!IsEngineAction(action)) return QString();
  for (const QString& task : list) {
    QString file = AbsoluteTask(task, path);
    // A name without an extension gets the action's extension before the check, and the first
    // missing file ends the check with its name.
    if (QFileInfo(file).suffix().isEmpty()) file += SlActionExtension(action);
    if (!QFileInfo(file).isFile()) return UnitsTr("File not found:") + u'\n' + file;
  }
  return QString();
}

}  // namespace sl
