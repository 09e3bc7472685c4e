// Running groups: the engine as the group's account, the run log, the own log file, the
// unattended run's steps and exit status, editing a task and starting an application.
#include "hopstart/AfterRun.h"
#include "hopstart/EngineLines.h"
#include "hopstart/InteractiveRun.h"
#include "hopstart/ProgramTerminator.h"
#include "hopstart/UserProcess.h"

#include "common/CommandLine.h"
#include "common/InitProg.h"
#include "platform/ErrorCodes.h"

#include "HopstartFixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

using namespace hopstart;
using namespace sltest;

namespace {

QStringList Tail(const QStringList& lines, int count) { return lines.mid(lines.size() - count); }

using HopstartRun = HopstartFixture;

// "HOST\backup" is split at the backslash into domain and user for the one logon. The unchecked
// task "off" stays off the engine line, and one engine runs the whole sequential group.
TEST_F(HopstartRun, SequentialGroupRunsOneEngineAsTheAccountAndLogsEachTask) {
  TTaskProperties& group = AddGroup("Nightly", {"one", "two words"}, "HOST\\backup");
  group.AddTask(Task("off"), false);
  // "nightly" finds the group "Nightly", and the log shows the name as typed.
  THopstartCore& started = Start({"nightly", "/force", "/logmode:1"});
  ASSERT_TRUE(started.CheckForce());
  EXPECT_EQ(started.RunStatus(), rsOk);

  ASSERT_EQ(logon.calls.size(), 1);
  EXPECT_EQ(logon.calls[0].account.user, "backup");
  EXPECT_EQ(logon.calls[0].account.domain, "HOST");
  EXPECT_EQ(logon.calls[0].password, "pw-Nightly");
  const QList<QStringList> runs = EngineRuns();
  ASSERT_EQ(runs.size(), 1);
  const QString base = BaseCommandLine(engine, settings.Groups[0], QString());
  // The recorded arguments must equal the built line split into words, minus its first word, the
  // engine path.
  EXPECT_EQ(runs[0], sl::SplitCommandLine(SequentialCommandLine(base, settings.Groups[0])).mid(1));
  EXPECT_EQ(runs[0].mid(runs[0].size() - 2), QStringList({Task("one"), Task("two words")}));

  const QStringList expected = {sl::ProgramInfoLine(4),
                                "  ==> Start: " + Stamp(),
                                "  ->  Backup group: nightly - User name: HOST\\backup",
                                "      Backup task: " + Task("one"),
                                "      Backup task: " + Task("two words"),
                                "  ==> End: " + Stamp()};
  EXPECT_EQ(started.RunLog().Lines(), expected);
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_TRUE(power.requests.isEmpty());

  // The own log: UTF-8 with one byte-order mark, each run followed by an empty line.
  Start({"Nightly", "/f", "/logmode"}).CheckForce();  // no value: no log this time
  // "/l" followed by a value matches only the keywords that take a value, so "/l:7" sets the log
  // mode, and 7 turns logging on. The log thus holds this run and the first.
  Start({"Nightly", "/f", "/l:7"}).CheckForce();
  const QByteArray log = ReadFile(LogFile());
  ASSERT_TRUE(log.startsWith("\xEF\xBB\xBF"));
  EXPECT_EQ(log.count("\xEF\xBB\xBF"), 1);
  const QString text = QString::fromUtf8(log.mid(3));
  EXPECT_EQ(text.count("  ==> Start: "), 2);
  // The first run's lines, then an empty line, must open the text after the mark.
  EXPECT_TRUE(text.startsWith(expected.join(u'\n') + "\n\n")) << text.toStdString();
}

// ParProc starts one engine per checked task, each with its own logon, so three logon calls. Each
// engine sleeps 200 ms. Only "b fail4" fails, which gives one error line naming that task.
TEST_F(HopstartRun, ParallelGroupStartsOneEnginePerTaskAndReportsEachFailure) {
  TTaskProperties& group = AddGroup("Par", {"a", "b fail4", "c"});
  group.ParProc = true;
  group.StartDelay = 10;
  ScopedEnv slow("STOWLINE_STANDIN_SLEEP_MS", "200");
  THopstartCore& started = Start({"Par", "/force"});
  started.CheckForce();
  EXPECT_EQ(started.RunStatus(), rsErrors);
  EXPECT_EQ(started.RunLog().ErrCount(), 1);

  EXPECT_EQ(logon.calls.size(), 3);
  QStringList instances;
  // Collects each run's /xinst option and last argument, its task. The runs can finish in any
  // order, so the list is sorted before comparing.
  for (const QStringList& run : EngineRuns()) instances << run.filter("/xinst:").join(u',') + u' ' + run.last();
  instances.sort();
  EXPECT_EQ(instances, QStringList({"/xinst:1 " + Task("a"), "/xinst:2 " + Task("b fail4"), "/xinst:3 " + Task("c")}));

  const QStringList lines = started.RunLog().Lines();
  EXPECT_EQ(lines.mid(2, 4),
            QStringList({"  ->  Backup group: Par - User name: backup", "      Backup task: " + Task("a"),
                         "      Backup task: " + Task("b fail4"), "      Backup task: " + Task("c")}));
  EXPECT_EQ(lines[6], "  *** Error reported by Stowline: Errors during backup! - Backup task: " + Task("b fail4"));
}

// Groups run in the order given. "Missing" is logged as unknown and skipped. "Asking" asks for a
// password, and with none queued the question is cancelled, which stops the run, so "Later" never
// runs. With SetCancelCountsAsError, the cancel adds a second error.
TEST_F(HopstartRun, UnknownGroupsAndACancelledPasswordQuestion) {
  AddGroup("First", {"one"});
  TTaskProperties& asking = AddGroup("Asking", {"two"}, "keeper");
  asking.PwdPrompt = true;
  AddGroup("Later", {"three"});
  for (const bool nobodyCanAnswer : {false, true}) {
    SCOPED_TRACE(nobodyCanAnswer);
    messages.shown.clear();
    logon.calls.clear();
    THopstartCore& started = Start({"Missing", "First", "Asking", "Later", "/force"});
    started.SetCancelCountsAsError(nobodyCanAnswer);
    started.CheckForce();
    EXPECT_EQ(started.RunStatus(), rsCancelled);
    EXPECT_EQ(started.RunLog().ErrCount(), nobodyCanAnswer ? 2 : 1);
    EXPECT_EQ(Tail(started.RunLog().Lines(), 6),
              QStringList({"  *** Unknown group: Missing", "  ->  Backup group: First - User name: backup",
                           "      Backup task: " + Task("one"), "  ->  Backup group: Asking - User name: keeper",
                           "  *** Canceled by user", "  ==> End: " + Stamp()}));
    ASSERT_EQ(logon.calls.size(), 1);  // "Later" never ran
    EXPECT_EQ(messages.Texts(), QStringList({"Enter the password for user \"keeper\"\nto start the backups of group "
                                             "\"Asking\""}));
  }
}

// A refused logon gives one start error for the sequential group's single start and one for each
// task of the parallel group: 1 + 2 = 3. No engine runs.
TEST_F(HopstartRun, ARefusedLogonIsAStartErrorOfEveryTask) {
  AddGroup("Seq", {"one", "two"});
  AddGroup("Par", {"a", "b"}).ParProc = true;
  logon.error = platform::kErrorLogonFailure;
  THopstartCore& started = Start({"Seq", "Par", "/force"});
  started.CheckForce();
  const QString refused = "  *** Error on starting Stowline: The user name or password is incorrect. (0x0000052e)";
  EXPECT_EQ(started.RunLog().Lines().filter("***"), QStringList({refused, refused, refused}));
  EXPECT_EQ(started.RunStatus(), rsErrors);
  EXPECT_TRUE(EngineRuns().isEmpty());
}

// RunGroup with true is the interactive form. The engine's error is shown only for statuses none
// and auto-close. The run log stays empty.
TEST_F(HopstartRun, InteractiveRunsShowErrorsUnlessTheEngineShowedThem) {
  AddGroup("G", {"task fail4"});
  AddGroup("Empty", {});
  struct Case {
    int status;
    bool shown;
  };
  const Case cases[] = {
      {swNone, true}, {swAutoClose, true}, {swWait, false}, {swWaitOnError, false}, {swShowOnError, false}};
  for (const Case& c : cases) {
    settings.Groups[0].Status = c.status;
    THopstartCore& started = Start({});
    messages.shown.clear();
    EXPECT_TRUE(started.RunGroup(0, true));
    EXPECT_EQ(messages.Texts(),
              c.shown ? QStringList{"Error reported by Stowline: Errors during backup!"} : QStringList{})
        << c.status;
    EXPECT_TRUE(started.RunLog().Lines().isEmpty());
  }
  messages.shown.clear();
  // An empty group shows a message, yet RunGroup still returns true.
  EXPECT_TRUE(core->RunGroup(1, true));
  EXPECT_EQ(messages.Texts(), QStringList{"No backup tasks specified!"});

  settings.Groups[0].PwdPrompt = true;
  THopstartCore& asking = Start({});
  // With PwdPrompt on and no password queued, the first call cancels. After "typed" is queued, the
  // logon receives it.
  EXPECT_FALSE(asking.RunGroup(0, true));  // cancelled: nothing runs
  messages.passwords.push_back("typed");
  EXPECT_TRUE(asking.RunGroup(0, true));
  EXPECT_EQ(logon.calls.last().password, "typed");
}

// Each option must give its announcement as the last log line and its own power requests.
// "/end:shutdown" and "/end:poweroff" both power off, and /end wins over /suspend when both are
// given. Lockdown locks the session and then powers off. /lockscreen alone only locks, with no
// announcement line.
TEST_F(HopstartRun, ActionAfterwardsOnePowerRequestEach) {
  AddGroup("G", {"one"});
  using platform::PowerAction;
  struct Case {
    QStringList options;
    QString line;  // empty: no action line
    QList<PowerAction> requests;
  };
  const Case cases[] = {
      {{}, "", {}},
      {{"/end:shutdown"}, "  ==> The system will be shut down!", {PowerAction::PowerOff}},
      {{"/end:poweroff"}, "  ==> The system will be shut down!", {PowerAction::PowerOff}},
      {{"/end:restart"}, "  ==> The system will be restarted!", {PowerAction::Reboot}},
      {{"/end:logoff"}, "  ==> The user will be logged off!", {PowerAction::LogOff}},
      {{"/suspend:standby"}, "  ==> The system will enter the standby state!", {PowerAction::Suspend}},
      {{"/suspend:hibernate"}, "  ==> The system will enter the hibernate state!", {PowerAction::Hibernate}},
      {{"/end:logoff", "/suspend:standby"}, "  ==> The user will be logged off!", {PowerAction::LogOff}},
      {{"/end:lockdown"}, "  ==> The system will be shut down!", {PowerAction::LockSession, PowerAction::PowerOff}},
      {{"/lockscreen"}, "", {PowerAction::LockSession}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.join(u' ').toStdString());
    power.requests.clear();
    THopstartCore& started = Start(QStringList{"G", "/force"} + c.options);
    started.CheckForce();
    EXPECT_EQ(started.RunStatus(), rsOk);
    EXPECT_EQ(started.RunLog().Lines().last(), c.line.isEmpty() ? "  ==> End: " + Stamp() : c.line);
    EXPECT_EQ(power.requests, c.requests);
  }

  // A refused power request shows its error with the system message. A suspend and a restart each
  // get their own wording, and the run ends with rsActionFailed.
  power.result = platform::kErrorAccessDenied;
  messages.shown.clear();
  Start({"G", "/force", "/suspend:standby"}).CheckForce();
  EXPECT_EQ(core->RunStatus(), rsActionFailed);
  EXPECT_EQ(messages.Texts(), QStringList{"  *** Error on suspending system!\nAccess is denied. (0x00000005)"});
  messages.shown.clear();
  Start({"G", "/force", "/end:restart", "/l:1"}).CheckForce();
  EXPECT_EQ(messages.Texts(),
            QStringList{"  *** Error on shutting down or logging off!\nAccess is denied. (0x00000005)"});
}

// With registry.ini removed, the engine path is empty. A forced run still counts as handled:
// CheckForce returns true with rsNoEngine, no logon and no log file even with /logmode:1.
TEST_F(HopstartRun, WithoutTheEngineNothingRuns) {
  AddGroup("G", {"one"});
  QFile::remove(HomeFolder() + "/etc/Stowline6/registry.ini");
  const QString notFound = "\"stowline\" not found on this system!";
  THopstartCore& forced = Start({"G", "/force", "/logmode:1"});
  EXPECT_TRUE(forced.EnginePath().isEmpty());
  EXPECT_TRUE(forced.CheckForce());
  EXPECT_EQ(forced.RunStatus(), rsNoEngine);
  EXPECT_EQ(messages.Texts(), QStringList{notFound});
  EXPECT_TRUE(logon.calls.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(LogFile()));

  messages.shown.clear();
  EXPECT_FALSE(Start({"G"}).CheckForce());  // the window would open
  EXPECT_EQ(messages.Texts(), QStringList{notFound});
}

// With /prompt and no answer queued, the choice returns -1. The run is cancelled before any logon
// or log line. The question lists the groups, comma-separated, and six buttons.
TEST_F(HopstartRun, PromptChoosesTheActionAndWhetherProgramsEnd) {
  AddGroup("G", {"one"});
  AddGroup("H", {"two"});
  windows.windows = {{1, 4242, "Editor"}};
  THopstartCore& cancelled = Start({"G", "H", "/force", "/prompt", "/logmode:1"});
  cancelled.CheckForce();
  EXPECT_EQ(cancelled.RunStatus(), rsCancelled);
  EXPECT_EQ(choice.asked, QStringList({"Stowline|Start configurated backups as different user:\nG, H|Only backup,"
                                       "Backup + Standby,Backup + Hibernate,Backup + Logoff,Backup + Restart,Backup + "
                                       "Shutdown|Terminate all running programs before starting backups"}));
  EXPECT_TRUE(logon.calls.isEmpty());
  EXPECT_TRUE(cancelled.RunLog().Lines().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(LogFile()));

  struct Case {
    int button;
    bool terminate;
    QList<platform::PowerAction> requests;
  };
  // Button indexes follow the button order. Button 0 keeps the command line's /end:restart, 2
  // means hibernate, 3 log off and 5 power off. The check box decides whether the single window's
  // process gets one termination request.
  const Case cases[] = {{0, false, {platform::PowerAction::Reboot}},  // keeps /end:restart
                        {2, true, {platform::PowerAction::Hibernate}},
                        {3, false, {platform::PowerAction::LogOff}},
                        {5, false, {platform::PowerAction::PowerOff}}};
  for (const Case& c : cases) {
    power.requests.clear();
    windows.requests.clear();
    windows.ended.clear();
    choice.answers.push_back({c.button, c.terminate});
    Start({"G", "/f", "/prompt", "/end:restart"}).CheckForce();
    EXPECT_EQ(core->RunStatus(), rsOk) << c.button;
    EXPECT_EQ(power.requests, c.requests) << c.button;
    EXPECT_EQ(windows.requests.size(), c.terminate ? 1 : 0) << c.button;
  }
}

// Two windows of process 100 give one request, and the window of this program's own pid is
// skipped. Process 200's refusal is logged as two lines with the window title and counts one
// error.
TEST_F(HopstartRun, EndingProgramsOncePerProcessAndTheirFailures) {
  AddGroup("G", {"one"});
  const qint64 own = QCoreApplication::applicationPid();
  windows.windows = {{1, 100, "Editor - a.txt"}, {2, 100, "Editor - b.txt"}, {3, 200, "Mail"}, {4, own, "Mine"}};
  windows.paths = {{100, "/usr/bin/editor"}};
  windows.errors = {{200, platform::kErrorAccessDenied}};
  THopstartCore& started = Start({"G", "/force", "/term"});
  started.CheckForce();
  EXPECT_EQ(windows.requests, (QList<QPair<qint64, bool>>{{100, false}, {200, false}}));
  EXPECT_EQ(started.RunLog().Lines().mid(2, 2),
            QStringList({"  *** Terminating of \"Mail\" failed:", "      Access is denied. (0x00000005)"}));
  EXPECT_EQ(started.RunLog().ErrCount(), 1);
  EXPECT_EQ(started.RunStatus(), rsErrors);

  // A process that does not end when asked is ended at once after the wait.
  windows.requests.clear();
  windows.stubborn = {300};
  windows.windows = {{5, 300, "Stubborn"}};
  EXPECT_TRUE(TerminateOtherPrograms(own, {}, 50).Failures.isEmpty());
  // The first request is sent with false. After the wait given as 50, the process still runs, so a
  // second request follows with true.
  EXPECT_EQ(windows.requests, (QList<QPair<qint64, bool>>{{300, false}, {300, true}}));

  // Without window support, a note is logged instead of an error, so the status stays rsOk.
  windows.available = false;
  Start({"G", "/force", "/term"}).CheckForce();
  EXPECT_EQ(core->RunLog().Lines()[2], "      Terminating programs is not available without an X display");
  EXPECT_EQ(core->RunStatus(), rsOk);
}

TEST_F(HopstartRun, EditingATaskAsTheGroupsAccount) {
  AddGroup("G", {"first", "second fail6"}).AltLogDir = HomeFolder() + "/logs";
  AddGroup("Empty", {});
  const TTaskProperties& group = settings.Groups[0];
  THopstartCore& started = Start({});
  // EditTask(1) edits the second task of the displayed group as the group's account and returns
  // before the engine ends. Editing() stays true until Wait. The exit 6 caused by "fail6" is shown
  // as a configuration error.
  started.Form().Display(0);
  ASSERT_TRUE(started.EditTask(1));
  EXPECT_TRUE(started.Interactive().Editing());
  started.Interactive().Wait();
  ASSERT_EQ(EngineRuns().size(), 1);
  EXPECT_EQ(EngineRuns()[0],
            sl::SplitCommandLine(EditCommandLine(engine, group.AltLogDir, Task("second fail6"))).mid(1));
  EXPECT_EQ(messages.Texts(), QStringList{"Error reported by Stowline: Invalid task configuration!"});

  messages.shown.clear();
  started.Form().Display(1);
  EXPECT_FALSE(started.EditTask(0));
  EXPECT_EQ(messages.Texts(), QStringList{"No backup tasks specified!"});

  // With the password cleared, a question naming the task file is asked. No password is queued, so
  // it cancels and no second engine run is recorded.
  settings.Groups[0].Pwd.clear();
  THopstartCore& asking = Start({});
  asking.Form().Display(0);
  messages.shown.clear();
  EXPECT_FALSE(asking.EditTask(-1));  // nothing selected: the first task; Cancel: nothing runs
  EXPECT_EQ(messages.Texts(),
            QStringList{"Enter the password for user \"backup\"\nto start the backup task \"first.buj\""});
  EXPECT_EQ(EngineRuns().size(), 1);
}

TEST_F(HopstartRun, StartingAnApplicationDoesNotWait) {
  THopstartCore& started = Start({});
  const QString marker = HomeFolder() + "/app-ran";
  // "$0" is the marker path given after the script. StartApplication returns once the process is
  // started, so the test polls up to 100 times, 20 ms each, for the file. The domain is taken from
  // "DOM\someone".
  ASSERT_TRUE(started.StartApplication("DOM\\someone", "pw", {"sh", "-c", "touch \"$0\"", marker}));
  EXPECT_EQ(logon.calls.last().account.domain, "DOM");
  EXPECT_EQ(logon.calls.last().arguments, QStringList({"sh", "-c", "touch \"$0\"", marker}));
  for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i) QThread::msleep(20);
  EXPECT_TRUE(QFileInfo::exists(marker));

