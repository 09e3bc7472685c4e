#pragma once
// Where dialogs appear: every dialog that takes a screen position follows the same rule.
#include <QPoint>
#include <QRect>

class QScreen;
class QWidget;

namespace sl {

// The default position: centred on the main window.
inline constexpr QPoint kDefaultPos{-1, -1};
// Centred on the screen.
inline constexpr QPoint kScreenCentrePos{-1, 0};

// Moves rect back inside workArea: past the right edge it ends 20 px left of it, left of
// the left edge it starts 20 px right of it, past the bottom it ends 30 px above it, above
// the top it starts 20 px below it. Margins scale with scale (96 dpi = 1).
QRect KeepInsideWorkArea(QRect rect, const QRect& workArea, qreal scale);

// The top-left corner for a dialog of size under the rule: (-1,-1) centres it on mainWindow
// (on the screen without one), (-1,0) centres it on the screen, any other position is the
// corner, a negative coordinate keeping current's. With above the point is its bottom-left.
QPoint PlacedTopLeft(QPoint position, const QRect& current, const QRect& mainWindow, const QRect& screen,
                     bool above = false);

// Applies both to a dialog about to be shown, on the monitor nearest to the point.
void PlaceDialog(QWidget* dialog, QPoint position, QWidget* mainWindow = nullptr, bool above = false);

// The window dialogs centre on: the active window, else the first visible top-level one.
QWidget* DefaultMainWindow();

}  // namespace sl
