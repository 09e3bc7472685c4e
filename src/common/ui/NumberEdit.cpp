/*
 * An integer line edit whose text and value live in a separate model: keystrokes are screened by
 * the model, the text is read back on each key release, and leaving the field settles the value,
 * with ValueChanged emitted only when the model's value really differs. TRangeEdit swaps in a
 * range model and, when leaving fails, beeps, shows the error and pulls the focus back instead of
 * accepting. TNumUpDown is a painted two-half button that sits beside an edit with the same
 * parent. It follows that edit's moves and resizes through an event filter and steps its value on
 * clicks or the plus and minus keys.
 */
#include "common/ui/NumberEdit.h"

#include "common/Errors.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>

namespace sl {

TNumberEdit::TNumberEdit(QWidget* parent) : TNumberEdit(std::make_unique<TNumberEditModel>(), parent) {}

TNumberEdit::TNumberEdit(std::unique_ptr<TNumberEditModel> model, QWidget* parent)
    : QLineEdit(parent), m_model(std::move(model)) {
  setAlignment(Qt::AlignLeft);
  setText(m_model->Text());
}

void TNumberEdit::ShowModel() {
  // Comparing first keeps the cursor, undo history and modified flag when the text already
  // matches, since setText resets them.
  if (text() != m_model->Text()) setText(m_model->Text());
  end(false);
}

void TNumberEdit::SetValue(qint64 value) {
  const qint64 before = m_model->Value();
  m_model->SetValue(value);
  ShowModel();
  if (m_model->Value() != before) {
    // Must follow ShowModel, whose setText would otherwise clear the flag again; setting 5 over 5
    // changes nothing and emits nothing.
    setModified(true);
    Q_EMIT ValueChanged(m_model->Value());
  }
}

void TNumberEdit::IncrementValue(qint64 delta) {
  // The typed text counts first, so a step starts from what the user sees.
  m_model->ReadText(text());
  SetValue(m_model->Value() + delta);
}

void TNumberEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = event->text();
  // Control and Alt combinations pass unchecked, so shortcuts still work; allSelected tells the
  // model that the typed text replaces everything.
  if (!typed.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    const bool allSelected = hasSelectedText() && selectedText() == text();
    for (const QChar c : typed) {
      // One rejected character drops the whole key event, including a multi-character input.
      if (!m_model->AcceptsChar(c, text(), allSelected)) {
        QApplication::beep();
        event->accept();
        return;
      }
    }
  }
  QLineEdit::keyPressEvent(event);
}

void TNumberEdit::keyReleaseEvent(QKeyEvent* event) {
  QLineEdit::keyReleaseEvent(event);
  // Keeps the model in step with every edit, including pastes and deletions that passed no
  // character check.
  if (!m_model->ReadText(text())) QApplication::beep();
}

void TNumberEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  LeaveField();
}

void TNumberEdit::LeaveField() {
  const qint64 before = m_model->Value();
  m_model->Leave(text());
  ShowModel();
  // Unlike SetValue, this leaves the modified flag as the user's typing set it.
  if (m_model->Value() != before) Q_EMIT ValueChanged(m_model->Value());
}

TRangeEdit::TRangeEdit(QWidget* parent) : TNumberEdit(std::make_unique<TRangeEditModel>(), parent) {}

void TRangeEdit::SetRange(qint64 minValue, qint64 maxValue) {
  Range().SetMinValue(minValue);
  Range().SetMaxValue(maxValue);
  ShowModel();
}

void TRangeEdit::LeaveField() {
  const qint64 before = m_model->Value();
  // On an error the typed text stays as it is and no ValueChanged is sent.
  if (const std::optional<QString> error = m_model->Leave(text())) {
    QApplication::beep();
    // Back into the field once the focus change that got us here is over.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    TMsgRequest request;
    request.type = mtError;
    request.text = *error;
    WindowMessages().ShowMessage(request);
    return;
  }
  ShowModel();
  if (m_model->Value() != before) Q_EMIT ValueChanged(m_model->Value());
}

