/*
 * Connects a task scheduler over a fake clock, fake system info and fake activation, and routes
 * user messages to a scripted responder, so dialog tests can register tasks and set their last
 * results without a real service. The constructor connects the scheduler and the destructor
 * unhooks the messages. Add, SetResult and TaskNames all go through the connected scheduler, so
 * they depend on that connection having succeeded. Run states are kept in the scheduler's store,
 * keyed by the task name with a leading backslash.
 */
#pragma once
// What the scheduling windows' tests share: the task service on fakes, scripted messages,
// and tasks put into the store.
#include "common/ui/GuiUserMessages.h"
#include "scheduler/TaskSchedApi.h"
#include "scheduler/TaskStore.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"
#include "support/FakeClock.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeTaskActivation.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace schedtest {

// Fixed time for the fake clock. Add dates each task 30 days before it, while trigger starts are
// fixed at 2030-01-05, two days after it.
inline const QDateTime kNow(QDate(2030, 1, 3), QTime(10, 17));

struct SchedFixture {
  sltest::FakeClock clock{kNow};
  sltest::FakeSystemInfo system;
  sltest::FakeTaskActivation activation;
  sltest::ScriptedUserMessages messages;
  std::unique_ptr<sl::TWinTaskScheduler> scheduler;
  QString jobs;

  SchedFixture() {
    system.executablePath = QStringLiteral("/opt/sl/rotaplan");
    system.computerName = QStringLiteral("host");
    sl::SetWindowMessages(&messages);
    EXPECT_EQ(sl::ConnectTaskScheduler(scheduler), 0);
    jobs = sltest::MakeFolder(QStringLiteral("jobs")) + u'/';
  }
  // Runs before the members are destroyed, so the scripted messages are unhooked before that
  // object goes away.
  ~SchedFixture() { sl::SetWindowMessages(nullptr); }
  sl::TWinTaskFolder& Folder() { return *scheduler->TaskFolder(); }

  // Registers a task that starts program with a trigger of type.
  void Add(const QString& name, const QString& program, const QString& arguments, sl::TWinTaskTriggerType type,
           const std::function<void(sl::TWinTask&)>& setup = {}) {
    auto task = scheduler->NewTask();
    task->SetLogonType(sl::ltToken);
    task->SetUserId(QStringLiteral("host\\tester"));
    task->SetAuthor(QStringLiteral("tester"));
    task->SetDescription(QStringLiteral("This task was created by Stowline"));
    task->SetDate(kNow.addDays(-30));
    sl::TWinTaskAction* action = task->NewAction(sl::taExec);
    action->SetApplicationPath(program);
    action->SetArguments(arguments);
    sl::TWinTaskTrigger* trigger = task->NewTrigger(type);
    trigger->SetStartTime(QDateTime(QDate(2030, 1, 5), QTime(8, 0)));
    if (type == sl::ttLogon) trigger->SetLogonUserId(QStringLiteral("tester"));
    if (type == sl::ttEvent) trigger->SetSubscription(QString::fromLatin1(sl::kResumeEventQuery));
    if (setup) setup(*task);
    // On failure, ASSERT_GE returns only from Add, and the folder's error message is printed with
    // it.
    ASSERT_GE(Folder().RegisterTask(name, *task, QString(), QString()), 0) << Folder().ErrorMessage().toStdString();
  }
  void SetResult(const QString& name, sl::TaskResult result, const QDateTime& when) {
    sl::TTaskStore& store = scheduler->Service().Store();
    // Reads the stored state first, so fields other than the result and the time keep their
    // values.
    sl::TTaskRunState state = store.ReadState(u'\\' + name);
    state.LastResult = result;
    state.LastRunTime = when;
    ASSERT_EQ(store.WriteState(u'\\' + name, state), 0);
  }
  QStringList TaskNames() {
    // Refreshes first, so tasks added or deleted since the last read, for example by a dialog, are
    // listed as stored.
    scheduler->Refresh();
    QStringList names;
    for (int i = 0; i < Folder().TaskCount(); ++i) names.append(Folder().GetTask(i)->TaskName());
    return names;
  }
};

}  // namespace schedtest
