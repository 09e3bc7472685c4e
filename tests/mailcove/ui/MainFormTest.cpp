// The main window on the offscreen platform: its options against the task file, the real
// dialogs driven by the test, the engine's arguments, the scheduled task and the launcher.
#include "WindowFixture.h"

#include "common/IniFileUtils.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/ShellDirDialog.h"
#include "mailcove/MailProfiles.h"
#include "common/ui/PasswordDialogs.h"
#include "common/ui/ShowTextDialog.h"
#include "mail/ui/BuMailDlg.h"
#include "common/ui/HistoryCombo.h"
#include "engine/TaskFiles.h"
#include "mailcove/MailcoveConfig.h"
#include "mailcove/ui/MailcoveWindows.h"
#include "mailcove/ui/ShowFilesDialog.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskAction.h"
#include "scheduler/ui/TaskSchedDlg.h"
#include "support/DesktopExec.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeTaskActivation.h"
#include "support/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace mailcove;
using namespace mctest;

namespace {

using MailcoveWindow = WindowFixture;

// Reads an integer key from the task file's Global section, or -1 when it is missing.
int TaskInteger(const QString& file, const QString& key) {
  return sl::TUnicodeIniFile::CreateForRead(file).ReadInteger("Global", key, -1);
}

// Handler for ModalDriver that cancels whatever dialog opens.
void Reject(QDialog* dialog) { dialog->reject(); }

// The fixture's stored profile Work opens on the first tab, with its folder cd34.work and the
// backup folder from the settings.
TEST_F(MailcoveWindow, ShowsTheStoredProfileAndItsFolders) {
  TMainForm& window = Open();
  ASSERT_TRUE(shown);
  EXPECT_EQ(window.edProfile->text(), "Work");
  EXPECT_TRUE(window.edMailDir->text().endsWith("Profiles/cd34.work")) << window.edMailDir->text().toStdString();
  EXPECT_EQ(window.cbDestDir->currentText(), Home() + "/backup");
  EXPECT_TRUE(window.laInfo->text().contains('\n'));
  EXPECT_EQ(window.pcOptions->currentIndex(), 0);
}

// Checking encryption with no task gives mode 1, and a stored mode 3 is kept. Quitting writes the
// task, whose Encrypt key holds the mode.
TEST_F(MailcoveWindow, EncryptionStartsAtModeOneAndKeepsAStoredMode) {
  struct Case {
    int stored;  // 0: no task yet
    int expected;
  };
  for (const Case c : {Case{0, 1}, Case{3, 3}}) {
    // Removing the task each round lets case 0 start with no stored options.
    QFile::remove(TaskFile());
    if (c.stored) {
      sl::TMailBackupOptions options;
      options.DestDir = Home() + "/backup";
      options.EncryptFiles = true;
      options.CryptMode = c.stored;
      ASSERT_TRUE(sl::WriteMailBackupTask(TaskFile(), false, options));
    }
    TMainForm& window = Open();
    ASSERT_TRUE(shown);
    // Only the case with no task clicks, because in the stored case EncryptFiles already checks
    // the box.
    if (!c.stored) window.cbEncrypt->click();
    EXPECT_TRUE(window.cbEncrypt->isChecked());
    EXPECT_TRUE(window.cbFixedPwd->isEnabled());
    // The password button stays disabled until a fixed password is chosen.
    EXPECT_FALSE(window.btPassword->isEnabled());
    window.bbQuit->click();
    EXPECT_EQ(TaskInteger(TaskFile(), "Encrypt"), c.expected) << c.stored;
  }
}

// Ticking the fixed password opens the password dialog. Cancelling it leaves the box unchecked;
// confirming two matching entries checks it and stores the password in the options.
TEST_F(MailcoveWindow, FixedPasswordIsKeptOnlyWhenTheDialogIsConfirmed) {
  TMainForm& window = Open();
  window.cbEncrypt->click();
  {
    // The driver handles the one modal dialog the click opens; its scope ends once the click
    // returns.
    sltest::ModalDriver driver(Reject);
    window.cbFixedPwd->click();
    EXPECT_EQ(driver.Handled(), 1);
  }
  EXPECT_FALSE(window.cbFixedPwd->isChecked());
  EXPECT_FALSE(window.btPassword->isEnabled());

  sltest::ModalDriver driver([](QDialog* dialog) {
    auto* pwd = qobject_cast<sl::TNewPwdDialog*>(dialog);
    ASSERT_NE(pwd, nullptr);
    EXPECT_EQ(pwd->windowTitle(), "File encryption");
    pwd->FirstEntry()->setText("longsecret9");
    pwd->SecondEntry()->setText("longsecret9");
    pwd->accept();
  });
  window.cbFixedPwd->click();
  EXPECT_TRUE(window.cbFixedPwd->isChecked());
  EXPECT_TRUE(window.btPassword->isEnabled());
  EXPECT_EQ(window.Core().Options().CryptPwd, "longsecret9");
}

// With no backup folder the window asks for one while opening, and cancelling that dialog means it
// is never shown.
TEST_F(MailcoveWindow, CancellingTheDirectoryDialogWithoutBackupFolderClosesTheWindow) {
  settings.BackupDirectory.clear();
  sltest::ModalDriver driver([](QDialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Select destination directory");
    dialog->reject();
  });
  Open();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_FALSE(shown);
}

// A command line naming the absent profile "Gone" opens the selection of the two profiles;
// rejecting it closes the window.
TEST_F(MailcoveWindow, CancellingTheProfileSelectionClosesTheWindow) {
  sltest::ModalDriver driver([](QDialog* dialog) {
    auto* select = qobject_cast<TSelectProfileDialog*>(dialog);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->windowTitle(), "Multiple profiles found");
    EXPECT_EQ(select->lbProfiles->count(), 2);
    EXPECT_TRUE(select->gbInstallation->isHidden());  // a single installation
    dialog->reject();
  });
  Open({"Gone"});
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_FALSE(shown);
}

