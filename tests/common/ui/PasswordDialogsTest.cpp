/*
 * Drives the password prompt, the new-password dialog and the status window through their public
 * accessors, with a ModalDriver handler acting inside each modal run. Handlers read and set the
 * entry widgets, then accept or reject, and the test checks what Execute returns afterwards.
 * Refusal messages go to a scripted fake installed for the test's lifetime, so their texts can be
 * compared instead of shown.
 */
#include "common/ui/PasswordDialogs.h"

#include "common/ui/GuiUserMessages.h"
#include "common/ui/StatusWindow.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUserMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Installs the scripted fake as the window message sink on construction and removes it on
// destruction, so no later test reaches a destroyed fake.
struct Messages {
  Messages() { sl::SetWindowMessages(&fake); }
  ~Messages() { sl::SetWindowMessages(nullptr); }
  sltest::ScriptedUserMessages fake;
};

TEST(PasswordDialog, PromptEntryPasteAndResult) {
  sl::TPasswordDialog dialog;
  // The two handlers serve the two Execute calls below in order: the first accepts after pasting,
  // the second rejects after typing.
  sltest::ModalDriver driver({[&](QDialog* d) {
                                EXPECT_EQ(d->windowTitle(), "Log on");
                                EXPECT_EQ(dialog.PromptLabel()->text(), "Password of\nbackup-user:");
                                // Two lines: at least two line heights.
                                EXPECT_GE(dialog.PromptLabel()->minimumHeight(), 2 * d->fontMetrics().height());
                                EXPECT_TRUE(dialog.Entry()->text().isEmpty());
                                EXPECT_EQ(dialog.Entry()->echoMode(), QLineEdit::Password);
                                // The window may not be active yet under load: its focus widget says where focus is.
                                EXPECT_EQ(d->focusWidget(), dialog.Entry());
                                dialog.Entry()->setText("typed");
                                QApplication::clipboard()->setText("from clipboard");
                                // Pasting replaces the typed text instead of appending to it, so
                                // "typed" is gone afterwards.
                                dialog.PasteClick();
                                EXPECT_EQ(dialog.Entry()->text(), "from clipboard");
                                d->accept();
                              },
                              [&](QDialog* d) {
                                EXPECT_TRUE(dialog.Entry()->text().isEmpty());  // each call starts empty
                                dialog.Entry()->setText("not taken");
                                d->reject();
                              }});
  // Accepting yields the entry's text at that moment, here the pasted one.
  EXPECT_EQ(dialog.Execute(sl::kDefaultPos, "Log on", "Password of\nbackup-user:"), QString("from clipboard"));
  // Rejecting yields no value, even though "not taken" was typed into the entry.
  EXPECT_FALSE(dialog.Execute(sl::kDefaultPos, "Log on", "again").has_value());
}

TEST(PasswordDialog, GuiPasswordPromptShowsIt) {
  sl::GuiUserMessages messages;
  QString title, prompt;
  // GuiUserMessages creates its own TPasswordDialog, so the handler reaches it through the dialog
  // pointer; a failing ASSERT_NE leaves only the lambda.
  sltest::ModalDriver driver([&](QDialog* d) {
    auto* dialog = qobject_cast<sl::TPasswordDialog*>(d);
    ASSERT_NE(dialog, nullptr);
    title = d->windowTitle();
    prompt = dialog->PromptLabel()->text();
    QTest::keyClicks(dialog->Entry(), "s3cret");
    // Return alone ends the dialog with acceptance, as the returned text below shows.
    QTest::keyClick(dialog->Entry(), Qt::Key_Return);
  });
  EXPECT_EQ(messages.PasswordPrompt("Run as", "Password for root:"), QString("s3cret"));
  EXPECT_EQ(title, "Run as");
  EXPECT_EQ(prompt, "Password for root:");
}

