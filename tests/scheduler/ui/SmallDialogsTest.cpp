// The advanced-settings, error-action, desktop-icon and shortcut dialogs offscreen: what
// they show of their input and what OK gives back.
#include "scheduler/ui/AdvancedScheduleDlg.h"
#include "scheduler/ui/DesktopIconDlg.h"
#include "scheduler/ui/ErrorActionDlg.h"
#include "scheduler/ui/SchedUi.h"
#include "scheduler/ui/ShortcutDlg.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "scheduler/ui/SchedFixture.h"

#include "common/InitProg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>

using namespace sl;
using schedtest::SchedFixture;

namespace {

// Setting the index from code does not emit QComboBox::activated, so the signal is raised by hand.
// The unit field reacts to activated: that is where the shown number is converted and its range
// and tooltip change.
void ChooseUnit(TUnitField* field, int index) {
  field->Units()->setCurrentIndex(index);
  Q_EMIT field->Units()->activated(index);
}

TEST(AdvancedScheduleDialog, UnitsPowerBoxesAndWhatOkWritesBack) {
  SchedFixture f;
  TAdvancedSettings adv;
  // 4320 minutes is shown as 3 days (4320 / 1440), 90 stays as 90 minutes and 120 becomes 2 hours.
  // The expectations below check exactly these units.
  adv.MinutesLimit = 4320;
  adv.MinutesInterval = 90;
  adv.MinutesDuration = 120;
  // PowerOnly false with StopBattery true shows the battery box disabled and unticked. Ticking the
  // power box later enables it and brings back the stored tick.
  adv.PowerOnly = false;
  adv.StopBattery = true;
  TAdvancedScheduleDialog dialog;
  sltest::ModalDriver driver([&](QDialog*) {
    EXPECT_EQ(dialog.windowTitle(), "Advanced Schedule Options");
    EXPECT_FALSE(dialog.dtEndDate->isEnabled());
    EXPECT_EQ(dialog.dtEndDate->date(), QDate(2031, 1, 3));
    EXPECT_EQ(dialog.tmEndTime->time(), QTime(12, 0));
    EXPECT_EQ(dialog.ufLimit->Unit(), tuDays);
    EXPECT_EQ(dialog.ufLimit->Value(), 3);
    EXPECT_EQ(dialog.ufLimit->Number()->maximum(), 365);
    EXPECT_FALSE(dialog.ufLimit->isEnabled());
    EXPECT_EQ(dialog.ufInterval->Unit(), tuMinutes);
    EXPECT_EQ(dialog.ufInterval->Value(), 90);
    EXPECT_EQ(dialog.ufDuration->Unit(), tuHours);
    EXPECT_EQ(dialog.ufDuration->Value(), 2);
    EXPECT_EQ(dialog.ufDuration->Number()->toolTip(), "Number of hour(s)");
    EXPECT_FALSE(dialog.cbStopBattery->isEnabled());
    EXPECT_FALSE(dialog.cbStopBattery->isChecked());
    ChooseUnit(dialog.ufLimit, 0);  // days again: now up to 3650
    EXPECT_EQ(dialog.ufLimit->Number()->maximum(), 3650);
    EXPECT_EQ(dialog.ufLimit->Value(), 3);
    // Index 0 of the interval field is hours here, as its tooltip shows. 90 minutes is displayed
    // as 1 hour, and OK writes back 1 × 60 = 60 minutes, not the original 90.
    ChooseUnit(dialog.ufInterval, 0);
    EXPECT_EQ(dialog.ufInterval->Value(), 1);
    EXPECT_EQ(dialog.ufInterval->Number()->toolTip(), "Number of hour(s)");
    dialog.cbPowerOnly->click();
    EXPECT_TRUE(dialog.cbStopBattery->isEnabled());
    EXPECT_TRUE(dialog.cbStopBattery->isChecked());
    dialog.cbRepeat->click();
    EXPECT_TRUE(dialog.ufInterval->isEnabled());
    dialog.cbExpire->click();
    dialog.dtEndDate->setDate(QDate(2030, 6, 30));
    dialog.tmEndTime->setTime(QTime(18, 45));
    dialog.btOk->click();
  });
  // Execute returns true for OK and copies the controls into adv. The limit box was never ticked,
  // so UseLimit stays false and MinutesLimit keeps its 4320.
  ASSERT_TRUE(dialog.Execute(kDefaultPos, adv));
  EXPECT_TRUE(adv.UseEndDate);
  EXPECT_EQ(adv.EndDate, QDateTime(QDate(2030, 6, 30), QTime(18, 45)));
  EXPECT_TRUE(adv.RepeatTask);
  EXPECT_EQ(adv.MinutesInterval, 60);
  EXPECT_EQ(adv.MinutesDuration, 120);
  EXPECT_EQ(adv.MinutesLimit, 4320);
  EXPECT_FALSE(adv.UseLimit);
  EXPECT_TRUE(adv.PowerOnly);
  EXPECT_TRUE(adv.StopBattery);

  // The same dialog object is executed a second time. Ticking a box and then rejecting must leave
  // every field of adv equal to the copy; the comparison relies on operator== of
  // TAdvancedSettings.
  const TAdvancedSettings before = adv;
  sltest::ModalDriver cancel([&](QDialog* d) {
    dialog.cbNetwork->click();
    d->reject();
  });
  EXPECT_FALSE(dialog.Execute(kDefaultPos, adv));
  EXPECT_EQ(adv, before);
}

TEST(ErrorActionDialog, ShowsTheMaskAndCancelKeepsIt) {
  SchedFixture f;
  TErrorActionDialog dialog;
  // 9 is binary 1001, so error boxes 0 and 3 start ticked; the loop checks all five boxes.
  int mask = 9;
  sltest::ModalDriver driver([&](QDialog* d) {
    EXPECT_EQ(dialog.windowTitle(), "Subsequent action");
    EXPECT_EQ(dialog.gbErrors->title(), "No Standby on these errors");
    EXPECT_EQ(dialog.pos(), QPoint(120, 80));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.cbErrors[i]->isChecked(), i == 0 || i == 3) << i;
    // Box 4 is ticked before reject to prove that cancelling does not write the mask back.
    dialog.cbErrors[4]->setChecked(true);
    d->reject();
  });
  EXPECT_FALSE(dialog.Execute(QPoint(120, 80), "Standby", mask));
  EXPECT_EQ(mask, 9);
}

