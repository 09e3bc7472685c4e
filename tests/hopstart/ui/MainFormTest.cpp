// Hopstart's main window on the offscreen platform: showing and storing groups, the group
// and task lists, account and password, the engine's options, the error mail, runs that go
// on while the window works, the logs, launchers and scheduled tasks.
#include "WindowFixture.h"

#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/NumberEdit.h"
#include "common/ui/PasswordDialogs.h"
#include "common/ui/ShowTextDialog.h"
#include "hopstart/InteractiveRun.h"
#include "hopstart/StarterLinks.h"
#include "mail/ui/MailDlg.h"
#include "platform/SystemInfo.h"
#include "scheduler/TaskStore.h"
#include "support/DesktopExec.h"
#include "support/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

using namespace hopstart;
using namespace sltest;

namespace {

using MainWindow = WindowFixture;

// Gives each row as "+" or "-" for its check state, followed by its text, so one comparison checks
// both order and states.
QStringList Items(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i)
    texts << (list->item(i)->checkState() == Qt::Checked ? "+" : "-") + list->item(i)->text();
  return texts;
}

QString IniValue(const QString& file, const QString& section, const QString& key) {
  return sl::TUnicodeIniFile::CreateForRead(file).ReadString(section, key, "<none>");
}

using sltest::ExecArguments;

// The group shown is the one named on the command line, matched without case ("daily"). Without a
// name it is LastTask. An unknown name falls back to the first group.
TEST_F(MainWindow, ShowsTheGroupOfTheCommandLineOrTheLastOneOrElseTheFirst) {
  AddGroup("Daily", {"a"});
  AddGroup("Weekly", {"b"}).AltLogDir = "/var/log/weekly";
  settings.LastTask = "Weekly";
  const struct {
    QStringList arguments;
    QString shown;
  } cases[] = {{{}, "Weekly"}, {{"daily"}, "Daily"}, {{"No such group"}, "Daily"}};
  for (const auto& c : cases) {
    TMainForm& window = Open(c.arguments);
    EXPECT_EQ(window.cbTasks->currentText(), c.shown) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(window.cbTasks->count(), 2);
    // The task list and the log folder field must belong to the group chosen, not to whichever
    // group was shown before.
    EXPECT_EQ(window.lbTasks->item(0)->text(), Task(c.shown == "Daily" ? "a" : "b"));
    EXPECT_EQ(window.edLogDir->text(), c.shown == "Daily" ? "" : "/var/log/weekly");
  }
  EXPECT_EQ(form->windowTitle(), "Start Stowline under different user account");
  EXPECT_EQ(form->laVersion->text(), sl::ProgramInfoLine(3));

  // With no groups at all, the window makes one named "New group", so there is always one to show.
  settings.Groups.clear();
  TMainForm& empty = Open();
  EXPECT_EQ(empty.cbTasks->currentText(), "New group");
  EXPECT_EQ(empty.Core().Settings().Groups.size(), 1);
}

// Without a stored password, the window shows the prompt choice even though the group says no
// prompt.
TEST_F(MainWindow, AGroupWithoutFixedPasswordAlwaysPrompts) {
  TTaskProperties& group = AddGroup("Daily", {"a"});
  group.Pwd.clear();
  group.PwdPrompt = false;
  TMainForm& window = Open();
  EXPECT_TRUE(window.rbPwdPrompt->isChecked());

  window.bbStart->click();  // the question is cancelled: nothing runs
  EXPECT_EQ(messages.Texts(),
            QStringList{"Enter the password for user \"backup\"\nto start the backups of group \"Daily\""});
  EXPECT_TRUE(EngineRuns().isEmpty());
  EXPECT_TRUE(window.bbStart->isEnabled());
  // Start saves the settings before it asks, so the forced prompt reaches the file even though the
  // start was cancelled.
  EXPECT_EQ(IniValue(IniFile(), "Task00", "PasswordPrompt"), "1");
}

