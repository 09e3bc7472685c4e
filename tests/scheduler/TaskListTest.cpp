// The task list's rows, failure rule and balloon texts, sorting, the live comparison of
// states and the wizard's look-ups, over a store filled through the service.
#include "scheduler/TaskList.h"
#include "scheduler/TaskSchedApi.h"
#include "scheduler/TaskStore.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"
#include "support/FakeClock.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeTaskActivation.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace sl;

namespace {

// Fixed clock at 2030-01-03 10:00. The default trigger start, 2030-01-05 08:00, lies after it, so
// a daily task's next run is its start.
const QDateTime kNow(QDate(2030, 1, 3), QTime(10, 0));

// Holds a fake clock, system info and activation, plus a scheduler connected through
// ConnectTaskScheduler, whose return value must be 0.
struct Fixture {
  sltest::FakeClock clock{kNow};
  sltest::FakeSystemInfo system;
  sltest::FakeTaskActivation activation;
  std::unique_ptr<TWinTaskScheduler> scheduler;

  Fixture() { EXPECT_EQ(ConnectTaskScheduler(scheduler), 0); }
  TWinTaskFolder& Folder() { return *scheduler->TaskFolder(); }

  // Registers a task with one exec action and one trigger. Logon triggers get user "tester" and
  // event triggers get the resume query, the forms the units tests accept.
  void Add(const QString& name, const QString& program, TWinTaskTriggerType type, const QString& data,
           const QDateTime& start = QDateTime(QDate(2030, 1, 5), QTime(8, 0))) {
    auto task = scheduler->NewTask();
    task->SetLogonType(ltToken);
    task->SetUserData(data);
    task->NewAction(taExec)->SetApplicationPath(program);
    TWinTaskTrigger* trigger = task->NewTrigger(type);
    trigger->SetStartTime(start);
    if (type == ttLogon) trigger->SetLogonUserId("tester");
    if (type == ttEvent) trigger->SetSubscription(kResumeQuery());
    ASSERT_GE(Folder().RegisterTask(name, *task, "", ""), 0) << Folder().ErrorMessage().toStdString();
  }
  static QString kResumeQuery();
  // Writes a last result and last run time straight into the store's state under the backslash
  // path, without running the task.
  void SetResult(const QString& name, TaskResult result, const QDateTime& when) {
    TTaskStore& store = scheduler->Service().Store();
    TTaskRunState state = store.ReadState("\\" + name);
    state.LastResult = result;
    state.LastRunTime = when;
    ASSERT_EQ(store.WriteState("\\" + name, state), 0);
  }
};

QString Fixture::kResumeQuery() { return QString::fromLatin1(kResumeEventQuery); }

TEST(TaskListResults, FailureIsEveryResultButSuccessAndTheInformationalCodes) {
  // Pairs of result code and expected failure. Among the codes listed, 0x00041300 through
  // 0x00041325 do not count as failures, while their neighbours 0x000412FF and 0x00041326 do, as
  // do 1, 4, 255 and the 0x8 codes.
  const std::pair<std::uint32_t, bool> cases[] = {{0, false},
                                                  {0x00041300u, false},
                                                  {0x00041303u, false},
                                                  {0x00041325u, false},
                                                  {0x00041326u, true},
                                                  {0x000412FFu, true},
                                                  {1, true},
                                                  {4, true},
                                                  {255, true},
                                                  {0x8007052Eu, true},
                                                  {0x80041326u, true}};
  for (const auto& [code, failed] : cases)
    EXPECT_EQ(IsFailedResult(static_cast<TaskResult>(code)), failed) << std::hex << code;
  EXPECT_EQ(ResultBalloonText(4), "Errors during backup");
  EXPECT_EQ(ResultBalloonText(5), "The backup was aborted by the user or due to an\nerror");
  // A system code's balloon text ends with the code in lowercase hex in parentheses, and is
  // wrapped so that no line exceeds 50 characters.
  const QString system = ResultBalloonText(TaskCode(0x8007052Eu));
  EXPECT_TRUE(system.endsWith("(0x8007052e)")) << system.toStdString();
  for (const QString& line : system.split(u'\n')) EXPECT_LE(line.size(), 50) << line.toStdString();
  // WrapText breaks at spaces within the width. A word longer than the width stays whole on its
  // own line.
  EXPECT_EQ(WrapText("a bb ccc", 4), "a bb\nccc");
  EXPECT_EQ(WrapText("averyveryverylongword x", 5), "averyveryverylongword\nx");
}

TEST(TaskListRows, OnlyTheProgramsTasksWithTheirTimesAndStates) {
  Fixture f;
  f.Add("B daily", "/opt/sl/rotaplan", ttDaily, "Schedule-B");
  f.Add("A logon", "/opt/sl/rotaplan", ttLogon, "Schedule-A");
  f.Add("Other", "/usr/bin/notrotaplan", ttDaily, "x");
  f.Add("C wake", "/opt/sl/rotaplan", ttEvent, "Schedule-C");
  f.SetResult("B daily", 4, QDateTime(QDate(2030, 1, 2), QTime(8, 0)));
  QList<TWinTaskStatus> states;
  // states gets one entry for each of the four tasks, but rows only for the three whose program
  // matches. "/usr/bin/notrotaplan" is left out although its name contains "rotaplan".
  QList<TTaskListRow> rows = TaskListRows(f.Folder(), "rotaplan", states);
  EXPECT_EQ(states.size(), 4);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].Name, "A logon");
  EXPECT_EQ(rows[0].LastRunText, "Not yet run");
  EXPECT_EQ(rows[0].NextRunText, "on logon");
  EXPECT_EQ(rows[0].StatusText, "Ready");
  EXPECT_EQ(rows[1].Name, "B daily");
  EXPECT_EQ(rows[1].LastRunText, "2030-01-02 08:00:00");
  EXPECT_EQ(rows[1].NextRunText, "2030-01-05 08:00:00");
  EXPECT_EQ(rows[1].LastResult, 4);
  EXPECT_EQ(rows[2].NextRunText, "on wake up");
  // With the folder in name order (A logon, B daily, C wake, Other), C wake sits at 2 counting
  // from 0, although it was registered fourth.
  EXPECT_EQ(rows[2].TaskIndex, 2);  // its place in the folder

  // Sorting: descending by next run puts the tasks without one last.
  SortRows(rows, tcNextRun, false);
  EXPECT_EQ(rows[0].Name, "B daily");
  SortRows(rows, tcName, false);
  EXPECT_EQ(rows[0].Name, "C wake");
  // Ascending by last run puts B daily last, so the never-run rows sort before any time.
  SortRows(rows, tcLastRun, true);
  EXPECT_EQ(rows[2].Name, "B daily");
  SortRows(rows, tcStatus, true);
  // Name columns start ascending, while time columns start descending.
  EXPECT_TRUE(StartsAscending(tcName));
  EXPECT_FALSE(StartsAscending(tcLastRun));

  // StatesChanged compares the folder's current states with the snapshot TaskListRows filled.
  // Disabling one task is enough to report a change.
  EXPECT_FALSE(StatesChanged(f.Folder(), states));
  f.Folder().GetTask(1)->SetEnabled(false);
  EXPECT_TRUE(StatesChanged(f.Folder(), states));
}