// The string and int members are passed to Execute and receive the chosen values on OK. autoTask
// starts at -7, so the -1 seen afterwards is a value the dialog wrote.
struct Icon : SchedFixture {
  TDesktopIconDialog dialog;
  QString shortcut = "Backup Docs", description = "Docs", options;
  int runAs = 0, autoTask = -7;
  bool Run(const QString& tasks, const QString& autoTasks, const std::function<void()>& act) {
    // The driver lives only for this call, so each Run drives one modal execution of the dialog.
    sltest::ModalDriver driver([&](QDialog*) { act(); });
    return dialog.Execute("Create Desktop shortcut", tasks, autoTasks, shortcut, description, options, runAs, autoTask);
  }
};

TEST(DesktopIconDialog, OptionsItWroteAreShownAgainWhenReopened) {
  Icon i;
  // /noaction and /erractions:6 have no box of their own on screen. The action box is hidden while
  // parallel is ticked, and 6 (binary 110) ticks error boxes 1 and 2, as the second run confirms.
  i.options = "/prompt:silent /parallel /noaction /erractions:6 /end:hybrid /logmode:1";
  ASSERT_TRUE(i.Run("Daily \"My Docs\"", "", [&] {
    TDesktopIconDialog& d = i.dialog;
    // The quoted list names two tasks, Daily and My Docs. The edit shows their count, and the
    // tooltip shows the names one per line.
    EXPECT_EQ(d.edTasks->text(), "2 selected tasks");
    EXPECT_EQ(d.edTasks->toolTip(), "Daily\nMy Docs");
    EXPECT_FALSE(d.btAutoTask->isVisible());
    EXPECT_TRUE(d.rbStatus[isSilent]->isChecked());
    EXPECT_TRUE(d.cbParallel->isVisible());
    EXPECT_TRUE(d.cbParallel->isChecked());
    EXPECT_FALSE(d.cbAction->isVisible());
    EXPECT_TRUE(d.cbSplash->isChecked());
    EXPECT_TRUE(d.rbAction[iaHybrid]->isChecked());
    EXPECT_TRUE(d.bbErrorAction->isEnabled());
    EXPECT_EQ(d.bbErrorAction->toolTip(), "Disable Hybrid shutdown on errors");
    EXPECT_TRUE(d.cbRunAs->isVisible());
    d.cbRunAs->setChecked(true);
    d.btOk->click();
  }));
  // OK rebuilds the string in its own order with a leading space. /noaction is gone because its
  // box was hidden, /hide appears, and /end now comes before /erractions. The run-as tick gives
  // runAs 1, and with no automatic task autoTask is -1.
  EXPECT_EQ(i.options, " /prompt:silent /parallel /hide /end:hybrid /erractions:6 /logmode:1");
  EXPECT_EQ(i.runAs, 1);
  EXPECT_EQ(i.autoTask, -1);

  // Error handling with nothing ticked drops "erractions"; "None" leaves the button off.
  ASSERT_TRUE(i.Run("Daily \"My Docs\"", "", [&] {
    TDesktopIconDialog& d = i.dialog;
    {
      // The error dialog opened by ErrorActionClick is modal inside the driven dialog, so it needs
      // a driver of its own, scoped by the braces to that one click.
      sltest::ModalDriver inner([](QDialog* d) {
        auto* errors = qobject_cast<TErrorActionDialog*>(d);
        ASSERT_NE(errors, nullptr);
        EXPECT_TRUE(errors->cbErrors[1]->isChecked());
        EXPECT_TRUE(errors->cbErrors[2]->isChecked());
        for (QCheckBox* box : errors->cbErrors) box->setChecked(false);
        errors->btOk->click();
      });
      d.ErrorActionClick();
    }
    // Choosing no end action disables the error button and clears its tooltip.
    d.rbAction[iaNone]->click();
    EXPECT_FALSE(d.bbErrorAction->isEnabled());
    EXPECT_EQ(d.bbErrorAction->toolTip(), "");
    // Unticking parallel shows the action box; leaving that box unticked is then written as
    // /noaction.
    d.cbParallel->click();
    EXPECT_TRUE(d.cbAction->isVisible());
    d.cbAction->setChecked(false);
    d.btOk->click();
  }));
  // With all error boxes clear and no end action, neither /erractions nor /end is written.
  EXPECT_EQ(i.options, " /prompt:silent /hide /noaction /logmode:1");
}