// With a Flatpak installation added, the selection dialog shows one radio button per installation.
// Switching lists that installation's profiles, and the choice is kept in the state, in the
// settings and on the next start.
TEST_F(MailcoveWindow, ProfileSelectionOffersTheInstallationsAndKeepsTheOneChosen) {
  MakeFlatpakProfile();
  TMainForm& window = Open();
  ASSERT_TRUE(shown);
  sltest::ModalDriver driver([](QDialog* dialog) {
    auto* select = qobject_cast<TSelectProfileDialog*>(dialog);
    ASSERT_NE(select, nullptr);
    ASSERT_TRUE(select->gbInstallation->isVisible());
    ASSERT_EQ(select->rbInstallations.size(), 2);
    EXPECT_EQ(select->rbInstallations[0]->text(), "Native: ~/.thunderbird");
    EXPECT_EQ(select->rbInstallations[1]->text(), "Flatpak: ~/.var/app/org.mozilla.Thunderbird/.thunderbird");
    EXPECT_TRUE(select->rbInstallations[0]->isChecked());
    EXPECT_EQ(select->Chosen(), "Work");
    select->rbInstallations[1]->click();
    ASSERT_EQ(select->lbProfiles->count(), 1);
    EXPECT_EQ(select->Chosen(), "Flat");
    select->accept();
  });
  window.btProfile->click();
  EXPECT_EQ(driver.Handled(), 1);
  // TbApp is the installation folder with a trailing slash.
  EXPECT_EQ(window.Core().State().TbApp, FlatpakDir() + "/");
  EXPECT_EQ(window.Core().State().MailDir, FlatpakDir() + "/xy.flat");
  EXPECT_TRUE(window.edMailDir->text().endsWith("xy.flat")) << window.edMailDir->text().toStdString();
  window.close();
  // Closing the window writes the chosen installation to the settings file.
  EXPECT_EQ(ReadMailcoveSettings(SettingsFile()).ThunderbirdDir, FlatpakDir() + "/");

  // The next start works on the installation chosen, with its profile.
  form = std::make_unique<TMainForm>(QStringList(), &messages, nullptr, &links);
  ASSERT_TRUE(form->FormShow());
  EXPECT_EQ(form->Core().State().MailProfile, "Flat");
  EXPECT_EQ(form->Core().State().MailDir, FlatpakDir() + "/xy.flat");
}