TEST_F(MainWindow, FixedPasswordCancelledReturnsToThePrompt) {
  AddGroup("Daily", {"a"}).Pwd.clear();
  TMainForm& window = Open();
  ModalDriver cancel([](QDialog* dialog) {
    // The password dialog's title names the group's user.
    EXPECT_EQ(dialog->windowTitle(), "User name: backup");
    dialog->reject();
  });
  // Choosing a fixed password opens the password dialog; cancelling it sets the choice back to
  // prompting.
  window.rbPwdFixed->click();
  EXPECT_EQ(cancel.Handled(), 1);
  EXPECT_TRUE(window.rbPwdPrompt->isChecked());

  ModalDriver enter([](QDialog* dialog) {
    auto* password = qobject_cast<sl::TNewPwdDialog*>(dialog);
    ASSERT_NE(password, nullptr);
    // A new password must be typed twice and is taken only when both entries match.
    ASSERT_TRUE(password->SecondEntry()->isVisible()) << "typed twice";
    password->FirstEntry()->setText("s3cret");
    password->SecondEntry()->setText("s3cret");
    password->accept();
  });
  window.rbPwdFixed->click();
  EXPECT_TRUE(window.rbPwdFixed->isChecked());
  window.rbPwdPrompt->click();  // clears the password again
  // A one-character password is refused with a message, and the dialog stays open for the second
  // try.
  ModalDriver again([](QDialog* dialog) {
    auto* password = static_cast<sl::TNewPwdDialog*>(dialog);
    password->FirstEntry()->setText("x");  // shorter than two
    password->SecondEntry()->setText("x");
    password->accept();
    EXPECT_TRUE(password->isVisible());
    password->FirstEntry()->setText("pw");
    password->SecondEntry()->setText("pw");
    password->accept();
  });
  // The password button opens the same dialog; accepting it sets the fixed-password choice.
  window.btnUserPwd->click();
  EXPECT_TRUE(window.rbPwdFixed->isChecked());
  EXPECT_EQ(messages.Texts(), QStringList{"Minimum length of password is 2 characters"});
  window.close();
  // The stored group holds the last password accepted, and prompting is off.
  const TTaskProperties saved = LoadStarterSettings(IniFile()).Groups[0];
  EXPECT_EQ(saved.Pwd, "pw");
  EXPECT_FALSE(saved.PwdPrompt);
}

// Changing the shown group first stores the edits of the old one into its settings, then shows the
// new group.
TEST_F(MainWindow, SwitchingGroupsStoresTheShownOne) {
  AddGroup("Daily", {"a"});
  AddGroup("Weekly", {"b"});
  TMainForm& window = Open();
  window.edAccount->clear();
  // Typed key by key, as a user would, so the window's change handlers run as they do for real
  // input.
  QTest::keyClicks(window.edAccount, "DOM\\operator");
  window.cbSplash->click();
  window.rbStatus[swWait]->click();
  window.cbTasks->setCurrentIndex(1);
  EXPECT_EQ(window.edAccount->text(), "backup");
  const TTaskProperties& daily = window.Core().Settings().Groups[0];
  EXPECT_EQ(daily.User, "DOM\\operator");
  EXPECT_TRUE(daily.NoSplash);
  EXPECT_EQ(daily.Status, swWait);
  window.cbTasks->setCurrentIndex(0);
  EXPECT_EQ(window.edAccount->text(), "DOM\\operator");
  EXPECT_TRUE(window.rbStatus[swWait]->isChecked());
  // LastTask follows the group shown, so the next start opens it again.
  EXPECT_EQ(window.Core().Settings().LastTask, "Daily");
}