// Each row gives both entries, the minimum length and whether a second entry is asked for, then
// the expected outcome. Empty input counts as accepted, and with a single entry the four-character
// password passes even though the minimum is eight.
TEST(NewPwdDialog, AcceptanceMessagesAndFocus) {
  const struct {
    const char* first;
    const char* second;
    int minLength;
    bool twice;
    bool accepted;
    const char* message;  // shown when refused
    int focused;          // 1 first entry, 2 second entry
  } cases[] = {
      {"", "", 8, true, true, "", 0},
      {"abcdefgh", "abcdefgh", 8, true, true, "", 0},
      {"abcd", "abcd", 8, true, false, "Minimum length of password is 8 characters", 1},
      {"abcdefgh", "abcdefgX", 8, true, false, "Passwords do not match!", 2},
      {"abcd", "", 8, false, true, "", 0},
  };
  for (const auto& c : cases) {
    // A fresh fake and dialog per row keep message texts and entry contents from carrying over
    // between rows.
    Messages messages;
    sl::TNewPwdDialog dialog;
    QString password = "unchanged";
    sltest::ModalDriver driver([&](QDialog* d) {
      EXPECT_TRUE(dialog.FirstEntry()->text().isEmpty() && dialog.SecondEntry()->text().isEmpty());
      EXPECT_EQ(dialog.SecondEntry()->isVisible(), c.twice);
      // With one entry the second is also taken out of the focus chain, not just hidden.
      EXPECT_EQ(dialog.SecondEntry()->focusPolicy() != Qt::NoFocus, c.twice);
      dialog.FirstEntry()->setText(c.first);
      dialog.SecondEntry()->setText(c.second);
      d->accept();
      // A refused accept leaves the dialog open with the message shown and focus on the offending
      // entry; the handler then rejects so that Execute returns.
      if (c.accepted) return;
      EXPECT_TRUE(d->isVisible()) << c.first;
      EXPECT_EQ(messages.fake.Texts(), QStringList({c.message}));
      EXPECT_EQ(d->focusWidget(), c.focused == 1 ? dialog.FirstEntry() : dialog.SecondEntry()) << c.first;
      d->reject();
    });
    EXPECT_EQ(dialog.Execute(sl::kDefaultPos, "New password", c.minLength, c.twice, password), c.accepted) << c.first;
    // The out parameter is written only on acceptance, and then with the first entry's text.
    EXPECT_EQ(password, c.accepted ? QString(c.first) : QString("unchanged"));
    if (c.accepted) {
      EXPECT_TRUE(messages.fake.shown.isEmpty());
    }
  }
}

// Prepare sets the dialog up without running it, so keystrokes go straight to the entry and the
// bar updates as they arrive.
TEST(NewPwdDialog, QualityBarFollowsTheFirstEntry) {
  sl::TNewPwdDialog dialog;
  dialog.Prepare("SMTP password", 8, false);
  EXPECT_EQ(dialog.QualityBar()->Quality(), 0);
  QTest::keyClicks(dialog.FirstEntry(), "Abc1234");
  EXPECT_EQ(dialog.QualityBar()->Quality(), 0);  // below the minimum length
  QTest::keyClicks(dialog.FirstEntry(), "5");
  // This eighth character reaches the minimum length of 8, and the quality jumps from 0 to 51.
  EXPECT_EQ(dialog.QualityBar()->Quality(), 51);
  // Preparing again clears both the entry and the quality, even with the smaller minimum.
  dialog.Prepare("Group password", 2, true);
  EXPECT_EQ(dialog.QualityBar()->Quality(), 0);
  EXPECT_TRUE(dialog.FirstEntry()->text().isEmpty());
}

TEST(StatusWindow, CaptionStatusRunningBarAndCancel) {
  QWidget main;
  main.resize(400, 300);
  main.show();
  sl::TStatusWindow status(&main);
  status.ShowStatus("Checking mail settings", "Sending mail");
  EXPECT_TRUE(status.isVisible());
  EXPECT_TRUE(status.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(status.Caption(), "Checking mail settings");
  EXPECT_EQ(status.Status(), "Sending mail");
  // A maximum of 0 puts the bar into its busy state, with no end position.
  EXPECT_EQ(status.Bar()->maximum(), 0);  // running without an end
  EXPECT_FALSE(status.CancelButton()->isVisible());
  status.SetStatus("Waiting");
  EXPECT_EQ(status.Status(), "Waiting");
  status.CloseStatus();
  EXPECT_FALSE(status.isVisible());

  int signalled = 0;
  QObject::connect(&status, &sl::TStatusWindow::Cancelled, [&] { ++signalled; });
  status.ShowStatus("Copying", "file 1", true);
  EXPECT_TRUE(status.CancelButton()->isVisible());
  EXPECT_FALSE(status.CancelRequested());
  // One click both sets the request flag and emits Cancelled exactly once.
  status.CancelButton()->click();
  EXPECT_TRUE(status.CancelRequested());
  EXPECT_EQ(signalled, 1);
  status.ShowStatus("Copying", "again", true);
  EXPECT_FALSE(status.CancelRequested());  // a new run starts uncancelled
}

}  // namespace
