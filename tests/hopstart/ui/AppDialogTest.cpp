// The application starter driven from the main window: which password is asked, what is
// started as whom, the checks that keep the dialog open, its file dialogs and its settings.
#include "WindowFixture.h"

#include "common/IniFileUtils.h"
#include "common/ui/HistoryCombo.h"
#include "hopstart/ui/AppDialog.h"
#include "support/ModalDriver.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace hopstart;
using namespace sltest;

namespace {

using AppStarterWindow = WindowFixture;

// Writes a shell script that exits with 0 and lets only its owner run it, so the starter finds a
// real executable. It returns the path WriteFile gave.
QString Program(const QString& relative) {
  const QString file = WriteFile(relative, "#!/bin/sh\nexit 0\n");
  QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return file;
}

// Acts on the application starter once it is up.
ModalDriver Drive(std::function<void(TAppDialog*)> act) {
  // The callback runs once the starter's modal dialog is up. If the dialog is not a TAppDialog,
  // the ASSERT leaves only the lambda, so act is skipped and the failure is recorded.
  return ModalDriver([act](QDialog* dialog) {
    auto* starter = qobject_cast<TAppDialog*>(dialog);
    ASSERT_NE(starter, nullptr);
    act(starter);
  });
}

// The starter asks for a password only when the account typed differs from the group's account.
// Otherwise it uses the group's fixed password.
TEST_F(AppStarterWindow, PasswordOnlyWhenUnknownOrForAnotherAccount) {
  AddGroup("Daily", {"a"});  // user "backup" with a fixed password
  const QString manager = Program("bin/my files");
  const QString app = Program("opt/an app/run");
  const struct {
    const char* name;
    QString account;        // typed into the dialog; empty: the group's
    QString text;           // application text; empty: the file manager
    QStringList passwords;  // scripted answers
    QString asked;          // the question, empty: none
    QString startedAs, password;
    QStringList arguments;
  } cases[] = {
      {"same account, fixed password", "", "", {}, "", "backup", "pw-Daily", {manager}},
      {"changed account", "Other", "", {"pw-other"}, "Password for user: Other", "Other", "pw-other", {manager}},
      {"quoted path with arguments",
       "",
       "\"" + app + "\" --flag \"two words\"",
       {},
       "",
       "backup",
       "pw-Daily",
       {app, "--flag", "two words"}},
  };
  TMainForm& window = Open();
  for (const auto& c : cases) {
    messages.shown.clear();
    messages.passwordCaptions.clear();
    // Scripted answers to password questions, taken in order; an empty list means no question may
    // be answered.
    messages.passwords = {c.passwords.begin(), c.passwords.end()};
    logon.calls.clear();
    ModalDriver driver = Drive([&](TAppDialog* dialog) {
      // The account field starts filled with the group's user each time the dialog opens.
      EXPECT_EQ(dialog->edAccount->text(), "backup");
      if (!c.account.isEmpty()) dialog->edAccount->setText(c.account);
      dialog->edFileMgr->setText(manager);
      // An empty application text means the case starts the file manager instead of an
      // application.
      if (c.text.isEmpty()) {
        dialog->bbStartFileMgr->click();
      } else {
        dialog->cbApp->SetText(c.text);
        dialog->bbStartApp->click();
      }
    });
    // Opens the modal starter; the driver acts inside it, and the click returns once the dialog
    // has closed.
    window.bbStartApp->click();
    // Only the changed-account case may ask, and it asks once with the caption naming the typed
    // user.
    EXPECT_EQ(messages.passwordCaptions, c.asked.isEmpty() ? QStringList() : QStringList{c.asked}) << c.name;
    ASSERT_EQ(logon.calls.size(), 1) << c.name;
    EXPECT_EQ(logon.calls[0].account.user, c.startedAs) << c.name;
    EXPECT_EQ(logon.calls[0].password, c.password) << c.name;
    // The quoted path with its arguments is split into program and arguments: the quotes are
    // removed and "two words" stays one argument.
    EXPECT_EQ(logon.calls[0].arguments, c.arguments) << c.name;
  }
}

// A file manager or application that does not exist must give a message and leave the dialog open
// with what was typed.
TEST_F(AppStarterWindow, AMissingProgramKeepsTheDialogOpen) {
  AddGroup("Daily", {"a"});
  const QString manager = Program("bin/files");
  TMainForm& window = Open();
  ModalDriver driver = Drive([&](TAppDialog* dialog) {
    dialog->edFileMgr->setText(HomeFolder() + "/bin/none");
    dialog->bbStartFileMgr->click();
    EXPECT_TRUE(dialog->isVisible());
    dialog->cbApp->SetText("\"" + HomeFolder() + "/bin/no app\" --x");
    dialog->bbStartApp->click();
    EXPECT_TRUE(dialog->isVisible());
    // Closing ends the modal loop, so the click on the main window's button can return.
    dialog->CloseBtn->click();
  });
  window.bbStartApp->click();
  // One message per failed start, in the order of the clicks.
  EXPECT_EQ(messages.Texts(), QStringList({"Please specify a file manager!", "Please specify an application!"}));
  EXPECT_TRUE(logon.calls.isEmpty());
  // The main window keeps the same dialog object, so the field still holds the path that failed
  // after the dialog closed.
  EXPECT_EQ(window.AppDialog().edFileMgr->text(), HomeFolder() + "/bin/none") << "the dialog keeps its fields";
}

// Chooses a program through the dialog's file selector and starts it. Then it checks the
// selector's start folder and what is saved when the window closes and read when it opens again.
TEST_F(AppStarterWindow, SelectingProgramsAndTheSettingsAtProgramEnd) {
  AddGroup("Daily", {"a"});
  const QString manager = Program("bin/files");
  const QString app = Program("apps/editor");
  TMainForm& window = Open();
  // QPointer becomes null if the dialog is destroyed, so later steps do not reach a deleted
  // object.
  QPointer<TAppDialog> starter;
  // The driver handles modal dialogs in the order they open: first the starter, then the file
  // dialog it opens.
  ModalDriver driver({
      [&](QDialog* dialog) {
        starter = qobject_cast<TAppDialog*>(dialog);
        starter->edFileMgr->setText(manager);
        // The file dialogs are modal too: opened once this step has returned.
        QTimer::singleShot(0, starter, [&] { starter->bbSelApp->click(); });
      },
      [&](QDialog* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), "Select application");
        // With no application chosen yet, the selector opens in the program's folder.
        EXPECT_EQ(files->directory().absolutePath(), QDir::cleanPath(window.Core().ProgPath())) << "no path yet";
        EXPECT_EQ(files->nameFilters(), QStringList({"Programs (*)", "all (*)"}));
        // The selector lists only executables, apart from its name filters.
        EXPECT_TRUE(files->filter() & QDir::Executable);
        files->selectFile(app);
        // Calling accept through the QDialog base still reaches the file dialog's override by
        // virtual dispatch, which takes over the selected file.
        static_cast<QDialog*>(files)->accept();
        // Queued so the start happens after the file dialog's modal loop has ended and control is
        // back in the starter.
        QTimer::singleShot(0, starter, [&] { starter->bbStartApp->click(); });
      },
  });
  window.bbStartApp->click();
  ASSERT_EQ(driver.Handled(), 2);
  ASSERT_EQ(logon.calls.size(), 1);
  EXPECT_EQ(logon.calls[0].arguments, QStringList{app});

  // Second opening: the file-manager selector must start in the folder of the manager chosen
  // before.
  ModalDriver folder({
      [&](QDialog*) { QTimer::singleShot(0, starter, [&] { starter->bbSelFileMgr->click(); }); },
      [&](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Select file manager");
        EXPECT_EQ(static_cast<QFileDialog*>(dialog)->directory().absolutePath(), QFileInfo(manager).absolutePath());
        dialog->reject();
        QTimer::singleShot(0, starter, [&] { starter->CloseBtn->click(); });
      },
  });
  window.bbStartApp->click();
  ASSERT_EQ(folder.Handled(), 2);

  // Closing the window writes the starter's settings: file manager, application, its history entry
  // App0, and the width.
  window.close();
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(IniFile());
  EXPECT_EQ(ini.ReadString("Applications", "FileManager"), manager);
  EXPECT_EQ(ini.ReadString("Applications", "Application"), app);
  EXPECT_EQ(ini.ReadString("Applications", "App0"), app);
  EXPECT_TRUE(ini.ValueExists("Applications", "Width"));
  // Saving the Applications section leaves the group sections as they were.
  EXPECT_EQ(ini.ReadString("Task00", "Description"), "Daily") << "the groups stay";

  TMainForm& reopened = Open();
  // Prepare fills the fields again from the saved settings; history holds one entry because one
  // application was started.
  reopened.AppDialog().Prepare("backup");
  EXPECT_EQ(reopened.AppDialog().edFileMgr->text(), manager);
  EXPECT_EQ(reopened.AppDialog().cbApp->Text(), app);
  EXPECT_EQ(reopened.AppDialog().cbApp->count(), 1);
}

}  // namespace