TEST_F(MainWindow, NewGroupsAndTheGroupListEditor) {
  AddGroup("Daily", {"a"});
  AddGroup("Weekly", {"b"});
  TMainForm& window = Open();
  // Typed text appended to the account; the new-group step must store it into the old group before
  // switching.
  QTest::keyClicks(window.edAccount, "-typed");
  ModalDriver add([](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Add new group");
    static_cast<sl::TInputStringDialog*>(dialog)->Edit()->setText("Monthly");
    dialog->accept();
  });
  window.bbNewGroup->click();
  EXPECT_EQ(window.cbTasks->currentText(), "Monthly");
  EXPECT_EQ(window.lbTasks->count(), 0);
  EXPECT_FALSE(window.cbSound->isChecked()) << "a new group plays no sound";
  EXPECT_EQ(window.Core().Settings().Groups[0].User, "backup-typed") << "nothing typed is lost";

  // Scripted Yes to the question that comes when a group of the typed name exists. The name is
  // matched without case, so "weekly" opens "Weekly".
  messages.answers = {sl::mrYes};
  ModalDriver existing([](QDialog* dialog) {
    static_cast<sl::TInputStringDialog*>(dialog)->Edit()->setText("weekly");
    dialog->accept();
  });
  window.bbNewGroup->click();
  EXPECT_EQ(messages.Texts().last(), "Group \"Weekly\" already exists - Edit?");
  EXPECT_EQ(window.cbTasks->currentText(), "Weekly");

  // Renaming renames the section's group on the next save; the selected entry is shown.
  ModalDriver rename([](QDialog* dialog) {
    auto* editor = qobject_cast<sl::TEditHistListDialog*>(dialog);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Edit group list");
    // Renames the first group; the window shows the row made current, with that group's tasks.
    ASSERT_TRUE(editor->EditEntry(0, "Nightly"));
    editor->List()->setCurrentRow(0);
    editor->accept();
  });
  window.bbEditGroups->click();
  EXPECT_EQ(window.cbTasks->currentText(), "Nightly");
  EXPECT_EQ(window.lbTasks->item(0)->text(), Task("a"));
  window.close();
  // Monthly was the third group added, so after the rename it lies in Task02.
  EXPECT_EQ(IniValue(IniFile(), "Task00", "Description"), "Nightly");
  EXPECT_EQ(IniValue(IniFile(), "Task02", "Description"), "Monthly");

  // Removes every group in the editor, one row at a time, before accepting.
  ModalDriver removeAll([](QDialog* dialog) {
    auto* editor = static_cast<sl::TEditHistListDialog*>(dialog);
    while (editor->List()->count() > 0) {
      editor->List()->setCurrentRow(0);
      editor->List()->item(0)->setSelected(true);
      editor->RemoveSelected();
    }
    editor->accept();
  });
  window.bbEditGroups->click();
  // With all groups gone, a fresh "New group" is made; it has no password, so it shows the prompt
  // choice.
  EXPECT_EQ(window.cbTasks->count(), 1);
  EXPECT_EQ(window.cbTasks->currentText(), "New group");
  EXPECT_TRUE(window.rbPwdPrompt->isChecked());
  window.close();
  // The saved count drops to one and the old sections of removed groups are gone.
  EXPECT_EQ(IniValue(IniFile(), "Config", "TaskCount"), "1");
  EXPECT_EQ(IniValue(IniFile(), "Task01", "Description"), "<none>");
}

TEST_F(MainWindow, TaskListAddRemoveMoveAndCheck) {
  AddGroup("Daily", {"a"});
  const QString folder = MakeFolder("more tasks");
  WriteFile("more tasks/one.buj", "x");
  WriteFile("more tasks/two.buj", "x");
  TMainForm& window = Open();
  // The job folder is made so the file dialog can open in it before any LastDir is set.
  const QString jobDir = QDir::cleanPath(window.Core().JobDir());
  QDir().mkpath(jobDir);
  ModalDriver choose([&](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->windowTitle(), "Select backup task");
    EXPECT_EQ(files->nameFilters(), QStringList({"Backup tasks (*.buj)", "all (*)"}));
    EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(files->directory().absolutePath(), jobDir) << "no LastDir yet";
    files->setDirectory(folder);
    // Typing two quoted names into the dialog's file name field selects both files at once.
    files->findChild<QLineEdit*>("fileNameEdit")->setText("\"one.buj\" \"two.buj\"");
    static_cast<QDialog*>(files)->accept();
  });
  window.bbAddTask->click();
  ASSERT_EQ(choose.Handled(), 1);
  EXPECT_EQ(Items(window.lbTasks),
            QStringList({"+" + Task("a"), "+" + folder + "/one.buj", "+" + folder + "/two.buj"}));
  // LastDir takes the folder of the files chosen, with a trailing slash, and the next selector
  // opens there.
  EXPECT_EQ(window.Core().Settings().LastDir, folder + "/");
  ModalDriver again([&](QDialog* dialog) {
    EXPECT_EQ(static_cast<QFileDialog*>(dialog)->directory().absolutePath(), folder) << "LastDir";
    dialog->reject();
  });
  window.bbAddTask->click();
  EXPECT_EQ(again.Handled(), 1);
  EXPECT_EQ(window.lbTasks->count(), 3);

  // Unchecks the first task and removes the last one; the selection moves to the new last row.
  window.lbTasks->item(0)->setCheckState(Qt::Unchecked);
  window.lbTasks->setCurrentRow(2);
  window.bbRemTask->click();
  EXPECT_EQ(window.lbTasks->currentRow(), 1) << "the last entry went: the new last one";
  // Up moves the selected task to the top. The buttons are disabled where a move is not possible:
  // Up at the top and Down at the bottom.
  window.UpBtn->click();
  EXPECT_EQ(Items(window.lbTasks), QStringList({"+" + folder + "/one.buj", "-" + Task("a")}));
  EXPECT_EQ(window.lbTasks->currentRow(), 0);
  EXPECT_FALSE(window.UpBtn->isEnabled());
  window.DownBtn->click();
  EXPECT_EQ(window.lbTasks->currentRow(), 1);
  EXPECT_FALSE(window.DownBtn->isEnabled());
  window.close();
  // The unchecked task is saved with a leading "#", and the checked one as a plain path.
  EXPECT_EQ(IniValue(IniFile(), "Task00", "TaskFile00"), "#" + Task("a"));
  EXPECT_EQ(IniValue(IniFile(), "Task00", "TaskFile01"), folder + "/one.buj");
  EXPECT_EQ(IniValue(IniFile(), "Config", "LastDir"), folder + "/");
}

