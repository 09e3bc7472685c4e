/*
 * Drives the real dialogs of GuiUserMessages. A timer polls for the active modal widget while
 * ShowMessage blocks in the dialog, and it records the title, the "message" label, the button
 * captions and whether the "icon" label is visible. The act callback then answers with a key or a
 * click. The cases cover the button set, title and result for each message type and default index,
 * a caption split off the text with "|", empty text, hints, timed messages, and the values of
 * MessageTimeoutMs.
 */
#include "common/ui/GuiUserMessages.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Seen {
  QString title;
  QString message;
  QStringList buttons;
  bool icon = false;
};

// Shows request; once the dialog is up, notes what it shows and lets act answer it. A dialog
// still open after 20 s is closed with 99 so that a broken close fails instead of hanging.
sl::TMsgResult Show(const sl::TMsgRequest& request, Seen& seen, std::function<void(QDialog*)> act) {
  // The 5 ms poll keeps firing inside the modal dialog's own event loop, which is the only time
  // the dialog can be inspected.
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Nothing is done until a modal dialog is actually visible.
    if (!dialog || !dialog->isVisible()) return;
    // Stopping first ensures act runs once, even if the dialog stays open for a while after the
    // key or click.
    poll.stop();
    seen.title = dialog->windowTitle();
    if (auto* label = dialog->findChild<QLabel*>("message")) seen.message = label->text();
    // Captions are collected in findChildren order, and the cases compare that order with their
    // expected lists.
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) seen.buttons << button->text();
    if (auto* icon = dialog->findChild<QLabel*>("icon")) seen.icon = icon->isVisibleTo(dialog);
    if (act) act(dialog);
  });
  poll.start();
  QTimer::singleShot(20000, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(99);
  });
  // Created only after both timers are armed, since ShowMessage does not return until the dialog
  // has closed.
  sl::GuiUserMessages messages;
  return messages.ShowMessage(request);
}

// Captions are matched including the "&" mnemonic marker. If no button matches, the dialog stays
// open until the 20 s guard ends it with 99.
void Click(QDialog* dialog, const QString& caption) {
  for (QPushButton* button : dialog->findChildren<QPushButton*>())
    if (button->text() == caption) return button->click();
  ADD_FAILURE() << "no button " << caption.toStdString();
}

TEST(GuiUserMessages, ButtonsCaptionsAndResultsOfEachType) {
  struct Case {
    sl::TMsgType type;
    int defaultIndex;
    QStringList buttons;
    QString title;
    int key;  // 0: click `click`
    QString click;
    sl::TMsgResult result;
  };
  // Return picks the button at defaultIndex. For example, mtConfirm with default 1 gives mrNo, and
  // with default 0 gives mrYes. Escape gives mrCancel, or mrNo for a plain confirm, and Close
  // gives mrCancel.
  const Case cases[] = {
      {sl::mtInformation, 0, {"&Close"}, "Information", Qt::Key_Escape, "", sl::mrCancel},
      {sl::mtWarning, 0, {"&Close"}, "Warning", Qt::Key_Return, "", sl::mrCancel},
      {sl::mtError, 0, {"&Close"}, "Error", 0, "&Close", sl::mrCancel},
      {sl::mtConfirm, 0, {"&Yes", "&No"}, "Confirm", Qt::Key_Escape, "", sl::mrNo},
      {sl::mtConfirm, 0, {"&Yes", "&No"}, "Confirm", Qt::Key_Return, "", sl::mrYes},
      {sl::mtConfirm, 1, {"&Yes", "&No"}, "Confirm", Qt::Key_Return, "", sl::mrNo},
      {sl::mtErrorOkCancel, 0, {"&Yes", "Cancel"}, "Error", 0, "&Yes", sl::mrOk},
      {sl::mtErrorRetry, 5, {"&Retry", "Cancel"}, "Error", Qt::Key_Return, "", sl::mrRetry},
      {sl::mtErrorRetry, 0, {"&Retry", "Cancel"}, "Error", Qt::Key_Return, "", sl::mrCancel},
      {sl::mtConfirmCancel, 0, {"&Yes", "Cancel"}, "Confirm", Qt::Key_Escape, "", sl::mrCancel},
      {sl::mtConfirmYesNoCancel, 1, {"&Yes", "&No", "Cancel"}, "Confirm", Qt::Key_Return, "", sl::mrNo},
      {sl::mtConfirmYesNoCancel, 0, {"&Yes", "&No", "Cancel"}, "Confirm", Qt::Key_Escape, "", sl::mrCancel},
  };
  for (const Case& c : cases) {
    Seen seen;
    // The third request field is 0, which means no timeout, so only the act callback can close the
    // dialog.
    const sl::TMsgResult result = Show({c.type, "Something happened", 0, c.defaultIndex}, seen, [&](QDialog* dialog) {
      if (c.key)
        QTest::keyClick(dialog, static_cast<Qt::Key>(c.key));
      else
        Click(dialog, c.click);
    });
    // Types repeat across cases, so the type and default index together identify a failing row.
    const std::string label = std::to_string(c.type) + "/" + std::to_string(c.defaultIndex);
    EXPECT_EQ(result, c.result) << label;
    EXPECT_EQ(seen.buttons, c.buttons) << label;
    EXPECT_EQ(seen.title, c.title) << label;
    EXPECT_EQ(seen.message, "Something happened") << label;
    EXPECT_TRUE(seen.icon) << label;
  }
}

