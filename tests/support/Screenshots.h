#pragma once
// Pictures of windows for review: saved to build/screenshots, each checked first for a
// control narrower than it needs (cut off at the window's size).
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

namespace sltest {

inline QString ShotFolder() {
  const QString folder = QStringLiteral(SL_BIN_DIR) + "/../screenshots";
  QDir().mkpath(folder);
  return QDir::cleanPath(folder);
}

// Every child shows its whole size hint: nothing is cut off at the window's size.
inline void ExpectNothingCut(QWidget* window) {
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (!child->isVisible() || child->sizeHint().isEmpty()) continue;
    if (qobject_cast<QAbstractScrollArea*>(child)) continue;  // lists scroll
    // A spin box sizes its own editor; the box itself is checked.
    if (qobject_cast<QAbstractSpinBox*>(child->parentWidget())) continue;
    EXPECT_GE(child->width(), child->minimumSizeHint().width())
        << child->metaObject()->className() << " " << child->objectName().toStdString();
  }
}

inline void SaveScreenshot(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  ExpectNothingCut(widget);
  const QPixmap picture = widget->grab();
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 200);
  ASSERT_TRUE(picture.save(ShotFolder() + "/" + name, "PNG")) << name.toStdString();
}

}  // namespace sltest