TEST_F(MainWindow, StatusDisplayTimeOnlyForModesThatCloseByThemselves) {
  AddGroup("Daily", {"a"});
  TMainForm& window = Open();
  // Shown, because isVisible on the child panel is false while the window itself is hidden.
  window.show();
  // Only modes 1 and 3 show the time field; the loop walks down from 4, so every mode is clicked
  // away from another.
  const bool visible[] = {false, true, false, true, false};
  for (int mode = 4; mode >= 0; --mode) {
    window.rbStatus[mode]->click();
    EXPECT_EQ(window.pnWait->isVisible(), visible[mode]) << mode;
    EXPECT_EQ(window.Core().Form().Shown().Status, mode);
  }
}

TEST_F(MainWindow, DelayBetweenTasks) {
  AddGroup("Daily", {"a"});
  TMainForm& window = Open();
  // The delay box and field are disabled until the group runs its tasks in parallel.
  EXPECT_FALSE(window.cbDelay->isEnabled()) << "only for parallel groups";
  EXPECT_FALSE(window.reDelay->isEnabled());
  window.cbParallel->click();
  ASSERT_TRUE(window.cbDelay->isEnabled());
  window.cbDelay->click();
  // Ticking the box sets the field to 20 seconds and the group's StartDelay with it.
  EXPECT_EQ(window.reDelay->Value(), 20);
  EXPECT_EQ(window.Core().Form().Shown().StartDelay, 20);
  window.cbDelay->click();
  EXPECT_FALSE(window.cbDelay->isChecked());
  EXPECT_EQ(window.reDelay->Value(), 20) << "unticking keeps the value";
  EXPECT_EQ(window.reDelay->MaxValue(), 3600);
  // A value of 0 is replaced by 20 when the box is ticked again, so a ticked box never carries no
  // delay.
  window.reDelay->SetValue(0);
  window.cbDelay->click();
  EXPECT_EQ(window.reDelay->Value(), 20);
}

TEST_F(MainWindow, SendMailOnErrors) {
  AddGroup("Daily", {"a"});
  TMainForm& window = Open();
  // Ticking mail on errors opens the mail dialog; cancelling it leaves the box and
  // MailData.Enabled off.
  ModalDriver cancel([](QDialog* dialog) {
    EXPECT_NE(qobject_cast<sl::maildlg::TMailDialog*>(dialog), nullptr);
    dialog->reject();
  });
  window.cbMail->click();
  EXPECT_EQ(cancel.Handled(), 1);
  EXPECT_FALSE(window.cbMail->isChecked());
  EXPECT_FALSE(window.Core().Settings().MailData.Enabled);

  ModalDriver fill([](QDialog* dialog) {
    auto* mail = static_cast<sl::maildlg::TMailDialog*>(dialog);
    EXPECT_TRUE(mail->cbEnabled->isChecked()) << "ticking the box asks for a mail that goes out";
    EXPECT_EQ(mail->cbEnabled->text(), "Send mail on errors");
    mail->cbServer->SetText("smtp.example.org");
    mail->edRecipients->setText("ops@example.org");
    // OkClick with server and recipients set turns mail on in both the main window and the
    // settings.
    mail->OkClick();
  });
  window.cbMail->click();
  EXPECT_TRUE(window.cbMail->isChecked());
  EXPECT_TRUE(window.Core().Settings().MailData.Enabled);
  EXPECT_EQ(window.Core().Settings().MailData.SMTP, "smtp.example.org");

  // Unticking turns mail off with no dialog. The mail button opens the dialog with its box
  // unticked, and ticking it there ticks the main window's box.
  window.cbMail->click();
  EXPECT_FALSE(window.Core().Settings().MailData.Enabled);
  ModalDriver settingsOnly([](QDialog* dialog) {
    auto* mail = static_cast<sl::maildlg::TMailDialog*>(dialog);
    EXPECT_FALSE(mail->cbEnabled->isChecked());
    mail->cbEnabled->setChecked(true);
    mail->OkClick();
  });
  window.MailBtn->click();
  EXPECT_TRUE(window.cbMail->isChecked());
  window.close();
  EXPECT_EQ(IniValue(IniFile(), "Mail", "Enabled"), "1");
}