// InsertPlaceholder inserts at the caret set on the line edit. With the caret just after
// Home()+"/", "%date%" lands before "backup". "%volume%" is refused with a message and leaves the
// text unchanged.
TEST_F(MailcoveWindow, PlaceholderGoesToTheRememberedCaretButVolumeNeedsALabel) {
  TMainForm& window = Open();
  window.cbDestDir->lineEdit()->setCursorPosition(int((Home() + "/").size()));
  window.InsertPlaceholder("%date%");
  EXPECT_EQ(window.cbDestDir->currentText(), Home() + "/%date%backup");
  EXPECT_EQ(messages.Texts(), QStringList());

  window.InsertPlaceholder("%volume%");
  EXPECT_EQ(window.cbDestDir->currentText(), Home() + "/%date%backup");
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Texts()[0].contains(
      "Placeholder for volume name is only available for source directories on same drive!"));
}

TEST_F(MailcoveWindow, DelayFieldOnlyForTimedStatusChoices) {
  TMainForm& window = Open();
  window.show();
  // Status choices 0 to 4 in order; only the second and fourth show the wait field.
  const bool visible[] = {false, true, false, true, false};
  for (int i = 0; i < 5; ++i) {
    window.rbStatus[i]->click();
    EXPECT_EQ(window.pnWait->isVisibleTo(window.rgStatus), visible[i]) << i;
  }
}

// Cancelling the mail dialog unchecks the box and sets the mail mode to mmNone.
TEST_F(MailcoveWindow, SendMailCancelledUnchecksTheBox) {
  TMainForm& window = Open();
  sltest::ModalDriver driver(Reject);
  window.cbMail->click();
  EXPECT_EQ(driver.Handled(), 1);
  EXPECT_FALSE(window.cbMail->isChecked());
  EXPECT_EQ(window.Core().Options().MailMode, sl::mmNone);
}

// The /backupdir argument is ignored: the task keeps Home()/backup and elsewhere is never created.
// The engine gets the status choice as /prompt:error, the delay as /wait:9 and on-top as
// /status:ontop.
TEST_F(MailcoveWindow, StartBackupPassesTheWindowsStatusChoicesAndIgnoresBackupDir) {
  TMainForm& window = Open({"/backupdir:" + Home() + "/elsewhere"});
  window.rbStatus[stError]->click();
  window.spWait->setValue(9);
  window.cbOnTop->setChecked(true);
  window.bbStart->click();
  const QList<QJsonObject> runs = EngineRuns(record);
  ASSERT_EQ(runs.size(), 1);
  EXPECT_EQ(Arguments(runs[0]), QStringList({TaskFile(), "/startapp:mailcove", "/prompt:error", "/wait:9",
                                             "/status:ontop", "/hide", "/force"}));
  EXPECT_EQ(sl::TUnicodeIniFile::CreateForRead(TaskFile()).ReadString("Global", "Destination", ""),
            QString(Home() + "/backup"));
  EXPECT_FALSE(QFileInfo::exists(Home() + "/elsewhere"));
  EXPECT_TRUE(window.laResult->text().startsWith("Backup: done")) << window.laResult->text().toStdString();
  // The window is enabled again once the backup ends.
  EXPECT_TRUE(window.centralWidget()->isEnabled());
}

