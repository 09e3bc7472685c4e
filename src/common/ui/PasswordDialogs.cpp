/*
 * Builds two modal password dialogs and the bar that rates a new password. TPasswordDialog shows a
 * masked entry under an optional multi-line prompt, with a button that pastes the clipboard;
 * Execute calls Prepare, places the dialog with PlaceDialog and returns the text only when the
 * dialog is accepted. TNewPwdDialog passes the first entry's text through NewPasswordQuality to
 * TQualityBar on every edit and again when that entry loses focus. Its accept override closes the
 * dialog only when CheckNewPassword reports npAccepted. Both dialogs clear their entries in
 * Prepare, so one object can be executed again.
 */
#include "common/ui/PasswordDialogs.h"

#include "common/FileUtils.h"
#include "common/PasswordStrength.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace sl {
namespace {

// The hint is both placeholder text and tooltip, Password echo mode masks the characters, and the
// 240 px minimum keeps the field usable inside the fixed-size layouts.
QLineEdit* MaskedEntry(QWidget* parent, const QString& hint) {
  auto* entry = new QLineEdit(parent);
  entry->setEchoMode(QLineEdit::Password);
  entry->setPlaceholderText(hint);
  entry->setToolTip(hint);
  entry->setMinimumWidth(240);
  return entry;
}

// A window colour with lightness below 128 counts as a dark theme; the quality bar uses this to
// pick a frame colour that stays visible.
bool IsDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

// A clipboard: the themes of a desktop may have none, so it is drawn.
QIcon ClipboardIcon(const QPalette& palette) {
  // Drawn on a transparent 16×16 pixmap with the outline in the palette's text colour, so it shows
  // on light and dark themes; body, then a sheet in the Base colour, then the clip on top, each
  // shape painted over the one before.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette.color(QPalette::WindowText), 1.2));
  painter.setBrush(QColor(200, 160, 90));
  painter.drawRoundedRect(QRectF(2.5, 2.5, 11, 12.5), 1.5, 1.5);
  painter.setBrush(palette.color(QPalette::Base));
  painter.drawRect(QRectF(4.5, 5.5, 7, 8));
  painter.setBrush(QColor(150, 150, 150));
  painter.drawRect(QRectF(5.5, 1, 5, 3));
  return QIcon(pixmap);
}

}  // namespace

// --- existing password ----------------------------------------------------------------------

TPasswordDialog::TPasswordDialog(QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  m_prompt = new QLabel(this);
  m_prompt->setObjectName("prompt");
  m_prompt->setTextFormat(Qt::PlainText);
  layout->addWidget(m_prompt);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(DialogsTr("Password:"), this);
  row->addWidget(label);
  m_entry = MaskedEntry(this, DialogsTr("Password"));
  label->setBuddy(m_entry);
  row->addWidget(m_entry, 1);
  m_paste = new QToolButton(this);
  m_paste->setIcon(ClipboardIcon(palette()));
  m_paste->setToolTip(DialogsTr("Paste from clipboard"));
  connect(m_paste, &QToolButton::clicked, this, &TPasswordDialog::PasteClick);
  row->addWidget(m_paste);
  layout->addLayout(row);
  layout->addWidget(OkCancelButtons(this));
  // SetFixedSize makes the dialog take its layout's size hint, so a taller prompt set later in
  // Prepare grows the dialog instead of being squeezed.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  InstallHintKey(this);
}

void TPasswordDialog::Prepare(const QString& title, const QString& prompt) {
  setWindowTitle(title);
  m_prompt->setText(prompt);
  m_prompt->setVisible(!prompt.isEmpty());
  // As high as its lines, each with two pixels to spare.
  const int lines = static_cast<int>(prompt.count(u'\n')) + 1;
  // At 144 dpi the scale is 1.5, and a two-line prompt with a 16 px font needs qRound(2 × (16 + 3)
  // + 6) = 44 px, so the label is not cut off when the fixed-size layout computes its height.
  const qreal scale = logicalDpiY() / 96.0;
  m_prompt->setMinimumHeight(qRound(lines * (fontMetrics().height() + 2 * scale) + 4 * scale));
  // Clearing on every Prepare keeps a reused dialog from showing the last password, and the focus
  // lets typing start at once.
  m_entry->clear();
  m_entry->setFocus();
}

std::optional<QString> TPasswordDialog::Execute(QPoint position, const QString& title, const QString& prompt) {
  Prepare(title, prompt);
  PlaceDialog(this, position, parentWidget());
  // Cancel, Escape or closing the window all give nullopt, which tells Cancel apart from an empty
  // password accepted with OK.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return m_entry->text();
}

void TPasswordDialog::PasteClick() {
  // Clearing first makes the paste replace the whole entry instead of inserting at the cursor.
  m_entry->clear();
  m_entry->paste();
  m_entry->setFocus();
}

bool InputPassword(const QString& title, const QString& prompt, QString& password) {
  // Parenting to the active or first visible top-level window makes kDefaultPos centre the dialog
  // on that window; after Cancel password is left as it was.
  TPasswordDialog dialog(DefaultMainWindow());
  const std::optional<QString> entered = dialog.Execute(kDefaultPos, title, prompt);
  if (!entered) return false;
  password = *entered;
  return true;
}

// --- quality bar -----------------------------------------------------------------------------

