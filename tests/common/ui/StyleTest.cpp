#include "common/ui/Style.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(Style, DarkFusionAndBackToTheStartStyle) {
  const QColor startWindow = QApplication::palette().color(QPalette::Window);
  EXPECT_FALSE(sl::SetDarkStyle(false));  // already the start style
  EXPECT_TRUE(sl::SetDarkStyle(true));
  EXPECT_EQ(QApplication::style()->name().toLower(), "fusion");
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
  EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 180);
  EXPECT_FALSE(sl::SetDarkStyle(true));
  EXPECT_TRUE(sl::SetDarkStyle(false));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), startWindow);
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

  sl::ApplyAccessibility(&window, false);
  EXPECT_FALSE(label->focusPolicy() & Qt::TabFocus);
  sl::ApplyAccessibility(&window, true);
  EXPECT_TRUE(label->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(readOnly->focusPolicy() & Qt::TabFocus);
  EXPECT_EQ(editable->focusPolicy(), Qt::ClickFocus);
}

}  // namespace
