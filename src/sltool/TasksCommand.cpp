// sltool tasks: the scheduled tasks of the local task service, their runs and units, and
// the task host that their services run.
#include "common/CommandLine.h"
#include "common/SystemErrors.h"
#include "platform/Clock.h"
#include "platform/SystemInfo.h"
#include "scheduler/TaskEncodings.h"
#include "scheduler/TaskHost.h"
#include "scheduler/TaskSchedApi.h"
#include "scheduler/TaskWatcher.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"
#include "sltool/Command.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

using namespace sl;

namespace {

// This name is passed to sltool::UsageError so that only this command's usage lines are printed.
const QString kName = QStringLiteral("tasks");

// Exit statuses.
constexpr int kDone = 0;
// kFailed covers every error reported through Fail, FailCode or Connect.
constexpr int kFailed = 1;
// Same value that sltool::UsageError returns, so a bad option value and a bad command line exit
// alike.
constexpr int kUsage = 2;
// Returned by Finish when the change was stored but no service manager was reached.
constexpr int kNoManager = 3;

// Positional arguments and options ("--name" or "--name VALUE") of one subcommand.
struct TArguments {
  // Arguments that do not start with "--", in their given order.
  QStringList positional;
  // Switches as given; a repeated switch appears more than once.
  QStringList switches;
  // Valued options mapped to their values; a repeated option keeps its last value, since
  // QHash::insert replaces.
  QHash<QString, QString> values;
  // Cleared by an unknown "--" argument or by a valued option with no value after it.
  bool valid = true;
};

// Parsing does not stop at a bad argument; it only clears valid, and callers then reject the whole
// command line.
TArguments Parse(const QStringList& args, const QStringList& switches, const QStringList& valued) {
  TArguments parsed;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (!arg.startsWith(QLatin1String("--"))) {
      parsed.positional.append(arg);
    } else if (switches.contains(arg)) {
      parsed.switches.append(arg);
    } else if (valued.contains(arg) && i + 1 < args.size()) {
      parsed.values.insert(arg, args[++i]);
    } else {
      parsed.valid = false;
    }
  }
  return parsed;
}

// The result is printed as 8 zero-padded hex digits, so a result of 1 gives "0x00000001".
QString ResultHex(TaskResult result) {
  return QStringLiteral("0x%1").arg(static_cast<std::uint32_t>(result), 8, 16, QLatin1Char('0'));
}

int Fail(const QString& taskPath, const QString& reason) {
  sltool::PrintError(QStringLiteral("sltool tasks: %1: %2").arg(taskPath, reason));
  return kFailed;
}

// When no message is given, the system's text for the code is used.
int FailCode(const QString& taskPath, TaskResult code, const QString& message = QString()) {
  return Fail(taskPath, message.isEmpty() ? SystemErrorText(static_cast<std::uint32_t>(code)) : message);
}

// The units are written; says why no manager took them, and how tasks run without a session.
int Finish(TTaskService& service, const QString& taskPath) {
  // Checks run in order: a failure reported by the manager, then success when a manager was
  // reached, and otherwise a hint about enabling lingering for the current user.
  const TActivationReport& report = service.Activator().Report();
  if (report.Failed)
    return Fail(taskPath, QStringLiteral("stored, but the service manager reported: ") + report.Detail);
  if (report.ManagerReached) return kDone;
  sltool::PrintError(
      QStringLiteral("sltool tasks: %1: stored, but no service manager was reached (%2). The task's units are "
                     "enabled and start with the user's systemd instance; so that tasks also run without a login "
                     "session: loginctl enable-linger %3")
          .arg(taskPath, report.Detail, platform::systemInfo().UserName()));
  return kNoManager;
}

// The activator report is reset after connecting, so Finish sees only what later changes reported.
bool Connect(TTaskService& service) {
  const TaskResult result = service.Connect();
  service.Activator().ResetReport();
  if (result == 0) return true;
  sltool::PrintError(QStringLiteral("sltool tasks: the task store %1 cannot be used: %2")
                         .arg(service.Store().TasksFolder(), SystemErrorText(static_cast<std::uint32_t>(result))));
  return false;
}

// On failure the error is already printed, status holds kFailed and the returned pointer is null.
// Callers return status in that case.
TRegisteredTaskPtr FindTask(TTaskService& service, const QString& name, int& status) {
  TRegisteredTaskPtr task;
  const QString path = TTaskStore::NormalizePath(name);
  const TaskResult result = service.GetTask(path, task);
  status = result == 0 ? kDone : FailCode(path, result, QStringLiteral("no such task"));
  return task;
}