TEST(GuiUserMessages, CaptionPartEmptyTextAndSelfClosing) {
  Seen seen;
  // The text before the first "|" becomes the title. Later "|" characters, here " | ", stay in the
  // message.
  EXPECT_EQ(Show({sl::mtInformation, "Mailcove|Backup finished | all fine", 0, 0}, seen,
                 [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }),
            sl::mrCancel);
  EXPECT_EQ(seen.title, "Mailcove");
  EXPECT_EQ(seen.message, "Backup finished | all fine");

  sl::GuiUserMessages messages;
  // Called without Show because an empty text opens no dialog and returns mrNone at once.
  EXPECT_EQ(messages.ShowMessage({sl::mtError, "", 0, 0}), sl::mrNone);  // shows nothing

  // A hint has no buttons and no icon and ends at the first key.
  Seen hint;
  EXPECT_EQ(
      Show({sl::mtHint, "Press F1 for help", 0, 0}, hint, [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_A); }),
      sl::mrCancel);
  EXPECT_TRUE(hint.buttons.isEmpty());
  EXPECT_FALSE(hint.icon);
  EXPECT_EQ(hint.title, "");

  // A timed message closes by itself with "cancel"; F11 ends an untimed one.
  Seen timed;
  // With no act callback, only the one-second timeout can close the dialog with mrCancel. If it
  // failed, the 20 s guard would return 99 and the check would fail.
  EXPECT_EQ(Show({sl::mtConfirm, "Go on?", 1, 0}, timed, nullptr), sl::mrCancel);
  Seen f11;
  EXPECT_EQ(Show({sl::mtConfirm, "Go on?", 0, 0}, f11, [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_F11); }),
            sl::mrCancel);
}

TEST(GuiUserMessages, TimeoutsOfTimedMessages) {
  // A hint with no explicit time gets one derived from its text: 40 characters give 6800 ms.
  // Explicit seconds are multiplied by 1000, so 3 gives 3000. For an error or information message,
  // 0 or -1 gives 0, meaning untimed.
  EXPECT_EQ(sl::MessageTimeoutMs(sl::mtHint, 0, QString(40, u'x')), 6800);
  EXPECT_EQ(sl::MessageTimeoutMs(sl::mtHint, 3, "x"), 3000);
  EXPECT_EQ(sl::MessageTimeoutMs(sl::mtError, 5, "x"), 5000);
  EXPECT_EQ(sl::MessageTimeoutMs(sl::mtError, 0, "x"), 0);
  EXPECT_EQ(sl::MessageTimeoutMs(sl::mtInformation, -1, "x"), 0);
}

}  // namespace
