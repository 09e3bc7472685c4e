// Pictures of the shared windows of mail, passwords and the log viewer, in the light and
// the dark style, written as PNG files below the build tree for review.
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/PasswordDialogs.h"
#include "common/ui/ShowTextDialog.h"
#include "common/ui/StatusWindow.h"
#include "common/ui/Style.h"
#include "mail/mMailer10.h"
#include "mail/ui/BuMailDlg.h"
#include "mail/ui/MailDlg.h"
#include "mail/ui/MailTestDialog.h"
#include "support/Screenshots.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

using sltest::ShotFolder;

// Shows the widget, checks that its layout is not squeezed, writes the PNG and hides the widget
// again, so each picture holds one window.
void Save(QWidget* widget, const QString& name) {
  // The offscreen screen is small; a desktop gives a window the size it asks for.
  if (!widget->testAttribute(Qt::WA_Resized)) widget->resize(widget->sizeHint());
  widget->show();
  // Nothing may be squeezed below what its layout needs.
  EXPECT_GE(widget->width(), widget->minimumSizeHint().width()) << name.toStdString();
  EXPECT_GE(widget->height(), widget->minimumSizeHint().height()) << name.toStdString();
  // The file name carries the style suffix given by Shoot, and the test checks those names
  // afterwards.
  sltest::SaveScreenshot(widget, name);
  widget->hide();
}

// Sample log with two sections that start with "Stowline -" and one error line starting with "
// *** ". These match the SectText and ErrText that the viewer below uses for its section and error
// navigation.
const char* const kEngineLog =
    "Stowline - Backup \"Thunderbird default profile\" started 2026-12-10 20:00:04\n"
    "  Destination: /media/backup/Mail/default-release\n"
    "  Copying /home/anna/.thunderbird/default-release/prefs.js\n"
    "  Copying /home/anna/.thunderbird/default-release/abook.sqlite\n"
    "  *** Error: cannot open \"global-messages-db.sqlite\" (file is locked)\n"
    "  Copying /home/anna/.thunderbird/default-release/ImapMail/imap.example.org/INBOX\n"
    "  412 files copied, 1 error\n"
    "Stowline - Backup \"Thunderbird default profile\" started 2026-12-11 20:00:03\n"
    "  Destination: /media/backup/Mail/default-release\n"
    "  413 files copied without errors\n";

// Builds each shared window with sample data and saves it under a name ending in the given style;
// the calling test switches the global style between the two runs.
void Shoot(const QString& style) {
  sl::TmMailer mailer;
  {
    // Each window lives in its own scope, so it is destroyed before the next one is built.
    sl::bumaildlg::TMailDialog dialog;
    sl::TMailData data;
    data.SMTP = "smtp.example.org";
    data.Port = 587;
    data.SecureMode = sl::stRequired;
    data.Username = "anna@example.org";
    data.Password = "correct horse";
    data.Sender = "Backup of Anna's mail";
    data.ReplyTo = "anna@example.org";
    data.Recipients = "anna@example.org,#it-desk@example.org,*old-address@example.org";
    data.Subject = "Mail backup %status% on %computername%";
    data.Attachments = "/home/anna/Documents/restore-notes.txt";
    data.LogMode = sl::kAttachLogOnError;
    data.ZipMode = sl::zmEncrypt;
    dialog.Prepare(mailer, "Backup: Thunderbird profile \"default-release\"", sl::mmAlways, data);
    Save(&dialog, "mail-settings-mailcove-" + style + ".png");
  }
  {
    sl::maildlg::TMailDialog dialog;
    sl::TStarterMailData data;
    data.SMTP = "mail.example.org";
    data.Port = 465;
    data.SecureMode = sl::stImplicit;
    data.Username = "starter";
    data.Password = "s3cret";
    data.Sender = "hopstart@example.org";
    data.Recipients = "ops@example.org, anna@example.org";
    data.Subject = "Hopstart: errors in group %taskname%";
    data.WriteLog = true;
    data.Enabled = true;
    dialog.Prepare("Send a mail when a group fails", true, data);
    Save(&dialog, "mail-settings-hopstart-" + style + ".png");
  }
  // Both result dialogs point at this one small log file.
  const QString log = WriteFile("SlSmtp.log", "Stat: Connecting to smtp.example.org:587.\n");
  {
    sl::bumaildlg::TMailTestDialog result;
    result.Prepare("Mail notifications were sent to:\nanna@example.org, it-desk@example.org", log, sl::mtInformation);
    Save(&result, "mail-delivery-success-" + style + ".png");
    // Prepare is called again on the same dialog, replacing the text and icon for the failure
    // picture.
    result.Prepare(
        "Error during mail delivery (SMTP: smtp.example.org:587)\n"
        " - Could not deliver mail to old-address@example.org!",
        log, sl::mtError);
    Save(&result, "mail-delivery-failure-" + style + ".png");
  }
  {
    sl::TShowTextDialog viewer;
    sl::TShowTextArgs args;
    args.Title = "Mailcove - Show log file";
    args.FileName = WriteFile("Mail-default-release.log", kEngineLog);
    args.Buttons = 253;
    args.DlgType = sl::dtModeless;
    args.SectText = "Stowline -";
    args.ErrText = "  *** ";
    args.PrevSectHint = "Previous section";
    args.NextSectHint = "Next section";
    args.PrevErrHint = "Previous error";
    args.NextErrHint = "Next error";
    viewer.Execute(args);
    viewer.resize(900, 420);
    // Block 4 is the fifth line, the error line, so the picture shows it selected.
    QTextCursor line(viewer.Memo()->document()->findBlockByNumber(4));
    line.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    viewer.Memo()->setTextCursor(line);
    Save(&viewer, "text-viewer-" + style + ".png");
  }
  {
    sl::TNewPwdDialog dialog;
    dialog.Prepare("E-Mail configuration", 8, true);
    dialog.FirstEntry()->setText("Abc12345");
    dialog.SecondEntry()->setText("Abc12345");
    // The bar value is pinned here, so a change in how quality is rated shows up both in this
    // check and in the picture.
    EXPECT_EQ(dialog.QualityBar()->Quality(), 51);
    Save(&dialog, "new-password-" + style + ".png");
  }
  {
    sl::TPasswordDialog dialog;
    dialog.Prepare("Run as another user", "Password of the account\n\"backup-operator\":");
    dialog.Entry()->setText("secret");
    Save(&dialog, "password-" + style + ".png");
  }
  {
    sl::TStatusWindow status;
    status.ShowStatus("Checking mail settings", "Sending mail");
    Save(&status, "status-window-" + style + ".png");
    // The status window is closed after its picture, before the next style is shot.
    status.CloseStatus();
  }
}

// The scripted messages stand in for real message boxes during both runs. The dark style and the
// messages are reset before checking that all sixteen files, eight windows times two styles,
// exist.
TEST(Screenshots, MailPasswordAndViewerWindows) {
  sltest::ScriptedUserMessages messages;
  sl::SetWindowMessages(&messages);
  Shoot("light");
  sl::SetDarkStyle(true);
  Shoot("dark");
  // The light style is restored so that later tests in the same process do not run dark.
  sl::SetDarkStyle(false);
  sl::SetWindowMessages(nullptr);
  for (const char* name : {"mail-settings-mailcove", "mail-settings-hopstart", "mail-delivery-success",
                           "mail-delivery-failure", "text-viewer", "new-password", "password", "status-window"})
    for (const char* style : {"light", "dark"})
      EXPECT_TRUE(QFileInfo::exists(ShotFolder() + "/" + name + "-" + style + ".png")) << name << style;
}

}  // namespace