// FOLDER is optional and normalized like a task name. Each task prints one tab-separated line:
// name, status, next run, last run and last result.
int List(TTaskService& service, const QStringList& args) {
  const TArguments parsed = Parse(args, {QStringLiteral("--hidden")}, {});
  if (!parsed.valid || parsed.positional.size() > 1) return sltool::UsageError(kName);
  const QString folder = TTaskStore::NormalizePath(parsed.positional.value(0));
  std::vector<TRegisteredTaskPtr> tasks;
  const TaskResult result = service.GetTasks(folder, parsed.switches.contains(QStringLiteral("--hidden")), tasks);
  if (result != 0) return FailCode(folder, result, QStringLiteral("no such folder"));
  for (const TRegisteredTaskPtr& task : tasks) {
    const TTaskRunState state = service.RunState(task->Path);
    // A last run time that is invalid or earlier than the year 2000 is treated as never run, and
    // an invalid QDateTime is printed instead.
    const QDateTime last =
        state.LastRunTime.isValid() && state.LastRunTime.date().year() >= 2000 ? state.LastRunTime : QDateTime();
    sltool::Print(QStringList{task->Name, StatusText(service.Status(*task)), IsoTimeText(service.NextRunTime(*task)),
                              IsoTimeText(last), ResultHex(state.LastResult)}
                      .join(u'\t'));
  }
  return kDone;
}

// CRLF is replaced first so it becomes one literal "\n", not two. For example, "a\r\nb" becomes
// "a\nb" with a real backslash. This keeps every Show entry on a single output line.
QString OneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
  text.replace(u'\n', QStringLiteral("\\n"));
  text.replace(u'\r', QStringLiteral("\\n"));
  return text;
}

// Prints "Key: value" lines, running each value through OneLine. The Error and Run level lines
// appear only when they apply.
int Show(TTaskService& service, const QStringList& args) {
  if (args.size() != 1) return sltool::UsageError(kName);
  int status = kDone;
  const TRegisteredTaskPtr task = FindTask(service, args.first(), status);
  if (!task) return status;
  TWinTask definition(task->Definition);
  auto line = [](const QString& key, const QString& value) {
    sltool::Print(key + QStringLiteral(": ") + OneLine(value));
  };
  line(QStringLiteral("Name"), task->Name);
  line(QStringLiteral("Path"), task->Path);
  line(QStringLiteral("State"), StatusText(service.Status(*task)));
  if (!task->ReadError.isEmpty()) line(QStringLiteral("Error"), task->ReadError);
  line(QStringLiteral("Description"), definition.Description());
  line(QStringLiteral("Author"), definition.Author());
  line(QStringLiteral("User"), definition.UserId());
  if (definition.HighestRunLevel())
    line(QStringLiteral("Run level"), QStringLiteral("highest (runs with the user's own rights)"));
  line(QStringLiteral("Data"), definition.UserData());
  for (int i = 0; i < definition.ActionCount(); ++i) {
    const TWinTaskAction& action = *definition.GetAction(i);
    QString text = action.ActionTypeAsString();
    // Only exec actions show their program, arguments and working directory; other actions print
    // just their type text.
    if (action.ActionType() == taExec) {
      text += QStringLiteral(": ") + QuoteIfBlank(action.ApplicationPath());
      if (!action.Arguments().isEmpty()) text += u' ' + action.Arguments();
      if (!action.WorkingDirectory().isEmpty()) text += QStringLiteral(" (in ") + action.WorkingDirectory() + u')';
    }
    // Actions and triggers are numbered from 1.
    line(QStringLiteral("Action %1").arg(i + 1), text);
  }
  for (int i = 0; i < definition.TriggerCount(); ++i)
    line(QStringLiteral("Trigger %1").arg(i + 1), definition.GetTrigger(i)->TriggerString());
  const TTaskRunState state = service.RunState(task->Path);
  line(QStringLiteral("Next run"), IsoTimeText(service.NextRunTime(*task)));
  line(QStringLiteral("Last run"), IsoTimeText(state.LastRunTime));
  line(QStringLiteral("Last result"), ResultHex(state.LastResult) + QStringLiteral(" ") +
                                          SystemErrorMessage(static_cast<std::uint32_t>(state.LastResult)));
  line(QStringLiteral("Activation"), service.ActivationText(task->Path));
  return kDone;
}

