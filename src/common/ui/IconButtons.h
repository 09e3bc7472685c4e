#pragma once
// Buttons of the programs' main windows: a standard icon and a hint.
#include <QStyle>

class QPushButton;
class QToolButton;

namespace sl {

QPushButton* IconButton(QWidget* parent, const QString& text, QStyle::StandardPixmap icon,
                        const QString& hint = QString());
// The icon theme's icon of that name where the desktop has one, else the standard icon.
QToolButton* IconToolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint,
                            const char* themeIcon = nullptr);

}  // namespace sl