// A wizard result of 4 makes the window open the wizard again with retry set, and a result of 1
// ends it. A new task has index -1, and its arguments are the profile followed by /prompt:quiet
// /status:normal.
TEST_F(MailcoveWindow, ScheduledTaskAsksTheWizardAgainWhileTheAccountIsRefused) {
  TMainForm& window = Open();
  window.rbStatus[stQuiet]->click();
  links.results = {4, 1};
  window.bbTask->click();
  ASSERT_EQ(links.existing.size(), 1);
  EXPECT_EQ(links.existing[0], QStringList({"Scheduled task for mail profile: Work", "Work"}));
  ASSERT_EQ(links.wizards.size(), 2);
  EXPECT_EQ(links.wizards[0].index, -1);
  EXPECT_EQ(links.wizards[1].index, -1);
  EXPECT_EQ(links.wizards[0].task, "Work");
  EXPECT_EQ(links.wizards[0].arguments, "Work /prompt:quiet /status:normal");
  EXPECT_FALSE(links.wizards[0].retry);
  EXPECT_TRUE(links.wizards[1].retry);
  EXPECT_TRUE(QFileInfo::exists(TaskFile()));

  // Editing the task found: each retry edits the same task.
  links.existingAnswer = 2;
  links.results = {4, 1};
  window.bbTask->click();
  ASSERT_EQ(links.wizards.size(), 4);
  EXPECT_EQ(links.wizards[2].index, 2);
  EXPECT_EQ(links.wizards[3].index, 2);
  EXPECT_TRUE(links.wizards[3].retry);
  // Run, Remove or Cancel: nothing more.
  links.existingAnswer = -1;
  window.bbTask->click();
  EXPECT_EQ(links.wizards.size(), 4);

  // When the service is unavailable, its text is shown and no wizard opens.
  links.unavailable = "no service";
  window.bbTask->click();
  EXPECT_EQ(links.wizards.size(), 4);
  EXPECT_EQ(messages.Texts().last(), "no service");
}

// The task of the profile on the task service, made by the real wizard, then found again
// and run, left alone, edited and removed.
TEST_F(MailcoveWindow, ScheduledTaskOfTheProfileIsFoundAgainAndRunEditedOrRemoved) {
  // The executable path given here is what the saved task's action must run.
  sltest::FakeSystemInfo system;
  system.executablePath = "/opt/sl/mailcove";
  system.computerName = "host";
  // Records the service commands the window issues, so the Run choice can be checked.
  sltest::FakeTaskActivation activation;
  std::unique_ptr<sl::TWinTaskScheduler> scheduler;
  // Connects to the task service the window also uses, so the test can list what the wizard saved.
  ASSERT_EQ(sl::ConnectTaskScheduler(scheduler), 0);
  // Refreshes the task folder and returns the task names it holds.
  const auto tasks = [&scheduler] {
    scheduler->Refresh();
    QStringList names;
    for (int i = 0; i < scheduler->TaskFolder()->TaskCount(); ++i)
      names.append(scheduler->TaskFolder()->GetTask(i)->TaskName());
    return names;
  };
  // Set before Open; with it, the task button opens the TTaskScheduleDialog driven below rather
  // than the scripted wizard calls in links.
  schedulerWindows = true;
  TMainForm& window = Open();
  ASSERT_TRUE(shown);
  window.rbStatus[stError]->click();
  window.spWait->setValue(7);

  // None yet: the wizard makes a new one, saved on its last page.
  {
    sltest::ModalDriver driver([](QDialog* dialog) {
      auto* wizard = qobject_cast<sl::TTaskScheduleDialog*>(dialog);
      ASSERT_NE(wizard, nullptr);
      EXPECT_EQ(wizard->laTrigger->text(), "New schedule");
      // Two Next clicks move through the pages, and the last one saves the new task.
      wizard->NextClick();
      wizard->NextClick();
    });
    window.bbTask->click();
    EXPECT_EQ(driver.Handled(), 1);
  }
  // The task is named "Mailcove-" plus the profile.
  ASSERT_EQ(tasks(), QStringList{"Mailcove-Work"});
  const sl::TWinTask& saved = scheduler->TaskFolder()->GetTask(0)->Definition();
  EXPECT_EQ(saved.UserData(), "Mailcove-Work");
  EXPECT_EQ(saved.GetAction(0)->ApplicationPath(), "/opt/sl/mailcove");
  // The action's arguments come from the status choices: /prompt:error with /wait:7.
  EXPECT_EQ(saved.GetAction(0)->Arguments(), "Work /prompt:error /wait:7 /status:normal");
  EXPECT_TRUE(QFileInfo::exists(TaskFile()));
  EXPECT_EQ(messages.Texts(), QStringList());

  // Found again: Run starts it, Cancel leaves it, Edit opens it in the wizard, Remove deletes it.
  messages.choices = {0, -1, 1, 2};
  window.bbTask->click();
  ASSERT_EQ(messages.Texts().size(), 1);
  EXPECT_TRUE(messages.Texts()[0].startsWith("Status: ")) << messages.Texts()[0].toStdString();
  // The unit name escapes the task's '-' as \x2d, the systemd unit-name escape.
  EXPECT_TRUE(activation.calls.contains("start stowline-task-Mailcove\\x2dWork.service"))
      << activation.calls.join('|').toStdString();
  window.bbTask->click();
  EXPECT_EQ(tasks(), QStringList{"Mailcove-Work"});
  {
    sltest::ModalDriver driver([](QDialog* dialog) {
      auto* wizard = qobject_cast<sl::TTaskScheduleDialog*>(dialog);
      ASSERT_NE(wizard, nullptr);
      // Edit opens the saved task, so the wizard shows its schedule rather than "New schedule".
      EXPECT_EQ(wizard->laTrigger->text(), "1st Schedule");
      wizard->reject();
    });
    window.bbTask->click();
    EXPECT_EQ(driver.Handled(), 1);
  }
  EXPECT_EQ(tasks(), QStringList{"Mailcove-Work"});
  window.bbTask->click();
  EXPECT_EQ(tasks(), QStringList());
  EXPECT_EQ(messages.Texts().size(), 4);  // the four choices, nothing else
  // The window is destroyed while the local scheduler and the fakes still exist.
  form.reset();
}