TEST(TaskListLookups, ActiveTasksUserTaskAndStatus) {
  Fixture f;
  f.Add("Schedule-My Docs", "/opt/sl/rotaplan", ttDaily, "Schedule-My Docs");
  f.Add("Mail", "/opt/sl/mailcove", ttDaily, "Mailcove-Default");
  const auto active = ActiveTasks(f.Folder(), "mailcove");
  ASSERT_EQ(active.size(), 1);
  EXPECT_EQ(active[0].first, "Mail");
  // Mail is first in name order, so its index is 0.
  EXPECT_EQ(active[0].second, 0);
  // Positions count from 1, with 0 for no match. paSchedule with "my docs" finds the "Schedule-My
  // Docs" data regardless of case, and "Mail" at 1 holds "Mailcove-Default".
  EXPECT_EQ(UserTaskPosition(f.Folder(), paSchedule, "my docs"), 2);
  EXPECT_EQ(UserTaskPosition(f.Folder(), paMailcove, "Default"), 1);
  EXPECT_EQ(UserTaskPosition(f.Folder(), paMailcove, "Other"), 0);
  EXPECT_EQ(TaskStatusText(f.Folder(), 1), "Status: Ready\nLast run time: \nNext run time: 2030-01-05 08:00:00");
  // Position 3 lies past the two tasks and 0 is below the first, so both give an empty text.
  EXPECT_EQ(TaskStatusText(f.Folder(), 3), "");
  EXPECT_EQ(TaskStatusText(f.Folder(), 0), "");
}

}  // namespace
