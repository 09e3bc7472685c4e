// The planner's window on the offscreen platform: the editor's checks with their focus, the
// list after every change, the weekday rule, closing with the state a run stored meanwhile,
// launchers and scheduled tasks.
#include "WindowFixture.h"

#include "rotaplan/ui/PlannerSchedulerDialogs.h"
#include "scheduler/ui/TaskSchedDlg.h"
#include "support/FakeTaskActivation.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

using namespace rotaplantest;

namespace {

using HauptFormTest = WindowFixture;

// Exercises the planner window that the fixture's Open builds from settings holding the schedules
// Other and Docs. Messages, dialogs, launchers and started processes are fakes. Tests press its
// buttons and set its controls directly or through QTest. They compare the list's columns, the
// selected row, the editor's values and the settings file afterwards. Each rejected edit must show
// exactly one message and leave the list as it was.
TEST_F(HauptFormTest, ChecksShowTheirMessageAndFocus) {
  WriteSettings("");
  rotaplan::THauptForm& window = Open();
  const QString steps = "The total number of steps exceeds the maximum of %1!";
  struct Case {
    QString name, file;
    int cycles, steps;
    QWidget* focus;
    QString message;  // empty: added
  };
  // docs differs from Docs only in case, yet it counts as taken. 100 x 7 breaks the weekly limit
  // of 693 and focuses the cycles; 100 x 10 breaks 999 and focuses the steps. 99 x 7 and 99 x 10
  // are added.
  const Case cases[] = {
      {"", task, 2, 7, window.edName, "Please specify a name for this schedule!"},
      {"docs", task, 2, 7, window.edName, "Please select a unique name for this schedule!"},
      {"New", task + "x", 2, 7, nullptr, "Please select a valid backup task!"},
      {"New", task, 100, 7, window.seCycles, steps.arg(693)},
      {"New", task, 100, 10, window.seSteps, steps.arg(999)},
      {"Weekly", task, 99, 7, nullptr, ""},
      {"Ten", task, 99, 10, nullptr, ""},
  };
  for (const Case& c : cases) {
    const qsizetype shown = messages.shown.size();
    const size_t count = window.Core().Schedules().size();
    window.NewClick();
    Fill(c.name, c.file, c.cycles, c.steps);
    // Focus starts on btNew, so a check that moves the focus shows up rather than a leftover.
    window.btNew->setFocus();
    QTest::mouseClick(window.btAdd, Qt::LeftButton);
    if (c.message.isEmpty()) {
      EXPECT_EQ(messages.shown.size(), shown) << c.name.toStdString();
      ASSERT_EQ(window.Core().Schedules().size(), count + 1);
      // The new schedule is appended, so its row index equals the old count.
      EXPECT_EQ(window.Selected(), static_cast<int>(count));
      EXPECT_EQ(Column(0).last(), c.name);
      continue;
    }
    EXPECT_EQ(window.Core().Schedules().size(), count) << c.name.toStdString();
    ASSERT_EQ(messages.shown.size(), shown + 1) << c.name.toStdString();
    EXPECT_EQ(messages.shown.last().text, c.message);
    if (c.focus) {
      EXPECT_EQ(window.focusWidget(), c.focus) << c.message.toStdString();
    }
  }
  // The missing task opened the task selection in the task's folder.
  EXPECT_EQ(chosenIn, QStringList({QFileInfo(task).absolutePath()}));
  EXPECT_EQ(Column(0), QStringList({"Other", "Docs", "Weekly", "Ten"}));
}

TEST_F(HauptFormTest, WeekdayListNeverRestsOnItsEmptyEntryWhenWeekly) {
  WriteSettings("Cycles=4\nSteps=7\nFirstDay=3");
  rotaplan::THauptForm& window = Open();
  window.Select(1);
  EXPECT_EQ(window.cbFirstDay->currentIndex(), 3);
  EXPECT_TRUE(window.cbFirstDay->isEnabled());
  // setCurrentIndex emits no activated, which Qt sends only for user choices, so the test emits
  // it. Choosing the empty entry while weekly moves to index 1.
  window.cbFirstDay->setCurrentIndex(0);
  Q_EMIT window.cbFirstDay->activated(0);
  EXPECT_EQ(window.cbFirstDay->currentIndex(), 1);
  window.cbFirstDay->setCurrentIndex(5);
  Q_EMIT window.cbFirstDay->activated(5);
  // Ten steps is not weekly, yet the chosen weekday 5 is kept for the return to seven steps.
  window.seSteps->setValue(10);
  EXPECT_FALSE(window.cbFirstDay->isEnabled());
  EXPECT_EQ(window.cbFirstDay->currentIndex(), 0);
  EXPECT_EQ(window.Values().FirstDay, 0);
  window.seSteps->setValue(7);
  EXPECT_EQ(window.cbFirstDay->currentIndex(), 5);  // the last weekday comes back
  EXPECT_EQ(window.Values().FirstDay, 5);
  window.NewClick();
  EXPECT_EQ(QList<int>({window.seCycles->value(), window.seSteps->value(), window.cbFirstDay->currentIndex()}),
            QList<int>({2, 7, 1}));
  EXPECT_TRUE(window.rbIncr->isChecked());
  EXPECT_TRUE(window.edName->text().isEmpty() && window.edTask->text().isEmpty());
}

TEST_F(HauptFormTest, AddAndReplaceResetTheStateRemoveAsks) {
  WriteSettings("Cycles=2\nSteps=7\nNextCycle=5\nLastFull=1\nLastDay=46082");
  rotaplan::THauptForm& window = Open();
  window.Select(1);
  // 46082 is 2026-03-01, and 14 is the total of 2 x 7 steps.
  EXPECT_EQ(window.laState->text(), "Next step 5 of 14, last run 2026-03-01");
  const QString coming = window.meComing->toPlainText();
  EXPECT_TRUE(coming.startsWith("2026-03-02 ") && coming.contains("\n2026-03-15 ") && !coming.contains("2026-03-16"))
      << coming.toStdString();

  window.edTask->setText(task);
  window.cbSilent->setChecked(true);
  // Each answer is consumed by the next confirm prompt.
  messages.answers = {sl::mrNo};
  window.ReplaceClick();
  EXPECT_EQ(window.Core().Schedules()[1].NextCyc, 5);
  messages.answers = {sl::mrYes};
  // Yes resets the three state values and takes Silent from the editor.
  window.ReplaceClick();
  EXPECT_EQ(messages.shown.last().text, "Replace and reset selected backup schedule \"Docs\"?");
  const rotaplan::TSchedTask& replaced = window.Core().Schedules()[1];
  EXPECT_EQ(QList<int>({replaced.NextCyc, replaced.LastFull, replaced.LastDay}), QList<int>({0, 0, 0}));
  EXPECT_TRUE(replaced.Silent);
  EXPECT_EQ(window.laState->text(), "Not begun");
  EXPECT_EQ(window.Selected(), 1);

  messages.answers = {sl::mrNo};
  window.RemoveClick();
  EXPECT_EQ(messages.shown.last().text, "Remove selected backup schedule \"Docs\" from list?");
  EXPECT_EQ(Column(0), QStringList({"Other", "Docs"}));
  messages.answers = {sl::mrYes};
  // Removing the selected Docs moves the selection to row 0 and loads Other into the editor.
  window.RemoveClick();
  EXPECT_EQ(Column(0), QStringList({"Other"}));
  EXPECT_EQ(window.Selected(), 0);
  EXPECT_EQ(window.edName->text(), "Other");
  messages.answers = {sl::mrYes};
  window.RemoveClick();
  EXPECT_EQ(window.lvSchedules->topLevelItemCount(), 0);
  EXPECT_TRUE(window.edName->text().isEmpty());
}

TEST_F(HauptFormTest, HundredSchedulesKeep99AndAddRefusesTheHundredth) {
  QString text = "[Config]\nCount=100\n";
  // Pads 0 to 99 to two digits, giving 100 sections Sched00 to Sched99.
  for (int i = 0; i < 100; ++i) text += QString("[Sched%1]\nName=S%1\nTask=/x/a.buj\n").arg(i, 2, 10, QChar('0'));
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(iniName, true);
  ini.SetText(text);
  ini.UpdateFile();
  rotaplan::THauptForm& window = Open();
  EXPECT_EQ(window.lvSchedules->topLevelItemCount(), 100);
  Fill("New", task, 2, 7);
  // The file already holds 100 schedules, so Add refuses the hundredth and the list keeps 100.
  window.AddClick();
  EXPECT_EQ(messages.shown.last().text, "At most 99 backup schedules can be kept!");
  EXPECT_EQ(window.Core().Schedules().size(), 100u);
  // Closing writes back only the first 99.
  window.close();
  const sl::TUnicodeIniFile stored = sl::TUnicodeIniFile::CreateForRead(iniName);
  EXPECT_EQ(stored.ReadInteger("Config", "Count", 0), 99);
  EXPECT_EQ(stored.ReadString("Sched98", "Name"), "S98");
  EXPECT_FALSE(stored.SectionExists("Sched99"));
}

TEST_F(HauptFormTest, ClosingKeepsTheStateAScheduledRunStoredMeanwhile) {
  WriteSettings("Cycles=4\nSteps=5\nNextCycle=3\nLastDay=46000");
  rotaplan::THauptForm& window = Open();
  // The scheduled run of Docs, in another process, while the window is open.
  rotaplan::TRotaplanCore run(messages, Paths());
  run.ReadCommandLine({"Docs"});
  run.ReadSettings();
  ASSERT_TRUE(run.CheckSchedule());
  const QString afterRun = StoredState();
  ASSERT_NE(afterRun, "3/0/46000");
  window.move(30, 40);
  // Closing writes the window's settings, but must keep the triple the run stored, not the one
  // read at Open.
  window.close();
  EXPECT_EQ(StoredState(), afterRun);
}

TEST_F(HauptFormTest, LauncherForANameWithQuotes) {
  WriteSettings("");
  rotaplan::THauptForm& window = Open();
  window.edName->setText("My \"Docs\"");
  window.DesktopClick();
  // Each recorded icon request joins title, name, file base and arguments.
  ASSERT_EQ(dialogs.icons.size(), 1);
  EXPECT_EQ(dialogs.icons[0],
            "Create desktop shortcut for alternating backup|My \"Docs\"|SlSched-My \"Docs\"|"
            "/hide /logmode:1");
  const QByteArray entry = launchers.files.value("/desk/SlSched-My \"Docs\".desktop");
  // mid(1) skips the program. The launcher adds /prompt:quiet and /interactive to the shortcut's
  // arguments.
  EXPECT_EQ(ExecArguments(entry).mid(1),
            QStringList({"My \"Docs\"", "/hide", "/logmode:1", "/prompt:quiet", "/interactive"}));
  EXPECT_TRUE(QString::fromUtf8(entry).contains("\nPath=" + window.Core().JobDir() + "\n"));
}

TEST_F(HauptFormTest, ScheduledTasksMarkTheirSchedulesAndCheckTheName) {
  WriteSettings("");
  rotaplan::THauptForm& window = Open();
  EXPECT_EQ(dialogs.programs.first(), "rotaplan");
  EXPECT_EQ(Column(2), QStringList({" ", " "}));
  window.Select(1);
  dialogs.results = {rotaplan::wrSaved};
  window.NewTaskClick();
  // A new task passes -1 first and 0 last. An edit passes 0 first and 1 last.
  EXPECT_EQ(dialogs.wizards.last(), "-1|" + window.Core().JobDir() + "|Docs| /hide /logmode:1|0");
  EXPECT_EQ(Column(2), QStringList({" ", "A"}));
  EXPECT_EQ(window.Selected(), 1);

  window.edName->setText("a:b");
  // The invalid name is refused before any wizard opens, so the wizard count stays at 1.
  window.NewTaskClick();
  EXPECT_EQ(messages.shown.last().text, "\"a:b\" contains invalid characters (* ? < > : \" / \\ |)!");
  // Two retries and a cancel reopen the wizard three times: 1 + 3 = 4.
  dialogs.results = {rotaplan::wrRetry, rotaplan::wrRetry, rotaplan::wrCancelled};
  window.EditSchedTaskClick();
  EXPECT_EQ(dialogs.wizards.size(), 4);
  EXPECT_TRUE(dialogs.wizards.last().startsWith("0|") && dialogs.wizards.last().endsWith("|1"));
}

TEST_F(HauptFormTest, WithoutTaskServiceTheWindowSaysSoAndCloses) {
  WriteSettings("");
  dialogs.status = -2147467259;
  form = std::make_unique<rotaplan::THauptForm>(QStringList(), &messages, &dialogs);
  // With this status from the dialogs fake, Prepare fails after one message, while the window
  // title is already set.
  EXPECT_FALSE(form->Prepare());
  EXPECT_TRUE(messages.shown.last().text.startsWith("rotaplan - ")) << messages.shown.last().text.toStdString();
  EXPECT_EQ(form->windowTitle().left(26), "Configure backup schedules");
}

TEST_F(HauptFormTest, EditBackupTaskStartsTheEngine) {
  WriteSettings("");
  rotaplan::THauptForm& window = Open();
  window.Select(1);
  window.EditTaskClick();
  ASSERT_EQ(processes.started.size(), 1);
  EXPECT_EQ(processes.started[0].arguments, QStringList({engine, "/x/Docs.buj", "/startapp:rotaplan", "/edit"}));
  // The next engine start fails with access denied, which must show an error message.
  processes.outcomes = {{platform::kErrorAccessDenied, 0}};
  window.EditTaskClick();
  EXPECT_EQ(messages.shown.last().type, sl::mtError);
}

}  // namespace