TEST(DesktopIconDialog, AutomaticTasksAndRunAsHidden) {
  Icon i;
  // runAs -1 hides the run-as box, and the value passes through unchanged.
  i.runAs = -1;
  ASSERT_TRUE(i.Run("Photos", "1: Weekly photos,2:Monthly", [&] {
    TDesktopIconDialog& d = i.dialog;
    EXPECT_EQ(d.edTasks->text(), "Photos");
    EXPECT_TRUE(d.btAutoTask->isVisible());
    EXPECT_FALSE(d.cbParallel->isVisible());
    EXPECT_FALSE(d.cbRunAs->isVisible());
    // Index 0 of the list is a header and its last entry is "None". So AutoTaskClosed(2) picks "1:
    // Weekly photos", 4 picks "None" and 3 picks "2:Monthly".
    EXPECT_EQ(d.AutoTaskList(), QStringList({"Automatic backups:", "0: All \"By request\"", "1: Weekly photos",
                                             "2:Monthly", "None"}));
    // Choosing an automatic task replaces both the tasks text and the description and hides the
    // action box. Choosing "None" restores "Photos" and "Docs".
    d.AutoTaskClosed(2);
    EXPECT_EQ(d.edTasks->text(), "Automatic backup 1: Weekly photos");
    EXPECT_EQ(d.edDescription->text(), "Automatic backup 1: Weekly photos");
    EXPECT_FALSE(d.cbAction->isVisible());
    d.AutoTaskClosed(4);
    EXPECT_EQ(d.edTasks->text(), "Photos");
    EXPECT_EQ(d.edDescription->text(), "Docs");
    EXPECT_TRUE(d.cbAction->isVisible());
    d.AutoTaskClosed(3);
    d.edShortcut->setText("Monthly photos");
    d.btOk->click();
  }));
  // The number before the colon becomes autoTask. The description is rebuilt as "Automatic backup
  // 2: Monthly", with a space the list entry lacked, and the shortcut name typed last is kept.
  EXPECT_EQ(i.autoTask, 2);
  EXPECT_EQ(i.runAs, -1);
  EXPECT_EQ(i.shortcut, "Monthly photos");
  EXPECT_EQ(i.description, "Automatic backup 2: Monthly");
  // Empty input options still come back with the prompt and hide switches.
  EXPECT_EQ(i.options, " /prompt:delay /hide");
}

