/*
 * Computes and applies dialog positions. PlaceDialog sizes the dialog first, lets PlacedTopLeft
 * choose the corner from the position rule, finds the monitor under the resulting centre with
 * ScreenAt, and pulls the rectangle into that monitor's work area with KeepInsideWorkArea.
 */
#include "common/ui/Placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

namespace sl {

QRect KeepInsideWorkArea(QRect rect, const QRect& workArea, qreal scale) {
  // At 144 dpi the scale is 1.5, giving 30 and 45 px margins. Right is checked before left and
  // bottom before top, so a rect wider or taller than the area ends up against the left or top
  // margin.
  const int gap20 = qRound(20 * scale), gap30 = qRound(30 * scale);
  if (rect.right() > workArea.right()) rect.moveRight(workArea.right() - gap20);
  if (rect.left() < workArea.left()) rect.moveLeft(workArea.left() + gap20);
  if (rect.bottom() > workArea.bottom()) rect.moveBottom(workArea.bottom() - gap30);
  if (rect.top() < workArea.top()) rect.moveTop(workArea.top() + gap20);
  return rect;
}

QPoint PlacedTopLeft(QPoint position, const QRect& current, const QRect& mainWindow, const QRect& screen, bool above) {
  QRect rect(QPoint(0, 0), current.size());
  // The two markers are compared first; any other point, even with negative coordinates, goes to
  // the last branch.
  if (position == kDefaultPos) {
    rect.moveCenter((mainWindow.isValid() ? mainWindow : screen).center());
  } else if (position == kScreenCentrePos) {
    rect.moveCenter(screen.center());
  } else {
    const int x = position.x() < 0 ? current.x() : position.x();
    int y = position.y() < 0 ? current.y() : position.y();
    // above shifts only a y the caller gave; a kept current y is already the top.
    if (above && position.y() >= 0) y -= current.height();
    rect.moveTopLeft(QPoint(x, y));
  }
  return rect.topLeft();
}

namespace {

QScreen* ScreenAt(QPoint point, QWidget* fallback) {
  if (QScreen* screen = QGuiApplication::screenAt(point)) return screen;
  // Nearest monitor to a point outside every one.
  QScreen* best = nullptr;
  qint64 bestDistance = 0;
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect g = screen->geometry();
    // Distance to the nearest edge on each axis, 0 where the point lies within the screen's span;
    // qint64 keeps the squares from overflowing.
    const qint64 dx = point.x() < g.left() ? g.left() - point.x() : point.x() > g.right() ? point.x() - g.right() : 0;
    const qint64 dy = point.y() < g.top() ? g.top() - point.y() : point.y() > g.bottom() ? point.y() - g.bottom() : 0;
    const qint64 distance = dx * dx + dy * dy;
    if (!best || distance < bestDistance) best = screen, bestDistance = distance;
  }
  if (best) return best;
  return fallback ? fallback->screen() : QGuiApplication::primaryScreen();
}

}  // namespace

QWidget* DefaultMainWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->isVisible() && top->isWindow() && !top->inherits("QDialog")) return top;
  return nullptr;
}

void PlaceDialog(QWidget* dialog, QPoint position, QWidget* mainWindow, bool above) {
  if (!dialog) return;
  // The final size counts, so polish and lay out before measuring.
  dialog->ensurePolished();
  if (dialog->layout()) dialog->layout()->activate();
  dialog->adjustSize();
  // A dialog given as its own main window is treated as having none.
  if (mainWindow == dialog) mainWindow = nullptr;
  QScreen* primary = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
  // Without any screen a 1024×768 area is assumed so placement still has numbers to work with.
  const QRect screenArea = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect main = mainWindow && mainWindow->isVisible() ? mainWindow->frameGeometry() : QRect();
  const QPoint topLeft = PlacedTopLeft(position, dialog->frameGeometry(), main, screenArea, above);
  QRect rect(topLeft, dialog->frameGeometry().size());
  QScreen* screen = ScreenAt(rect.center(), mainWindow);
  if (screen) rect = KeepInsideWorkArea(rect, screen->availableGeometry(), screen->logicalDotsPerInch() / 96.0);
  dialog->move(rect.topLeft());
}

}  // namespace sl
