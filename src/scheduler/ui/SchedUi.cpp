/*
 * Implements the widgets the scheduling windows share. The check-list combo keeps its check states
 * in its own QStandardItemModel and filters mouse releases on the popup, so a click toggles an
 * entry rather than choosing it; eventFilter and hidePopup share m_keepOpen to hold the list open.
 * TUnitField pairs a spin box with a unit combo and blocks its own signals while Show loads a
 * value, so only user edits emit Changed. The toggle switch and the eliding label draw or shorten
 * their own text, and the free functions add F1 help, the password prompt and a date field.
 */
#include "scheduler/ui/SchedUi.h"

#include "common/InitProg.h"
#include "common/SlUtils.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStylePainter>

namespace sl {

// TCheckListCombo ------------------------------------------------------------------------

TCheckListCombo::TCheckListCombo(QWidget* parent) : QComboBox(parent) {
  // The other methods static_cast model() to QStandardItemModel, which relies on this model being
  // set.
  setModel(new QStandardItemModel(this));
  // Mouse events for the entries arrive at the popup's viewport, so the filter is installed there
  // rather than on the combo box.
  view()->viewport()->installEventFilter(this);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(12);
}

void TCheckListCombo::SetItems(const QStringList& items) {
  auto* items_ = static_cast<QStandardItemModel*>(model());
  items_->clear();
  for (const QString& text : items) {
    auto* item = new QStandardItem(text);
    // Entries are checkable but not selectable, and every one starts unchecked after SetItems.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setData(Qt::Unchecked, Qt::CheckStateRole);
    items_->appendRow(item);
  }
  update();
}

bool TCheckListCombo::IsChecked(int index) const {
  const QStandardItem* item = static_cast<QStandardItemModel*>(model())->item(index);
  return item && item->checkState() == Qt::Checked;
}

std::uint32_t TCheckListCombo::CheckedBits() const {
  std::uint32_t bits = 0;
  // Only the first 32 entries fit in the mask. For example, with entries 0 and 2 ticked the result
  // is 1 | 4 = 5.
  for (int i = 0; i < count() && i < 32; ++i)
    if (IsChecked(i)) bits |= 1u << i;
  return bits;
}

void TCheckListCombo::SetCheckedBits(std::uint32_t bits) {
  auto* items = static_cast<QStandardItemModel*>(model());
  for (int i = 0; i < count() && i < 32; ++i)
    items->item(i)->setCheckState((bits >> i) & 1u ? Qt::Checked : Qt::Unchecked);
  update();
}

void TCheckListCombo::SetChecked(int index, bool checked) {
  QStandardItem* item = static_cast<QStandardItemModel*>(model())->item(index);
  // An index with no entry does nothing and emits nothing.
  if (!item) return;
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  update();
  Q_EMIT CheckedChanged();
}

QString TCheckListCombo::CheckedText() const {
  QStringList texts;
  for (int i = 0; i < count(); ++i)
    if (IsChecked(i)) texts.append(itemText(i));
  return texts.join(QStringLiteral(", "));
}

void TCheckListCombo::hidePopup() {
  // A click on an entry ticks it; the list stays open for the next one.
  if (m_keepOpen) {
    // The flag swallows exactly one hide request after a toggle, then clears itself so the next
    // request closes the list.
    m_keepOpen = false;
    return;
  }
  QComboBox::hidePopup();
}

bool TCheckListCombo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // Maps the release point to an entry; a release outside every entry falls through to normal
    // handling.
    const QModelIndex index = view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (index.isValid()) {
      m_keepOpen = true;
      SetChecked(index.row(), !IsChecked(index.row()));
      // Returning true consumes the release, so the combo's own handling never makes the entry
      // current.
      return true;
    }
  }
  return QComboBox::eventFilter(watched, event);
}

void TCheckListCombo::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect text = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // Instead of a current item, the closed box shows the ticked entries joined by ", ", elided on
  // the right to the width of the edit area.
  option.currentText = fontMetrics().elidedText(CheckedText(), Qt::ElideRight, text.width());
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

// TUnitField ------------------------------------------------------------------------------

TUnitField::TUnitField(const QList<TTimeUnit>& units, std::function<QString(TTimeUnit)> unitText,
                       std::function<TUnitValue(TTimeUnit)> reset, QWidget* parent)
    : QWidget(parent), m_unitList(units), m_unitText(std::move(unitText)), m_reset(std::move(reset)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_number = new QSpinBox(this);
  // The upper limit and step come later from Show.
  m_number->setMinimum(1);
  m_number->setMinimumWidth(64);
  m_units = new QComboBox(this);
  for (const TTimeUnit unit : m_unitList) m_units->addItem(m_unitText(unit));
  row->addWidget(m_number);
  row->addWidget(m_units);
  row->addStretch(1);
  connect(m_units, &QComboBox::activated, this, &TUnitField::UnitChosen);
  // Changed fires for number edits here and for unit choices in UnitChosen; Show's blockers keep
  // it silent while loading.
  connect(m_number, &QSpinBox::valueChanged, this, &TUnitField::Changed);
}

