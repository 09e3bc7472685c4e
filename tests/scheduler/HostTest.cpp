// The task host without a service manager: what it records, its time limit, stops, and
// the multiple-instance policies.
#include "scheduler/TaskHost.h"
#include "scheduler/TaskSchedApi.h"
#include "scheduler/WinTask.h"
#include "support/FakeClock.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeTaskActivation.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <functional>

using namespace sl;

namespace {

// The fixed current time given to FakeClock. The host records it as LastRunTime.
const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0));

// Each instance fakes the clock, system info and activation, and connects a TTaskService over the
// default store. MultipleInstancePolicies builds a new one for each case.
struct Fixture {
  sltest::FakeClock clock{kNow};
  sltest::FakeSystemInfo system;
  sltest::FakeTaskActivation activation;
  TTaskService service{TTaskStore::DefaultBase()};

  Fixture() { EXPECT_EQ(service.Connect(), 0); }

  // A task whose daily trigger started long ago, so that a scheduled start is due.
  void Register(const QString& name, const QString& program, const QString& arguments,
                const std::function<void(TWinTask&)>& setup = {}) {
    // The daily trigger starts on 2020-01-01, before kNow, so a scheduled start is due. setup may
    // change the action, trigger or settings before registration.
    TWinTask task(std::make_shared<TTaskDefinition>());
    TWinTaskAction* action = task.NewAction(taExec);
    action->SetApplicationPath(program);
    action->SetArguments(arguments);
    task.NewTrigger(ttDaily)->SetStartTime(QDateTime(QDate(2020, 1, 1), QTime(8, 0)));
    if (setup) setup(task);
    QString message;
    ASSERT_EQ(service.RegisterTaskDefinition("\\", name, task, "", "", true, message), 0) << message.toStdString();
  }

  // Runs the host in this process with a 2-second grace period. The status returned is the host's
  // own; the program's result appears in State().LastResult.
  int Host(const QString& name, QString* message = nullptr) {
    QString text;
    TTaskHost host(service, "\\" + name);
    host.SetGracePeriod(2);
    const int status = host.Run(text);
    if (message) *message = text;
    return status;
  }

  TTaskRunState State(const QString& name) { return service.RunState("\\" + name); }
};

QString Script(const QString& name, const QByteArray& body) {
  const QString path = sltest::WriteFile(name, "#!/bin/sh\n" + body);
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

TEST(TaskHost, RecordsTheProgramsResultAndTheRunTime) {
  Fixture f;
  const QString folder = sltest::MakeFolder("work dir");
  const QString script =
      Script("record.sh", "pwd > \"$HOME/out\"; for a; do echo \"[$a]\" >> \"$HOME/out\"; done; exit 7\n");
  // The working directory is given in quotes, yet pwd reports the bare folder. The script's exit
  // code 7 becomes LastResult while the host still returns 0.
  f.Register("Record", script, "\"two words\" 50% \"say \"\"hi\"\"\"",
             [&](TWinTask& t) { t.GetAction(0)->SetWorkingDirectory("\"" + folder + "\""); });
  EXPECT_EQ(f.State("Record").LastResult, kTaskHasNotRun);
  EXPECT_EQ(f.Host("Record"), 0);
  const TTaskRunState state = f.State("Record");
  EXPECT_EQ(state.LastResult, 7);
  EXPECT_EQ(state.LastRunTime, kNow);
  EXPECT_TRUE(state.Running.isEmpty());
  EXPECT_EQ(sltest::ReadFile(sltest::HomeFolder() + "/out"), folder.toUtf8() + "\n[two words]\n[50%]\n[say \"hi\"]\n");
}

TEST(TaskHost, ResultsOfProgramsThatDoNotEndWell) {
  Fixture f;
  struct Case {
    const char* name;
    QString program;
    QString arguments;
    std::function<void(TWinTask&)> setup;
    TaskResult result;
  };
  const Case cases[] = {
      {"missing", "/nonexistent/program", "", {}, kResultFileNotFound},
      {"nofolder", "/bin/true", "", [](TWinTask& t) { t.GetAction(0)->SetWorkingDirectory("/nonexistent"); },
       TaskResultFromWin32(267)},
      {"signal", "/bin/sh", "-c \"kill -KILL $$\"", {}, kResultProcessAborted},
      {"zero", "/bin/sh", "-c \"exit 0\"", {}, 0},
  };
  for (const Case& c : cases) {
    f.Register(c.name, c.program, c.arguments, c.setup);
    EXPECT_EQ(f.Host(c.name), 0) << c.name;
    EXPECT_EQ(f.State(c.name).LastResult, c.result) << c.name;
    EXPECT_EQ(f.State(c.name).LastRunTime, kNow) << c.name;
  }
}

TEST(TaskHost, TheTimeLimitEndsTheWholeProcessGroup) {
  Fixture f;
  const QString pidFile = sltest::HomeFolder() + "/child.pid";
  // The shell starts sleep 60 in the background, writes its pid and waits. The 1-second limit must
  // end the shell and that child in under 8 s, and not before 900 ms.
  f.Register("Limited", "/bin/sh", "-c \"sleep 60 & echo $! > '" + pidFile + "'; wait\"",
             [](TWinTask& t) { t.GetTrigger(0)->SetExecutionTimeLimit(1); });
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(f.Host("Limited"), 0);
  EXPECT_LT(timer.elapsed(), 8000);
  EXPECT_GE(timer.elapsed(), 900);
  EXPECT_EQ(f.State("Limited").LastResult, kTaskTerminated);
  const qint64 child = sltest::ReadFile(pidFile).trimmed().toLongLong();
  ASSERT_GT(child, 0);
  EXPECT_EQ(f.activation.ProcessMark(child), 0) << "the program's own child ended too";
}

TEST(TaskHost, StartsOutsideTheBoundariesAreSkippedUnlessOnDemand) {
  Fixture f;
  // A start time in 2030 lies after kNow, so the host skips the run and LastResult stays
  // unchanged. An on-demand Run then lets it run and clears DemandPending. An unknown name makes
  // the host return 1.
  f.Register("Later", "/bin/true", "",
             [](TWinTask& t) { t.GetTrigger(0)->SetStartTime(QDateTime(QDate(2030, 1, 1), QTime(8, 0))); });
  QString message;
  EXPECT_EQ(f.Host("Later", &message), 0);
  EXPECT_TRUE(message.contains("skipped")) << message.toStdString();
  EXPECT_EQ(f.State("Later").LastResult, kTaskHasNotRun);
  f.activation.managerReached = false;
  ASSERT_EQ(f.service.Run("\\Later", message), 0);
  EXPECT_EQ(f.Host("Later"), 0);
  EXPECT_EQ(f.State("Later").LastResult, 0);
  EXPECT_FALSE(f.State("Later").DemandPending);
  EXPECT_EQ(f.Host("Missing"), 1);
}

// Starts a host the way a task's service does, as a process of its own.
class THostProcess {
public:
  // Runs `sltool tasks host \Name` as its own process, so a second host can run alongside it. The
  // destructor kills it if it is still running.
  explicit THostProcess(const QString& name) {
    m_process.setProgram(sltest::BinaryPath("sltool"));
    m_process.setArguments({"tasks", "host", "\\" + name});
    m_process.start();
    EXPECT_TRUE(m_process.waitForStarted(10000));
  }
  ~THostProcess() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(10000);
    }
  }
  bool WaitForEnd() { return m_process.waitForFinished(20000); }
  qint64 Pid() const { return m_process.processId(); }

