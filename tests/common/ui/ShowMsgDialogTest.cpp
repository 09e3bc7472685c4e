#include "common/ui/ShowMsgDialog.h"

#include "support/QtPrinters.h"
#include "support/ModalDriver.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(Placement, KeepsDialogsInsideTheWorkArea) {
  const QRect work(0, 0, 1000, 800);
  struct Case {
    QRect dialog;
    qreal scale;
    QPoint expected;
  };
  const Case cases[] = {
      {{100, 100, 300, 200}, 1, {100, 100}},  // inside: unchanged
      {{900, 100, 300, 200}, 1, {680, 100}},  // right edge crossed: 20 px left of it
      {{-50, 100, 300, 200}, 1, {20, 100}},   // left of the left edge: 20 px right of it
      {{100, 700, 300, 200}, 1, {100, 570}},  // bottom crossed: 30 px above it
      {{100, -10, 300, 200}, 1, {100, 20}},   // above the top: 20 px below it
      {{900, 700, 300, 200}, 2, {660, 540}},  // margins scale with the resolution
  };
  for (const Case& c : cases)
    EXPECT_EQ(sl::KeepInsideWorkArea(c.dialog, work, c.scale).topLeft(), c.expected)
        << c.dialog.x() << "," << c.dialog.y();
}

TEST(Placement, DefaultScreenAndGivenPositions) {
  const QRect current(50, 60, 200, 100), main(100, 100, 600, 400), screen(0, 0, 1000, 800);
  EXPECT_EQ(sl::PlacedTopLeft(sl::kDefaultPos, current, main, screen), QPoint(300, 250));
  EXPECT_EQ(sl::PlacedTopLeft(sl::kDefaultPos, current, QRect(), screen), QPoint(400, 350));
  EXPECT_EQ(sl::PlacedTopLeft(sl::kScreenCentrePos, current, main, screen), QPoint(400, 350));
  EXPECT_EQ(sl::PlacedTopLeft({10, 20}, current, main, screen), QPoint(10, 20));
  EXPECT_EQ(sl::PlacedTopLeft({-5, 20}, current, main, screen), QPoint(50, 20));          // keeps its own x
  EXPECT_EQ(sl::PlacedTopLeft({10, 300}, current, main, screen, true), QPoint(10, 200));  // bottom at the point
}

TEST(ShowMsgDialog, PlacedAtThePositionAndShortForms) {
  QPoint seenAt;
  sltest::ModalDriver driver({[&](QDialog* dialog) {
                                seenAt = dialog->pos();
                                QTest::keyClick(dialog, Qt::Key_Escape);
                              },
                              [](QDialog* dialog) {
                                for (QPushButton* button : dialog->findChildren<QPushButton*>())
                                  if (button->text() == "&Yes") button->click();
                              },
                              [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, nullptr});
  sl::ShowInfoAt({40, 50}, "Done");
  EXPECT_EQ(seenAt, QPoint(40, 50));
  EXPECT_TRUE(sl::AskYesNo("Go on?"));
  EXPECT_FALSE(sl::AskRetry("Medium missing"));  // Esc is Cancel
  sl::ShowError("Closes by itself", 1);          // no action: the timer ends it
  EXPECT_EQ(driver.Handled(), 4);
}

TEST(ShowMsgDialog, OffScreenPositionIsPulledBackOntoTheMonitor) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  QRect frame, client;
  sltest::ModalDriver driver([&](QDialog* dialog) {
    frame = dialog->frameGeometry();
    client = dialog->geometry();
    dialog->reject();
  });
  sl::ShowErrorAt({work.right() - 5, work.bottom() - 5}, "Near the corner");
  // The window frame exists only once shown, so it may add its border beyond the margin.
  const int border = frame.width() - client.width();
  EXPECT_LE(frame.right(), work.right() - 20 + border);
  EXPECT_GE(frame.right(), work.right() - 20 - border - 1);
  EXPECT_LE(frame.bottom(), work.bottom() - 30 + border);
}

}  // namespace
