// Pictures of the scheduling windows in both styles, and two wizard runs saved into a store
// below the build tree that sltool then reads back.
#include "common/ui/Style.h"
#include "platform/SystemInfo.h"
#include "scheduler/TaskSchedApi.h"
#include "scheduler/TaskStore.h"
#include "scheduler/WinTask.h"
#include "scheduler/ui/AdvancedScheduleDlg.h"
#include "scheduler/ui/DesktopIconDlg.h"
#include "scheduler/ui/ErrorActionDlg.h"
#include "scheduler/ui/SchedUi.h"
#include "scheduler/ui/SelSchedTaskDlg.h"
#include "scheduler/ui/ShortcutDlg.h"
#include "scheduler/ui/TaskSchedDlg.h"
#include "support/Screenshots.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"
#include "support/FakeClock.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeTaskActivation.h"
#include "common/InitProg.h"
#include "common/ui/GuiUserMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QTreeWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace sl;

namespace {

using sltest::ShotFolder;

// The widget as it looks in the light and in the dark style.
void SaveBoth(QWidget* widget, const QString& name) {
  // Sets each style in turn and processes events so the widget repaints before capture. The widget
  // grows to its size hint but never shrinks. Light is set again at the end, so later pictures and
  // dialogs start light.
  for (const bool dark : {false, true}) {
    SetDarkStyle(dark);
    QApplication::processEvents();
    widget->resize(widget->size().expandedTo(widget->sizeHint()));
    sltest::SaveScreenshot(widget, name + (dark ? "-dark.png" : "-light.png"));
  }
  SetDarkStyle(false);
}

// A driver for the dialogs opened from inside a driven one.
std::unique_ptr<sltest::ModalDriver> Inner(std::function<void(QDialog*)> act) {
  // Returned as a pointer so the driver stays alive until the enclosing block ends. Callers create
  // it before AdvancedClick, which opens the nested dialog.
  return std::make_unique<sltest::ModalDriver>(std::move(act));
}

// Only the first pair of start editors is set.
void SetStart(TTaskScheduleDialog& d, const QDateTime& start) {
  d.dtStart[0]->setDate(start.date());
  d.tmStart[0]->setTime(start.time());
}

// user and computer are declared first, so they are read from platform::systemInfo() before the
// fake members are built. The constructor then copies them into the fake.
struct Services {
  QString user = platform::systemInfo().UserName();
  QString computer = platform::systemInfo().ComputerName();
  // 2029-12-20 09:00, before both wizard start dates.
  sltest::FakeClock clock{QDateTime(QDate(2029, 12, 20), QTime(9, 0))};
  sltest::FakeSystemInfo system;
  sltest::FakeTaskActivation activation;
  sltest::ScriptedUserMessages messages;
  std::unique_ptr<TWinTaskScheduler> scheduler;
  Services() {
    system.userName = user;
    system.computerName = computer;
    SetWindowMessages(&messages);
    EXPECT_EQ(ConnectTaskScheduler(scheduler), 0);
  }
  ~Services() { SetWindowMessages(nullptr); }
};

// Runs the scheduling wizard twice on one dialog object: a weekly job for rotaplan and a monthly
// job for mailcove. The fake executable path is set before each Execute, and ReadBack checks it as
// each task's command.
void WizardRuns(const QString& jobDir) {
  Services s;
  TTaskScheduleDialog dialog;
  dialog.InitTaskScheduler(s.scheduler.get());
  s.system.executablePath = QStringLiteral(SL_BIN_DIR "/rotaplan");
  {
    // Pages are filled in order, with each NextClick moving on. Execute is expected to return 1
    // after the final one.
    sltest::ModalDriver driver([&](QDialog*) {
      TTaskScheduleDialog& d = dialog;
      SaveBoth(&d, "sched-wizard-settings");
      d.NextClick();
      d.rbCycle[ceWeekly]->click();
      d.seWeeks->setValue(2);
      // Days 0 and 3 are checked; the export expects Monday and Thursday.
      for (int day = 0; day < 7; ++day) d.cbWeekDays[day]->setChecked(day == 0 || day == 3);
      SetStart(d, QDateTime(QDate(2030, 1, 7), QTime(7, 45)));
      SaveBoth(&d, "sched-wizard-weekly");
      {
        const auto advanced = Inner([](QDialog* a) {
          auto* adv = qobject_cast<TAdvancedScheduleDialog*>(a);
          ASSERT_NE(adv, nullptr);
          // Re-run is checked and power-only is cleared. ReadBack expects StartWhenAvailable true
          // and DisallowStartIfOnBatteries false.
          adv->cbReRun->setChecked(true);
          if (adv->cbPowerOnly->isChecked()) adv->cbPowerOnly->click();
          SaveBoth(adv, "sched-advanced");
          adv->btOk->click();
        });
        d.AdvancedClick();
      }
      d.NextClick();
      d.rbLoggedOn->click();
      SaveBoth(&d, "sched-wizard-account");
      d.NextClick();
    });
    // On failure, the scripted message texts are printed to show what the wizard reported.
    ASSERT_EQ(dialog.Execute(-1, paSchedule, jobDir, "My Docs", " /hide /logmode:1"), 1)
        << s.messages.Texts().join('|').toStdString();
  }
  // Switched before the second Execute; the monthly export expects mailcove as its command.
  s.system.executablePath = QStringLiteral(SL_BIN_DIR "/mailcove");
  sltest::ModalDriver driver([&](QDialog*) {
    TTaskScheduleDialog& d = dialog;
    d.rbCycle[ceMonthly]->click();
    d.rbMonthOn->click();
    d.clbWeeks->SetCheckedBits(0x10);     // "Last"
    d.clbWeekDays->SetCheckedBits(0x10);  // Friday
    d.clbMonths->SetCheckedBits(0x41);    // January and July
    SetStart(d, QDateTime(QDate(2030, 1, 1), QTime(21, 30)));
    SaveBoth(&d, "sched-wizard-monthly");
    {
      const auto advanced = Inner([](QDialog* a) {
        auto* adv = qobject_cast<TAdvancedScheduleDialog*>(a);
        ASSERT_NE(adv, nullptr);
        adv->cbRepeat->setChecked(true);
        adv->ufInterval->Units()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only on a user choice, so the
        // signal is emitted by hand to update the unit field as a click would.
        Q_EMIT adv->ufInterval->Units()->activated(1);
        adv->ufInterval->Number()->setValue(30);
        adv->ufDuration->Units()->setCurrentIndex(0);
        Q_EMIT adv->ufDuration->Units()->activated(0);
        adv->ufDuration->Number()->setValue(2);
        // The limit is 2 on unit index 1. The export expects PT2H for it, the same as the 2-hour
        // duration set on index 0.
        adv->cbLimit->setChecked(true);
        adv->ufLimit->Units()->setCurrentIndex(1);
        Q_EMIT adv->ufLimit->Units()->activated(1);
        adv->ufLimit->Number()->setValue(2);
        adv->btOk->click();
      });
      d.AdvancedClick();
    }
    d.NextClick();
    d.NextClick();
  });
  ASSERT_EQ(dialog.Execute(-1, paMailcove, jobDir, "Default", "Default /prompt:quiet /hide"), 1)
      << s.messages.Texts().join('|').toStdString();
}

// Runs sltool tasks with the given arguments and returns its standard output. A non-zero exit
// fails the check and prints standard error.
QString Tasks(const QStringList& arguments) {
  const sltest::RunResult run = sltest::RunProgram(sltest::BinaryPath("sltool"), QStringList{"tasks"} + arguments);
  EXPECT_EQ(run.exitCode, 0) << run.err.constData();
  return QString::fromUtf8(run.out);
}

void ReadBack(const QString& jobDir) {
  // Columns are name, state, next run, an empty field and a value checked as it stands. The
  // Mailcove next run is the first last Friday after the 2030-01-01 start.
  EXPECT_EQ(Tasks({"list"}),
            "Mailcove-Default\tReady\t2030-01-25T21:30:00\t\t0x00041303\n"
            "Schedule-My Docs\tReady\t2030-01-07T07:45:00\t\t0x00041303\n");
  // Every two weeks on Monday and Thursday from Monday 2030-01-07 gives the 7th and 10th. The week
  // of the 14th is skipped, which gives the 21st and 24th.
  EXPECT_EQ(Tasks({"next", "Schedule-My Docs", "--from", "2030-01-01T00:00:00", "--count", "4"}),
            "2030-01-07T07:45:00\n2030-01-10T07:45:00\n2030-01-21T07:45:00\n2030-01-24T07:45:00\n");
  // The last Fridays of January and July 2030 are the 25th and 26th. Every 30 minutes for 2 hours
  // from 21:30 gives 21:30, 22:00, 22:30 and 23:00; the 23:30 end is not a run, so the fifth and
  // sixth times fall in July.
  EXPECT_EQ(Tasks({"next", "Mailcove-Default", "--from", "2030-01-01T00:00:00", "--count", "6"}),
            "2030-01-25T21:30:00\n2030-01-25T22:00:00\n2030-01-25T22:30:00\n2030-01-25T23:00:00\n"
            "2030-07-26T21:30:00\n2030-07-26T22:00:00\n");
  // Parses the exported task XML in the task schema namespace and prints chosen fields as JSON.
  // Days come from either the weekly or the month-day-of-week block; missing elements give null or
  // an empty list.
  const char* reader = R"(
import json, sys, xml.etree.ElementTree as ET
ns = {"t": "http://schemas.microsoft.com/windows/2004/02/mit/task"}
root = ET.fromstring(sys.stdin.read())
t = root.find("t:Triggers/t:CalendarTrigger", ns)
names = lambda e: [c.tag.split("}")[1] for c in e] if e is not None else []
print(json.dumps({
  "start": t.findtext("t:StartBoundary", namespaces=ns),
  "weeks": t.findtext("t:ScheduleByWeek/t:WeeksInterval", namespaces=ns),
  "days": names(t.find("t:ScheduleByWeek/t:DaysOfWeek", ns)) + names(t.find("t:ScheduleByMonthDayOfWeek/t:DaysOfWeek", ns)),
  "monthWeeks": [w.text for w in t.findall("t:ScheduleByMonthDayOfWeek/t:Weeks/t:Week", ns)],
  "months": names(t.find("t:ScheduleByMonthDayOfWeek/t:Months", ns)),
  "interval": t.findtext("t:Repetition/t:Interval", namespaces=ns),
  "duration": t.findtext("t:Repetition/t:Duration", namespaces=ns),
  "limit": t.findtext("t:ExecutionTimeLimit", namespaces=ns),
  "missed": root.findtext("t:Settings/t:StartWhenAvailable", namespaces=ns),
  "batteries": root.findtext("t:Settings/t:DisallowStartIfOnBatteries", namespaces=ns),
  "logon": root.findtext("t:Principals/t:Principal/t:LogonType", namespaces=ns),
  "command": root.findtext("t:Actions/t:Exec/t:Command", namespaces=ns),
  "arguments": root.findtext("t:Actions/t:Exec/t:Arguments", namespaces=ns),
  "data": root.findtext("t:Data", namespaces=ns),
  "description": root.findtext("t:RegistrationInfo/t:Description", namespaces=ns),
}))
)";
  // Exports a task as XML with sltool, pipes it to the script on standard input, and turns the
  // JSON object into a QVariantMap.
  const auto exported = [&](const QString& name) {
    const sltest::RunResult xml = sltest::RunProgram(sltest::BinaryPath("sltool"), {"tasks", "export", name});
    EXPECT_EQ(xml.exitCode, 0);
    const sltest::RunResult read = sltest::RunProgram("python3", {"-c", reader}, xml.out);
    EXPECT_EQ(read.exitCode, 0) << read.err.constData();
    return QJsonDocument::fromJson(read.out).object().toVariantMap();
  };
  const QVariantMap weekly = exported("Schedule-My Docs");
  EXPECT_EQ(weekly["start"].toString(), "2030-01-07T07:45:00");
  EXPECT_EQ(weekly["weeks"].toString(), "2");
  EXPECT_EQ(weekly["days"].toStringList(), QStringList({"Monday", "Thursday"}));
  EXPECT_EQ(weekly["missed"].toString(), "true");
  EXPECT_EQ(weekly["batteries"].toString(), "false");
  EXPECT_EQ(weekly["logon"].toString(), "InteractiveToken");
  EXPECT_EQ(weekly["command"].toString(), SL_BIN_DIR "/rotaplan");
  // The dialog builds the command line itself: the quoted job name, then the options passed to
  // Execute, with /prompt:delay /wait:3 inserted after /hide.
  EXPECT_EQ(weekly["arguments"].toString(), "\"My Docs\"  /hide /prompt:delay /wait:3 /logmode:1");
  EXPECT_EQ(weekly["data"].toString(), "Schedule-My Docs");
  EXPECT_EQ(weekly["description"].toString(), "This task was created by Stowline");
  const QVariantMap monthly = exported("Mailcove-Default");
  EXPECT_EQ(monthly["start"].toString(), "2030-01-01T21:30:00");
  EXPECT_EQ(monthly["monthWeeks"].toStringList(), QStringList({"Last"}));
  EXPECT_EQ(monthly["days"].toStringList(), QStringList({"Friday"}));
  EXPECT_EQ(monthly["months"].toStringList(), QStringList({"January", "July"}));
  EXPECT_EQ(monthly["interval"].toString(), "PT30M");
  EXPECT_EQ(monthly["duration"].toString(), "PT2H");
  EXPECT_EQ(monthly["limit"].toString(), "PT2H");
  EXPECT_EQ(monthly["command"].toString(), SL_BIN_DIR "/mailcove");
  // For this target, the name and options passed to Execute come back unchanged.
  EXPECT_EQ(monthly["arguments"].toString(), "Default /prompt:quiet /hide");
  EXPECT_EQ(monthly["data"].toString(), "Mailcove-Default");
  Q_UNUSED(jobDir);
}