private:
  QProcess m_process;
};

// Polls every 20 ms and gives up after 15 s.
bool WaitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 15000) return false;
    QThread::msleep(20);
  }
  return true;
}

TEST(TaskHost, StopEndsTheRun) {
  Fixture f;
  f.Register("Long", "/bin/sleep", "60");
  THostProcess host("Long");
  // Wait until the host process has registered a running instance. Its pid must be the host's own.
  ASSERT_TRUE(WaitUntil([&] { return !f.State("Long").Running.isEmpty(); }));
  EXPECT_EQ(f.State("Long").Running.first().Pid, host.Pid());
  EXPECT_EQ(f.State("Long").LastResult, kTaskRunning);
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(f.service.Stop("\\Long"), 0);
  ASSERT_TRUE(host.WaitForEnd());
  EXPECT_LT(timer.elapsed(), 8000);
  EXPECT_EQ(f.State("Long").LastResult, kTaskTerminated);
  EXPECT_TRUE(f.State("Long").Running.isEmpty());
  // A second Stop finds nothing running and returns kTaskNotRunning.
  EXPECT_EQ(f.service.Stop("\\Long"), kTaskNotRunning);
}

TEST(TaskHost, MultipleInstancePolicies) {
  struct Case {
    TMultipleInstances policy;
    const char* log;  // what the two runs wrote, in order
  };
  // IgnoreNew drops the second run. Parallel overlaps the two. Queue runs the second after the
  // first ends. StopExisting ends the first before its "end", so only one end is logged.
  const Case cases[] = {
      {miIgnoreNew, "start\nend\n"},
      {miParallel, "start\nstart\nend\nend\n"},
      {miQueue, "start\nend\nstart\nend\n"},
      {miStopExisting, "start\nstart\nend\n"},
  };
  for (const Case& c : cases) {
    Fixture f;
    const QString log = sltest::HomeFolder() + QStringLiteral("/log%1").arg(c.policy);
    const QString script =
        Script(QStringLiteral("run%1.sh").arg(c.policy), "echo start >> \"$1\"; sleep 2; echo end >> \"$1\"\n");
    f.Register("Twice", script, "\"" + log + "\"", [&](TWinTask& t) { t.Settings().SetMultipleInstances(c.policy); });
    THostProcess first("Twice");
    // The in-process host starts only after the first run has written "start", so the log order
    // reflects the policy.
    ASSERT_TRUE(WaitUntil([&] { return sltest::ReadFile(log) == "start\n"; }));
    QString message;
    EXPECT_EQ(f.Host("Twice", &message), 0);
    ASSERT_TRUE(first.WaitForEnd());
    EXPECT_EQ(sltest::ReadFile(log), QByteArray(c.log)) << c.policy << " " << message.toStdString();
    EXPECT_TRUE(f.State("Twice").Running.isEmpty());
    EXPECT_TRUE(f.State("Twice").Queued.isEmpty());
    // In every case, the final LastResult is 0 and no run is left running or queued.
    EXPECT_EQ(f.State("Twice").LastResult, 0);
  }
}

}  // namespace