TQualityBar::TQualityBar(QWidget* parent) : QWidget(parent) {
  setMinimumSize(120, 18);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize TQualityBar::sizeHint() const { return {240, qMax(18, fontMetrics().height() + 6)}; }

void TQualityBar::SetQuality(int quality) {
  // Values outside 0..100 are clamped, so the filled part never exceeds the bar; update schedules
  // a repaint instead of painting now.
  m_quality = std::clamp(quality, 0, 100);
  update();
}

void TQualityBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Shrunk by one pixel so the outline drawn by drawRect on the right and bottom edges stays
  // inside the widget.
  const QRect bar = rect().adjusted(0, 0, -1, -1);
  const int width = bar.width();
  // With width 200 and quality 40, filled is 80; columns below 100 blend red to yellow with t = x
  // / 100, so column 79 is 79% of the way to yellow and green appears only from column 100.
  const int filled = width * m_quality / 100;
  const QColor red(220, 30, 30), yellow(240, 220, 30), green(30, 180, 50);
  for (int x = 0; x < width; ++x) {
    QColor colour = palette().color(QPalette::Window);
    if (x < filled) {
      const bool left = x < width / 2;
      // qMax(1, …) avoids division by zero on a bar one pixel wide, and the right half's divisor
      // width - width / 2 lets an odd width still reach green at the last column.
      const qreal t = left ? qreal(x) / qMax(1, width / 2) : qreal(x - width / 2) / qMax(1, width - width / 2);
      const QColor& from = left ? red : yellow;
      const QColor& to = left ? yellow : green;
      colour = QColor::fromRgbF(from.redF() + t * (to.redF() - from.redF()),
                                from.greenF() + t * (to.greenF() - from.greenF()),
                                from.blueF() + t * (to.blueF() - from.blueF()));
    }
    painter.setPen(colour);
    painter.drawLine(bar.left() + x, bar.top(), bar.left() + x, bar.bottom());
  }
  const QColor frame = IsDark(palette()) ? palette().color(QPalette::WindowText) : QColor(Qt::black);
  painter.setPen(frame);
  painter.drawRect(bar);
  // Dark text on the colours, the window's text colour on the empty part.
  const QString text = QString::number(m_quality) + u'%';
  // The text is drawn twice under two clip rectangles that split the bar at filled, black over the
  // colours and the window text colour over the rest; the +1 takes in the frame row left out by
  // adjusted.
  painter.setClipRect(QRect(bar.left(), bar.top(), filled, bar.height() + 1));
  painter.setPen(Qt::black);
  painter.drawText(bar, Qt::AlignCenter, text);
  painter.setClipRect(QRect(bar.left() + filled, bar.top(), width - filled + 1, bar.height() + 1));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(bar, Qt::AlignCenter, text);
}

// --- new password ----------------------------------------------------------------------------

TNewPwdDialog::TNewPwdDialog(QWidget* parent) : QDialog(parent) {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  auto* firstLabel = new QLabel(DialogsTr("Enter password:"), this);
  m_first = MaskedEntry(this, DialogsTr("Password"));
  firstLabel->setBuddy(m_first);
  grid->addWidget(firstLabel, 0, 0);
  grid->addWidget(m_first, 0, 1);
  m_secondLabel = new QLabel(DialogsTr("Repeat password:"), this);
  m_second = MaskedEntry(this, DialogsTr("Confirm password"));
  m_secondLabel->setBuddy(m_second);
  grid->addWidget(m_secondLabel, 1, 0);
  grid->addWidget(m_second, 1, 1);
  grid->addWidget(new QLabel(DialogsTr("Quality:"), this), 2, 0);
  m_bar = new TQualityBar(this);
  grid->addWidget(m_bar, 2, 1);
  layout->addLayout(grid);
  layout->addWidget(OkCancelButtons(this));
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // The bar follows every keystroke; the event filter below also refreshes it when the first entry
  // loses focus.
  connect(m_first, &QLineEdit::textChanged, this, &TNewPwdDialog::UpdateQuality);
  m_first->installEventFilter(this);
  InstallHintKey(this);
}

bool TNewPwdDialog::eventFilter(QObject* watched, QEvent* event) {
  // The filter only watches; passing the event on keeps the normal focus handling.
  if (watched == m_first && event->type() == QEvent::FocusOut) UpdateQuality();
  return QDialog::eventFilter(watched, event);
}

void TNewPwdDialog::UpdateQuality() { m_bar->SetQuality(NewPasswordQuality(m_first->text(), m_minLength)); }

void TNewPwdDialog::Prepare(const QString& title, int minLength, bool twice) {
  setWindowTitle(title);
  m_minLength = minLength;
  m_twice = twice;
  m_first->clear();
  m_second->clear();
  // With twice false the second row is hidden and taken out of the tab order, and CheckNewPassword
  // receives m_twice together with the empty second text.
  m_secondLabel->setVisible(twice);
  m_second->setVisible(twice);
  m_second->setFocusPolicy(twice ? Qt::StrongFocus : Qt::NoFocus);
  m_first->setFocus();
  // Rates the now empty entry, so the bar drops the value left from an earlier run.
  UpdateQuality();
}

bool TNewPwdDialog::Execute(QPoint position, const QString& title, int minLength, bool twice, QString& password) {
  Prepare(title, minLength, twice);
  PlaceDialog(this, position, parentWidget());
  if (exec() != QDialog::Accepted) return false;
  password = m_first->text();
  return true;
}

void TNewPwdDialog::accept() {
  // Each refusal keeps the dialog open and moves focus to the entry to correct: the first for a
  // short password, the second for a mismatch.
  switch (CheckNewPassword(m_first->text(), m_second->text(), m_minLength, m_twice)) {
    case npAccepted: QDialog::accept(); return;
    case npTooShort:
      WindowMessages().ErrorMsg(SafeFormat(DialogsTr("Minimum length of password is %u characters"), {m_minLength}));
      m_first->setFocus();
      return;
    case npMismatch:
      WindowMessages().ErrorMsg(DialogsTr("Passwords do not match!"));
      m_second->setFocus();
      return;
  }
}

}  // namespace sl
