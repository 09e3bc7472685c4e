/*
 * Tests for starting the backup engine and reading its settings. They cover message filling,
 * command-line quoting that SplitCommandLine must undo, and how RunEngine turns exit codes, start
 * failures and signals into results and error messages. They also cover WaitForProcess and
 * TProcessWatcher while the Qt event loop keeps running, the order in which GetEngineProgram
 * searches, and the folders read from the engine's ini file. Runs go to the program at
 * StandInEnginePath, whose exit code, sleep time and record file are set through
 * STOWLINE_STANDIN_* variables held by ScopedEnv. FixedExitProcesses replaces the platform process
 * layer only for the test that needs a fixed exit status.
 */
#include "engine/Engine.h"
#include "engine/ProcessWatcher.h"

#include "common/CommandLine.h"
#include "common/InitProg.h"
#include "platform/ErrorCodes.h"
#include "platform/Processes.h"
#include "platform/Registry.h"

#include "support/ScopedEnv.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

using namespace sltest;

namespace {

// Wraps sl::QuoteIfBlank so that every command-line piece in these tests is quoted the same way.
QString Quoted(const QString& text) { return sl::QuoteIfBlank(text); }

// The last run recorded by the stand-in engine.
QJsonObject LastRecord(const QString& recordFile) {
  // Each run appends one JSON line, and trimmed drops the final newline so that last() is the
  // newest record rather than an empty piece.
  const QList<QByteArray> lines = ReadFile(recordFile).trimmed().split('\n');
  return QJsonDocument::fromJson(lines.last()).object();
}

// A "%s" or "%d" inside an argument (a path, a profile name) stays as it is.
TEST(MessageFill, ArgumentsAreNeverScannedAgain) {
  // The argument "a%sb" is put in once and its own %s is left alone, while a pattern without %s
  // gets the argument appended after a space.
  EXPECT_EQ(sl::FillIn("Task \"%s\" failed", "a%sb"), "Task \"a%sb\" failed");
  EXPECT_EQ(sl::FillIn("Task failed:", "x"), "Task failed: x");
  struct Case {
    QString pattern;
    std::initializer_list<QString> arguments;
    QString filled;
  } cases[] = {
      {"from \"%s\"\nto \"%s\"", {"/a/%s", "/b"}, "from \"/a/%s\"\nto \"/b\""},
      {"%s and %s", {"one"}, "one and %s"},
      {"only %s", {"one", "two"}, "only one"},
      {"50% of %s", {"%volume%"}, "50% of %volume%"},
  };
  // The cases show three rules: missing arguments leave later %s in place, extra arguments are
  // dropped, and a % not followed by s (as in 50%) is copied unchanged.
  for (const Case& c : cases) EXPECT_EQ(sl::FillIn(c.pattern, c.arguments), c.filled) << c.pattern.toStdString();
}

TEST(EngineCommandLine, OptionsAndQuotingSurviveSplitting) {
  // An option is a space, a slash and its name, and a value follows a colon; numbers, negative
  // ones too, are written in decimal.
  EXPECT_EQ(sl::OptionText("force"), " /force");
  EXPECT_EQ(sl::OptionValueText("prompt", "quiet"), " /prompt:quiet");
  EXPECT_EQ(sl::OptionValueText("wait", 30), " /wait:30");
  EXPECT_EQ(sl::OptionValueText("erractions", -1), " /erractions:-1");
  // A value with a blank makes the whole /name:value one quoted piece, and each quote inside it is
  // written twice.
  EXPECT_EQ(sl::OptionValueText("ini", "/home/a b/Stowline.ini"), " \"/ini:/home/a b/Stowline.ini\"");
  EXPECT_EQ(sl::OptionValueText("logdir", "/x \"y\""), " \"/logdir:/x \"\"y\"\"\"");

  // One line mixes quoted program and task paths with options, and splitting must give back every
  // piece without its quoting.
  const QString line = Quoted("/opt/my engine/stowline") + u' ' + Quoted("/tmp/task one.buj") + u' ' +
                       Quoted("/tmp/t2.buj") + sl::OptionText("force") +
                       sl::OptionValueText("ini", "/home/a b/Stowline.ini") + sl::OptionValueText("logdir", "/x \"y\"");
  EXPECT_EQ(sl::SplitCommandLine(line), QStringList({"/opt/my engine/stowline", "/tmp/task one.buj", "/tmp/t2.buj",
                                                     "/force", "/ini:/home/a b/Stowline.ini", "/logdir:/x \"y\""}));
}

// Whatever the quoting helpers produce comes back unchanged: split(join(args)) == args.
TEST(EngineCommandLine, SplittingUndoesEveryQuoting) {
  struct Case {
    QString program;
    QStringList paths;                      // through QuoteIfBlank
    QList<QPair<QString, QString>> values;  // through OptionValueText
  };
  // The cases cover lone, embedded and doubled quotes, backslashes before a quote and at the end
  // of a quoted piece, server paths, tabs, and leading or trailing blanks.
  const Case cases[] = {
      {"/opt/Stow line/stowline", {"/home/a/my \"best\" tasks/Mail.buj"}, {{"ini", "/home/a b/Stowline.ini"}}},
      {"/usr/bin/stowline", {"a \"\"b\"\" c", "\"", "\"\"", "x\"y"}, {{"logdir", "/x \"y\""}, {"mode", "full"}}},
      {"C:\\Program Files\\Stowline\\Stowline.exe",
       {"C:\\My Tasks\\", "D:\\a\\\"b c", "\\\\server\\share x\\t.buj", "back\\slash"},
       {{"logdir", "C:\\My Logs\\"}, {"ini", "C:\\x\\\\"}, {"backupdir", "E:\\y\\\"z\\"}}},
      {"/opt/stowline", {" leading and trailing ", "tab\there", "\ttab first"}, {{"startapp", "a\tb"}, {"wait", "5"}}},
  };
  for (const Case& c : cases) {
    QString line = sl::QuoteIfBlank(c.program);
    // The program goes through the same quoting as a path, so the first expected piece is the
    // program text unchanged.
    QStringList expected{c.program};
    for (const QString& path : c.paths) {
      line += u' ' + sl::QuoteIfBlank(path);
      expected << path;
    }
    for (const auto& [name, value] : c.values) {
      line += sl::OptionValueText(name, value);
      // An option's expected piece is its text without the leading space and without quoting.
      expected << u'/' + name + u':' + value;
    }
    EXPECT_EQ(sl::SplitCommandLine(line), expected) << line.toStdString();
  }
}

TEST(EngineRun, ExitCodesBecomeMessagesAndResults) {
  // The engine appends one line per run to this file, named through STOWLINE_STANDIN_RECORD, and
  // ScopedEnv restores the variable when the test ends.
  const QString record = HomeFolder() + "/record.jsonl";
  ScopedEnv recordEnv("STOWLINE_STANDIN_RECORD", QFile::encodeName(record));
  // A task name with a space checks that the path stays one argument, and the engine's record of
  // this file's content is checked at the end.
  const QString task = WriteFile("tasks/my task.buj", QByteArray("\xFF\xFE[\0T\0]\0", 8));
  const QString line = Quoted(StandInEnginePath()) + u' ' + Quoted(task) + sl::OptionText("force") +
                       sl::OptionValueText("prompt", "quiet");
  struct Case {
    int exitCode;
    int result;
    QString message;  // empty: no message
  };
  // The result equals the engine's exit code; 0 shows nothing, each known code has its own text,
  // and both 9 and 255 give the same generic text.
  const Case cases[] = {
      {0, 0, ""},
      {1, 1, "Error reported by Stowline: Task not found!"},
      {4, 4, "Error reported by Stowline: Errors during backup!"},
      {6, 6, "Error reported by Stowline: Invalid task configuration!"},
      {9, 9, "Error reported by Stowline: Unexpected error!"},
      {255, 255, "Error reported by Stowline: Unexpected error!"},
  };
  for (const Case& c : cases) {
    // Set for this case only, since the ScopedEnv is destroyed at the end of each iteration.
    ScopedEnv exitEnv("STOWLINE_STANDIN_EXIT", QByteArray::number(c.exitCode));
    ScriptedUserMessages messages;
    EXPECT_EQ(sl::RunEngine(line, messages), c.result) << c.exitCode;
    EXPECT_EQ(messages.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.exitCode;
    if (!messages.shown.isEmpty()) {
      // Every message shown for a failing exit code has the error type.
      EXPECT_EQ(messages.shown.first().type, sl::mtError);
    }
  }
  // The engine got the task path in one piece and could read the task file.
  const QJsonObject last = LastRecord(record);
  // The engine received the task path as one argument, followed by the two options in order.
  EXPECT_EQ(last["arguments"].toArray().toVariantList(), QVariantList({task, "/force", "/prompt:quiet"}));
  EXPECT_EQ(last["files"].toObject()[task].toString(), "[T]");
  // One record line per run: six cases give six lines, so no run was skipped or doubled.
  EXPECT_EQ(ReadFile(record).count('\n'), 6);
}

TEST(EngineRun, StartFailureAndUnreadableStatus) {
  ScriptedUserMessages messages;
  // A program path that does not exist makes RunEngine return 7 and show exactly one start error.
  EXPECT_EQ(sl::RunEngine(Quoted(HomeFolder() + "/no such/stowline") + " /force", messages), 7);
  EXPECT_EQ(messages.Texts(), QStringList{"Error on starting Stowline: The system cannot find the file specified. "
                                          "(0x00000002)"});

  // Death by a signal leaves no exit code to read.
  messages.shown.clear();
  // The shell kills itself with SIGKILL, so there is no exit code to read; RunEngine returns 8 and
  // shows an execution error.
  EXPECT_EQ(sl::RunEngine("sh -c \"kill -KILL $$\"", messages), 8);
  EXPECT_EQ(messages.Texts(),
            QStringList{"Error on executing Stowline: The process terminated unexpectedly. (0x0000042b)"});
}

// Processes that report a fixed exit, for statuses a real child cannot produce here.
class FixedExitProcesses final : public platform::Processes {
public:
  // The constructor installs this object as the platform process layer and the destructor removes
  // it, so it must live exactly as long as the code that should use it. Start records the
  // arguments and returns a fixed start result.
  explicit FixedExitProcesses(platform::ProcessExit exit) : m_exit(exit) { platform::SetProcesses(this); }
  ~FixedExitProcesses() override { platform::SetProcesses(nullptr); }
  platform::ProcessStart Start(const QStringList& arguments, const QString&, const platform::StartOptions&) override {
    started = arguments;
    return {42, 0};
  }
  platform::ProcessExit Wait(qint64, int) override { return m_exit; }
  bool IsRunning(const QStringList&) const override { return false; }
  // The argument list of the last Start call, checked after RunEngine returns.
  QStringList started;

private:
  platform::ProcessExit m_exit;
};

TEST(EngineRun, ExitCodeAboveByteRangeIsReportedByItsLowByte) {
  // Exit status 0x104 (260) has the low byte 4, which RunEngine reports as exit code 4 with that
  // code's message.
  FixedExitProcesses fake({true, 0x104, 0});
  ScriptedUserMessages messages;
  EXPECT_EQ(sl::RunEngine("stowline /force", messages), 4);
  EXPECT_EQ(messages.Texts(), QStringList{"Error reported by Stowline: Errors during backup!"});
  // RunEngine splits the command line into the program and its arguments before starting it.
  EXPECT_EQ(fake.started, QStringList({"stowline", "/force"}));
}

TEST(WaitForProcess, TimeoutLeavesTheProcessToWaitForAgain) {
  // The engine sleeps 20 s, far longer than the 20 ms waits below, so both waits must time out
  // whatever the third argument is.
  ScopedEnv sleep("STOWLINE_STANDIN_SLEEP_MS", "20000");
  const sl::TProcessHandle handle = sl::StartProcess(Quoted(StandInEnginePath()));
  EXPECT_EQ(sl::WaitForProcess(handle, 20, false), platform::kErrorWaitTimeout);
  // A timed-out wait leaves the handle usable, so the same process can be waited for again.
  EXPECT_EQ(sl::WaitForProcess(handle, 20, true), platform::kErrorWaitTimeout);
  ::kill(static_cast<pid_t>(handle), SIGKILL);
  // After SIGKILL the process ended without an exit code, which is reported as
  // kErrorProcessAborted instead of a flagged exit code.
  EXPECT_EQ(sl::WaitForProcess(handle, 0, true), platform::kErrorProcessAborted);
}

TEST(WaitForProcess, KeepsTheEventLoopRunningAndFlagsExitCodes) {
  ScopedEnv sleep("STOWLINE_STANDIN_SLEEP_MS", "300");
  ScopedEnv exitEnv("STOWLINE_STANDIN_EXIT", "3");
  bool timerFired = false;
  // A zero-delay timer fires only if events are processed while WaitForProcess blocks.
  QTimer::singleShot(0, [&] { timerFired = true; });
  const sl::TProcessHandle handle = sl::StartProcess(Quoted(StandInEnginePath()), HomeFolder());
  // The callback runs processEvents during the 300 ms wait, and a normal exit comes back as the
  // exit code ORed with kEngineExitFlag (here 3).
  EXPECT_EQ(sl::WaitForProcess(handle, 0, true, [] { QCoreApplication::processEvents(); }), 3u | sl::kEngineExitFlag);
  EXPECT_TRUE(timerFired);

  try {
    // StartProcess throws EProcessError when the program cannot be found; the error carries
    // kErrorFileNotFound, and its message ends with the code shown below.
    sl::StartProcess("stowline-not-anywhere-xyz");
    FAIL() << "no error";
  } catch (const sl::EProcessError& error) {
    EXPECT_EQ(error.ErrorCode(), platform::kErrorFileNotFound);
    EXPECT_TRUE(error.Message().endsWith("(0x00000002)")) << error.Message().toStdString();
  }
}

TEST(ProcessWatcher, ReportsEveryProcessOnceWhileTheLoopRuns) {
  ScopedEnv exitEnv("STOWLINE_STANDIN_EXIT", "4");
  ScopedEnv sleep("STOWLINE_STANDIN_SLEEP_MS", "300");
  const sl::TProcessHandle slow = sl::StartProcess(Quoted(StandInEnginePath()), HomeFolder());
  // The slow child has already started with the earlier values, so these later ScopedEnv objects
  // only affect the second child.
  ScopedEnv quick("STOWLINE_STANDIN_SLEEP_MS", "0");
  ScopedEnv success("STOWLINE_STANDIN_EXIT", "0");
  const sl::TProcessHandle fast = sl::StartProcess(Quoted(StandInEnginePath()), HomeFolder());

  sl::TProcessWatcher watcher;
  QList<QPair<qint64, std::uint32_t>> finished;
  // Finished carries the handle and a status in the same form that WaitForProcess returns.
  QObject::connect(&watcher, &sl::TProcessWatcher::Finished, [&](qint64 handle, std::uint32_t status) {
    finished.append({handle, status});
  });
  bool timerFired = false;
  QTimer::singleShot(0, [&] { timerFired = true; });
  watcher.Watch(slow);
  watcher.Watch(fast);
  EXPECT_EQ(watcher.Count(), 2);
  // WaitForAll keeps the event loop running and returns once every watched process has reported;
  // Count drops as each one finishes.
  watcher.WaitForAll();
  EXPECT_TRUE(timerFired);
  EXPECT_EQ(watcher.Count(), 0);
  // The order is the order of finishing, not of Watch: the quick child reports first, each child
  // exactly once, and the non-zero exit keeps the flag.
  const QList<QPair<qint64, std::uint32_t>> expected{{fast, 0u}, {slow, 4u | sl::kEngineExitFlag}};
  EXPECT_EQ(finished, expected);
  watcher.WaitForAll();  // nothing left: returns at once
}

TEST(GetEngineProgram, CurrentFolderThenProgramFolderThenRegistry) {
  const QString current = MakeFolder("current");
  const QString programs = MakeFolder("programs");
  const QString installed = WriteFile("opt/stowline/stowline", "#!/bin/sh\n");
  ScopedCurrentDir inCurrent(current);
  // The program folder is the folder of the path given to InitProgramInfo, here programs.
  sl::InitProgramInfo(programs + "/mailcove");

  EXPECT_EQ(sl::GetEngineProgram(), QString());  // nowhere yet
  // The registry value is used only when neither folder holds the engine, and only if it names an
  // existing file.
  ASSERT_TRUE(platform::registry().WriteString(platform::RegistryHive::LocalMachine, "Software\\Stowline6", "Program",
                                               HomeFolder() + "/opt/stowline/missing"));
  EXPECT_EQ(sl::GetEngineProgram(), QString());  // the registry names a file that does not exist
  ASSERT_TRUE(platform::registry().WriteString(platform::RegistryHive::LocalMachine, "Software\\Stowline6", "Program",
                                               installed));
  EXPECT_EQ(sl::GetEngineProgram(), installed);
  // The value was written to LocalMachine only, so CurrentUser has none, which shows the lookup
  // used LocalMachine.
  EXPECT_FALSE(platform::registry()
                   .ReadString(platform::RegistryHive::CurrentUser, "Software\\Stowline6", "Program")
                   .has_value());   // read from the local machine only
  // A directory with the engine's file name is skipped, so the registry result still wins.
  MakeFolder("programs/stowline");  // a folder of that name is no engine
  EXPECT_EQ(sl::GetEngineProgram(), installed);
  QDir(programs + "/stowline").removeRecursively();
  WriteFile("programs/stowline", "x");
  // A file in the program folder takes precedence over the registry.
  EXPECT_EQ(sl::GetEngineProgram(), programs + "/stowline");
  WriteFile("current/stowline", "x");
  // A file in the current folder takes precedence over both the program folder and the registry.
  EXPECT_EQ(sl::GetEngineProgram(), current + "/stowline");
}

TEST(EngineSettings, TaskAndLogFolders) {
  const QString documents = HomeFolder() + "/Documents";
  const QString jobs = MakeFolder("jobs");
  // The default task folder lies under HomeFolder()/Documents and ends with a slash.
  EXPECT_EQ(sl::DefaultJobDir(), documents + "/Stowline/");

  // Missing file: the defaults.
  sl::TEngineFolders folders = sl::ReadEngineFolders(HomeFolder() + "/none.ini");
  EXPECT_EQ(folders.JobDir, documents + "/Stowline/");
  EXPECT_EQ(folders.ProtDir, "");
  // Without a ProtDir the given folder is used with a slash added, and an empty folder falls back
  // to HomeFolder()/.config/.
  EXPECT_EQ(sl::EngineLogFolder(folders, "/set"), "/set/");
  EXPECT_EQ(sl::EngineLogFolder(folders, ""), HomeFolder() + "/.config/");

  const QString ini = WriteFile("Stowline.ini", ("[Config]\nJobDir=" + jobs + "\nProtDir=/var/log/sl\n").toUtf8());
  folders = sl::ReadEngineFolders(ini);
  // Folders read from [Config] get a trailing slash added.
  EXPECT_EQ(folders.JobDir, jobs + "/");
  EXPECT_EQ(folders.ProtDir, "/var/log/sl/");
  // A ProtDir that is set wins over the folder passed in.
  EXPECT_EQ(sl::EngineLogFolder(folders, "/set/"), "/var/log/sl/");

  // A task folder that does not exist is not taken.
  const QString other = WriteFile("Other.ini", "[Config]\nJobDir=/no/such/folder\n");
  EXPECT_EQ(sl::ReadEngineFolders(other).JobDir, documents + "/Stowline/");

  // A main window records where the engine's files are.
  WriteFile("set/Stowline.ini", "[Config]\nProtDir=/var/log/x\n");
  // SetEngineLocations reads the ini in the given folder and records in ProgramInfo its path, the
  // log folder from ProtDir and the settings folder. The task folder is the default because this
  // ini has no JobDir.
  EXPECT_EQ(sl::SetEngineLocations(HomeFolder() + "/set").JobDir, documents + "/Stowline/");
  EXPECT_EQ(sl::ProgramInfo().EngineIniFile, HomeFolder() + "/set/Stowline.ini");
  EXPECT_EQ(sl::ProgramInfo().EngineLogDir, "/var/log/x/");
  EXPECT_EQ(sl::ProgramInfo().SettingsPath, HomeFolder() + "/set/");
  EXPECT_FALSE(sl::ProgramInfo().UserName.isEmpty());
}

}  // namespace