// name and cmdLine are passed in and receive the result on OK; the group list "Daily,My
// Data,Photos" fills lbConfigs in that order.
struct Shortcut : SchedFixture {
  TShortcutDialog dialog;
  QString name = "Night", cmdLine;
  bool Run(bool showLock, const std::function<void()>& act) {
    sltest::ModalDriver driver([&](QDialog*) { act(); });
    return dialog.Execute("", "", showLock, "Daily,My Data,Photos", name, cmdLine, "");
  }
};

TEST(ShortcutDialog, GroupsActionAndTerminateComeBackAsArguments) {
  Shortcut s;
  // The leading group names select list items 0 and 1, and the switches set the action, terminate
  // and lock boxes.
  s.cmdLine = "Daily \"My Data\" /force /end:shutdown /term /lockscreen";
  s.name = "Night: all";
  ASSERT_TRUE(s.Run(true, [&] {
    TShortcutDialog& d = s.dialog;
    EXPECT_EQ(d.windowTitle(), "Create Desktop shortcut");
    EXPECT_EQ(d.btOk->text(), "OK");
    EXPECT_EQ(d.laName->text(), "Name of shortcut:");
    EXPECT_TRUE(d.lbConfigs->item(0)->isSelected());
    EXPECT_TRUE(d.lbConfigs->item(1)->isSelected());
    EXPECT_FALSE(d.lbConfigs->item(2)->isSelected());
    EXPECT_TRUE(d.rbAction[saShutdown]->isChecked());
    EXPECT_TRUE(d.cbTerm->isEnabled());
    EXPECT_TRUE(d.cbTerm->isChecked());
    EXPECT_TRUE(d.cbLockScreen->isChecked());
    EXPECT_EQ(d.lbIniPath->toolTip(), ProgramInfo().SettingsPath);
    d.btOk->click();  // the colon is refused
    EXPECT_TRUE(d.isVisible());
    // The refusal keeps the dialog open and moves focus to the name edit; the fixture records the
    // message that lists the forbidden characters.
    EXPECT_EQ(d.focusWidget(), d.edName);
    d.cbLockScreen->setChecked(false);
    d.edName->setText("Night");
    d.btOk->click();
  }));
  EXPECT_EQ(s.messages.Texts(), QStringList({"\"Night: all\" contains invalid characters (* ? < > : \" / \\ |)!"}));
  EXPECT_EQ(s.name, "Night");
  // Unticking the lock box drops /lockscreen, and the other switches come back in the order they
  // arrived.
  EXPECT_EQ(s.cmdLine, "Daily \"My Data\" /force /end:shutdown /term");
}

TEST(ShortcutDialog, TerminateOnlyForEndingActionsAndTheSettingsPath) {
  Shortcut s;
  // "/logmode" without a value ticks the log box and is written back as "/logmode:1". The /ini:
  // value is shown as the settings path and kept in the result.
  s.cmdLine = "Photos /force /ini:/h/hop.ini /logmode /end:logoff /term /lockscreen";
  ASSERT_TRUE(s.Run(false, [&] {
    TShortcutDialog& d = s.dialog;
    EXPECT_FALSE(d.cbLockScreen->isVisible());
    EXPECT_TRUE(d.cbWritelog->isChecked());
    EXPECT_EQ(d.lbIniPath->text(), "/h/hop.ini");
    // Hibernate disables and unticks terminate, so /term is dropped and /end:logoff is replaced by
    // /suspend:hibernate.
    d.rbAction[saHibernate]->click();
    EXPECT_FALSE(d.cbTerm->isEnabled());
    EXPECT_FALSE(d.cbTerm->isChecked());
    // An empty selection is refused with a message, and the dialog stays open until a group is
    // selected again.
    d.lbConfigs->clearSelection();
    d.btOk->click();
    EXPECT_TRUE(d.isVisible());
    d.lbConfigs->item(2)->setSelected(true);
    d.btOk->click();
  }));
  EXPECT_EQ(s.messages.Texts(), QStringList({"Please select at least one backup group!"}));
  EXPECT_EQ(s.cmdLine, "Photos /force /ini:/h/hop.ini /logmode:1 /suspend:hibernate");
}

}  // namespace