// Three tasks: ready after a run, running, disabled after a failed run.
void TaskList() {
  Services s;
  QProcess sleeper;
  // A live process for the running state. Its id and process mark are stored as the Photos task's
  // running entry.
  sleeper.start("/bin/sleep", {"60"});
  ASSERT_TRUE(sleeper.waitForStarted());
  const auto add = [&](const QString& name, const QString& arguments, TWinTaskTriggerType type, int weekDays) {
    auto task = s.scheduler->NewTask();
    task->SetLogonType(ltToken);
    task->SetAuthor(s.user);
    task->SetDescription("This task was created by Stowline");
    task->SetDate(QDateTime(QDate(2029, 11, 2), QTime(18, 4)));
    task->NewAction(taExec)->SetApplicationPath(SL_BIN_DIR "/rotaplan");
    task->GetAction(0)->SetArguments(arguments);
    TWinTaskTrigger* trigger = task->NewTrigger(type);
    trigger->SetStartTime(QDateTime(QDate(2029, 12, 3), QTime(19, 30)));
    // Zero leaves the trigger's days unset.
    if (weekDays) trigger->SetDaysOfWeek(static_cast<std::uint32_t>(weekDays));
    ASSERT_GE(s.scheduler->TaskFolder()->RegisterTask(name, *task, "", ""), 0);
  };
  add("Schedule-My Docs", "\"My Docs\"  /hide /prompt:delay /wait:3 /logmode:1", ttWeekly, 0x12);
  add("Schedule-Photos", "Photos  /hide /prompt:quiet", ttDaily, 0);
  add("Schedule-Archive", "Archive  /hide /prompt:error /wait:5", ttWeekly, 0x40);
  TTaskStore& store = s.scheduler->Service().Store();
  TTaskRunState state;
  state.LastResult = 0;
  state.LastRunTime = QDateTime(QDate(2029, 12, 19), QTime(19, 30));
  ASSERT_EQ(store.WriteState("\\Schedule-My Docs", state), 0);
  // The same state object is reused, so Photos also gets result 0, plus a Running entry for the
  // sleeper.
  state.LastRunTime = QDateTime(QDate(2029, 12, 20), QTime(8, 55));
  state.Running = {{sleeper.processId(), s.activation.ProcessMark(sleeper.processId())}};
  ASSERT_EQ(store.WriteState("\\Schedule-Photos", state), 0);
  // Reset so Archive takes no Running entry from Photos.
  state = {};
  state.LastResult = 4;
  state.LastRunTime = QDateTime(QDate(2029, 12, 16), QTime(19, 30));
  ASSERT_EQ(store.WriteState("\\Schedule-Archive", state), 0);
  s.scheduler->Refresh();
  s.scheduler->TaskFolder()->GetTask(0)->SetEnabled(false);  // the archive

  TSelectSchedTaskDialog list;
  int trgIndex = 0, taskIndex = 0;
  sltest::ModalDriver driver([&](QDialog* d) {
    QStringList states;
    for (int row = 0; row < list.lvTasks->topLevelItemCount(); ++row)
      states.append(list.lvTasks->topLevelItem(row)->text(1));
    // The disabled Archive row comes first. The Running row depends on the sleeper still being
    // alive.
    EXPECT_EQ(states, QStringList({"Disabled", "Ready", "Running"}));
    list.lvTasks->setCurrentItem(list.lvTasks->topLevelItem(1));
    list.resize(820, 620);
    SaveBoth(&list, "sched-tasklist");
    d->reject();
  });
  list.Execute("Alternating schedule", *s.scheduler, trgIndex, taskIndex, "rotaplan");
  // Killed and reaped only after the dialog has closed, so it outlives the check of the Running
  // state.
  sleeper.kill();
  sleeper.waitForFinished();
}