// The launcher is named after the profile, and its Exec line starts mailcove for Work with /force.
// desktop-file-validate checks the written file.
TEST_F(MailcoveWindow, DesktopLauncherStartsMailcoveForTheProfileWithForce) {
  TMainForm& window = Open();
  launchers.folder = Home() + "/Desktop";
  links.iconOptions = "/prompt:quiet /status:normal /force";
  window.bbShortcut->click();
  ASSERT_EQ(links.icons.size(), 1);
  EXPECT_EQ(links.icons[0][2], "Backup tb-Work");
  EXPECT_EQ(links.icons[0][3], "Thunderbird mail backup: Work");
  const QString file = Home() + "/Desktop/Backup tb-Work.desktop";
  ASSERT_TRUE(launchers.files.contains(file));
  // Element 0 of the Exec arguments is the program; the rest are parsed back as a mailcove command
  // line.
  const QStringList exec = sltest::ExecArguments(QString::fromUtf8(launchers.files[file]));
  ASSERT_GE(exec.size(), 2);
  const TMailcoveCommandLine line = ParseMailcoveCommandLine(exec.mid(1));
  EXPECT_EQ(line.Profile, "Work");
  EXPECT_TRUE(line.Force);
  EXPECT_EQ(launchers.notified, 1);

  // launchers.files holds the launcher's bytes, so they are written to a temporary file for the
  // validator to read.
  QTemporaryDir folder;
  const QString copy = folder.path() + "/launcher.desktop";
  sltest::WriteFile(copy, launchers.files[file]);
  QProcess validate;
  validate.start("desktop-file-validate", {copy});
  // Waits up to 30 seconds for the validator.
  ASSERT_TRUE(validate.waitForFinished(30000));
  EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

  // A second one replaces the first only when the user agrees.
  window.bbShortcut->click();
  EXPECT_TRUE(messages.Texts().last().contains("Replace existing desktop shortcut \"Backup tb-Work\"?"));
  // The second click asks about replacing the launcher, and notified is unchanged afterwards.
  EXPECT_EQ(launchers.notified, 1);
}

