// The task list window offscreen: results 7 and 6, a started task followed live, the
// failure icon with its balloon, sorting, the on/off switch, and choosing a schedule.
#include "scheduler/ui/SchedUi.h"
#include "scheduler/ui/SelSchedTaskDlg.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "scheduler/ui/SchedFixture.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace sl;
using schedtest::SchedFixture;

namespace {

// Both are passed by reference to Execute on each Run. The -9 start differs from any index a test
// expects.
struct List : SchedFixture {
  int trgIndex = -9;
  int taskIndex = -9;
  // Opens the list for filter and lets act work on it; the result of Execute.
  int Run(const QString& filter, const std::function<void(TSelectSchedTaskDialog&)>& act) {
    TSelectSchedTaskDialog dialog;
    // The driver calls act on the shown dialog. Each act ends by closing it, through reject or a
    // button that closes it.
    sltest::ModalDriver driver([&](QDialog*) { act(dialog); });
    return dialog.Execute("Backup", *scheduler, trgIndex, taskIndex, filter);
  }
};

QString Cell(const TSelectSchedTaskDialog& d, int row, int column) {
  const QTreeWidgetItem* item = d.lvTasks->topLevelItem(row);
  // Gives an empty string for a missing row, so a wait can poll a cell before rows exist.
  return item ? item->text(column) : QString();
}

TEST(SelectSchedTaskDialog, NoTaskOfTheProgramGivesSevenAndDeletingTheLastGivesSix) {
  List l;
  l.Add("Other", "/usr/bin/true", "", ttDaily);
  // Only Other exists, and it runs /usr/bin/true, so nothing matches the rotaplan filter and
  // Execute is expected to return 7.
  EXPECT_EQ(l.Run("rotaplan", [](TSelectSchedTaskDialog& d) { d.reject(); }), 7);
  l.Add("Schedule-A", "/opt/sl/rotaplan", "A", ttDaily);
  // mrYes answers the delete question. The deleted task was the only match, and Execute is
  // expected to return 6.
  l.messages.answers = {mrYes};
  EXPECT_EQ(l.Run("rotaplan",
                  [](TSelectSchedTaskDialog& d) {
                    EXPECT_EQ(d.windowTitle(), "Select Scheduled Task (Backup)");
                    EXPECT_EQ(d.lvTasks->topLevelItemCount(), 1);
                    d.DeleteClick();
                  }),
            6);
  EXPECT_EQ(l.messages.Texts(), QStringList({"Delete selected task?"}));
  // TaskNames refreshes, so the deletion is seen as stored and not only in the dialog.
  EXPECT_EQ(l.TaskNames(), QStringList({"Other"}));
}

TEST(SelectSchedTaskDialog, AStartedTaskShowsRunningAndThenReadyByItself) {
  List l;
  l.Add("Sleeper", "/bin/sleep", "2", ttDaily);
  QProcess host;
  // mrYes answers the run question.
  l.messages.answers = {mrYes};
  EXPECT_EQ(l.Run("sleep",
                  [&](TSelectSchedTaskDialog& d) {
                    EXPECT_EQ(Cell(d, 0, 1), "Ready");
                    EXPECT_EQ(d.btRun->toolTip(), "Run task");
                    d.RunClick();
                    // The service manager is a fake here: start the task's host as it would.
                    host.start(sltest::BinaryPath("sltool"), {"tasks", "host", "\\Sleeper"});
                    // Polls the cell for up to 3 seconds until the host has started the task.
                    // While it runs, the button turns to Stop and the switch is disabled.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(d, 0, 1) == "Running"; }, 3000));
                    EXPECT_EQ(d.btRun->toolTip(), "Stop task");
                    EXPECT_FALSE(d.tsStatus->isEnabled());
                    // sleep 2 ends by itself. Up to 10 seconds are allowed for Ready and a last
                    // run time to appear.
                    EXPECT_TRUE(QTest::qWaitFor([&] { return Cell(d, 0, 1) == "Ready"; }, 10000));
                    EXPECT_NE(Cell(d, 0, 2), "Not yet run");
                    EXPECT_EQ(d.btRun->toolTip(), "Run task");
                    d.reject();
                  }),
            2);
  // Waits for the host if the dialog closed first, then checks that it ended normally with code 0.
  // Execute returned 2 in this case.
  if (host.state() != QProcess::NotRunning) host.waitForFinished(10000);
  EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().constData();
  EXPECT_EQ(l.messages.Texts(), QStringList({"Run selected task?"}));
}

TEST(SelectSchedTaskDialog, FailedResultsShowTheFailureIconAndTheirText) {
  List l;
  l.Add("Engine error", "/opt/sl/rotaplan", "", ttDaily);
  l.Add("Logon failure", "/opt/sl/rotaplan", "", ttDaily);
  l.Add("Not yet run", "/opt/sl/rotaplan", "", ttDaily);
  l.Add("Success", "/opt/sl/rotaplan", "", ttDaily);
  const QDateTime yesterday = schedtest::kNow.addDays(-1);
  // Engine error gets result 4, Logon failure a code given through TaskCode, Success 0, and Not
  // yet run no stored state.
  l.SetResult("Engine error", 4, yesterday);
  l.SetResult("Logon failure", TaskCode(0x8007052Eu), yesterday);
  l.SetResult("Success", 0, yesterday);
  l.Run("rotaplan", [](TSelectSchedTaskDialog& d) {
    ASSERT_EQ(d.lvTasks->topLevelItemCount(), 4);
    // A pixel near the top middle of the 32-pixel status icon counts as red when its red part is
    // above 150 and its green part below 100.
    const auto red = [&](int row) {
      const QColor centre = d.lvTasks->topLevelItem(row)->icon(1).pixmap(32).toImage().pixelColor(16, 5);
      return centre.red() > 150 && centre.green() < 100;
    };
    EXPECT_EQ(d.lvTasks->topLevelItem(0)->toolTip(1), "Errors during backup");
    EXPECT_TRUE(red(0));
    // Only the ending, the code in lower-case hex, is checked.
    EXPECT_TRUE(d.lvTasks->topLevelItem(1)->toolTip(1).endsWith("(0x8007052e)"));
    EXPECT_TRUE(red(1));
    for (int row : {2, 3}) {
      EXPECT_EQ(d.lvTasks->topLevelItem(row)->toolTip(1), "") << row;
      EXPECT_FALSE(red(row)) << row;
    }
    // Rows are in alphabetical name order, and the checks by row rely on that.
    EXPECT_EQ(Cell(d, 2, 2), "Not yet run");
    d.reject();
  });
}

TEST(SelectSchedTaskDialog, SortingByAColumnAndAgainReverses) {
  List l;
  l.Add("B", "/opt/sl/rotaplan", "", ttDaily);
  l.Add("a", "/opt/sl/rotaplan", "", ttDaily);
  l.Add("C", "/opt/sl/rotaplan", "", ttDaily);
  l.SetResult("B", 0, schedtest::kNow.addDays(-1));
  l.SetResult("C", 0, schedtest::kNow.addDays(-2));
  l.Run("rotaplan", [](TSelectSchedTaskDialog& d) {
    const auto names = [&] {
      QStringList list;
      for (int row = 0; row < d.lvTasks->topLevelItemCount(); ++row) list.append(Cell(d, row, 0));
      return list;
    };
    // The first order compares names without case, so a comes before B.
    EXPECT_EQ(names(), QStringList({"a", "B", "C"}));
    d.HeaderClick(tcName);
    // Clicking the column already sorted by reverses the order.
    EXPECT_EQ(names(), QStringList({"C", "B", "a"}));
    EXPECT_EQ(d.lvTasks->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    d.HeaderClick(tcLastRun);  // a new column starts descending: the latest run first
    // B ran a day ago and C two days ago. a has no run, so it comes last in descending order.
    EXPECT_EQ(names(), QStringList({"B", "C", "a"}));
    EXPECT_EQ(d.lvTasks->header()->sortIndicatorSection(), tcLastRun);
    d.HeaderClick(tcLastRun);
    // Reversed: a, with no run, comes first, then the older C.
    EXPECT_EQ(names(), QStringList({"a", "C", "B"}));
    EXPECT_EQ(d.lvTasks->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    d.reject();
  });
}

TEST(SelectSchedTaskDialog, SwitchDetailsAndChoosingASchedule) {
  List l;
  // setup adds a second, weekly trigger and a working directory before the task is registered.
  l.Add("Two", "/opt/sl/rotaplan", "\"My Docs\" /hide", ttDaily, [](TWinTask& t) {
    t.NewTrigger(ttWeekly)->SetStartTime(QDateTime(QDate(2030, 1, 7), QTime(9, 0)));
    t.GetAction(0)->SetWorkingDirectory("/srv");
  });
  EXPECT_EQ(l.Run("rotaplan",
                  [](TSelectSchedTaskDialog& d) {
                    EXPECT_EQ(d.gbDetails->title(), "Properties of task: Two");
                    EXPECT_EQ(d.laUser->FullText(), "host\\tester");
                    EXPECT_EQ(d.laCreator->FullText(), "tester");
                    EXPECT_EQ(d.laDescription->FullText(), "This task was created by Stowline");
                    EXPECT_EQ(d.laApplication->FullText(), "/opt/sl/rotaplan");
                    EXPECT_EQ(d.laParameters->FullText(), "\"My Docs\" /hide");
                    EXPECT_EQ(d.laWorkDir->FullText(), "/srv");
                    ASSERT_EQ(d.lbTriggers->count(), 2);
                    // The first trigger is the daily one from Add, which starts at 08:00.
                    EXPECT_EQ(d.lbTriggers->item(0)->text(), "1: At 08:00 every day");
                    EXPECT_TRUE(d.tsStatus->isChecked());
                    EXPECT_EQ(d.tsStatus->TrackColour(), QColor(46, 160, 67));
                    // Each click applies at once. The first disables the task, so the row shows
                    // Disabled, the track turns red and Run is disabled; the second enables it
                    // again.
                    d.tsStatus->click();
                    EXPECT_EQ(Cell(d, 0, 1), "Disabled");
                    EXPECT_FALSE(d.tsStatus->isChecked());
                    EXPECT_EQ(d.tsStatus->TrackColour(), QColor(207, 46, 46));
                    EXPECT_FALSE(d.btRun->isEnabled());
                    d.tsStatus->click();
                    EXPECT_EQ(Cell(d, 0, 1), "Ready");
                    d.lbTriggers->setCurrentRow(1);
                    // With trigger row 1 selected, Edit closes with 1 and returns the task and
                    // trigger indexes through the references.
                    d.EditClick();
                  }),
            1);
  EXPECT_EQ(l.taskIndex, 0);
  EXPECT_EQ(l.trgIndex, 1);
  // The task is still enabled after the two clicks.
  EXPECT_TRUE(l.Folder().GetTask(0)->Enabled());

  // Nothing selected: asked to put it right; No closes with 6.
  l.messages.answers = {mrYes, mrNo};
  EXPECT_EQ(l.Run("rotaplan",
                  [](TSelectSchedTaskDialog& d) {
                    d.lvTasks->setCurrentItem(nullptr);
                    // The first question gets Yes and leaves the dialog open; the second gets No.
                    d.EditClick();
                    EXPECT_TRUE(d.isVisible());
                    d.EditClick();
                  }),
            6);
  EXPECT_EQ(l.messages.Texts(), QStringList({"No task selected - rectify?", "No task selected - rectify?"}));
}

}  // namespace
