/*
 * Switches the application between its starting style and a dark Fusion look, and makes read-only
 * texts reachable by keyboard for screen readers. The first SetDarkStyle call records the style
 * name and palette active at that moment, and every later switch back restores those. g_darkActive
 * remembers which look is current, so a repeated request does nothing and returns false. The dark
 * look is a Fusion proxy that lightens the outlines of check and radio indicators, combined with
 * DarkPalette.
 */
#include "common/ui/Style.h"

#include "common/SlUtils.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTextEdit>

namespace sl {
namespace {

// The style and palette found at the first switch; known tells whether they have been recorded
// yet.
struct StartStyle {
  bool known = false;
  QString name;
  QPalette palette;
};

StartStyle& Start() {
  static StartStyle start;
  return start;
}

bool g_darkActive = false;

// Fusion outlines check boxes and radio buttons in a darker shade of the window colour,
// which vanishes against the dark base: an unticked box could not be told from nothing.
class DarkIndicatorStyle final : public QProxyStyle {
public:
  DarkIndicatorStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (button && (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton)) {
      // Copies the option so that only this drawing sees the lighter window colour; with the dark
      // palette's window (45, 45, 48), lighter(250) scales the brightness 2.5 times to about (112,
      // 112, 120).
      QStyleOptionButton lit(*button);
      lit.palette.setColor(QPalette::Window, lit.palette.color(QPalette::Window).lighter(250));
      QProxyStyle::drawPrimitive(element, &lit, painter, widget);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

QString BaseStyleName(QStyle* style) {
  // Unwraps one proxy so that the recorded name is the style that actually draws, which
  // QStyleFactory can create again.
  if (auto* proxy = qobject_cast<QProxyStyle*>(style)) style = proxy->baseStyle();
  return style->name();
}

}  // namespace

QPalette DarkPalette() {
  const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230), disabled(127, 127, 127);
  const QColor highlight(42, 130, 218);
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::ToolTipBase, window);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, disabled);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::red);
  palette.setColor(QPalette::Link, highlight);
  palette.setColor(QPalette::Highlight, highlight);
  palette.setColor(QPalette::HighlightedText, Qt::black);
  palette.setColor(QPalette::Light, QColor(70, 70, 74));
  palette.setColor(QPalette::Midlight, QColor(60, 60, 64));
  palette.setColor(QPalette::Mid, QColor(40, 40, 42));
  palette.setColor(QPalette::Dark, QColor(25, 25, 26));
  palette.setColor(QPalette::Shadow, Qt::black);
  // Disabled text in all three text roles turns grey, so it stands apart from enabled text on the
  // dark base.
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, disabled);
  return palette;
}

bool SetDarkStyle(bool dark) {
  StartStyle& start = Start();
  // The recording happens before the first change, so it captures what the program started with.
  if (!start.known) {
    start.known = true;
    start.name = BaseStyleName(QApplication::style());
    start.palette = QApplication::palette();
  }
  if (dark == g_darkActive) return false;
  if (dark) {
    QApplication::setStyle(new DarkIndicatorStyle);
    QApplication::setPalette(DarkPalette());
  } else {
    // A proxy (the dark style) or a style of another name is replaced by a fresh instance of the
    // start style; a matching plain style is kept as it is.
    if (qobject_cast<QProxyStyle*>(QApplication::style()) ||
        QApplication::style()->name().compare(start.name, Qt::CaseInsensitive) != 0)
      QApplication::setStyle(QStyleFactory::create(start.name));
    QApplication::setPalette(start.palette);
  }
  g_darkActive = dark;
  return true;
}

bool ApplyStyle(bool darkOption) { return SetDarkStyle(DarkStyleWanted(darkOption)); }

void ApplyAccessibility(QWidget* window, bool screenReaderActive) {
  if (!window || !screenReaderActive) return;
  auto makeTabStop = [](QWidget* widget) {
    // Adds TabFocus to the existing policy rather than replacing it, so a widget that accepted
    // clicks still does.
    widget->setFocusPolicy(static_cast<Qt::FocusPolicy>(widget->focusPolicy() | Qt::TabFocus));
  };
  // findChildren searches recursively, so nested widgets are reached too; labels always qualify,
  // edit fields only when read-only.
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (qobject_cast<QLabel*>(child)) {
      makeTabStop(child);
    } else if (const auto* edit = qobject_cast<QLineEdit*>(child); edit && edit->isReadOnly()) {
      makeTabStop(child);
    } else if (const auto* memo = qobject_cast<QPlainTextEdit*>(child); memo && memo->isReadOnly()) {
      makeTabStop(child);
    } else if (const auto* rich = qobject_cast<QTextEdit*>(child); rich && rich->isReadOnly()) {
      makeTabStop(child);
    }
  }
}

// Asks Qt whether an accessibility client is active right now.
void ApplyAccessibility(QWidget* window) { ApplyAccessibility(window, QAccessible::isActive()); }

}  // namespace sl