TEST_F(MailcoveWindow, ShowLogOpensTheViewerOnTheTasksLogOrSaysItIsMissing) {
  TMainForm& window = Open();
  // Saving the task first gives GetTaskLogName a file to derive the log path from.
  ASSERT_TRUE(window.Core().SaveBackupTask());
  const QString log = sl::GetTaskLogName(TaskFile());
  ASSERT_FALSE(log.isEmpty());
  window.bbLog->click();
  EXPECT_EQ(messages.Texts(), QStringList{"Log file not found: " + log});

  sltest::WriteFile(log, "Stowline - backup of tb-Work\n  *** Error copying Inbox\nDone\n");
  sltest::ModalDriver driver([](QDialog* dialog) {
    auto* viewer = qobject_cast<sl::TShowTextDialog*>(dialog);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->windowTitle().startsWith("mailcove - Show log file")) << viewer->windowTitle().toStdString();
    EXPECT_TRUE(viewer->Memo()->toPlainText().contains("  *** Error copying Inbox"));
    // Both navigation buttons of the viewer are shown for this log.
    EXPECT_FALSE(viewer->Button(sl::TShowTextDialog::btNextError)->isHidden());
    EXPECT_FALSE(viewer->Button(sl::TShowTextDialog::btNextSection)->isHidden());
    dialog->reject();
  });
  window.bbLog->click();
  EXPECT_EQ(driver.Handled(), 1);
  // The viewer adds no message, so only the earlier "not found" text remains.
  EXPECT_EQ(messages.Texts().size(), 1);
}

// The cases share one window, so edits add up. The first adds "lock" to the files; the second,
// cancelled, leaves the types as they were; the third adds "*.tmp". Closing stores the result.
TEST_F(MailcoveWindow, ExclusionListsAreEditedInTheListDialogAndStored) {
  settings.ExcludedFiles = "a.txt";
  settings.ExcludedTypes = "*.bak";
  struct Case {
    bool types;
    QString title;
    bool confirmed;
    QString files, types_;  // stored afterwards
  };
  const Case cases[] = {
      {false, "Edit list of files to be excluded", true, "a.txt,lock", "*.bak"},
      {true, "Edit list of file types to be excluded", false, "a.txt,lock", "*.bak"},
      {true, "Edit list of file types to be excluded", true, "a.txt,lock", "*.bak,*.tmp"},
  };
  TMainForm& window = Open();
  for (const Case& c : cases) {
    // c is captured by reference, which holds because the handler runs during the click in the
    // same iteration.
    sltest::ModalDriver driver([&c](QDialog* dialog) {
      auto* list = qobject_cast<sl::TSelectFromListDialog*>(dialog);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->windowTitle(), c.title);
      QStringList labels;
      for (const QLabel* label : list->findChildren<QLabel*>())
        if (label->isVisible()) labels << label->text();
      EXPECT_TRUE(labels.contains("Filter expressions:")) << labels.join('|').toStdString();
      // Each list opens with only its one stored entry.
      EXPECT_EQ(list->List()->count(), 1);
      list->AddEntry(c.types ? "*.tmp" : "lock");
      if (c.confirmed)
        list->done(sl::mrOk);
      else
        list->reject();
    });
    (c.types ? window.btExclTypes : window.btExclFiles)->click();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(window.Core().Options().ExcludedFiles, c.files) << c.title.toStdString();
    EXPECT_EQ(window.Core().Options().ExcludedTypes, c.types_) << c.title.toStdString();
  }
  window.close();
  const TMailcoveSettings stored = ReadMailcoveSettings(SettingsFile());
  EXPECT_EQ(stored.ExcludedFiles, "a.txt,lock");
  EXPECT_EQ(stored.ExcludedTypes, "*.bak,*.tmp");
}

