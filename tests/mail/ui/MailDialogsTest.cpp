// The mail settings dialogs of Mailcove and Hopstart, and the test mail sent to a real
// SMTP server on 127.0.0.1.
#include "mail/ui/BuMailDlg.h"
#include "mail/ui/MailDlg.h"
#include "mail/ui/MailTestDialog.h"

#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/PasswordDialogs.h"
#include "common/ui/PlaceHolderDialog.h"
#include "common/ui/StatusWindow.h"
#include "mail/MailTestSupport.h"
#include "mail/mMailer10.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace sltest;
using sl::bumaildlg::TMailDialog;

namespace {

struct Messages {
  Messages() { sl::SetWindowMessages(&fake); }
  ~Messages() { sl::SetWindowMessages(nullptr); }
  sltest::ScriptedUserMessages fake;
};

// Program information as a main window sets it, put back afterwards.
struct ProgramSetup {
  ProgramSetup() : saved(sl::ProgramInfo()) {
    sl::TProgramInfo& info = sl::ProgramInfoForUpdate();
    info.SettingsPath = MakeFolder("settings") + "/";
    info.EngineIniFile = info.SettingsPath + "Stowline.ini";
    info.EngineLogDir = MakeFolder("logs") + "/";
    info.VersionInfo.InternalName = "Mailcove";
    info.VersionInfo.Version = "4.6.2";
    info.VersionInfo.Comments = "Version 4.6.2";
  }
  ~ProgramSetup() { sl::ProgramInfoForUpdate() = saved; }
  sl::TProgramInfo saved;
};

// Runs action after the driver's step has returned, so that the modal dialogs it opens
// reach the driver too: a timer does not fire again while its own slot runs.
void Later(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// The field the window's focus is on (or returns to once the window is active again).
bool Focused(QWidget* field) {
  QWidget* focus = field->window()->focusWidget();
  return focus && (focus == field || field->isAncestorOf(focus));
}

QStringList Rows(QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

sl::TMailData Record() {
  sl::TMailData data;
  data.SMTP = "smtp.example.test";
  data.Port = 587;
  data.Username = "tester";
  data.Password = "pass word";
  data.Sender = "Backup Robot";
  data.ReplyTo = "robot@example.test";
  data.Recipients = "a@example.test,#b@example.test,*c@example.test";
  data.Subject = "Backup %status%";
  data.Attachments = "/tmp/one.txt,/tmp/two.txt";
  data.LogMode = sl::kAttachLogOnError;
  data.ZipMode = sl::zmYes;
  return data;
}

// Prepare must put every field of the record into the widgets, and Collect must give back an equal
// record; after that, changes made in the widgets must come back in the record's own encoding.
TEST(BuMailDialog, ShowsTheRecordAndStoresItBack) {
  Messages messages;
  sl::TmMailer mailer;
  TMailDialog dialog;
  const sl::TMailData data = Record();
  dialog.Prepare(mailer, "Backup: Thunderbird profile", sl::mmAlways, data);
  EXPECT_EQ(dialog.laTask->text(), "Backup: Thunderbird profile");
  EXPECT_TRUE(dialog.rbAlways->isChecked());
  // The password box holds one U+25CF bullet per character, so the nine characters of "pass word"
  // give nine bullets while the text itself is never shown.
  EXPECT_EQ(dialog.edPassword->text(), QString(9, QChar(0x25CF)));  // never the password itself
  // The list shows the addresses without their prefixes, and the prefix turns into the check
  // state: no prefix is Checked, '#' is PartiallyChecked and '*' is Unchecked.
  EXPECT_EQ(Rows(dialog.lbRecipients), QStringList({"a@example.test", "b@example.test", "c@example.test"}));
  EXPECT_EQ(dialog.lbRecipients->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.lbRecipients->item(1)->checkState(), Qt::PartiallyChecked);
  EXPECT_EQ(dialog.lbRecipients->item(2)->checkState(), Qt::Unchecked);
  EXPECT_TRUE(dialog.rbLogOnError->isChecked());
  EXPECT_TRUE(dialog.cbZip->isEnabled());
  // The zmYes of Record shows as index 1 of the zip box, and the box is enabled because the log is
  // attached on errors.
  EXPECT_EQ(dialog.cbZip->currentIndex(), 1);

  sl::TMailMode mode = sl::mmNone;
  sl::TMailData back;
  // Collect must overwrite CryptKey as well, otherwise this stale value would make back differ
  // from data in the comparison below.
  back.CryptKey = "stale";
  dialog.Collect(mode, back);
  EXPECT_EQ(mode, sl::mmAlways);
  EXPECT_EQ(back, data);

  // States changed in the list travel back as prefixes; "Never" for the log disables zip.
  dialog.lbRecipients->item(0)->setCheckState(Qt::Unchecked);
  // Going back, Unchecked becomes a '*' prefix and PartiallyChecked becomes '#', so a and c swap
  // their encodings with the first row.
  dialog.lbRecipients->item(2)->setCheckState(Qt::PartiallyChecked);
  dialog.rbOnError->setChecked(true);
  // click() emits clicked as a user's click would, and the dialog reacts to it by disabling cbZip.
  dialog.rbLogNever->click();
  EXPECT_FALSE(dialog.cbZip->isEnabled());
  dialog.Collect(mode, back);
  EXPECT_EQ(back.Recipients, "*a@example.test,#b@example.test,#c@example.test");
  EXPECT_EQ(mode, sl::mmError);
  EXPECT_EQ(back.LogMode, sl::kAttachLogNever);
}

TEST(BuMailDialog, SecureModePortAndAttachmentLimit) {
  Messages messages;
  sl::TmMailer mailer;
  TMailDialog dialog;
  dialog.Prepare(mailer, "Backup", sl::mmNone, Record());
  const struct {
    int mode;
    int port;
  } steps[] = {{1, 25}, {3, 465}, {3, 465}, {2, 25}, {0, 25}};
  for (const auto& step : steps) {
    // Resetting to 587 before each step makes any port the handler sets visible in the check.
    dialog.edPort->setValue(587);
    const bool changes = dialog.cbSecure->currentIndex() != step.mode;
    dialog.cbSecure->setCurrentIndex(step.mode);
    dialog.SecureModeChange(step.mode);
    EXPECT_EQ(dialog.edPort->value(), changes ? step.port : 587) << step.mode;
  }

  QStringList files;
  for (int i = 0; i < 9; ++i) files << QString("/data/file%1.txt").arg(i);
  // Record already holds two attachments, so nine more offer 11. The call returns false, keeps the
  // list at exactly 10 and shows a single message.
  EXPECT_FALSE(dialog.AddAttachments(files));  // with the two of the record: 11 offered
  EXPECT_EQ(dialog.lbAttachments->count(), 10);
  EXPECT_EQ(messages.fake.Texts(), QStringList({"The maximum number of attachments is 10!"}));
  // Once the list is at the limit, even one more file is refused.
  EXPECT_FALSE(dialog.AddAttachments({"/data/more.txt"}));
  EXPECT_EQ(dialog.lbAttachments->count(), 10);
}

TEST(BuMailDialog, ValidationOrderMessagesAndFocus) {
  Messages messages;
  sl::TmMailer mailer;
  TMailDialog dialog;
  sl::TMailData data;
  sl::TMailMode mode = sl::mmNone;
  bool addRecipientAsked = false;
  QStringList seen;
  QList<bool> focused;
  // Each handler serves the next modal dialog to open, in order: first the mail dialog itself,
  // then the add-recipient dialog that the empty recipient list brings up.
  sltest::ModalDriver driver({[&](QDialog*) {
                                Later([&] {
                                  auto check = [&](QWidget* field) {
                                    dialog.bbOk->click();
                                    // This reads the last message shown, and value() returns an
                                    // empty string when there is none, so a click that shows no
                                    // message puts an empty entry in seen.
                                    seen << messages.fake.Texts().value(messages.fake.shown.size() - 1);
                                    focused << Focused(field);
                                  };
                                  // Each click stops at the first field that fails: server, then
                                  // user, then recipients, then the reply address. Filling one
                                  // field moves the message on to the next field, and focus must
                                  // land on the field that failed.
                                  check(dialog.cbServer);
                                  dialog.cbServer->SetText("smtp.example.test");
                                  check(dialog.cbUser);
                                  dialog.cbUser->SetText("tester");
                                  check(dialog.lbRecipients);  // the add-recipient dialog opens too
                                  dialog.lbRecipients->addItem("a@example.test");
                                  // A sender that is not an address brings no message, so the next
                                  // complaint is about the reply address, which data left empty.
                                  dialog.cbSender->SetText("no address");
                                  check(dialog.cbReplyTo);
                                  dialog.cbReplyTo->SetText("robot@example.test");
                                  // With every field valid the dialog accepts, which makes Execute
                                  // return true and write the values into data.
                                  dialog.bbOk->click();
                                });
                              },
                              [&](QDialog* d) {
                                // Rejecting keeps the recipient list empty, so the message about
                                // recipients still follows this dialog.
                                addRecipientAsked = d->windowTitle() == "New mail recipient";
                                d->reject();
                              }});
  EXPECT_TRUE(dialog.Execute(mailer, "Backup", mode, data));
  EXPECT_EQ(seen, QStringList({"Please specify an SMTP server!", "Please specify a user name!",
                               "Please specify at least one recipient!", "Please specify a valid reply address!"}));
  EXPECT_EQ(focused, QList<bool>({true, true, true, true}));
  EXPECT_TRUE(addRecipientAsked);
  EXPECT_EQ(data.ReplyTo, "robot@example.test");
}

TEST(BuMailDialog, RecipientsPasswordPlaceholderAndZipKey) {
  Messages messages;
  // This scripted answer confirms the removal question that bbRemoveRecipient asks.
  messages.fake.answers = {sl::mrYes};
  sl::TmMailer mailer;
  TMailDialog dialog;
  sl::TMailData data = Record();
  sl::TMailMode mode = sl::mmAlways;
  QString placeholderCaption, zipTitle;
  bool passwordTwice = true;
  sltest::ModalDriver driver({
      [&](QDialog*) {
        Later([&] {
          // The clicks open nested modal dialogs in this order, and they meet the handlers below
          // in the same order: new recipient, SMTP password, placeholders, zip password. Row 1 is
          // b, and the scripted yes lets its removal go through.
          dialog.bbAddRecipient->click();
          dialog.lbRecipients->setCurrentRow(1);
          dialog.bbRemoveRecipient->click();
          dialog.bbPassword->click();
          dialog.bbPlaceholder->click();
          dialog.cbZip->setCurrentIndex(2);
          // Index 2 is the encrypting zip mode, and changing to it asks for the zip key in the
          // last handler.
          dialog.ZipModeChange(2);
          dialog.bbOk->click();
        });
      },
      [&](QDialog* d) {  // "New mail recipient"
        // The text in the combo becomes the new recipient once the dialog is accepted.
        static_cast<sl::TInputTextDialog*>(d)->Combo()->SetText("d@example.test");
        d->accept();
      },
      [&](QDialog* d) {  // SMTP password: typed once, minimum 8 only for the bar
        auto* pwd = static_cast<sl::TNewPwdDialog*>(d);
        passwordTwice = pwd->SecondEntry()->isVisible();
        pwd->FirstEntry()->setText("new");
        d->accept();
      },
      [&](QDialog* d) {
        auto* placeholders = static_cast<sl::TPlaceHolderDialog*>(d);
        placeholderCaption = placeholders->PageCaption();
        // ChooseItem(0) takes the first placeholder; the check on Subject below shows that it is
        // appended to the existing text.
        placeholders->ChooseItem(0);
        d->accept();
      },
      [&](QDialog* d) {  // zip password, typed twice
        zipTitle = d->windowTitle();
        auto* pwd = static_cast<sl::TNewPwdDialog*>(d);
        pwd->FirstEntry()->setText("zip-secret");
        pwd->SecondEntry()->setText("zip-secret");
        d->accept();
      },
  });
  ASSERT_TRUE(dialog.Execute(mailer, "Backup: Thunderbird profile", mode, data));
  // b is gone, d is appended at the end, and c keeps its '*' prefix.
  EXPECT_EQ(data.Recipients, "a@example.test,*c@example.test,d@example.test");
  EXPECT_EQ(messages.fake.Texts(), QStringList({"Remove recipient:\nb@example.test\nfrom list?"}));
  EXPECT_FALSE(passwordTwice);
  EXPECT_EQ(data.Password, "new");
  EXPECT_EQ(placeholderCaption, "Mail subject");
  EXPECT_EQ(data.Subject, "Backup %status%%taskname%");
  EXPECT_EQ(zipTitle, "File encryption");
  EXPECT_EQ(data.ZipMode, sl::zmEncrypt);
  EXPECT_EQ(data.CryptKey, "zip-secret");
}

TEST(BuMailDialog, HistoriesComeFromAndGoToTheEngineSettings) {
  Messages messages;
  ProgramSetup program;
  const QString ini = sl::ProgramInfo().EngineIniFile;
  // The Printer section belongs to no mail history, and it must survive when the dialog rewrites
  // the file.
  WriteFile(ini,
            "[SmtpServer]\nHistory0=old.example.test\n[MailTo]\nAddress0=x@example.test\nAddress1=y@example.test\n"
            "[Printer]\nFontSize=9\n");
  sl::TmMailer mailer;
  sl::TMailData data = Record();
  sl::TMailMode mode = sl::mmAlways;
  QStringList offered, replies;
  sltest::ModalDriver driver({[&](QDialog* d) {
                                auto* dialog = static_cast<TMailDialog*>(d);
                                // The sender combo lists the MailTo addresses of the INI as soon
                                // as the dialog opens.
                                for (int i = 0; i < dialog->cbSender->count(); ++i)
                                  offered << dialog->cbSender->itemText(i);
                                Later([dialog, &replies] {
                                  dialog->EditAddressList();  // "Edit list ..." of the address fields
                                  for (int i = 0; i < dialog->cbReplyTo->count(); ++i)
                                    replies << dialog->cbReplyTo->itemText(i);
                                  dialog->cbReplyTo->SetText("reply@example.test");
                                  dialog->bbOk->click();
                                });
                              },
                              [&](QDialog* d) {
                                auto* editor = static_cast<sl::TEditHistListDialog*>(d);
                                editor->List()->clearSelection();
                                // The selection is cleared first, so RemoveSelected deletes
                                // exactly the first entry and nothing else.
                                editor->List()->item(0)->setSelected(true);
                                editor->RemoveSelected();
                                d->accept();
                              }});
  ASSERT_TRUE(sl::bumaildlg::EditMailSettings(mailer, "Backup", data, mode));
  EXPECT_EQ(offered, QStringList({"x@example.test", "y@example.test"}));
  EXPECT_EQ(replies, QStringList({"y@example.test"}));  // both address fields follow the edited list
  const sl::TUnicodeIniFile saved = sl::TUnicodeIniFile::CreateForRead(ini);
  // Saving puts new values in front: the reply address, then the sender text (even though it is a
  // name), then the history that is left.
  EXPECT_EQ(saved.ReadSectionValues("MailTo"),
            QStringList({"Address0=reply@example.test", "Address1=Backup Robot", "Address2=y@example.test"}));
  // The server in use moves to the front, and the older entry is pushed down one place.
  EXPECT_EQ(saved.ReadSectionValues("SmtpServer"),
            QStringList({"History0=smtp.example.test", "History1=old.example.test"}));
  EXPECT_EQ(saved.ReadString("Subjects", "History0"), "Backup %status%");
  // A section the dialog does not handle keeps its value through the save.
  EXPECT_EQ(saved.ReadInteger("Printer", "FontSize", 0), 9);
}

// Drives a test mail: Test, then the result dialog; returns what it showed.
struct TestMailRun {
  // resultText is the text of the result dialog, errorIcon tells whether it showed the error icon,
  // and logShown whether its Show button was enabled.
  QString resultText;
  bool errorIcon = false;
  bool logShown = false;
};

// data is taken by value, so the caller's record is left as it was. Execute opens the dialog, Test
// opens the result dialog inside it, and onResult runs while that dialog is still open, just
// before it is rejected.
TestMailRun RunTestMail(TMailDialog& dialog, sl::TMailData data, const std::function<void(QDialog*)>& onResult) {
  sl::TmMailer mailer;
  mailer.ContentType = sl::ctUtf8;
  TestMailRun run;
  sl::TMailMode mode = sl::mmAlways;
  const sl::TMailData before = data;
  sltest::ModalDriver driver({[&](QDialog* d) {
                                Later([&dialog, d] {
                                  dialog.bbTest->click();
                                  // reject() runs only after click() returns, which is after the
                                  // modal result dialog has closed, so Execute returns false.
                                  d->reject();
                                });
                              },
                              [&](QDialog* d) {
                                auto* result = qobject_cast<sl::bumaildlg::TMailTestDialog*>(d);
                                // A failing ASSERT here returns only from this lambda, and run
                                // then keeps its default values.
                                ASSERT_NE(result, nullptr);
                                run.resultText = result->Text();
                                run.errorIcon = result->ShowsError();
                                run.logShown = result->ShowButton()->isEnabled();
                                if (onResult) onResult(d);
                                d->reject();
                              }});
  EXPECT_FALSE(dialog.Execute(mailer, "Backup", mode, data));
  EXPECT_EQ(data, before);  // a test never changes the settings
  return run;
}

TEST(BuMailDialog, TestMailReachesTheServerAsSent) {
  Messages messages;
  // This yes answers the question about deleting the log, which the DeleteButton click in onResult
  // asks.
  messages.fake.answers = {sl::mrYes};
  ProgramSetup program;
  TAiosmtpdServer server("plain");
  // If the server could not start, the test stops here with the server's own error text.
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  sl::TMailData data = Record();
  data.SMTP = "127.0.0.1";
  data.Port = server.Port();
  data.Password.clear();  // aiosmtpd here takes no login
  // The test mail is expected to write its log to the engine log folder that ProgramSetup created.
  const QString log = sl::ProgramInfo().EngineLogDir + "SlSmtp.log";
  TMailDialog dialog;
  bool logExisted = false;
  const TestMailRun run = RunTestMail(dialog, data, [&](QDialog* d) {
    logExisted = QFileInfo::exists(log);
    // The log exists while the result dialog is open, and deleting it there removes the file after
    // the scripted confirmation.
    static_cast<sl::bumaildlg::TMailTestDialog*>(d)->DeleteButton()->click();
  });
  // The result names all three recipients without prefixes, including the Unchecked '*' one.
  EXPECT_EQ(run.resultText, "Mail notifications were sent to:\na@example.test, b@example.test, c@example.test");
  EXPECT_FALSE(run.errorIcon);
  EXPECT_TRUE(logExisted);
  EXPECT_FALSE(QFileInfo::exists(log));
  EXPECT_EQ(messages.fake.Texts(), QStringList({"Delete log file \"" + log + "\"?"}));

  ASSERT_EQ(server.Messages().size(), 1);
  const QJsonObject mail = SummarizeMail(server.Messages()[0]);
  const QJsonObject headers = mail["headers"].toObject();
  EXPECT_EQ(mail["from"].toString(), "Backup Robot <robot@example.test>");
  EXPECT_EQ(headers["Sender"].toString(), "robot@example.test");
  EXPECT_EQ(headers["Reply-To"].toString(), "robot@example.test");
  // ProgramInfoLine is built from the name and version set by ProgramSetup, and the User-Agent
  // header must equal it.
  EXPECT_EQ(headers["User-Agent"].toString(), sl::ProgramInfoLine(3));
  EXPECT_TRUE(mail["subject"].toString().startsWith("Stowline: Mail delivery test on "));
  EXPECT_EQ(mail["to"].toArray().size(), 3);  // every recipient, whatever its state
  EXPECT_EQ(mail["parts"].toArray()[0].toObject()["text"].toString().trimmed(),
            "This is a test mail from Mailcove (4.6.2)");
  EXPECT_TRUE(mail["defects"].toArray().isEmpty());
  // Record's Sender is a name, so the reply address becomes the address in From, in the Sender
  // header and in the envelope.
  EXPECT_EQ(server.Envelope(0)["from"].toString(), "robot@example.test");

  // A sender address goes out under the name "Stowline"; an empty reply address is no header.
  data.Sender = "ops@example.test";
  data.ReplyTo.clear();
  TMailDialog second;
  RunTestMail(second, data, {});
  ASSERT_EQ(server.Messages().size(), 2);
  const QJsonObject other = SummarizeMail(server.Messages()[1]);
  EXPECT_EQ(other["from"].toString(), "Stowline <ops@example.test>");
  EXPECT_FALSE(other["headers"].toObject().contains("Reply-To"));
  EXPECT_EQ(other["headers"].toObject()["Sender"].toString(), "ops@example.test");
}

TEST(BuMailDialog, RejectedRecipientAndResponsiveWait) {
  Messages messages;
  ProgramSetup program;
  TFakeSmtpScript script;
  // Only b is refused, so only b is named in the error text, together with the host and port of
  // the server.
  script.rejectedRecipients = {"b@example.test"};
  TFakeSmtpServer server(script);
  sl::TMailData data = Record();
  data.SMTP = "127.0.0.1";
  data.Port = server.Port();
  data.Password.clear();
  TMailDialog dialog;
  TestMailRun run = RunTestMail(dialog, data, {});
  EXPECT_EQ(run.resultText, QString("Error during mail delivery (SMTP: 127.0.0.1:%1)\n"
                                    " - Could not deliver mail to b@example.test!")
                                .arg(server.Port()));
  EXPECT_TRUE(run.errorIcon);

  // A server that never answers: the window keeps running its events, with the status
  // window up and the dialog disabled, until the wait runs out.
  TFakeSmtpScript silent;
  // The server takes the connection but never sends its greeting, so the mailer can only wait
  // until its read timeout.
  silent.greet = false;
  TFakeSmtpServer mute(silent);
  data.Port = mute.Port();
  sl::TStatusWindow status;
  // The dialog gets the status window and shows its progress there during the send.
  TMailDialog waiting(&status);
  int sendingTicks = 0;
  bool dialogDisabled = false;
  QString statusCaption;
  QTimer ticker;
  // The ticker samples every 10 ms. It can fire only while the event loop keeps running during the
  // wait, and it records the last caption seen while the status window was visible.
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    sendingTicks += status.isVisible();
    statusCaption = status.isVisible() ? status.Caption() + "/" + status.Status() : statusCaption;
    dialogDisabled = dialogDisabled || (waiting.isVisible() && !waiting.isEnabled());
  });
  ticker.start(10);
  sl::TmMailer mailer;
  // This bounds the wait for the missing greeting, so the test ends with an error result.
  mailer.ReadTimeout = 600;
  sl::TMailMode mode = sl::mmAlways;
  sltest::ModalDriver driver({[&](QDialog* d) {
                                Later([&waiting, d] {
                                  waiting.bbTest->click();
                                  d->reject();
                                });
                              },
                              [&](QDialog* d) {
                                run.resultText = static_cast<sl::bumaildlg::TMailTestDialog*>(d)->Text();
                                d->reject();
                              }});
  waiting.Execute(mailer, "Backup", mode, data);
  EXPECT_GE(sendingTicks, 3);  // a blocked event loop would show none
  EXPECT_EQ(statusCaption, "Checking mail settings/Sending mail");
  EXPECT_TRUE(dialogDisabled);
  // The status window must be closed again once the wait is over.
  EXPECT_FALSE(status.isVisible());
  EXPECT_TRUE(
      run.resultText.startsWith(QString("Error during mail delivery (SMTP: 127.0.0.1:%1)\n - ").arg(mute.Port())))
      << run.resultText.toStdString();
  // The test mail leaves WriteLogFile of the passed mailer off.
  EXPECT_FALSE(mailer.WriteLogFile);
}

TEST(StarterMailDialog, PromptPasswordLogAndHistories) {
  Messages messages;
  ProgramSetup program;
  const QString ini = sl::ProgramInfo().EngineIniFile;
  WriteFile(ini, "[MailUser]\nHistory0=old-user\n[Subjects]\nHistory0=keep me\n");
  sl::maildlg::TMailDialog dialog;
  // The combo histories are read from the INI before Execute, and the same dialog writes them back
  // when it closes.
  dialog.LoadHistories(ini);
  sl::TStarterMailData data;
  data.SMTP = "smtp.example.test";
  data.Password = "s3cret";
  data.Enabled = true;
  bool promptVisible = true, showVisible = false;
  QLineEdit::EchoMode shown = QLineEdit::Password, hidden = QLineEdit::Normal;
  QStringList seen;
  // The messages go to the scripted fake and do not block, so this handler can click OK and read
  // the messages one after the other without Later.
  sltest::ModalDriver driver([&](QDialog* d) {
    promptVisible = dialog.cbEnabled->isVisible();
    showVisible = dialog.cbShowPassword->isVisible();
    hidden = dialog.edPassword->echoMode();
    // Ticking "show password" switches the echo mode from Password to Normal.
    dialog.cbShowPassword->click();
    shown = dialog.edPassword->echoMode();
    dialog.cbServer->SetText("");
    dialog.OkClick();
    seen << messages.fake.Texts().value(0);
    EXPECT_TRUE(Focused(dialog.cbServer));
    dialog.cbServer->SetText("mail.example.test");
    dialog.cbUser->SetText("starter");
    dialog.OkClick();
    seen << messages.fake.Texts().value(1);
    EXPECT_TRUE(Focused(dialog.edRecipients));
    // Spaces around the addresses are removed when the values are collected, as the Recipients
    // check below shows.
    dialog.edRecipients->setText(" ops@example.test , dev@example.test");
    dialog.cbWriteLog->setChecked(true);
    dialog.cbSecure->setCurrentIndex(3);
    // Index 3 sets port 465 and the implicit security mode.
    dialog.SecureModeChange(3);
    dialog.OkClick();
    // A valid OK hides the dialog, which ends its modal loop.
    EXPECT_FALSE(d->isVisible());
  });
  // An empty prompt text hides cbEnabled. The second argument makes the show-password box visible,
  // and the second run, which passes false, finds it hidden.
  ASSERT_TRUE(dialog.Execute("", true, data));
  EXPECT_FALSE(promptVisible);
  EXPECT_TRUE(showVisible);
  EXPECT_EQ(hidden, QLineEdit::Password);
  EXPECT_EQ(shown, QLineEdit::Normal);
  EXPECT_EQ(seen, QStringList({"Please specify an SMTP server!", "Please specify at least one recipient!"}));
  EXPECT_EQ(data.SMTP, "mail.example.test");
  EXPECT_EQ(data.Recipients, "ops@example.test,dev@example.test");
  EXPECT_EQ(data.Port, 465);
  EXPECT_EQ(data.SecureMode, sl::stImplicit);
  EXPECT_TRUE(data.WriteLog);
  EXPECT_TRUE(data.Enabled);  // no prompt: unchanged
  // The password was never edited, so it stays the same.
  EXPECT_EQ(data.Password, "s3cret");

  // Kept when the dialog closes, while it lives on.
  const sl::TUnicodeIniFile saved = sl::TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(saved.ReadString("SmtpServer", "History0"), "mail.example.test");
  EXPECT_EQ(saved.ReadSectionValues("MailUser"), QStringList({"History0=starter", "History1=old-user"}));
  // The addresses are stored in front of the history in the order they were typed, so dev, typed
  // second, comes first.
  EXPECT_EQ(saved.ReadSectionValues("MailTo"), QStringList({"Address0=dev@example.test", "Address1=ops@example.test"}));
  // The Subjects history is written back unchanged.
  EXPECT_EQ(saved.ReadString("Subjects", "History0"), "keep me");

  // With a prompt the box says it and switches the mail.
  sltest::ModalDriver again([&](QDialog* d) {
    EXPECT_TRUE(dialog.cbEnabled->isVisible());
    EXPECT_EQ(dialog.cbEnabled->text(), "Send a mail on errors");
    EXPECT_FALSE(dialog.cbShowPassword->isVisible());
    // Unticking the prompt box must turn Enabled off in data once OK is clicked.
    dialog.cbEnabled->setChecked(false);
    dialog.OkClick();
  });
  ASSERT_TRUE(dialog.Execute("Send a mail on errors", false, data));
  EXPECT_FALSE(data.Enabled);
}

}  // namespace