// An engine that waits until the test lets it go.
QString GatedEngine(const QString& gate) {
  // Writes a shell script that polls every 0.05 seconds until the gate file exists, then execs the
  // engine at StandInEnginePath() with all its arguments. This lets the test hold a run open as
  // long as it needs.
  const QString script = WriteFile("bin/gated-engine", "#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(gate) +
                                                           "' ]; do sleep 0.05; done\nexec '" +
                                                           QFile::encodeName(StandInEnginePath()) + "' \"$@\"\n");
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return script;
}

TEST_F(MainWindow, StartBackupSavesRunsAndWaitsWithoutBlocking) {
  // Daily runs its two tasks in parallel, so one start gives two engine runs.
  AddGroup("Daily", {"a", "b"}).ParProc = true;
  AddGroup("Weekly", {"c"});
  const QString gate = HomeFolder() + "/go";
  RegisterEngine(GatedEngine(gate));
  TMainForm& window = Open();
  window.cbSplash->click();  // saved before the run
  window.bbStart->click();
  // The settings are saved before the run starts, so the splash change is already in the file.
  EXPECT_EQ(IniValue(IniFile(), "Task00", "NoSplash"), "1");
  ASSERT_TRUE(window.Core().Interactive().Running());
  // While engines run, every control that starts, edits or switches groups is disabled; starting
  // another application stays possible.
  for (QWidget* control : std::initializer_list<QWidget*>{
           window.bbStart, window.bbEdit, window.cbTasks, window.bbNewGroup, window.bbEditGroups, window.bbDesktop,
           window.bbNewWinTask, window.bbEditWinTask, window.bbAddTask, window.bbRemTask})
    EXPECT_FALSE(control->isEnabled()) << control->toolTip().toStdString();
  EXPECT_TRUE(window.bbStartApp->isEnabled());
  EXPECT_EQ(window.statusBar()->currentMessage(), "Group \"Daily\": 2 backup engines running");

  // Creating the gate lets both engines go on; Wait returns once the runs have ended and the
  // controls are enabled again.
  WriteFile("go", "");
  window.Core().Interactive().Wait();
  EXPECT_TRUE(window.bbStart->isEnabled());
  EXPECT_TRUE(window.cbTasks->isEnabled());
  EXPECT_TRUE(window.bbEdit->isEnabled());
  EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
  ASSERT_EQ(EngineRuns().size(), 2);
  // Every run carries /hide, which goes with the splash box ticked before the start.
  for (const QStringList& run : EngineRuns()) EXPECT_TRUE(run.contains("/hide"));
}

TEST_F(MainWindow, ResultFourIsShownOnlyWhenTheEngineDidNotShowIt) {
  // The task name makes this run end with result four. In swWait mode no message appears; in
  // swAutoClose the starter shows the error itself.
  AddGroup("Daily", {"a fail4"});
  const struct {
    int mode;
    QStringList shown;
  } cases[] = {{swWait, {}}, {swAutoClose, {"Error reported by Stowline: Errors during backup!"}}};
  for (const auto& c : cases) {
    messages.shown.clear();
    TMainForm& window = Open();
    window.rbStatus[c.mode]->click();
    window.bbStart->click();
    window.Core().Interactive().Wait();
    EXPECT_EQ(messages.Texts(), c.shown) << c.mode;
  }
}

TEST_F(MainWindow, EditingATaskWaitsWithoutBlocking) {
  AddGroup("Daily", {"a", "b"});
  TMainForm& window = Open();
  window.lbTasks->setCurrentRow(1);
  // Edit starts the engine for the selected task and locks Start until that run ends.
  window.bbEdit->click();
  EXPECT_FALSE(window.bbStart->isEnabled());
  window.Core().Interactive().Wait();
  EXPECT_TRUE(window.bbStart->isEnabled());
  ASSERT_EQ(EngineRuns().size(), 1);
  // The selected task's path and /edit are the last two arguments of the run.
  EXPECT_EQ(EngineRuns()[0].mid(EngineRuns()[0].size() - 2), QStringList({Task("b"), "/edit"}));
}