// F11 shows one hint naming the focused control. The wait field shares its description with the
// status choices.
TEST_F(MailcoveWindow, F11DescribesTheFocusedControl) {
  TMainForm& window = Open();
  window.show();
  window.activateWindow();
  // Focus only moves within an active window, so the test waits for activation first.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  struct Case {
    int page;
    QWidget* control;
    QString description;
  };
  const Case cases[] = {
      {0, window.edProfile, "Mail profile"},
      {0, window.cbDestDir, "Backup directory"},
      {0, window.btProfile, "Select Thunderbird profile"},
      {0, window.cbCalendar, "Include calendar data"},
      {1, window.rbStatus[stWait], "Status window"},
      {1, window.spWait, "Status window"},
      {1, window.cbLog, "Log file"},
  };
  for (const Case& c : cases) {
    window.pcOptions->setCurrentIndex(c.page);
    // Checking the delay choice each round keeps spWait shown so it can take focus.
    window.rbStatus[stDelay]->setChecked(true);
    c.control->setFocus();
    // Processes pending events so the focus change has landed before focusWidget is checked.
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), c.control) << c.description.toStdString();
    messages.shown.clear();
    QTest::keyClick(c.control, Qt::Key_F11);
    ASSERT_EQ(messages.shown.size(), 1) << c.description.toStdString();
    EXPECT_EQ(messages.shown[0].type, sl::mtHint);
    EXPECT_EQ(messages.shown[0].text, c.description);
  }
}

// The stored mail settings fill the mail dialog. OK with "Always" keeps the box checked with
// mmAlways; "Never" unchecks it with mmNone. The subject is stored in both cases.
TEST_F(MailcoveWindow, SendMailConfirmedKeepsTheBoxAndStoresTheMailSettings) {
  sl::TMailBackupOptions stored;
  stored.DestDir = Home() + "/backup";
  stored.MailData.SMTP = "smtp.example.test";
  stored.MailData.Username = "me";
  stored.MailData.Sender = "me@example.test";
  stored.MailData.Recipients = "you@example.test";
  // The task folder must exist before WriteMailBackupTask creates the file.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(TaskFile()).path()));
  struct Case {
    bool never;  // "Never" chosen in the dialog before OK
    bool checked;
    sl::TMailMode mode;
  };
  for (const Case c : {Case{false, true, sl::mmAlways}, Case{true, false, sl::mmNone}}) {
    // Rewritten each round so the second case starts from the same stored options, not from what
    // the first saved.
    ASSERT_TRUE(sl::WriteMailBackupTask(TaskFile(), false, stored));  // mail settings, no mail yet
    TMainForm& window = Open();
    ASSERT_TRUE(shown);
    ASSERT_FALSE(window.cbMail->isChecked());
    sltest::ModalDriver driver([&c](QDialog* dialog) {
      auto* mail = qobject_cast<sl::bumaildlg::TMailDialog*>(dialog);
      ASSERT_NE(mail, nullptr);
      EXPECT_TRUE(mail->rbAlways->isChecked());
      EXPECT_EQ(mail->cbServer->Text(), "smtp.example.test");
      if (c.never) mail->rbNever->setChecked(true);
      mail->cbSubject->setEditText("Backup of %task%");
      mail->bbOk->click();
    });
    window.cbMail->click();
    EXPECT_EQ(driver.Handled(), 1);
    EXPECT_EQ(window.cbMail->isChecked(), c.checked) << c.never;
    EXPECT_EQ(window.Core().Options().MailMode, c.mode) << c.never;
    window.bbQuit->click();
    sl::TMailBackupOptions read;
    sl::ReadMailBackupTask(TaskFile(), read);
    EXPECT_EQ(read.MailMode, c.mode) << c.never;
    EXPECT_EQ(read.MailData.Subject, "Backup of %task%") << c.never;
    EXPECT_EQ(read.MailData.SMTP, "smtp.example.test");
  }
}

// Chooses folder in the directory dialog and confirms it.
void ChooseFolder(QDialog* dialog, const QString& folder) {
  auto* directories = qobject_cast<sl::TShellDirDialog*>(dialog);
  ASSERT_NE(directories, nullptr);
  directories->NavigateTo(folder);
  directories->Confirm();
}

