/*
 * Checks the application-wide style helpers: switching to a dark Fusion-based proxy style and
 * back, that check box and radio button indicators stay visible on the dark palette, and that the
 * accessibility switch lets static texts take keyboard focus. Each dark-style test switches back
 * to the start style at its end, so later tests see the start palette again.
 */
#include "common/ui/Style.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Style, DarkFusionAndBackToTheStartStyle) {
  // Taken before any switch, so the last check can prove the start palette comes back exactly, not
  // just a light one.
  const QColor startWindow = QApplication::palette().color(QPalette::Window);
  // SetDarkStyle returns whether it changed anything, so asking for the style already in use gives
  // false, here and again on the second dark call.
  EXPECT_FALSE(sl::SetDarkStyle(false));  // already the start style
  EXPECT_TRUE(sl::SetDarkStyle(true));
  // The dark style is a QProxyStyle around Fusion, so the base style's name is checked and not the
  // proxy's own.
  const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->baseStyle()->name().toLower(), "fusion");
  // Lightness runs from 0 to 255: a window below 100 with text above 180 means a dark background
  // with light text.
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
  EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 180);
  EXPECT_FALSE(sl::SetDarkStyle(true));
  EXPECT_TRUE(sl::SetDarkStyle(false));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), startWindow);
}

// An unticked box and an unchosen radio button stay visible on the dark base.
TEST(Style, DarkIndicatorsStandOutFromTheBase) {
  ASSERT_TRUE(sl::SetDarkStyle(true));
  for (const bool radio : {false, true}) {
    QCheckBox check("Play sound");
    QRadioButton option("None");
    QAbstractButton* button = radio ? static_cast<QAbstractButton*>(&option) : &check;
    button->resize(button->sizeHint());
    const QImage picture = button->grab().toImage();
    QStyleOptionButton style;
    style.initFrom(button);
    const QRect indicator = QApplication::style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &style, button);
    const int base = QApplication::palette().color(QPalette::Base).lightness();
    int brightest = 0;
    // The grab is in device pixels, while subElementRect gives logical coordinates, so each point
    // is scaled; at a ratio of 2, logical (3, 4) is read at pixel (6, 8).
    const qreal scale = picture.devicePixelRatio();
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
      for (int x = indicator.left(); x <= indicator.right(); ++x)
        brightest = std::max(brightest, picture.pixelColor(QPoint(x, y) * scale).lightness());
    // The brightest pixel inside the indicator must beat the Base colour's lightness by more than
    // 30, or the empty indicator would blend into the base.
    EXPECT_GT(brightest - base, 30) << (radio ? "radio button" : "check box");
  }
  sl::SetDarkStyle(false);
}

TEST(Style, ScreenReaderMakesStaticTextsTabStops) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* label = new QLabel("Profile:", &window);
  auto* readOnly = new QLineEdit(&window);
  readOnly->setReadOnly(true);
  auto* editable = new QLineEdit(&window);
  editable->setFocusPolicy(Qt::ClickFocus);
  layout->addWidget(label);
  layout->addWidget(readOnly);
  layout->addWidget(editable);

  // With the switch off the label stays out of the tab order; turning it on adds TabFocus to the
  // label and the read-only edit, while the editable field keeps its ClickFocus exactly.
  sl::ApplyAccessibility(&window, false);
  EXPECT_FALSE(label->focusPolicy() & Qt::TabFocus);
  sl::ApplyAccessibility(&window, true);
  EXPECT_TRUE(label->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(readOnly->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(editable->focusPolicy(), Qt::ClickFocus);
}

}  // namespace