namespace {

// The real wizard on the task service's fakes: the task it saves marks its schedule.
TEST_F(HauptFormTest, TaskMadeByTheWizardShowsA) {
  sltest::FakeTaskActivation activation;
  system.executablePath = "/usr/bin/rotaplan";
  WriteSettings("");
  // The real dialogs replace the fake ones, so the wizard actually saves through the task
  // service's fakes.
  rotaplan::TPlannerSchedulerDialogs real;
  form = std::make_unique<rotaplan::THauptForm>(QStringList(), &messages, &real);
  ASSERT_TRUE(form->Prepare());
  EXPECT_EQ(Column(2), QStringList({" ", " "}));
  form->Select(1);
  // The driver receives each modal dialog, and three Next clicks carry the wizard through its
  // pages.
  sltest::ModalDriver driver([](QDialog* dialog) {
    auto* wizard = qobject_cast<sl::TTaskScheduleDialog*>(dialog);
    ASSERT_NE(wizard, nullptr);
    for (int page = 0; page < 3; ++page) wizard->NextClick();
  });
  form->NewTaskClick();
  EXPECT_EQ(Column(2), QStringList({" ", "A"})) << messages.Texts().join('|').toStdString();
}

}  // namespace

namespace {

TEST_F(HauptFormTest, HintsNameTheFocusedControl) {
  WriteSettings("");
  rotaplan::THauptForm& window = Open();
  EXPECT_EQ(window.HintOf(window.edName), "Name:");
  EXPECT_EQ(window.HintOf(window.seSteps), "Steps per cycle:");
  EXPECT_EQ(window.HintOf(window.btAdd), "Add the schedule to the list");
  EXPECT_EQ(window.HintOf(window.btQuit), "Quit");
  // Showing and activating the window lets the key press reach the focused spin box on the
  // offscreen platform.
  window.show();
  QApplication::setActiveWindow(&window);
  window.seCycles->setFocus();
  // F11 shows the hint of the focused control as a hint message.
  QTest::keyClick(window.seCycles, Qt::Key_F11);
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().type, sl::mtHint);
  EXPECT_EQ(messages.shown.last().text, "Number of cycles:");
}

}  // namespace
