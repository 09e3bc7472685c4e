/*
 * Tests TRangeEdit, TNumberEdit and TNumUpDown in a form. A hex range edit checks its value when
 * the focus leaves, reports a range error through the scripted message sink and takes the focus
 * back. A number edit filters keystrokes by number mode. An up-down control attaches beside an
 * edit, steps it by its increment within the edit's range, and refuses an edit that is already
 * taken or that has another parent.
 */
#include "common/ui/NumberEdit.h"

#include "common/Errors.h"
#include "common/ui/GuiUserMessages.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUserMessages.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

struct Messages {
  Messages() { sl::SetWindowMessages(&fake); }
  ~Messages() { sl::SetWindowMessages(nullptr); }
  sltest::ScriptedUserMessages fake;
};

TEST(NumberEdit, HexRangeEditRefusesAValueOutsideItsRangeAndKeepsTheFocus) {
  Messages messages;
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* edit = new sl::TRangeEdit(&form);
  auto* other = new QLineEdit(&form);
  layout->addWidget(edit);
  layout->addWidget(other);
  edit->SetNumMode(sl::nmHex);
  edit->SetRange(1, 255);
  form.show();
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

  edit->setFocus();
  edit->selectAll();
  // "$12C" is 0x12C, which is 300, above the limit of 255.
  QTest::keyClicks(edit, "$12C");  // 300
  other->setFocus();
  // The wait lets the focus return, which happens a round of events later.
  QTest::qWait(20);  // the focus goes back on the next round of events
  ASSERT_EQ(messages.fake.shown.size(), 1);
  EXPECT_EQ(messages.fake.shown[0].type, sl::mtError);
  // The bounds are shown in hex because the edit is in hex mode.
  EXPECT_EQ(messages.fake.shown[0].text, "Range check error ($1 .. $FF)");
  EXPECT_TRUE(edit->RangeError());
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text(), "$12C");  // left as typed

  edit->selectAll();
  QTest::keyClicks(edit, "$7F");
  other->setFocus();
  QTest::qWait(20);
  // A valid value produces no new message, so the count stays at 1.
  EXPECT_EQ(messages.fake.shown.size(), 1);
  EXPECT_EQ(edit->Value(), 127);
  // 0x7F is 127, and it is redisplayed as eight hex digits.
  EXPECT_EQ(edit->text(), "$0000007F");
}

TEST(NumberEdit, TypingRefusesCharactersOutsideTheMode) {
  sl::TNumberEdit edit;
  edit.show();
  edit.setFocus();
  QTest::keyClicks(&edit, "12x3");  // x is no decimal character
  // Nothing was selected, so the keys follow the existing "0". The "x" is dropped.
  EXPECT_EQ(edit.text(), "0123");
  edit.selectAll();
  QTest::keyClicks(&edit, "$fg1");  // "$" switches to hexadecimal, g is refused there
  // With "$", the edit switches to hexadecimal; "g" is dropped there, which leaves "$f1".
  EXPECT_EQ(edit.text(), "$f1");
  edit.clearFocus();
  QApplication::processEvents();
  edit.SetBits(16);
  // 0xF1 is 241, which fits the 16 bits set after the focus left.
  EXPECT_EQ(edit.Value(), 0xF1);
}

TEST(NumberEdit, UpDownStepsThroughTheRangeEditAndKeys) {
  QWidget form;
  auto* delay = new sl::TRangeEdit(&form);
  delay->setObjectName("edDelay");
  delay->setGeometry(10, 10, 80, 24);
  delay->SetRange(0, 3600);
  delay->SetValue(3);
  auto* upDown = new sl::TNumUpDown(&form);
  upDown->setObjectName("udDelay");
  upDown->SetIncrement(5);
  upDown->SetAssociate(delay);
  // The edit spans x 10 to 90, so the control sits at x 90 with the edit's y and height 24, and a
  // width of 16.
  EXPECT_EQ(upDown->geometry(), QRect(90, 10, 16, 24));  // right against the edit, as high as it

  form.show();
  int downs = 0;
  QObject::connect(upDown, &sl::TNumUpDown::DownClicked, [&] { ++downs; });
  // y 18 lies in the lower half of the 24-pixel control. Here 3 minus 5 is clamped to the minimum
  // 0.
  QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(8, 18));  // lower half
  EXPECT_EQ(delay->Value(), 0);                                  // stops at the minimum
  EXPECT_EQ(downs, 1);
  QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(8, 3));
  QTest::mouseClick(upDown, Qt::LeftButton, {}, QPoint(8, 3));
  // Two clicks on the upper half step 0, then 5, then 10.
  EXPECT_EQ(delay->Value(), 10);
  upDown->setFocus();
  // The Minus key steps down one increment, from 10 to 5.
  QTest::keyClick(upDown, Qt::Key_Minus);
  EXPECT_EQ(delay->Value(), 5);
  // Pressed on one half, released on the other: nothing.
  QTest::mousePress(upDown, Qt::LeftButton, {}, QPoint(8, 3));
  QTest::mouseRelease(upDown, Qt::LeftButton, {}, QPoint(8, 20));
  EXPECT_EQ(delay->Value(), 5);

  auto* second = new sl::TNumUpDown(&form);
  second->setObjectName("udOther");
  try {
    second->SetAssociate(delay);
    ADD_FAILURE() << "a second up-down took the same edit";
  } catch (const sl::ESlError& error) {
    // The message names both controls by object name, which is why they were set above.
    EXPECT_EQ(error.Message(), "edDelay is already associated with udDelay");
  }
  EXPECT_EQ(second->Associate(), nullptr);

  sl::TNumberEdit elsewhere;  // another parent
  second->SetAssociate(&elsewhere);
  // An edit with another parent is refused without an exception, and Associate stays null.
  EXPECT_EQ(second->Associate(), nullptr);
}

}  // namespace