void TUnitField::Show(const TUnitValue& value) {
  // Blocking both widgets stops the range and value updates below from emitting valueChanged, and
  // so Changed.
  const QSignalBlocker blockNumber(m_number), blockUnits(m_units);
  m_number->setRange(1, value.Maximum);
  m_number->setSingleStep(value.Step);
  m_number->setValue(value.Value);
  // A unit missing from the list gives index -1, which leaves the unit combo showing nothing.
  m_units->setCurrentIndex(static_cast<int>(m_unitList.indexOf(value.Unit)));
  m_number->setToolTip(UnitHint(m_unitText(value.Unit)));
}

// With no unit selected, the first listed unit is returned.
TTimeUnit TUnitField::Unit() const { return m_unitList.value(m_units->currentIndex(), m_unitList.first()); }

int TUnitField::Value() const { return m_number->value(); }

void TUnitField::UnitChosen(int index) {
  // A new unit discards the typed number: reset supplies the new value, maximum and step. Changed
  // is then emitted once by hand, because Show blocked the spin box.
  Show(m_reset(m_unitList.value(index, m_unitList.first())));
  Q_EMIT Changed();
}

// TToggleSwitch ---------------------------------------------------------------------------

TToggleSwitch::TToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

QSize TToggleSwitch::sizeHint() const {
  const int text =
      qMax(fontMetrics().horizontalAdvance(DialogsTr("Yes")), fontMetrics().horizontalAdvance(DialogsTr("No")));
  // The width is the wider of "Yes" and "No", plus one text height for the round thumb, plus 24
  // pixels of padding. The height is the text height plus 8.
  return {text + fontMetrics().height() + 24, fontMetrics().height() + 8};
}

QColor TToggleSwitch::TrackColour() const { return isChecked() ? QColor(46, 160, 67) : QColor(207, 46, 46); }

void TToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A one-pixel inset keeps the 1.5-pixel focus outline inside the widget.
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal radius = track.height() / 2;
  QColor colour = TrackColour();
  // A disabled switch keeps its red or green colour but is drawn translucent.
  if (!isEnabled()) colour.setAlpha(110);
  painter.setPen(hasFocus() ? QPen(palette().highlight().color(), 1.5) : Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(track, radius, radius);
  const qreal thumb = track.height() - 4;
  // The thumb sits 2 pixels inside the right end when checked and the left end otherwise. For
  // example, a 20-pixel-high track gives a 16-pixel thumb.
  const qreal x = isChecked() ? track.right() - thumb - 2 : track.left() + 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(x, track.top() + 2, thumb, thumb));
  painter.setPen(Qt::white);
  // The word is centred in the part of the track the thumb leaves free, with a 6-pixel margin on
  // each side.
  QRectF label = track.adjusted(isChecked() ? 6 : thumb + 6, 0, isChecked() ? -thumb - 6 : -6, 0);
  painter.drawText(label, Qt::AlignCenter, isChecked() ? DialogsTr("Yes") : DialogsTr("No"));
}

// TElidedLabel ----------------------------------------------------------------------------

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  // An ignored horizontal policy lets layouts make the label narrower than its text; Elide then
  // fills that width with an ellipsis.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::SetFullText(const QString& text) {
  m_fullText = text;
  Elide();
}

// At 20 pixels wide, a layout can shrink the label almost completely; the height stays that of a
// normal label.
QSize TElidedLabel::minimumSizeHint() const { return {20, QLabel::minimumSizeHint().height()}; }

void TElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void TElidedLabel::Elide() {
  // At least 10 pixels are used, so eliding still gives a result before the first layout has sized
  // the label.
  const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, qMax(10, width()));
  setText(shown);
  // The hint shows the full text only when it had to be shortened; otherwise it shows the caption.
  setToolTip(shown == m_fullText ? m_caption : m_fullText);
}

// Keys and prompts ------------------------------------------------------------------------

namespace {

class HelpKeyFilter final : public QObject {
public:
  HelpKeyFilter(QObject* parent, QString topic) : QObject(parent), m_topic(std::move(topic)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Accepting ShortcutOverride for F1 keeps window shortcuts from taking the key, so the
    // KeyPress below reaches this filter.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
      event->accept();
      return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
      ShowHelp(m_topic, WindowMessages());
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

private:
  QString m_topic;
};

}  // namespace

void InstallHelpKey(QWidget* window, const QString& topic) {
  auto* filter = new HelpKeyFilter(window, topic);
  window->installEventFilter(filter);
  // Key events go to the focused widget, so the filter goes on every child that exists now;
  // widgets created later are not covered.
  for (QWidget* child : window->findChildren<QWidget*>()) child->installEventFilter(filter);
}

std::optional<QString> AskPassword(const QString& title, const QString& prompt) {
  return WindowMessages().PasswordPrompt(title, prompt);
}

QDateEdit* NewDateEdit(QWidget* parent) {
  auto* date = new QDateEdit(parent);
  date->setCalendarPopup(true);
  date->setDisplayFormat(ProgramInfo().LocaleFormats.DateFormat);
  // Fusion's size hint puts the last digit against the calendar arrow.
  date->setMinimumWidth(date->sizeHint().width() + date->fontMetrics().averageCharWidth() * 2);
  return date;
}

}  // namespace sl