// The first dialog's "Other directory" button opens the directory dialog, which picks the empty
// folder other. No clearing question follows, the run succeeds, and Yes to the adjustment makes
// other the mail folder.
TEST_F(MailcoveWindow, RestoreIntoAnEmptyOtherFolderThenOffersTheAdjustment) {
  settings.MailProfile = "default-release";
  const QString profile = NativeDir() + "/Profiles/ab12.default-release";
  MakeProfileFolder(Home() + "/backup/Drv" + profile);
  WriteProfileMap(Home() + "/backup", "default-release", profile);
  const QString other = Home() + "/restored";
  QDir().mkpath(other);
  messages.answers = {sl::mrYes};  // adjust the profile
  TMainForm& window = Open();
  ASSERT_TRUE(shown);
  // The handlers serve the modal dialogs in the order they open.
  sltest::ModalDriver driver({[](QDialog* dialog) {
                                auto* choice = qobject_cast<sl::TSelectDialog*>(dialog);
                                ASSERT_NE(choice, nullptr);
                                ASSERT_GE(choice->Buttons().size(), 1);
                                // The mnemonic '&' is removed before comparing the label.
                                EXPECT_EQ(choice->Buttons()[0]->text().remove(u'&'), "Other directory");
                                choice->Buttons()[0]->click();
                              },
                              [other](QDialog* dialog) { ChooseFolder(dialog, other); }});
  window.bbRestore->click();
  EXPECT_EQ(driver.Handled(), 2);
  EXPECT_EQ(messages.Texts(), QStringList{"Adjust Thunderbird profile?"});
  EXPECT_EQ(EngineRuns(record).size(), 1);
  EXPECT_EQ(window.Core().State().MailDir, other);
  EXPECT_TRUE(window.laResult->text().startsWith("Restore: done")) << window.laResult->text().toStdString();
}

TEST_F(MailcoveWindow, MoveThroughTheDirectoryDialogEndsWithTheMessage) {
  const QString target = Home() + "/moved";
  QDir().mkpath(target);
  messages.answers = {sl::mrYes};
  TMainForm& window = Open();
  ASSERT_TRUE(shown);
  sltest::ModalDriver driver([target](QDialog* dialog) { ChooseFolder(dialog, target); });
  window.bbMove->click();
  EXPECT_EQ(driver.Handled(), 1);
  // The first message is the one answered with Yes; the second reports where the data went.
  EXPECT_EQ(messages.Texts().value(1), "Mail data successfully moved to:\n\"" + target + "\"");
  EXPECT_EQ(window.Core().State().MailDir, target);
  EXPECT_TRUE(window.edMailDir->text().endsWith("moved")) << window.edMailDir->text().toStdString();
}

// Up stops at the folder passed to Prepare, and its button starts disabled there. Prepare on a
// missing folder returns false with a message.
TEST_F(MailcoveWindow, ShowFilesGoesUpOnlyToItsStartFolder) {
  const QString start = Home() + "/files";
  QDir().mkpath(start + "/sub/deeper");
  TShowFilesDialog dialog;
  ASSERT_TRUE(dialog.Prepare("Mail profile: Work", start, &messages));
  EXPECT_EQ(dialog.windowTitle(), "Mail profile: Work");
  EXPECT_FALSE(dialog.btUp->isEnabled());
  dialog.ShowFolder(start + "/sub/deeper");
  dialog.UpClick();
  EXPECT_EQ(dialog.Folder(), start + "/sub");
  dialog.UpClick();
  EXPECT_EQ(dialog.Folder(), start);
  dialog.UpClick();
  EXPECT_EQ(dialog.Folder(), start);

  EXPECT_FALSE(dialog.Prepare("", Home() + "/missing", &messages));
  EXPECT_EQ(messages.Texts().last(), "Directory not found:\n" + Home() + "/missing!");
}

}  // namespace