TEST_F(MainWindow, EngineLogOfATask) {
  // The task names its log "%taskname%.log", so for logged.buj the log is logged.log.
  const QString task = WriteFile("tasks/logged.buj", "[Global]\r\nLogName=%taskname%.log\r\n");
  AddGroup("Without log folder", {}).AddTask(task, true);
  TTaskProperties& group = AddGroup("Daily", {});
  group.AddTask(task, true);
  const QString typed = MakeFolder("typed logs");
  group.AltLogDir = typed;
  TMainForm& window = Open();
  // The first group has no log folder, so the log button starts disabled and is enabled only once
  // the second group is shown.
  EXPECT_FALSE(window.bbShowSlLog->isEnabled()) << "the group has no log folder";
  window.cbTasks->setCurrentIndex(1);
  ASSERT_TRUE(window.bbShowSlLog->isEnabled());

  // The typed folder exists: the log lies there, and the viewer shows it.
  WriteFile("typed logs/logged.log", "Stowline - run 1\n  *** Error\n");
  ModalDriver view([&](QDialog* dialog) {
    auto* viewer = qobject_cast<sl::TShowTextDialog*>(dialog);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->TextName(), typed + "/logged.log");
    // The engine log viewer has no delete button but does have font, section and error navigation.
    EXPECT_FALSE(viewer->Button(sl::TShowTextDialog::btDelete)->isVisible());
    EXPECT_TRUE(viewer->Button(sl::TShowTextDialog::btFont)->isVisible());
    EXPECT_TRUE(viewer->Button(sl::TShowTextDialog::btNextSection)->isVisible());
    EXPECT_EQ(viewer->Button(sl::TShowTextDialog::btNextError)->toolTip(), "Next error");
    dialog->reject();
  });
  window.bbShowSlLog->click();
  EXPECT_EQ(view.Handled(), 1);

  // Typed but missing: the engine's log folder, where the file is not either.
  window.edLogDir->setText(HomeFolder() + "/no such folder");
  ModalDriver select([&](QDialog* dialog) {
    auto* files = qobject_cast<QFileDialog*>(dialog);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->windowTitle(), "Select log file");
    const QString engineLogs = QDir::cleanPath(window.Core().EngineLogDir());
    // The selector opens in the engine's log folder if it exists, else in the program's folder.
    EXPECT_EQ(files->directory().absolutePath(),
              QFileInfo::exists(engineLogs) ? engineLogs : QDir::cleanPath(window.Core().Paths().AppPath));
    dialog->reject();
  });
  window.bbShowSlLog->click();
  EXPECT_EQ(select.Handled(), 1);
  // TaskLogFile falls back to the engine log folder when the typed folder does not exist.
  EXPECT_EQ(TaskLogFile(task, HomeFolder() + "/no such folder", "/engine/logs/"), "/engine/logs/logged.log");

  // With no task selected the engine log is not available; the program's own log does not exist
  // yet, so both buttons give a message.
  window.lbTasks->setCurrentRow(-1);
  window.bbShowSlLog->click();
  window.bbShowLog->click();
  EXPECT_EQ(messages.Texts(),
            QStringList({"Log not available", "Log file not found: " + window.Core().Paths().LogName}));
}

TEST_F(MainWindow, OwnLogFindsRunsByTheProgramName) {
  AddGroup("Daily", {"a"});
  TMainForm& window = Open();
  const QString log = window.Core().Paths().LogName;
  // Writes the log under the path that LogName gives, relative to the home folder.
  // ProgramInfoLine(4) opens a run, so the blocks are 0 for the header, 1 for Start and 2 for the
  // error.
  WriteFile(log.mid(HomeFolder().size() + 1), (sl::ProgramInfoLine(4) + "\n  ==> Start\n  *** Oops\n").toUtf8());
  window.bbShowLog->click();  // not modal: the window goes on
  // The own log opens in a viewer that is not modal, reached through ModelessTextViewer instead of
  // a modal driver.
  sl::TShowTextDialog* viewer = sl::ModelessTextViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_TRUE(viewer->windowTitle().startsWith(window.windowTitle())) << viewer->windowTitle().toStdString();
  EXPECT_FALSE(viewer->Button(sl::TShowTextDialog::btFont)->isVisible());
  viewer->StepMarker(true, false);  // from the end back to the error
  EXPECT_EQ(viewer->Memo()->textCursor().blockNumber(), 2);
  viewer->StepMarker(false, false);  // and to the run's first line
  EXPECT_EQ(viewer->Memo()->textCursor().blockNumber(), 0);
  viewer->close();
}