// Takes pictures of three small dialogs, each rejected right after capture; the values passed to
// Execute only fill what is shown.
void SmallDialogs() {
  Services s;
  {
    TErrorActionDialog errors;
    // Passed by reference to Execute. The dialog is rejected, so its value afterwards is not
    // checked.
    int mask = 5;
    sltest::ModalDriver driver([&](QDialog* d) {
      SaveBoth(d, "sched-erroraction");
      d->reject();
    });
    errors.Execute(kDefaultPos, "Shutdown", mask);
  }
  {
    TDesktopIconDialog icon;
    QString shortcut = "Backup My Docs", description = "Alternating schedule My Docs";
    QString options = "/prompt:error /hide /end:shutdown /erractions:3";
    int runAs = 0, autoTask = -1;
    sltest::ModalDriver driver([&](QDialog* d) {
      SaveBoth(d, "sched-desktopicon");
      d->reject();
    });
    icon.Execute("Create Desktop shortcut", "\"My Docs\"", "1: Weekly docs", shortcut, description, options, runAs,
                 autoTask);
  }
  {
    // Only shown, never opened: a fixed path keeps the picture the same from run to run.
    const QString settings = ProgramInfo().SettingsPath;
    ProgramInfoForUpdate().SettingsPath = "/home/anna/.config/Stowline6/";
    TShortcutDialog shortcut;
    QString name = "Nightly backup", cmdLine = "Daily \"My Data\" /force /logmode:1 /end:shutdown /term";
    sltest::ModalDriver driver([&](QDialog* d) {
      SaveBoth(d, "sched-shortcut");
      d->reject();
    });
    shortcut.Execute("", "", true, "Daily,My Data,Photos,Weekly archive", name, cmdLine, "");
    // Puts back the path saved above, so later code sees the real settings path.
    ProgramInfoForUpdate().SettingsPath = settings;
  }
}

// The wizard runs and the read-back happen with XDG_DATA_HOME set to a fresh data folder below the
// picture folder. The variable is restored before the other dialogs run.
TEST(Screenshots, SchedulingWindowsAndTwoWizardRunsReadBackBySltool) {
  const QString data = ShotFolder() + "/data";
  // Removed first so tasks from an earlier run do not show up in sltool's list, which must hold
  // exactly two tasks.
  QDir(data).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(data));
  const QString jobDir = sltest::MakeFolder("Documents/Stowline");
  {
    const sltest::ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(data));
    WizardRuns(jobDir);
    ReadBack(jobDir);
  }
  TaskList();
  SmallDialogs();
  // Each of the nine names must have both a light and a dark picture.
  for (const char* name :
       {"sched-wizard-settings", "sched-wizard-weekly", "sched-wizard-monthly", "sched-wizard-account",
        "sched-tasklist", "sched-advanced", "sched-erroraction", "sched-desktopicon", "sched-shortcut"})
    for (const char* style : {"-light.png", "-dark.png"})
      EXPECT_TRUE(QFileInfo::exists(ShotFolder() + "/" + name + style)) << name << style;
}

}  // namespace
