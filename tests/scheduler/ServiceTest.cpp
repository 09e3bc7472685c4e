// The local task service through the object model: connecting, registering (and what is
// refused), folders, hidden tasks, states, runs on demand, re-arming, and the watcher.
#include "scheduler/TaskSchedApi.h"
#include "scheduler/TaskWatcher.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"
#include "support/FakeClock.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeTaskActivation.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

using namespace sl;

namespace {

// The fake clock's "now" is noon, after the daily tasks' 08:00 start, so their next run is the
// following day.
const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0));

// Store and unit paths come from the XDG variables as the test environment sets them.
QString DataHome() { return QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")); }
QString TasksRoot() { return DataHome() + "/Stowline6/tasks"; }
QString UnitFolder() { return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/systemd/user"; }

// Members are built in declaration order, so the fake clock, system info and activation exist
// before the constructor connects. The scheduler is destroyed before them.
struct Fixture {
  sltest::FakeClock clock{kNow};
  sltest::FakeSystemInfo system;
  sltest::FakeTaskActivation activation;
  std::unique_ptr<TWinTaskScheduler> scheduler;

  // Every test that uses the fixture needs a successful connection.
  Fixture() { EXPECT_EQ(ConnectTaskScheduler(scheduler), 0); }
  TWinTaskFolder& Folder() { return *scheduler->TaskFolder(); }

  // A new daily task with one program action, as the wizard builds one.
  std::unique_ptr<TWinTask> DailyTask(const QString& program = "/bin/true") {
    // Token logon as "tester" means no password is checked. The start is 08:00 on the fixed day.
    auto task = scheduler->NewTask();
    task->SetUserId("tester");
    task->SetLogonType(ltToken);
    task->SetDescription("This task was created by Stowline");
    task->SetUserData("Schedule-My Docs");
    TWinTaskAction* action = task->NewAction(taExec);
    action->SetApplicationPath(program);
    action->SetArguments("\"My Docs\" /hide");
    task->NewTrigger(ttDaily)->SetStartTime(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
    return task;
  }
};

TEST(TaskService, ConnectingFailsOnlyWithoutAUsableStore) {
  // A plain file where the store folder belongs makes connecting fail with the service-not-running
  // code.
  sltest::WriteFile(DataHome() + "/Stowline6", "a file where the folder belongs");
  std::unique_ptr<TWinTaskScheduler> scheduler;
  EXPECT_EQ(ConnectTaskScheduler(scheduler), kTaskServiceNotRunning);
  EXPECT_FALSE(TWinTaskScheduler::IsRunning());
  EXPECT_EQ(
      TaskSchedulerErrorText(kTaskServiceNotRunning),
      "Error on connecting to Windows Task Scheduler:\r\nThe Task Scheduler service is not running. (0x80041315)");
  EXPECT_EQ(TaskSchedulerErrorText(kTaskNoTaskScheduler2), "Windows Task Scheduler 2.0 is not available on Windows XP");
  // Once the file is gone, connecting creates the tasks folder and yields an empty root folder
  // "\".
  QFile::remove(DataHome() + "/Stowline6");
  EXPECT_EQ(ConnectTaskScheduler(scheduler), 0);
  ASSERT_TRUE(scheduler);
  EXPECT_EQ(scheduler->Path(), "\\");
  EXPECT_EQ(scheduler->TaskFolder()->FolderName(), "");
  EXPECT_EQ(scheduler->TaskFolder()->TaskCount(), 0);
  EXPECT_TRUE(QFileInfo(TasksRoot()).isDir());
}

TEST(TaskService, RegisteringStoresTheDefinitionAndItsUnits) {
  Fixture f;
  auto task = f.DailyTask();
  const int index = f.Folder().RegisterTask("Schedule-My Docs", *task, "tester", "ignored");
  ASSERT_EQ(index, 0) << f.Folder().ErrorMessage().toStdString();
  // The definition is stored in the tasks root under the task name plus ".xml".
  const QByteArray stored = sltest::ReadFile(TasksRoot() + "/Schedule-My Docs.xml");
  // FF FE is the UTF-16 little-endian byte-order mark. It is followed by "<?xml" with a zero byte
  // after each character.
  EXPECT_TRUE(stored.startsWith("\xFF\xFE<\0?\0x\0m\0l\0")) << "UTF-16 LE with byte-order mark";
  TWinRegisteredTask& registered = *f.Folder().GetTask(index);
  EXPECT_EQ(registered.Path(), "\\Schedule-My Docs");
  EXPECT_EQ(registered.TaskIndex(), 0);
  EXPECT_EQ(registered.Definition().UserData(), "Schedule-My Docs");
  EXPECT_EQ(registered.Definition().GetAction(0)->Arguments(), "\"My Docs\" /hide");
  EXPECT_EQ(registered.Status(), tsReady);
  EXPECT_EQ(registered.StatusAsString(), "Ready");
  EXPECT_EQ(registered.LastResult(), kTaskHasNotRun);
  EXPECT_EQ(registered.LastRunTimeAsString(), "");
  // The 08:00 start today is already past at noon, so the next run is tomorrow at 08:00.
  EXPECT_EQ(registered.NextRunTime(), QDateTime(QDate(2025, 3, 2), QTime(8, 0)));
  EXPECT_EQ(registered.NextRunTimeAsString(), "2025-03-02 08:00:00");
  // The unit name escapes the task name: "-" becomes \x2d and a blank becomes \x20.
  const QString base = "stowline-task-Schedule\\x2dMy\\x20Docs";
  EXPECT_TRUE(QFileInfo::exists(UnitFolder() + "/" + base + ".service"));
  EXPECT_TRUE(QFileInfo(UnitFolder() + "/timers.target.wants/" + base + ".timer").isSymLink());
  // Registering reloads the manager first and then restarts the task's timer.
  EXPECT_EQ(f.activation.calls, QStringList({"daemon-reload", "restart " + base + ".timer"}));
  EXPECT_TRUE(f.scheduler->Service().Activator().Report().ManagerReached);
  EXPECT_EQ(registered.ActivationText(), "systemd user units " + base + ".service, " + base + ".timer");

  // Registering again updates the same task, found without regard to case.
  task->SetDescription("changed");
  EXPECT_EQ(f.Folder().RegisterTask("schedule-my docs", *task, "", ""), 0);
  // Still one task: the update replaced the definition instead of adding a second task.
  EXPECT_EQ(f.Folder().TaskCount(), 1);
  EXPECT_EQ(f.Folder().GetTask(0)->Definition().Description(), "changed");
  EXPECT_EQ(f.Folder().IndexOfTask("SCHEDULE-MY DOCS"), 0);
}

TEST(TaskService, WithoutAManagerTheTaskIsStoredAndSaysSo) {
  Fixture f;
  // The fake activation now reports that no manager answers.
  f.activation.managerReached = false;
  auto task = f.DailyTask();
  ASSERT_EQ(f.Folder().RegisterTask("T", *task, "", ""), 0);
  EXPECT_TRUE(QFileInfo::exists(TasksRoot() + "/T.xml"));
  EXPECT_TRUE(QFileInfo::exists(UnitFolder() + "/stowline-task-T.timer"));
  EXPECT_FALSE(f.scheduler->Service().Activator().Report().ManagerReached);
  // The report keeps the reason the manager was not reached.
  EXPECT_EQ(f.scheduler->Service().Activator().Report().Detail, "Failed to connect to bus: No medium found");
}

TEST(TaskService, RefusedRegistrationsStoreNothing) {
  Fixture f;
  struct Case {
    std::function<void(TWinTask&)> setup;
    const char* name;
    TaskResult code;
    const char* message;
  };
  // A boot trigger and a COM action are unsupported, ":" and an empty name are invalid, and a user
  // other than "tester" is denied. Each message quotes the offending part.
  const Case cases[] = {
      {[](TWinTask& t) { t.NewTrigger(ttBoot); }, "Boot", kResultNotSupported, "\"At startup\""},
      {[](TWinTask& t) { t.NewAction(taCom); }, "Com", kResultNotSupported, "\"File handler\""},
      {[](TWinTask&) {}, "a:b", kResultInvalidName, "\"a:b\""},
      {[](TWinTask&) {}, "", kResultInvalidName, "not a valid task name"},
      {[](TWinTask& t) { t.SetUserId("bob"); }, "Bob", kResultAccessDenied, "\"bob\""},
  };
  for (const Case& c : cases) {
    auto task = f.DailyTask();
    c.setup(*task);
    EXPECT_EQ(f.Folder().RegisterTask(c.name, *task, "", ""), -1) << c.name;
    EXPECT_EQ(f.Folder().ErrorCode(), c.code) << c.name;
    EXPECT_TRUE(f.Folder().ErrorMessage().contains(QString::fromLatin1(c.message)))
        << f.Folder().ErrorMessage().toStdString();
  }
  // Nothing reached the disk: no definition, and not even the unit folder.
  EXPECT_TRUE(QDir(TasksRoot()).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(UnitFolder()));
  EXPECT_EQ(f.Folder().TaskCount(), 0);
}

TEST(TaskService, PasswordLogonChecksThePasswordAndNeverKeepsIt) {
  Fixture f;
  auto task = f.DailyTask();
  task->SetLogonType(ltPassword);
  // A password logon checks the password when registering, and a wrong one is refused.
  EXPECT_EQ(f.Folder().RegisterTask("P", *task, "HOST\\tester", "wrong"), -1);
  EXPECT_EQ(f.Folder().ErrorCode(), kResultLogonFailure);
  // The low 16 bits of the code must be 1326, which is what makes the wizard ask again.
  EXPECT_EQ(static_cast<std::uint32_t>(f.Folder().ErrorCode()) & 0xFFFF, 1326u) << "the wizard asks again";
  EXPECT_FALSE(QFileInfo::exists(TasksRoot() + "/P.xml"));
  // With the right password the task is stored and lingering is enabled.
  EXPECT_EQ(f.Folder().RegisterTask("P", *task, "HOST\\tester", "secret"), 0);
  EXPECT_TRUE(f.activation.calls.contains("enable-linger"));
  // Scans every file under the data home for the password, both as bytes and as UTF-16 text.
  QDirIterator files(DataHome(), QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QByteArray content = sltest::ReadFile(files.next());
    EXPECT_FALSE(content.contains("secret") || content.contains(QString("secret").toUtf8().constData()) ||
                 QString::fromUtf16(reinterpret_cast<const char16_t*>(content.constData()), content.size() / 2)
                     .contains("secret"))
        << files.filePath().toStdString();
  }
  // An interactive-token task never checks a password.
  f.activation.calls.clear();
  auto token = f.DailyTask();
  // The task gets index 1 because it is the second task in the root folder.
  EXPECT_EQ(f.Folder().RegisterTask("Token", *token, "tester", "wrong"), 1);
  EXPECT_FALSE(f.activation.calls.contains("check-password"));
  EXPECT_FALSE(f.activation.calls.contains("enable-linger"));
}

TEST(TaskService, FoldersAndHiddenTasks) {
  Fixture f;
  EXPECT_EQ(f.Folder().CreateFolder("Stowline"), 0);
  // Folder names are compared without regard to case.
  EXPECT_EQ(f.Folder().CreateFolder("stowline"), -1);
  EXPECT_EQ(f.Folder().ErrorCode(), kResultAlreadyExists);
  // A "/" in a folder name is refused.
  EXPECT_EQ(f.Folder().CreateFolder("a/b"), -1);
  EXPECT_EQ(f.Folder().ErrorCode(), kResultInvalidName);
  // A path written with "/" is accepted and reported with "\".
  f.scheduler->SetPath("/Stowline");
  ASSERT_EQ(f.Folder().FolderPath(), "\\Stowline");
  EXPECT_EQ(f.Folder().FolderName(), "Stowline");
  auto visible = f.DailyTask();
  auto hidden = f.DailyTask();
  hidden->Settings().SetHidden(true);
  ASSERT_GE(f.Folder().RegisterTask("Visible", *visible, "", ""), 0);
  // Hidden tasks are listed only while IncludeHidden is on. After turning it off, Refresh drops
  // the hidden task from the count.
  f.Folder().SetIncludeHidden(true);
  ASSERT_GE(f.Folder().RegisterTask("Hidden", *hidden, "", ""), 0);
  EXPECT_EQ(f.Folder().TaskCount(), 2);
  f.Folder().SetIncludeHidden(false);
  f.Folder().Refresh();
  EXPECT_EQ(f.Folder().TaskCount(), 1);
  EXPECT_EQ(f.Folder().GetTask(0)->TaskName(), "Visible");

  f.scheduler->SetPath("\\");
  EXPECT_EQ(f.Folder().IndexOfFolder("STOWLINE"), 0);
  // A folder that still holds tasks cannot be deleted.
  EXPECT_FALSE(f.Folder().DeleteFolder("Stowline"));
  EXPECT_EQ(f.Folder().ErrorCode(), kResultDirNotEmpty);
  f.scheduler->SetPath("\\Stowline");
  EXPECT_TRUE(f.Folder().DeleteTask("Visible"));
  // Units of a task in a folder carry the folder name in the unit name.
  EXPECT_FALSE(QFileInfo::exists(UnitFolder() + "/stowline-task-Stowline-Visible.service"));
  EXPECT_FALSE(f.Folder().DeleteTask("Visible"));
  EXPECT_EQ(f.Folder().ErrorCode(), kResultFileNotFound);
  // A hidden task can be deleted by name even while hidden tasks are not listed, and the name is
  // matched without regard to case.
  EXPECT_TRUE(f.Folder().DeleteTask("hidden"));
  f.scheduler->SetPath("\\");
  EXPECT_TRUE(f.Folder().DeleteFolder("Stowline"));
  EXPECT_EQ(f.Folder().FolderCount(), 0);
  f.scheduler->SetPath("\\Missing");
  // Setting a missing path leaves a not-found error on the folder.
  EXPECT_EQ(f.Folder().ErrorCode(), kResultFileNotFound);
}

TEST(TaskService, EnabledRunAndStop) {
  Fixture f;
  auto task = f.DailyTask();
  ASSERT_EQ(f.Folder().RegisterTask("T", *task, "", ""), 0);
  TWinRegisteredTask& registered = *f.Folder().GetTask(0);
  EXPECT_THROW(registered.Stop(), ETaskSchedulerError) << "nothing runs";
  f.activation.calls.clear();
  registered.Run();
  // A run on demand starts the task's service unit and marks a pending demand.
  EXPECT_EQ(f.activation.calls, QStringList({"start stowline-task-T.service"}));
  EXPECT_TRUE(f.scheduler->Service().RunState("\\T").DemandPending);
  // Without a manager the task host starts on its own.
  f.activation.managerReached = false;
  f.activation.calls.clear();
  registered.Run();
  // Without a manager, the host program is started detached and given the task's path.
  EXPECT_EQ(f.activation.calls.last(), "detached " + f.activation.hostProgram + " tasks host \\T");

  f.activation.managerReached = true;
  // Disabling removes the timer, clears the next run and sets the disabled status.
  registered.SetEnabled(false);
  EXPECT_FALSE(registered.Enabled());
  EXPECT_EQ(registered.Status(), tsDisabled);
  EXPECT_FALSE(registered.NextRunTime().isValid());
  EXPECT_FALSE(QFileInfo::exists(UnitFolder() + "/stowline-task-T.timer")) << "a disabled task has no units";
  try {
    registered.Run();
    ADD_FAILURE() << "a disabled task does not run";
  } catch (const ETaskSchedulerError& error) {
    EXPECT_EQ(error.ErrorCode(), kTaskIsDisabled);
  }
  registered.SetEnabled(true);
  // Enabling again writes the timer back.
  EXPECT_TRUE(QFileInfo::exists(UnitFolder() + "/stowline-task-T.timer"));
  EXPECT_EQ(registered.Status(), tsReady);
}

TEST(TaskService, ExactRunsInThePastAreRearmedOnConnecting) {
  Fixture f;
  auto task = f.DailyTask();
  // Every third day has no calendar pattern, so the timer holds one exact time: the next run after
  // noon, the 4th at 08:00.
  task->GetTrigger(0)->SetDaysInterval(3);
  ASSERT_EQ(f.Folder().RegisterTask("Every3", *task, "", ""), 0);
  const QString timer = UnitFolder() + "/stowline-task-Every3.timer";
  EXPECT_TRUE(sltest::ReadFile(timer).contains("OnCalendar=2025-03-04 08:00:00"));
  EXPECT_TRUE(QFileInfo(UnitFolder() + "/default.target.wants/stowline-tasks.service").isSymLink())
      << "the watcher re-arms after logon";
  // Moving the clock past that run makes the timer stale. From the 5th at 09:00, the next run is
  // the 7th.
  f.clock.Set(QDateTime(QDate(2025, 3, 5), QTime(9, 0)));
  f.activation.calls.clear();
  std::unique_ptr<TWinTaskScheduler> again;
  // Connecting rewrites stale exact timers and restarts them.
  ASSERT_EQ(ConnectTaskScheduler(again), 0);
  EXPECT_TRUE(sltest::ReadFile(timer).contains("OnCalendar=2025-03-07 08:00:00"));
  EXPECT_TRUE(f.activation.calls.contains("restart stowline-task-Every3.timer"));
  // Nothing changes when connecting again.
  f.activation.calls.clear();
  ASSERT_EQ(ConnectTaskScheduler(again), 0);
  // No timer is stale, so connecting issues no calls.
  EXPECT_TRUE(f.activation.calls.isEmpty()) << f.activation.calls.join(", ").toStdString();
  // Units of a task whose file went go too, and so does the watcher without tasks that need it.
  ASSERT_TRUE(QFile::remove(TasksRoot() + "/Every3.xml"));
  f.activation.calls.clear();
  // Once the definition is gone, connecting stops the task's timer and removes its units, and also
  // removes the watcher service that only this task needed.
  ASSERT_EQ(ConnectTaskScheduler(again), 0);
  EXPECT_FALSE(QFileInfo::exists(timer));
  EXPECT_FALSE(QFileInfo::exists(UnitFolder() + "/stowline-task-Every3.service"));
  EXPECT_TRUE(f.activation.calls.contains("stop stowline-task-Every3.timer"));
  EXPECT_FALSE(QFileInfo::exists(UnitFolder() + "/stowline-tasks.service"));
}

TEST(TaskService, RegistrationAndResumeTriggersStartTheTask) {
  Fixture f;
  auto onRegistration = f.DailyTask();
  onRegistration->DeleteTrigger(0);
  // A registration trigger starts the service as soon as the task is registered, and its 5 s delay
  // is kept in the run state.
  onRegistration->NewTrigger(ttRegistration)->SetDelay(5);
  ASSERT_EQ(f.Folder().RegisterTask("Now", *onRegistration, "", ""), 0);
  EXPECT_TRUE(f.activation.calls.contains("start stowline-task-Now.service"));
  EXPECT_EQ(f.scheduler->Service().RunState("\\Now").DemandDelay, 5);

  auto onResume = f.DailyTask();
  onResume->DeleteTrigger(0);
  // A resume event trigger gets no timer; the watcher service is written to handle it.
  onResume->NewTrigger(ttEvent)->SetSubscription(QString::fromLatin1(kResumeEventQuery));
  ASSERT_GE(f.Folder().RegisterTask("Wake", *onResume, "", ""), 0);
  EXPECT_FALSE(QFileInfo::exists(UnitFolder() + "/stowline-task-Wake.timer"));
  EXPECT_TRUE(sltest::ReadFile(UnitFolder() + "/stowline-tasks.service").contains("tasks watch"));
  TTaskWatcher watcher(f.scheduler->Service());
  // Starting the watcher installs the resume callback on the activation.
  ASSERT_TRUE(watcher.Start());
  ASSERT_TRUE(f.activation.resumed);
  f.activation.calls.clear();
  // Calling the callback, as on a resume, starts only tasks with a resume trigger, not the one
  // started at registration.
  f.activation.resumed();
  EXPECT_TRUE(f.activation.calls.contains("start stowline-task-Wake.service"));
  EXPECT_FALSE(f.activation.calls.contains("start stowline-task-Now.service"));
}

}  // namespace