TEST_F(MainWindow, DesktopShortcutRunsHopstartWithTheComposedArguments) {
  AddGroup("Daily", {"a"});
  AddGroup("My Data", {"b"});
  TMainForm& window = Open();
  // Scripted answers for the shortcut's name and command line.
  dialogs.answer = {{"Backup all"}, {"Daily \"My Data\" /force /logmode:1 /end:shutdown /term"}};
  window.bbDesktop->click();
  ASSERT_EQ(dialogs.shortcuts.size(), 1);
  const ScriptedSchedulerDialogs::ShortcutCall& call = dialogs.shortcuts[0];
  EXPECT_EQ(call.title, "Create Desktop shortcut");
  EXPECT_EQ(call.caption, "Name of shortcut:");
  EXPECT_TRUE(call.showLock);
  // The dialog gets all group names joined by commas, and the preset command line "/logmode:1".
  EXPECT_EQ(call.configList, "Daily,My Data");
  EXPECT_EQ(call.commandLine, "/logmode:1");
  EXPECT_EQ(call.okCaption, "");

  const QString file = "/desk/Backup all.desktop";
  ASSERT_TRUE(launchers.files.contains(file));
  const QString entry = QString::fromUtf8(launchers.files[file]);
  const QString program = platform::systemInfo().ExecutablePath();
  // The launcher's Exec line starts this program with the typed arguments split and their quotes
  // removed, so "My Data" stays one argument.
  EXPECT_EQ(ExecArguments(entry),
            QStringList({program, "Daily", "My Data", "/force", "/logmode:1", "/end:shutdown", "/term"}));
  EXPECT_TRUE(entry.contains("\nPath=" + QFileInfo(program).absolutePath() + "\n")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("\nComment=Backup all\n"));
  EXPECT_FALSE(entry.contains("pkexec"));
  // The launcher helper is notified once for the new shortcut.
  EXPECT_EQ(launchers.notified, 1);

  // Replacing asks; No leaves the old one.
  launchers.files[file] = "old";
  window.bbDesktop->click();
  EXPECT_EQ(messages.Texts(), QStringList{"Replace existing desktop shortcut \"Backup all\"?"});
  EXPECT_EQ(launchers.files[file], "old");

  launchers.files.clear();
  // Error code 5 is reported with its text and the code in hexadecimal.
  launchers.error = 5;
  messages.shown.clear();
  window.bbDesktop->click();
  EXPECT_EQ(messages.Texts(), QStringList{"Error creating desktop shortcut!\nAccess is denied. (0x00000005)"});
}

TEST_F(MainWindow, DesktopShortcutPresetCarriesTheSettingsDirectory) {
  AddGroup("Daily", {"a"});
  const QString folder = MakeFolder("my settings") + "/";
  hopstart::SaveStarterSettings(folder + "hopstart.ini", settings, "hopstart");
  // A window opened with an ini option naming a folder that holds a space.
  form = std::make_unique<TMainForm>(QStringList{"/ini:" + folder}, &messages, &dialogs);
  form->bbDesktop->click();
  ASSERT_EQ(dialogs.shortcuts.size(), 1);
  // The preset carries the ini option quoted, because the folder has a space, ahead of /logmode:1.
  EXPECT_EQ(dialogs.shortcuts[0].commandLine, "\"/ini:" + folder + "\" /logmode:1");
}

TEST_F(MainWindow, ScheduledTaskAsksAgainWhileTheWizardSaysRetry) {
  AddGroup("Daily", {"a"});
  TMainForm& window = Open();
  ASSERT_TRUE(window.Links().SchedulerAvailable());
  dialogs.answer = {{"Nightly backup"}, {"Daily /force /logmode:1"}};
  // The wizard answers Retry twice, then Saved; the name is asked once and the wizard runs three
  // times.
  dialogs.results = {wrRetry, wrRetry, wrSaved};
  window.bbNewWinTask->click();
  ASSERT_EQ(dialogs.shortcuts.size(), 1);
  EXPECT_EQ(dialogs.shortcuts[0].title, "Create Scheduled Task");
  EXPECT_EQ(dialogs.shortcuts[0].caption, "Name of task:");
  EXPECT_FALSE(dialogs.shortcuts[0].showLock);
  EXPECT_EQ(dialogs.shortcuts[0].okCaption, "Next");
  ASSERT_EQ(dialogs.wizards.size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dialogs.wizards[i].index, -1);
    EXPECT_EQ(dialogs.wizards[i].task, "Nightly backup");
    EXPECT_EQ(dialogs.wizards[i].options, "Daily /force /logmode:1");
    EXPECT_EQ(dialogs.wizards[i].path, window.Core().JobDir());
    // Only the repeated runs of the wizard are flagged as retries.
    EXPECT_EQ(dialogs.wizards[i].retry, i > 0);
  }
}