// NAME is required. --from is read as local time in the format shown and defaults to now. --count
// defaults to 1 and must lie between 1 and 100000.
int Next(TTaskService& service, const QStringList& args) {
  const TArguments parsed = Parse(args, {}, {QStringLiteral("--from"), QStringLiteral("--count")});
  if (!parsed.valid || parsed.positional.size() != 1) return sltool::UsageError(kName);
  QDateTime from = platform::Now();
  if (parsed.values.contains(QStringLiteral("--from"))) {
    from =
        QDateTime::fromString(parsed.values.value(QStringLiteral("--from")), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (!from.isValid()) {
      sltool::PrintError(QStringLiteral("sltool tasks: the time must read yyyy-MM-ddTHH:mm:ss"));
      return kUsage;
    }
  }
  bool ok = true;
  // A non-numeric value such as "--count abc" makes toInt clear ok, so it is rejected like a count
  // that is out of range.
  const int count = parsed.values.value(QStringLiteral("--count"), QStringLiteral("1")).toInt(&ok);
  if (!ok || count < 1 || count > 100000) {
    sltool::PrintError(QStringLiteral("sltool tasks: --count takes a number from 1"));
    return kUsage;
  }
  int status = kDone;
  const TRegisteredTaskPtr task = FindTask(service, parsed.positional.first(), status);
  if (!task) return status;
  for (const QDateTime& run : service.NextRuns(*task, from, count)) sltool::Print(IsoTimeText(run));
  return kDone;
}

// Reads one line from stdin; QTextStream::readLine drops the line ending.
QString ReadPassword() {
  QTextStream input(stdin);
  return input.readLine();
}

// FILE is required. NAME defaults to the file's complete base name, so "a.b.xml" gives "a.b". The
// name is then normalized like any other task path.
int Import(TTaskService& service, const QStringList& args) {
  const TArguments parsed = Parse(args, {QStringLiteral("--replace"), QStringLiteral("--password-stdin")}, {});
  if (!parsed.valid || parsed.positional.isEmpty() || parsed.positional.size() > 2) return sltool::UsageError(kName);
  const QString file = parsed.positional.first();
  const QString path = TTaskStore::NormalizePath(parsed.positional.value(1, QFileInfo(file).completeBaseName()));
  QFile input(file);
  if (!input.open(QIODevice::ReadOnly)) return Fail(path, QStringLiteral("cannot read ") + file);
  TTaskDefinitionPtr definition;
  // Parse errors arrive as ETaskSchedulerError and are reported against the task path; any other
  // exception is left for main to report.
  try {
    definition = TTaskDefinition::Parse(input.readAll());
  } catch (const ETaskSchedulerError& error) {
    return Fail(path, error.Message());
  }
  TWinTask task(definition);
  // stdin is read only with --password-stdin; otherwise an empty password is passed.
  const QString password = parsed.switches.contains(QStringLiteral("--password-stdin")) ? ReadPassword() : QString();
  QString message;
  // Imported tasks run as the user who imports them.
  const TaskResult result = service.RegisterTaskDefinition(
      TTaskStore::ParentPath(path), TTaskStore::LeafName(path), task, platform::systemInfo().UserName(), password,
      parsed.switches.contains(QStringLiteral("--replace")), message);
  // The message filled in by the service is preferred over the generic text for the code.
  if (result != 0) return FailCode(path, result, message);
  // The stored task's activation is then reported through Finish, which may return kNoManager.
  return Finish(service, path);
}

// With no FILE the XML goes to stdout as UTF-8; with FILE it is written as UTF-16.
int Export(TTaskService& service, const QStringList& args) {
  if (args.isEmpty() || args.size() > 2) return sltool::UsageError(kName);
  int status = kDone;
  const TRegisteredTaskPtr task = FindTask(service, args.first(), status);
  if (!task) return status;
  // A task whose definition could not be read is not exported.
  if (!task->ReadError.isEmpty()) return Fail(task->Path, task->ReadError);
  if (args.size() == 1) {
    const QByteArray text = XmlUtf8(*task->Definition->Root());
    fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    return kDone;
  }
  // QSaveFile replaces the target only on commit, after every byte was written, so a failed write
  // leaves an existing file untouched.
  QSaveFile output(args[1]);
  const QByteArray bytes = XmlUtf16(*task->Definition->Root());
  if (!output.open(QIODevice::WriteOnly) || output.write(bytes) != bytes.size() || !output.commit())
    return Fail(task->Path, QStringLiteral("cannot write ") + args[1]);
  return kDone;
}

int Units(TTaskService& service, const QStringList& args) {
  if (args.size() != 1) return sltool::UsageError(kName);
  int status = kDone;
  const TRegisteredTaskPtr task = FindTask(service, args.first(), status);
  if (!task) return status;
  for (const QString& unit : service.Activator().UnitPaths(task->Path)) sltool::Print(unit);
  return kDone;
}

// Only delete, enable and disable go through Finish, which reports the service manager's
// activation. run and stop return just their own result.
int Change(TTaskService& service, const QString& verb, const QStringList& args) {
  if (args.size() != 1) return sltool::UsageError(kName);
  int status = kDone;
  const TRegisteredTaskPtr task = FindTask(service, args.first(), status);
  if (!task) return status;
  QString message;
  TaskResult result = 0;
  if (verb == QLatin1String("run")) {
    result = service.Run(task->Path, message);
    if (result == kTaskIsDisabled) return Fail(task->Path, QStringLiteral("the task is disabled"));
    return result == 0 ? kDone : FailCode(task->Path, result, message);
  }
  if (verb == QLatin1String("stop")) {
    result = service.Stop(task->Path);
    if (result == kTaskNotRunning) return Fail(task->Path, QStringLiteral("the task is not running"));
    return result == 0 ? kDone : FailCode(task->Path, result);
  }
  // Only run, stop, enable, disable and delete reach Change, so this else branch sees only enable
  // and disable.
  if (verb == QLatin1String("delete"))
    result = service.DeleteTask(task->Path);
  else
    result = service.SetEnabled(task->Path, verb == QLatin1String("enable"), message);
  return result == 0 ? Finish(service, task->Path) : FailCode(task->Path, result, message);
}

// The host's own status becomes the exit status. Success goes to stdout and anything else to
// stderr, both prefixed with the normalized path.
int Host(TTaskService& service, const QStringList& args) {
  if (args.size() != 1) return sltool::UsageError(kName);
  TTaskHost host(service, TTaskStore::NormalizePath(args.first()));
  QString message;
  const int status = host.Run(message);
  const QString text = QStringLiteral("%1: %2").arg(TTaskStore::NormalizePath(args.first()), message);
  if (status == kDone)
    sltool::Print(text);
  else
    sltool::PrintError(QStringLiteral("sltool tasks host: ") + text);
  return status;
}

// If the watcher does not start, the command exits at once with 0. Otherwise the Qt event loop
// runs, and its return value becomes the exit status.
int Watch(TTaskService& service) {
  TTaskWatcher watcher(service);
  if (!watcher.Start()) return kDone;  // nothing to wait for
  return QCoreApplication::exec();
}

// The verb is checked before connecting, so an unknown verb never touches the task store. A failed
// connection ends every verb with kFailed.
int RunTasks(const QStringList& args) {
  const QString verb = args.value(0);
  const QStringList rest = args.mid(1);
  static const QStringList verbs = {QStringLiteral("list"),    QStringLiteral("show"),   QStringLiteral("next"),
                                    QStringLiteral("import"),  QStringLiteral("export"), QStringLiteral("units"),
                                    QStringLiteral("run"),     QStringLiteral("stop"),   QStringLiteral("enable"),
                                    QStringLiteral("disable"), QStringLiteral("delete"), QStringLiteral("host"),
                                    QStringLiteral("watch")};
  if (!verbs.contains(verb)) return sltool::UsageError(kName);
  TTaskService service;
  if (!Connect(service)) return kFailed;
  if (verb == QLatin1String("list")) return List(service, rest);
  if (verb == QLatin1String("show")) return Show(service, rest);
  if (verb == QLatin1String("next")) return Next(service, rest);
  if (verb == QLatin1String("import")) return Import(service, rest);
  if (verb == QLatin1String("export")) return Export(service, rest);
  if (verb == QLatin1String("units")) return Units(service, rest);
  if (verb == QLatin1String("host")) return Host(service, rest);
  // watch accepts no further arguments.
  if (verb == QLatin1String("watch")) return rest.isEmpty() ? Watch(service) : sltool::UsageError(kName);
  return Change(service, verb, rest);
}

}  // namespace

SLTOOL_COMMAND(tasks, QStringLiteral("tasks"),
               QStringLiteral("tasks list [FOLDER] [--hidden]\n"
                              "tasks show NAME\n"
                              "tasks next NAME [--from yyyy-MM-ddTHH:mm:ss] [--count N]\n"
                              "tasks import FILE [NAME] [--replace] [--password-stdin]\n"
                              "tasks export NAME [FILE]\n"
                              "tasks units NAME\n"
                              "tasks run|stop|enable|disable|delete NAME\n"
                              "tasks host PATH    (what a task's service runs)\n"
                              "tasks watch        (the task service's own user service)"),
               RunTasks);