TNumUpDown::TNumUpDown(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  resize(16, 21);
}

void TNumUpDown::SetAssociate(TNumberEdit* edit) {
  if (m_edit) m_edit->removeEventFilter(this);
  m_edit = nullptr;
  m_watched = nullptr;
  // The previous edit's filter is already gone, so a non-sibling or null edit leaves the button
  // unattached.
  if (!edit || edit->parentWidget() != parentWidget()) return;
  if (parentWidget()) {
    // When this throws, the button has already been detached from its former edit.
    for (TNumUpDown* other : parentWidget()->findChildren<TNumUpDown*>(Qt::FindDirectChildrenOnly)) {
      if (other != this && other->Associate() == edit)
        throw ESlError(DialogsTr("%1 is already associated with %2").arg(edit->objectName(), other->objectName()));
    }
  }
  m_edit = edit;
  m_watched = edit;
  edit->installEventFilter(this);
  FollowEdit();
}

void TNumUpDown::SetAlignButton(TUDAlignButton align) {
  m_align = align;
  FollowEdit();
}

void TNumUpDown::FollowEdit() {
  if (!m_edit) return;
  const QRect g = m_edit->geometry();
  // The button is 16 px wide and as tall as the edit; an edit at x 10 with width 100 has right()
  // 109, so with udRight the button starts at 110.
  setGeometry(m_align == udRight ? g.right() + 1 : g.left() - 16, g.top(), 16, g.height());
}

bool TNumUpDown::eventFilter(QObject* watched, QEvent* event) {
  // Only moves and resizes matter; the comparison must not touch m_edit while the edit is
  // being destroyed and still sends events as a plain QWidget.
  const bool geometry = event->type() == QEvent::Move || event->type() == QEvent::Resize;
  if (geometry && watched == m_watched) FollowEdit();
  return QWidget::eventFilter(watched, event);
}

void TNumUpDown::Step(Half half) {
  if (half == hNone) return;
  // IncrementValue reads the typed text first; the signals below fire even without an edit.
  if (m_edit) m_edit->IncrementValue(half == hUp ? m_increment : -qint64(m_increment));
  if (half == hUp)
    Q_EMIT UpClicked();
  else
    Q_EMIT DownClicked();
}

void TNumUpDown::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A press outside both halves records hNone, so the matching release does nothing.
  m_pressed = HalfAt(event->position().toPoint());
  update();
}

void TNumUpDown::mouseReleaseEvent(QMouseEvent* event) {
  const Half pressed = m_pressed;
  m_pressed = hNone;
  update();
  // Only a release over the half that was pressed counts.
  if (pressed != hNone && rect().contains(event->position().toPoint()) &&
      HalfAt(event->position().toPoint()) == pressed)
    Step(pressed);
}

void TNumUpDown::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Plus) return Step(hUp);
  if (event->key() == Qt::Key_Minus) return Step(hDown);
  QWidget::keyPressEvent(event);
}

void TNumUpDown::focusInEvent(QFocusEvent*) { update(); }
void TNumUpDown::focusOutEvent(QFocusEvent*) { update(); }

void TNumUpDown::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // With an odd height the lower half takes the extra pixel: 21 gives 10 and 11.
  const int half = height() / 2;
  const QRect halves[2] = {QRect(0, 0, width(), half), QRect(0, half, width(), height() - half)};
  for (int i = 0; i < 2; ++i) {
    QStyleOptionButton button;
    button.initFrom(this);
    button.rect = halves[i];
    if (m_pressed == (i == 0 ? hUp : hDown))
      button.state |= QStyle::State_Sunken;
    else
      button.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = halves[i].adjusted(3, 2, -3, -2);
    style()->drawPrimitive(i == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &arrow, &painter,
                           this);
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(1, 1, -1, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

}  // namespace sl