TEST_F(MainWindow, EditingScheduledTasksOffersANewOneWhenThereIsNone) {
  AddGroup("Daily", {"a"});
  AddGroup("My Data", {"b"});
  TMainForm& window = Open();
  // No scheduled task exists, and No to the question means no name dialog opens.
  dialogs.results = {wrNoTask};
  messages.answers = {sl::mrNo};
  window.bbEditWinTask->click();
  ASSERT_EQ(dialogs.wizards.size(), 1);
  EXPECT_EQ(dialogs.wizards[0].index, 0);
  EXPECT_EQ(dialogs.wizards[0].task, "Daily,My Data");
  EXPECT_EQ(messages.Texts(), QStringList{"No scheduled tasks using hopstart found!\nCreate new task?"});
  EXPECT_TRUE(dialogs.shortcuts.isEmpty());

  // With Yes, the name dialog and a new wizard run with index -1 follow. The wizard count includes
  // the run from the first click, so there are three in all.
  dialogs.results = {wrNoTask, wrSaved};
  messages.answers = {sl::mrYes};
  dialogs.answer = {{"Nightly"}, {"Daily /force"}};
  window.bbEditWinTask->click();
  EXPECT_EQ(dialogs.shortcuts.size(), 1);
  ASSERT_EQ(dialogs.wizards.size(), 3);
  EXPECT_EQ(dialogs.wizards[2].index, -1);
}

TEST_F(MainWindow, WithoutTheTaskServiceItsMessage) {
  AddGroup("Daily", {"a"});
  // The store's folder cannot be made.
  WriteFile(".local/share/Stowline6", "in the way");
  TMainForm& window = Open();
  EXPECT_FALSE(window.Links().SchedulerAvailable());
  window.bbNewWinTask->click();
  window.bbEditWinTask->click();
  // Both buttons show the same message and open no dialog.
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_TRUE(messages.Texts()[0].contains("Task Scheduler")) << messages.Texts()[0].toStdString();
  EXPECT_EQ(messages.Texts()[0], messages.Texts()[1]);
  EXPECT_TRUE(dialogs.shortcuts.isEmpty());
  EXPECT_TRUE(dialogs.wizards.isEmpty());
}

TEST_F(MainWindow, ClosingWhileEnginesRunAsksAndLeavesThemRunning) {
  AddGroup("Daily", {"a"});
  const QString gate = HomeFolder() + "/go";
  RegisterEngine(GatedEngine(gate));
  TMainForm& window = Open();
  window.show();
  window.bbStart->click();
  ASSERT_TRUE(window.Core().Interactive().Running());
  // No to the question keeps the window open while the engine waits at its gate.
  messages.answers = {sl::mrNo};
  EXPECT_FALSE(window.close());
  EXPECT_EQ(messages.Texts(),
            QStringList{"Backups of group \"Daily\" are still running.\nQuit anyway? They go on without the window."});
  messages.answers = {sl::mrYes};
  EXPECT_TRUE(window.close());
  // Destroying the form must not stop the engine; once the gate opens, the run is recorded.
  form.reset();
  WriteFile("go", "");
  // Waits up to 200 times 20 ms, 4 seconds, for the run to appear.
  for (int i = 0; i < 200 && EngineRuns().isEmpty(); ++i) QTest::qWait(20);
  EXPECT_EQ(EngineRuns().size(), 1) << "the engine went on after the window";
}

TEST_F(MainWindow, HelpTextsOfF11) {
  AddGroup("Daily", {"a"});
  TMainForm& window = Open();
  const struct {
    QWidget* control;
    QString hint;
  } cases[] = {
      {window.rbStatus[3], "Status window"},         {window.edAccount, "User account:"},
      {window.edLogDir, "Directory for log files:"}, {window.reDelay, "Delay between tasks"},
      {window.bbAddTask, "Add backup task to list"}, {window.cbTasks, "Group name"},
      {window.lbTasks, "Selected backup tasks"},     {window.bbEditWinTask, "Edit scheduled task"},
  };
  // HintOf gives each control's help text, the same text F11 shows.
  for (const auto& c : cases) EXPECT_EQ(window.HintOf(c.control), c.hint);
  window.show();
  // The window must be active and the field focused so the F11 key reaches it.
  QApplication::setActiveWindow(&window);
  window.edAccount->setFocus();
  QTest::keyClick(window.edAccount, Qt::Key_F11);
  ASSERT_FALSE(messages.shown.isEmpty());
  // F11 shows the focused control's hint as a message of hint type.
  EXPECT_EQ(messages.shown.last().type, sl::mtHint);
  EXPECT_EQ(messages.shown.last().text, "User account:");
}

}  // namespace