  logon.error = platform::kErrorLogonFailure;
  // A refused logon makes StartApplication return false and show the logon error.
  EXPECT_FALSE(started.StartApplication("someone", "bad", {"true"}));
  EXPECT_EQ(messages.Texts(),
            QStringList{"Error starting application: The user name or password is incorrect. (0x0000052e)"});
}

TEST_F(HopstartRun, PollingAStartedEngine) {
  ScopedEnv slow("STOWLINE_STANDIN_SLEEP_MS", "300");
  ScopedEnv code("STOWLINE_STANDIN_EXIT", "3");
  // The engine sleeps 300 ms, so the first poll must still report kResultRunning. Polling then
  // continues until the exit code 3 arrives with its error text. kErrorProcessAborted maps to
  // kResultUnreadable.
  const sl::TProcessHandle handle = StartProcessAsUser("u", "p", sl::QuoteIfBlank(engine) + " /force");
  EXPECT_EQ(PollProcess(handle).Result, kResultRunning);
  TEngineResult result;
  do {
    result = PollProcess(handle);
  } while (result.Result == kResultRunning);
  EXPECT_EQ(result.Result, 3);
  EXPECT_EQ(result.ErrorText, "Error reported by Stowline: Source directory not found!");
  EXPECT_EQ(ResultOfStatus(platform::kErrorProcessAborted).Result, kResultUnreadable);
}

}  // namespace
