// The wizard window offscreen: its page flow and refusals, keeping one month and weekday,
// saving and reopening, a refused password with the retry, unsupported schedules, the
// error-action options, the event query, and the calls the main windows make around it.
#include "common/ui/ListDialogs.h"
#include "scheduler/ui/ErrorActionDlg.h"
#include "scheduler/ui/MemoDialog.h"
#include "scheduler/ui/SchedUi.h"
#include "scheduler/ui/SelSchedTaskDlg.h"
#include "scheduler/ui/ShortcutDlg.h"
#include "scheduler/ui/TaskSchedDlg.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "scheduler/ui/SchedFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>

using namespace sl;
using schedtest::SchedFixture;

namespace {

// The dialog is wired to the fixture's scheduler before any test uses it. A dialog without
// InitTaskScheduler reports itself unavailable, as WithoutASchedulerNothingIsShown checks.
struct Wizard : SchedFixture {
  TTaskScheduleDialog dialog;
  Wizard() { dialog.InitTaskScheduler(scheduler.get()); }
};

// Types name into the task-name prompt.
std::function<void(QDialog*)> NameIs(const QString& name) {
  // The returned callback fails the test if the modal dialog is not the name prompt. The name is
  // captured by value, so the callback does not depend on the argument's lifetime.
  return [name](QDialog* d) {
    auto* input = qobject_cast<TInputStringDialog*>(d);
    ASSERT_NE(input, nullptr);
    input->Edit()->setText(name);
    input->accept();
  };
}

TEST(TaskScheduleDialog, PageFlowRefusesMissingTasksAndNamesWithInvalidCharacters) {
  Wizard w;
  // The job file lets "A.buj" and "A" pass the existence check, while "Missing" fails it.
  sltest::WriteFile("jobs/A.buj", "x");
  w.messages.answers = {};
  // Callbacks are used in order. The first name contains a colon and is refused with a message,
  // the prompt comes again and takes "Nightly A", and only then does the wizard itself appear.
  sltest::ModalDriver driver({NameIs("Backup: A"), NameIs("Nightly A"), [&](QDialog*) {
                                TTaskScheduleDialog& d = w.dialog;
                                EXPECT_EQ(d.windowTitle(), "Scheduled Task Wizard (Backup)");
                                EXPECT_EQ(d.PageIndex(), 0);
                                EXPECT_EQ(d.laTasks->text(), "Tasks (Backup):");
                                EXPECT_EQ(d.edTasks->text(), "A.buj");
                                EXPECT_TRUE(d.btAddTask->isVisible());
                                EXPECT_TRUE(d.bbErrorAction->isVisible());
                                // With no options passed for a backup task, the wizard proposes
                                // these default switches.
                                EXPECT_EQ(d.edOptions->text(), "/force /startapp:scheduler /hide /prompt:delay /wait:3");
                                // Next on page 0 checks the tasks: an empty text and a name whose
                                // file does not exist both keep the page. Their messages follow
                                // the name refusal in the check below.
                                d.edTasks->clear();
                                d.NextClick();
                                EXPECT_EQ(d.PageIndex(), 0);
                                d.edTasks->setText("A.buj,Missing");
                                d.NextClick();
                                EXPECT_EQ(d.PageIndex(), 0);
                                // A bare name passes because ".buj" is appended before the file
                                // check, as the "Missing.buj" message shows.
                                d.edTasks->setText("A");
                                d.NextClick();
                                EXPECT_EQ(d.PageIndex(), 1);
                                EXPECT_EQ(d.laTrigger->text(), "New schedule");
                                EXPECT_TRUE(d.rbCycle[ceDaily]->isChecked());
                                EXPECT_TRUE(d.btBack->isEnabled());
                                d.NextClick();
                                EXPECT_EQ(d.PageIndex(), 2);
                                // On the last page Next reads "Done", and the password field stays
                                // disabled while the logged-on option is ticked.
                                EXPECT_EQ(d.btNext->text(), "Done");
                                EXPECT_TRUE(d.rbLoggedOn->isChecked());
                                EXPECT_EQ(d.edUser->text(), "host\\tester");
                                EXPECT_FALSE(d.edPassword->isEnabled());
                                d.BackClick();
                                EXPECT_EQ(d.PageIndex(), 1);
                                d.BackClick();
                                EXPECT_EQ(d.PageIndex(), 0);
                                d.btCancel->click();
                              }});
  // Cancel yields 2.
  EXPECT_EQ(w.dialog.Execute(-1, paBackup, w.jobs, "A.buj", ""), 2);
  EXPECT_EQ(w.messages.Texts(),
            QStringList({"Task Scheduler\n\"Backup: A\" contains invalid characters (* ? < > : \" / \\ |)!",
                         "No tasks specified!", "File not found:\n" + w.jobs + "Missing.buj"}));
  EXPECT_TRUE(w.TaskNames().isEmpty()) << "cancelling leaves the store as it was";
}

TEST(TaskScheduleDialog, UntickingTheLastMonthOrWeekdayTicksTheFirst) {
  Wizard w;
  sltest::ModalDriver driver([&](QDialog*) {
    TTaskScheduleDialog& d = w.dialog;
    EXPECT_EQ(d.PageIndex(), 0);
    d.NextClick();
    // Weekly starts with Monday only. Unticking the last ticked day leaves box 0 ticked again.
    d.rbCycle[ceWeekly]->click();
    EXPECT_EQ(d.pcSchedule->currentIndex(), 1);
    EXPECT_TRUE(d.cbWeekDays[0]->isChecked());  // Monday only
    d.cbWeekDays[3]->setChecked(true);
    d.cbWeekDays[0]->setChecked(false);
    d.cbWeekDays[3]->setChecked(false);
    EXPECT_TRUE(d.cbWeekDays[0]->isChecked());
    d.rbCycle[ceMonthly]->click();
    // A new monthly schedule starts with all twelve months ticked, bits 0 to 11, which is 0xFFF.
    EXPECT_EQ(d.clbMonths->CheckedBits(), 0xFFFu);
    // Unticking from December downwards leaves January (bit 0) ticked at the end, giving 1.
    for (int month = 11; month >= 0; --month) d.clbMonths->SetChecked(month, false);
    EXPECT_EQ(d.clbMonths->CheckedBits(), 1u);
    // Ticking July (index 6) first lets January be unticked, leaving 1 << 6 = 0x40.
    // QLocale::monthName counts from 1, hence 7.
    d.clbMonths->SetChecked(6, true);
    d.clbMonths->SetChecked(0, false);
    EXPECT_EQ(d.clbMonths->CheckedBits(), 0x40u);
    EXPECT_EQ(d.clbMonths->CheckedText(), QLocale().monthName(7));
    d.rbMonthOn->click();
    // The weekday list of the "on" form follows the same rule: unticking the only other day leaves
    // bit 0.
    d.clbWeekDays->SetChecked(4, true);
    d.clbWeekDays->SetChecked(4, false);
    EXPECT_EQ(d.clbWeekDays->CheckedBits(), 1u);
    d.reject();
  });
  // Reject returns 2, the same as cancel.
  EXPECT_EQ(w.dialog.Execute(-1, paSchedule, w.jobs, "My Docs", " /hide"), 2);
}

TEST(TaskScheduleDialog, SavedTaskIsFoundEditedAndItsNameProposedAgain) {
  Wizard w;
  sltest::ModalDriver driver({[&](QDialog*) {
                                TTaskScheduleDialog& d = w.dialog;
                                EXPECT_EQ(d.windowTitle(), "Scheduled Task Wizard (Alternating schedule)");
                                EXPECT_EQ(d.laTasks->text(), "Name of alternating schedule:");
                                EXPECT_FALSE(d.btAddTask->isVisible());
                                // Hide and log settings are read from the options passed in;
                                // "/logmode:1" selects index 1.
                                EXPECT_TRUE(d.cbHide->isChecked());
                                EXPECT_EQ(d.cbLog->currentIndex(), 1);
                                // The quiet prompt disables the wait field, and the options text
                                // then carries no /wait.
                                d.cbxPrompt->setCurrentIndex(peQuiet);
                                EXPECT_FALSE(d.reWait->isEnabled());
                                EXPECT_EQ(d.edOptions->text(), "/hide /prompt:quiet /logmode:1");
                                d.NextClick();
                                d.rbCycle[ceOnce]->click();
                                // The start date set on sub-page 0 is copied to every schedule
                                // sub-page. So the time can be set on sub-page 3 and read back
                                // later from sub-page 1.
                                d.dtStart[0]->setDate(QDate(2030, 2, 1));
                                EXPECT_EQ(d.dtStart[3]->date(), QDate(2030, 2, 1)) << "every sub-page has the start";
                                d.tmStart[3]->setTime(QTime(6, 30));
                                // The second Next, on "Done", saves. This Execute overload writes
                                // back the new task and trigger numbers, both 0 here.
                                d.NextClick();
                                d.NextClick();
                              },
                              [&](QDialog*) {
                                TTaskScheduleDialog& d = w.dialog;
                                EXPECT_EQ(d.laTrigger->text(), "1st Schedule");
                                EXPECT_TRUE(d.rbCycle[ceOnce]->isChecked());
                                EXPECT_EQ(d.dtStart[1]->date(), QDate(2030, 2, 1));
                                EXPECT_EQ(d.tmStart[1]->time(), QTime(6, 30));
                                EXPECT_EQ(d.cbxPrompt->currentIndex(), peQuiet);
                                d.reject();
                              }});
  int taskNr = -1, trgNr = -1;
  EXPECT_EQ(w.dialog.Execute(-1, 0, paSchedule, w.jobs, "My Docs", " /hide /logmode:1", taskNr, trgNr), 1);
  EXPECT_EQ(taskNr, 0);
  EXPECT_EQ(trgNr, 0);
  ASSERT_EQ(w.TaskNames(), QStringList({"Schedule-My Docs"}));
  const TWinTask& saved = w.Folder().GetTask(0)->Definition();
  // The task argument is quoted because it contains a space. The options keep their leading space,
  // which gives two spaces after the quote.
  EXPECT_EQ(saved.GetAction(0)->Arguments(), "\"My Docs\"  /hide /prompt:quiet /logmode:1");
  EXPECT_EQ(saved.GetAction(0)->ApplicationPath(), "/opt/sl/rotaplan");
  EXPECT_EQ(saved.GetTrigger(0)->StartTime(), QDateTime(QDate(2030, 2, 1), QTime(6, 30)));
  EXPECT_EQ(saved.Author(), "tester");
  // Task numbers here start at 1, so the saved task is 1, and its status text is built from the
  // stored trigger.
  EXPECT_EQ(w.dialog.GetUserTask(paSchedule, "My Docs"), 1);
  EXPECT_EQ(w.dialog.GetStatus(1), "Status: Ready\nLast run time: \nNext run time: 2030-02-01 06:30:00");

  // Asked for the same schedule again: editing it is offered; No ends.
  w.messages.answers = {mrNo, mrYes};
  EXPECT_EQ(w.dialog.Execute(-1, paSchedule, w.jobs, "My Docs", " /hide"), 2);
  EXPECT_EQ(w.dialog.Execute(-1, paSchedule, w.jobs, "My Docs", " /hide"), 2);
  EXPECT_EQ(w.messages.Texts(), QStringList({"Task \"Schedule-My Docs\" already exists - edit?",
                                             "Task \"Schedule-My Docs\" already exists - edit?"}));
}

TEST(TaskScheduleDialog, RefusedPasswordGivesFourAndTheRetryKeepsTheContents) {
  Wizard w;
  sltest::ModalDriver driver({[&](QDialog*) {
                                TTaskScheduleDialog& d = w.dialog;
                                EXPECT_EQ(d.PageIndex(), 1) << "no settings page for the mail tool";
                                EXPECT_FALSE(d.btBack->isEnabled());
                                // A logon trigger shows the user label and hides the event button.
                                d.rbCycle[ceLogon]->click();
                                EXPECT_TRUE(d.laLogonUser->isVisible());
                                EXPECT_FALSE(d.btUserEvent->isVisible());
                                d.NextClick();
                                // The password option enables the password field. The fixture's
                                // service refuses "wrong", so this Execute returns 4 and shows the
                                // error with its code.
                                d.rbPassword->click();
                                EXPECT_TRUE(d.edPassword->isEnabled());
                                d.edPassword->setText("wrong");
                                d.NextClick();
                              },
                              [&](QDialog*) {
                                TTaskScheduleDialog& d = w.dialog;
                                EXPECT_TRUE(d.rbCycle[ceLogon]->isChecked()) << "the retry keeps the pages";
                                EXPECT_TRUE(d.rbPassword->isChecked());
                                d.NextClick();
                                d.edPassword->setText("secret");
                                d.NextClick();
                              }});
  EXPECT_EQ(w.dialog.Execute(-1, paMailcove, w.jobs, "Default", "Default /prompt:quiet"), 4);
  ASSERT_EQ(w.messages.shown.size(), 1);
  EXPECT_TRUE(w.messages.shown[0].text.startsWith("Could not create or modify scheduled task!\n"))
      << w.messages.shown[0].text.toStdString();
  EXPECT_TRUE(w.messages.shown[0].text.contains("(0x8007052e)"));
  EXPECT_TRUE(w.TaskNames().isEmpty());
  EXPECT_EQ(w.dialog.Execute(-1, paMailcove, w.jobs, "Default", "Default /prompt:quiet", true), 1);
  ASSERT_EQ(w.TaskNames(), QStringList({"Mailcove-Default"}));
  const TWinTask& saved = w.Folder().GetTask(0)->Definition();
  EXPECT_EQ(saved.LogonType(), ltPassword);
  EXPECT_EQ(saved.GetTrigger(0)->TriggerType(), ttLogon);
  // The options passed in become the arguments unchanged, and the task name is also stored as user
  // data.
  EXPECT_EQ(saved.GetAction(0)->Arguments(), "Default /prompt:quiet");
  EXPECT_EQ(saved.UserData(), "Mailcove-Default");
}

TEST(TaskScheduleDialog, SchedulesItCannotShowAreNamedAndLeftAlone) {
  Wizard w;
  // A logon trigger of any user, as another tool may have stored it.
  w.Add("Any logon", "/opt/sl/rotaplan", "\"My Docs\"", ttDaily);
  auto task = std::make_unique<TWinTask>(w.Folder().GetTask(0)->Definition().Definition()->Clone());
  task->DeleteTrigger(0);
  task->NewTrigger(ttLogon)->SetLogonUserId("");
  ASSERT_EQ(w.scheduler->Service().Store().WriteTask("\\Any logon", XmlUtf16(*task->Definition()->Root()), false), 0);
  // The file bytes are kept so the end of the test can show that the wizard did not rewrite the
  // task.
  const QByteArray before = sltest::ReadFile(w.scheduler->Service().Store().TaskFile("\\Any logon"));
  // Opening the stored task names the unsupported trigger mode and returns 2.
  EXPECT_EQ(w.dialog.Execute(1, paSchedule, w.jobs, "My Docs", ""), 2);
  EXPECT_EQ(w.messages.Texts(),
            QStringList({"The trigger mode \"At log on\" is not supported by Stowline.\r\n"
                         "Please edit this task with sltool tasks export and import!"}));
  EXPECT_EQ(sltest::ReadFile(w.scheduler->Service().Store().TaskFile("\\Any logon")), before);
}

TEST(TaskScheduleDialog, ErrorHandlingWithNothingTickedDropsErractions) {
  Wizard w;
  sltest::WriteFile("jobs/A.buj", "x");
  // Dialogs opened from within a driven dialog need a driver of their own.
  const auto tick = [](QList<int> bits) {
    return std::make_unique<sltest::ModalDriver>([bits](QDialog* d) {
      auto* errors = qobject_cast<TErrorActionDialog*>(d);
      ASSERT_NE(errors, nullptr);
      EXPECT_EQ(errors->gbErrors->title(), "No Shutdown on these errors");
      for (int i = 0; i < errors->cbErrors.size(); ++i) errors->cbErrors[i]->setChecked(bits.contains(i));
      errors->btOk->click();
    });
  };
  sltest::ModalDriver driver({NameIs("Backup-A"), [&](QDialog*) {
                                TTaskScheduleDialog& d = w.dialog;
                                // The error button stays disabled until an end action such as
                                // shutdown is chosen.
                                EXPECT_FALSE(d.bbErrorAction->isEnabled());
                                d.rbEnd[eeShutdown]->click();
                                EXPECT_TRUE(d.bbErrorAction->isEnabled());
                                EXPECT_EQ(d.bbErrorAction->toolTip(), "Disable Shutdown on errors");
                                {
                                  // Boxes 0 and 2 give 1 + 4 = 5, written as /erractions:5 just
                                  // before /end:shutdown.
                                  const auto inner = tick({0, 2});
                                  d.ErrorActionClick();
                                }
                                EXPECT_TRUE(d.edOptions->text().endsWith("/erractions:5 /end:shutdown"))
                                    << d.edOptions->text().toStdString();
                                {
                                  // With no box ticked, /erractions is removed entirely and the
                                  // other switches stay.
                                  const auto inner = tick({});
                                  d.ErrorActionClick();
                                }
                                EXPECT_EQ(d.edOptions->text(),
                                          "/force /startapp:scheduler /hide /prompt:delay /wait:3 /end:shutdown");
                                d.reject();
                              }});
  EXPECT_EQ(w.dialog.Execute(-1, paBackup, w.jobs, "A.buj", ""), 2);
  // The outer driver counts only its own two callbacks; the inner drivers handled the error
  // dialogs.
  EXPECT_EQ(driver.Handled(), 2);
}

TEST(TaskScheduleDialog, UserDefinedEventIsEditedWithoutLineBreaksAndReset) {
  Wizard w;
  const QString custom = "<QueryList><Query Id=\"0\"><Select Path=\"System\">*</Select></Query></QueryList>";
  // Builds a driver for the memo dialog that runs act on it and then accepts.
  const auto memo = [](std::function<void(TMemoDialog*)> act) {
    return std::make_unique<sltest::ModalDriver>([act](QDialog* d) {
      auto* dialog = qobject_cast<TMemoDialog*>(d);
      ASSERT_NE(dialog, nullptr);
      act(dialog);
      dialog->accept();
    });
  };
  sltest::ModalDriver driver([&](QDialog*) {
    TTaskScheduleDialog& d = w.dialog;
    d.NextClick();
    // The wake-up schedule uses sub-page 4 and shows the user-event button.
    d.rbCycle[ceWakeUp]->click();
    EXPECT_EQ(d.pcSchedule->currentIndex(), 4);
    EXPECT_TRUE(d.btUserEvent->isVisible());
    {
      const auto inner = memo([&](TMemoDialog* m) {
        EXPECT_EQ(m->windowTitle(), "On waking up the computer");
        EXPECT_EQ(m->laPrompt->text(), "Query string to select the event:");
        // The memo shows the stored query split over lines. The text given back is joined again,
        // so the stored query equals the single-line custom string.
        EXPECT_TRUE(m->meText->toPlainText().startsWith("<QueryList>\n<Query Id=\"0\" "));
        m->meText->setPlainText(QueryForEditing(custom));
      });
      d.UserEventClick();
    }
    EXPECT_EQ(d.Wizard().Schedule.Query, custom);
    // Reset puts back kResumeEventQuery.
    d.ResetEventClick();
    EXPECT_EQ(d.Wizard().Schedule.Query, kResumeEventQuery);
    {
      // A query the task service cannot watch.
      const auto inner = memo([&](TMemoDialog* m) { m->meText->setPlainText(custom); });
      d.UserEventClick();
    }
    // Two more Nexts reach "Done" and try to save.
    d.NextClick();
    d.NextClick();
  });
  // The service refuses what it cannot carry out; the wizard shows why and stores nothing.
  EXPECT_EQ(w.dialog.Execute(-1, paSchedule, w.jobs, "My Docs", ""), 2);
  ASSERT_EQ(w.messages.shown.size(), 1);
  EXPECT_TRUE(w.messages.shown[0].text.contains("The trigger \"On an event\" cannot be carried out on this system."))
      << w.messages.shown[0].text.toStdString();
  EXPECT_TRUE(w.TaskNames().isEmpty());
}

TEST(TaskScheduleDialog, ChoosingFromAnEmptyListOffersANewTask) {
  Wizard w;
  // Only one No is queued. The schedule tool asks whether to create a new task and gets No, while
  // the starter tool's message asks nothing; both calls return 7.
  w.messages.answers = {mrNo};
  EXPECT_EQ(w.dialog.Execute(0, paSchedule, w.jobs, "My Docs", ""), 7);
  EXPECT_EQ(w.dialog.Execute(0, paStarter, w.jobs, "Night", ""), 7);
  EXPECT_EQ(w.messages.Texts(), QStringList({"No scheduled tasks using Rotaplan found!\r\nCreate new task?",
                                             "No scheduled tasks using Hopstart found!"}));
  w.messages.answers = {mrYes};
  // After Yes the wizard opens on page 0 for a new task with the given name. Rejecting it returns
  // 2, and the driver handled exactly one dialog.
  sltest::ModalDriver driver([&](QDialog*) {
    EXPECT_EQ(w.dialog.PageIndex(), 0);
    EXPECT_EQ(w.dialog.edTasks->text(), "My Docs");
    w.dialog.reject();
  });
  EXPECT_EQ(w.dialog.Execute(0, paSchedule, w.jobs, "My Docs", ""), 2);
  EXPECT_EQ(driver.Handled(), 1);
}

TEST(TaskScheduleDialog, StarterTaskArgumentsAreEditedWithTheShortcutDialog) {
  Wizard w;
  w.system.executablePath = "/opt/sl/hopstart";
  w.Add("Starter-Night", "/opt/sl/hopstart", "Night /force /logmode:1", ttDaily,
        [](TWinTask& t) { t.SetUserData("Starter-Night"); });
  // These groups fill the shortcut dialog's list, so item 1 is "My Data".
  w.dialog.SetStarterGroups("Night,My Data");
  // Edit in the task list opens the shortcut dialog for the arguments. Its OK button reads "Next"
  // and leads to the wizard's page 1, which the third callback handles.
  sltest::ModalDriver driver({[&](QDialog* d) {
                                auto* list = qobject_cast<TSelectSchedTaskDialog*>(d);
                                ASSERT_NE(list, nullptr);
                                list->EditClick();
                              },
                              [&](QDialog* d) {
                                auto* edit = qobject_cast<TShortcutDialog*>(d);
                                ASSERT_NE(edit, nullptr);
                                EXPECT_EQ(edit->windowTitle(), "Edit Scheduled Task");
                                EXPECT_EQ(edit->btOk->text(), "Next");
                                EXPECT_EQ(edit->edName->text(), "Starter-Night");
                                EXPECT_TRUE(edit->cbWritelog->isChecked());
                                edit->lbConfigs->item(1)->setSelected(true);
                                // Selecting "My Data" as well puts the quoted group after "Night"
                                // in the saved arguments, with the switches unchanged.
                                edit->btOk->click();
                              },
                              [&](QDialog*) {
                                EXPECT_EQ(w.dialog.PageIndex(), 1);
                                w.dialog.NextClick();
                                w.dialog.NextClick();
                              }});
  EXPECT_EQ(w.dialog.Execute(0, paStarter, w.jobs, "Night", ""), 1);
  EXPECT_EQ(w.Folder().GetTask(0)->Definition().GetAction(0)->Arguments(),
            "Night \"My Data\" /force /logmode:1");
  EXPECT_EQ(w.Folder().GetTask(0)->Definition().UserData(), "Starter-Night");
}

TEST(TaskScheduleDialog, DeletingATriggerAsksForThePasswordOfAPasswordLogon) {
  Wizard w;
  // "Two" ends up with a daily and a weekly trigger. DeleteTrigger takes the task number from 1
  // and the trigger number from 0, so (1, 0) removes the daily trigger.
  ASSERT_NO_FATAL_FAILURE(w.Add("Two", "/opt/sl/rotaplan", "x", ttDaily, [](TWinTask& t) {
    t.NewTrigger(ttWeekly)->SetStartTime(QDateTime(QDate(2030, 1, 7), QTime(9, 0)));
  }));
  EXPECT_EQ(w.dialog.DeleteTrigger(1, 0), 1);
  // Refresh rereads the store before the trigger count is checked.
  w.scheduler->Refresh();
  ASSERT_EQ(w.Folder().GetTask(0)->Definition().TriggerCount(), 1);
  EXPECT_EQ(w.Folder().GetTask(0)->Definition().GetTrigger(0)->TriggerType(), ttWeekly);
  EXPECT_TRUE(w.messages.shown.isEmpty()) << "no password for the logged-on user";

  // A password logon: cancelled, wrong and right.
  auto copy = std::make_unique<TWinTask>(w.Folder().GetTask(0)->Definition().Definition()->Clone());
  copy->NewTrigger(ttDaily);
  copy->SetLogonType(ltPassword);
  ASSERT_EQ(w.Folder().RegisterTask("Two", *copy, "tester", "secret"), 0);
  // With no passwords queued the prompt is cancelled, which gives 2. "wrong" then gives 4, and
  // "secret" gives 1.
  EXPECT_EQ(w.dialog.DeleteTrigger(1, 1), 2);
  w.messages.passwords = {"wrong", "secret"};
  EXPECT_EQ(w.dialog.DeleteTrigger(1, 1), 4);
  EXPECT_EQ(w.dialog.DeleteTrigger(1, 1), 1);
  w.scheduler->Refresh();
  EXPECT_EQ(w.Folder().GetTask(0)->Definition().TriggerCount(), 1);
  const QStringList texts = w.messages.Texts();
  // Four messages are recorded: the password notice at 0 and the refusal at 2, where the code
  // comes before the text.
  ASSERT_EQ(texts.size(), 4);
  EXPECT_EQ(texts[0], "To change this scheduled task requires a password!");
  EXPECT_TRUE(texts[2].endsWith("(0x8007052e)\nCould not create or modify scheduled task!")) << texts[2].toStdString();
}

TEST(TaskScheduleDialog, WithoutASchedulerNothingIsShown) {
  SchedFixture f;
  TTaskScheduleDialog dialog;
  EXPECT_FALSE(dialog.IsAvailable());
  // Without InitTaskScheduler, Execute only shows the unavailable message and returns 2.
  EXPECT_EQ(dialog.Execute(-1, paSchedule, f.jobs, "My Docs", ""), 2);
  EXPECT_EQ(f.messages.Texts(), QStringList({"Scheduled tasks are not available on this computer!"}));
}

TEST(TaskScheduleDialog, ActiveTasksRunAndDelete) {
  Wizard w;
  w.Add("Schedule-A", "/opt/sl/rotaplan", "A", ttDaily, [](TWinTask& t) { t.SetUserData("Schedule-A"); });
  w.Add("Other", "/usr/bin/true", "", ttDaily);
  QList<QPair<QString, int>> list;
  // Only tasks running the named program are listed, so "Other" is left out; the call returns 0.
  EXPECT_EQ(w.dialog.GetActiveTasks("rotaplan", list), 0);
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].first, "Schedule-A");
  w.dialog.RunTask(1);  // the folder lists its tasks by name
  // Running a task is checked through the service unit started for it.
  EXPECT_TRUE(w.activation.calls.contains("start stowline-task-Other.service")) << w.activation.calls.join('|').toStdString();
  // Task 1 is still "Other", so "Schedule-A" remains and no message is shown.
  w.dialog.DeleteTask(1);
  EXPECT_EQ(w.TaskNames(), QStringList({"Schedule-A"}));
  EXPECT_TRUE(w.messages.shown.isEmpty());
}

}  // namespace
