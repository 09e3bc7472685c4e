/*
 * Creates push and tool buttons under parent, each with an icon from parent's style and a tooltip;
 * parent must not be null, because its style supplies the icon.
 */
#include "common/ui/IconButtons.h"

#include <QPushButton>
#include <QToolButton>

namespace sl {

QPushButton* IconButton(QWidget* parent, const QString& text, QStyle::StandardPixmap icon, const QString& hint) {
  auto* button = new QPushButton(parent->style()->standardIcon(icon), text, parent);
  button->setToolTip(hint);
  return button;
}

QToolButton* IconToolButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint, const char* themeIcon) {
  auto* button = new QToolButton(parent);
  const QIcon standard = parent->style()->standardIcon(icon);
  button->setIcon(themeIcon ? QIcon::fromTheme(QString::fromLatin1(themeIcon), standard) : standard);
  button->setToolTip(hint);
  return button;
}

}  // namespace sl
