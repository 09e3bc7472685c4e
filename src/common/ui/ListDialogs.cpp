/*
 * Shared dialogs built on Qt widgets: single-line input, text input with a history combo and
 * character table, a 256-cell character picker, and a list editor. Also a button-choice dialog, a
 * list selector with edit options, and a frameless pop-up list. Each modal dialog is laid out in
 * its constructor, then filled and shown by Execute, which places it with PlaceDialog and runs
 * exec(). Reference parameters are written back only when the dialog is accepted. Errors and
 * confirmations go through WindowMessages(), and InstallHintKey gives each dialog an F11 key that
 * shows the focused widget's tooltip.
 */
#include "common/ui/ListDialogs.h"

#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ShowMsgDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QCursor>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sl {
namespace {

// Event filter behind the F11 hint key, one per dialog, installed on the dialog and on each child
// that gains focus.
class HintKeyFilter final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F11) {
      QWidget* focus = QApplication::focusWidget();
      QString hint;
      // Starts at the focused widget and climbs through its parents until one has a non-empty
      // tooltip, so a child without one shows its container's hint.
      for (QWidget* w = focus; w && hint.isEmpty(); w = w->parentWidget()) hint = w->toolTip();
      if (!hint.isEmpty()) {
        TMsgRequest request;
        request.type = mtHint;
        request.text = hint;
        WindowMessages().ShowMessage(request);
      }
      // F11 is consumed even when no tooltip was found, so it never reaches the focused widget.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

// Global screen point at the widget's bottom-left corner, used to open follow-up dialogs just
// under the button that started them.
QPoint BelowWidget(const QWidget* widget) { return widget->mapToGlobal(QPoint(0, widget->height())); }

}  // namespace

// With onOk set, the OK button runs that callback instead of accepting, so the callback decides
// whether to close; without it, OK simply accepts. An empty okCaption keeps the translated "OK".
QDialogButtonBox* OkCancelButtons(QDialog* dialog, std::function<void()> onOk, const QString& okCaption) {
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
  box->button(QDialogButtonBox::Ok)->setText(okCaption.isEmpty() ? DialogsTr("OK") : okCaption);
  box->button(QDialogButtonBox::Cancel)->setText(DialogsTr("Cancel"));
  if (onOk)
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, std::move(onOk));
  else
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

void InstallHintKey(QDialog* dialog) {
  auto* filter = new HintKeyFilter(dialog);
  dialog->installEventFilter(filter);
  // Keys go to the focused child first.
  QObject::connect(qApp, &QApplication::focusChanged, filter, [dialog, filter](QWidget*, QWidget* now) {
    if (now && dialog->isAncestorOf(now)) now->installEventFilter(filter);
  });
}

// --- one text ---------------------------------------------------------------------------

TInputStringDialog::TInputStringDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogsTr("Edit text"));
  auto* layout = new QVBoxLayout(this);
  m_description = new QLabel(this);
  layout->addWidget(m_description);
  auto* row = new QHBoxLayout;
  m_edit = new QLineEdit(this);
  m_edit->setMinimumWidth(280);
  m_description->setBuddy(m_edit);
  row->addWidget(m_edit, 1);
  m_suffix = new QLabel(this);
  row->addWidget(m_suffix);
  layout->addLayout(row);
  layout->addWidget(OkCancelButtons(this));
  InstallHintKey(this);
}

bool TInputStringDialog::Execute(QPoint position, const QString& title, const QString& description, QString& text,
                                 const QString& suffix) {
  if (!title.isEmpty()) setWindowTitle(title);
  m_description->setText(description);
  m_edit->setToolTip(description);
  m_edit->setText(text);
  m_edit->selectAll();
  m_suffix->setText(suffix);
  m_suffix->setVisible(!suffix.isEmpty());
  // Wide enough for the text.
  const int wanted = m_edit->fontMetrics().horizontalAdvance(text) + 20;
  if (wanted > m_edit->minimumWidth()) m_edit->setMinimumWidth(qMin(wanted, 900));
  PlaceDialog(this, position, parentWidget());
  // On cancel, text is left as the caller passed it.
  if (exec() != QDialog::Accepted) return false;
  text = m_edit->text();
  return true;
}

// --- text with history --------------------------------------------------------------------

TInputTextDialog::TInputTextDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogsTr("Edit text"));
  auto* layout = new QVBoxLayout(this);
  m_description = new QLabel(this);
  layout->addWidget(m_description);
  auto* row = new QHBoxLayout;
  m_combo = new THistoryCombo(this);
  m_combo->setMinimumWidth(300);
  // Auto-update is off so that losing focus inside the dialog adds nothing to the history; only an
  // accepted Execute adds the entry.
  m_combo->SetAutoUpdate(false);
  m_description->setBuddy(m_combo);
  row->addWidget(m_combo, 1);
  m_charTable = new QPushButton(DialogsTr("Character table"), this);
  connect(m_charTable, &QPushButton::clicked, this, &TInputTextDialog::CharTableClick);
  row->addWidget(m_charTable);
  layout->addLayout(row);
  layout->addWidget(OkCancelButtons(this));
  InstallHintKey(this);
}

void TInputTextDialog::SetHistoryFile(const QString& iniName, const QString& section) {
  m_iniName = iniName;
  m_section = section;
}

bool TInputTextDialog::Execute(QPoint position, const QString& title, const QString& description, QString& text,
                               const QString& fontName, bool charTable, QStringList* proposals) {
  if (!title.isEmpty()) setWindowTitle(title);
  m_description->setText(description);
  m_combo->setToolTip(description);
  if (!fontName.isEmpty()) m_combo->setFont(QFont(fontName));
  m_charTable->setVisible(charTable);
  // Loading by file name also records the file and section, which makes the combo write its
  // history back when the dialog is destroyed.
  if (!m_iniName.isEmpty() && !m_section.isEmpty()) m_combo->LoadFromIni(m_iniName, m_section);
  if (proposals) m_combo->AssignList(*proposals);
  m_combo->SetText(text);
  PlaceDialog(this, position, parentWidget());
  // Clearing the file and section turns the combo destructor's save into a no-op, so a cancelled
  // dialog leaves the history file as it was.
  if (exec() != QDialog::Accepted) {
    m_combo->SetIniFile(QString(), QString());  // nothing to keep after Cancel
    return false;
  }
  text = m_combo->Text();
  // The accepted text joins the history, and the updated list goes back to the caller when
  // proposals was passed.
  m_combo->AddItem(text);
  if (proposals) *proposals = m_combo->History().Strings();
  return true;  // the combo box writes the history back when it goes
}

void TInputTextDialog::CharTableClick() {
  TCharTableDialog table(this);
  const int code = table.Execute(BelowWidget(m_charTable), m_combo->font().family());
  // A result of 0 or less inserts nothing; Execute returns 0 both on cancel and when no cell is
  // current.
  if (code <= 0) return;
  // The chosen character is appended at the end of the text, not at the cursor, and the cursor
  // then moves to the end.
  m_combo->SetText(m_combo->Text() + QChar(code));
  if (m_combo->lineEdit()) m_combo->lineEdit()->end(false);
}

// --- character table ------------------------------------------------------------------------

TCharTableDialog::TCharTableDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogsTr("Character table"));
  auto* layout = new QVBoxLayout(this);
  // A 16 by 16 grid in which cell (row, column) holds character code row*16+column; for example,
  // row 4, column 1 is code 65.
  m_grid = new QTableWidget(16, 16, this);
  QStringList heads;
  // Column headers are the low digit as two hex digits (00 to 0F); the row headers below are each
  // row's base code (00, 10 up to F0).
  for (int i = 0; i < 16; ++i) heads << QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper();
  m_grid->setHorizontalHeaderLabels(heads);
  QStringList rows;
  for (int i = 0; i < 16; ++i) rows << QStringLiteral("%1").arg(i * 16, 2, 16, QLatin1Char('0')).toUpper();
  m_grid->setVerticalHeaderLabels(rows);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->horizontalHeader()->setDefaultSectionSize(26);
  m_grid->verticalHeader()->setDefaultSectionSize(22);
  for (int code = 0; code < 256; ++code) {
    // Codes below 32 are control characters and get empty cells, though they can still be
    // selected.
    auto* item = new QTableWidgetItem(code < 32 ? QString() : QString(QChar(code)));
    item->setTextAlignment(Qt::AlignCenter);
    m_grid->setItem(code / 16, code % 16, item);
  }
  // The fixed section sizes give a minimum of 16*26+40 = 456 by 16*22+30 = 382 pixels, room for
  // every cell plus the headers.
  m_grid->setMinimumSize(16 * 26 + 40, 16 * 22 + 30);
  layout->addWidget(m_grid);
  auto* row = new QHBoxLayout;
  auto* hexLabel = new QLabel(DialogsTr("Hex value:"), this);
  m_hex = new QLineEdit(this);
  m_hex->setMaxLength(2);
  m_hex->setMaximumWidth(60);
  hexLabel->setBuddy(m_hex);
  row->addWidget(hexLabel);
  row->addWidget(m_hex);
  row->addStretch(1);
  // The OK button is relabelled "Select"; it accepts the dialog, and SelectedCode supplies the
  // result.
  auto* box = OkCancelButtons(this, {}, DialogsTr("Select"));
  row->addWidget(box);
  layout->addLayout(row);
  // Typing a hex value moves the current cell, while m_typing stops the currentCellChanged handler
  // from rewriting the edit mid-typing. Text that does not parse is ignored, and SelectCode drops
  // values outside 0 to 255.
  connect(m_hex, &QLineEdit::textEdited, this, [this](const QString& text) {
    bool ok = false;
    const int code = text.toInt(&ok, 16);
    if (!ok) return;
    m_typing = true;
    SelectCode(code);
    m_typing = false;
  });
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { accept(); });
  // Moving the cell by mouse or keys writes its code as two upper-case hex digits; row and column
  // are negative when no cell is current.
  connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
    if (m_typing || row < 0 || column < 0) return;
    m_hex->setText(QStringLiteral("%1").arg(row * 16 + column, 2, 16, QLatin1Char('0')).toUpper());
    m_hex->selectAll();  // typing replaces it
  });
  InstallHintKey(this);
}

int TCharTableDialog::SelectedCode() const {
  const int row = m_grid->currentRow(), column = m_grid->currentColumn();
  // No current cell gives 0, the same value as the cell holding code 0.
  return row < 0 || column < 0 ? 0 : row * 16 + column;
}

void TCharTableDialog::SelectCode(int code) {
  if (code < 0 || code > 255) return;
  m_grid->setCurrentCell(code / 16, code % 16);
}

int TCharTableDialog::Execute(QPoint position, const QString& fontName) {
  QFont font(fontName.isEmpty() ? m_grid->font().family() : fontName);
  // Cells always use 8 points, whatever the family's default size.
  font.setPointSize(8);
  for (int code = 0; code < 256; ++code) m_grid->item(code / 16, code % 16)->setFont(font);
  PlaceDialog(this, position, parentWidget());
  // Cancel gives 0.
  return exec() == QDialog::Accepted ? SelectedCode() : 0;
}

// --- list editor --------------------------------------------------------------------------

TEditHistListDialog::TEditHistListDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogsTr("Edit list entries"));
  auto* layout = new QGridLayout(this);
  m_description = new QLabel(this);
  layout->addWidget(m_description, 0, 0, 1, 2);
  m_list = new QListWidget(this);
  // Extended selection lets several entries be removed or moved at once.
  m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_list->setMinimumSize(320, 220);
  m_description->setBuddy(m_list);
  layout->addWidget(m_list, 1, 0, 3, 1);
  auto* side = new QVBoxLayout;
  m_edit = new QPushButton(DialogsTr("Edit"), this);
  m_remove = new QPushButton(DialogsTr("Remove"), this);
  side->addWidget(m_edit);
  side->addWidget(m_remove);
  auto* move = new QGroupBox(DialogsTr("Move entry"), this);
  auto* moveLayout = new QHBoxLayout(move);
  auto* up = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), QString(), move);
  auto* down = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QString(), move);
  up->setObjectName(QStringLiteral("up"));
  down->setObjectName(QStringLiteral("down"));
  moveLayout->addWidget(up);
  moveLayout->addWidget(down);
  side->addWidget(move);
  side->addStretch(1);
  layout->addLayout(side, 1, 1);
  layout->addWidget(OkCancelButtons(this), 4, 0, 1, 2);
  connect(m_edit, &QPushButton::clicked, this, &TEditHistListDialog::EditClick);
  connect(m_remove, &QPushButton::clicked, this, &TEditHistListDialog::RemoveSelected);
  connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
  // A double-click edits only when editing is allowed, that is, when the Edit button is visible.
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
    if (m_edit->isVisible()) EditClick();
  });
  InstallHintKey(this);
}

bool TEditHistListDialog::EditEntry(int row, const QString& newText) {
  if (row < 0 || row >= m_list->count()) return false;
  // The comparison is exact and case-sensitive, and the row being edited is skipped, so keeping
  // its own text is not a duplicate.
  for (int i = 0; i < m_list->count(); ++i) {
    if (i != row && m_list->item(i)->text() == newText) {
      TMsgRequest request;
      request.type = mtError;
      request.text = DialogsTr("Item \"%1\" already exists!").arg(newText);
      // The error box opens just under the Edit button.
      const QPoint at = m_edit->mapToGlobal(QPoint(0, m_edit->height()));
      request.x = at.x(), request.y = at.y();
      WindowMessages().ShowMessage(request);
      return false;
    }
  }
  m_list->item(row)->setText(newText);
  return true;
}

void TEditHistListDialog::EditClick() {
  const int row = m_list->currentRow();
  if (row < 0) return;
  QString text = m_list->item(row)->text();
  TInputStringDialog input(this);
  // An empty result is ignored, so an entry cannot be blanked out.
  if (input.Execute(BelowWidget(m_edit), DialogsTr("Edit item"), m_description->text(), text) && !text.isEmpty())
    EditEntry(row, text);
}

void TEditHistListDialog::RemoveSelected() {
  const int previous = m_list->currentRow();
  // Runs from the end so that taking an item out does not shift the indices still to be visited.
  for (int i = m_list->count() - 1; i >= 0; --i)
    if (m_list->item(i)->isSelected()) delete m_list->takeItem(i);
  if (m_list->count() == 0) return;
  m_list->clearSelection();
  // The previous current row is kept if it still exists, else the last row. Removing rows 3 and 4
  // of five (0-based), with 4 current, leaves row 2 current.
  const int row = previous >= 0 && previous < m_list->count() ? previous : m_list->count() - 1;
  m_list->setCurrentRow(row);
}

void TEditHistListDialog::MoveSelected(int direction) {
  const int count = m_list->count();
  // Walk from the side the block moves to, so a stuck entry holds the ones behind it.
  for (int step = 0; step < count; ++step) {
    // Moving up in A,B,C with B and C selected: A stays, B swaps with A, then C passes the now
    // unselected A, giving B,C,A. With A and B selected, nothing moves.
    const int i = direction < 0 ? step : count - 1 - step;
    const int target = i + direction;
    // An entry stays put when it is unselected, at the edge, or blocked by a selected neighbour.
    if (!m_list->item(i)->isSelected() || target < 0 || target >= count || m_list->item(target)->isSelected()) continue;
    QListWidgetItem* item = m_list->takeItem(i);
    m_list->insertItem(target, item);
    // Taking the item out drops its selection, so the selection is set again after reinserting.
    item->setSelected(true);
  }
}

bool TEditHistListDialog::Execute(QPoint position, const QString& title, const QString& description, int& index,
                                  bool allowEdit, QStringList& texts, QList<QVariant>* objects) {
  if (!title.isEmpty()) setWindowTitle(title);
  m_description->setText(description);
  m_list->setToolTip(description);
  m_list->clear();
  for (qsizetype i = 0; i < texts.size(); ++i) {
    auto* item = new QListWidgetItem(texts[i], m_list);
    // If objects is shorter than texts, the missing entries get an invalid QVariant, because
    // value() returns a default-constructed value out of range.
    if (objects) item->setData(Qt::UserRole, objects->value(i));
  }
  if (index >= 0 && index < m_list->count()) m_list->setCurrentRow(index);
  m_edit->setVisible(allowEdit);
  m_remove->setVisible(allowEdit);
  // The chosen text is remembered before exec. Without editing, the returned index is this text's
  // position in the new list, which follows the entry after moves.
  const QString selectedBefore = index >= 0 && index < texts.size() ? texts[index] : QString();
  PlaceDialog(this, position, parentWidget());
  if (exec() != QDialog::Accepted) return false;
  texts.clear();
  if (objects) objects->clear();
  for (int i = 0; i < m_list->count(); ++i) {
    texts << m_list->item(i)->text();
    if (objects) objects->append(m_list->item(i)->data(Qt::UserRole));
  }
  index = allowEdit ? m_list->currentRow() : static_cast<int>(texts.indexOf(selectedBefore));
  return true;
}

// --- selection ----------------------------------------------------------------------------

TSelectDialog::TSelectDialog(QWidget* parent) : QDialog(parent) { InstallHintKey(this); }

int TSelectDialog::Execute(QPoint position, const QString& title, const QString& cancelCaption, int preselect,
                           int buttonWidth, const QString& optionText, const QStringList& buttons, TMsgType type,
                           const QString& caption) {
  // Without a title, the caption comes from DefaultCaption for the message type.
  setWindowTitle(!title.isEmpty() ? title : DefaultCaption(type));
  // Buttons are at least buttonWidth wide, or 105 pixels when it is 0 or less.
  const int width = buttonWidth > 0 ? buttonWidth : 105;
  auto* layout = new QVBoxLayout(this);
  // A fixed size constraint makes the dialog take exactly its layout's size.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* top = new QHBoxLayout;
  // Hints get no icon; warnings, the three error types and the three question types get their
  // standard icons, and information gets the information icon.
  if (type != mtHint) {
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxInformation;
    if (type == mtWarning)
      pixmap = QStyle::SP_MessageBoxWarning;
    else if (type == mtError || type == mtErrorOkCancel || type == mtErrorRetry)
      pixmap = QStyle::SP_MessageBoxCritical;
    else if (type == mtConfirm || type == mtConfirmCancel || type == mtConfirmYesNoCancel)
      pixmap = QStyle::SP_MessageBoxQuestion;
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
  }
  auto* text = new QLabel(caption, this);
  text->setObjectName(QStringLiteral("caption"));
  QFont bold = text->font();
  bold.setBold(true);
  text->setFont(bold);
  text->setWordWrap(false);
  top->addWidget(text, 1);
  layout->addLayout(top);
  if (!optionText.isEmpty()) {
    m_option = new QCheckBox(optionText, this);
    // Bit 256 of preselect ticks the option box in advance, while the low byte picks the focused
    // button.
    m_option->setChecked(preselect & 256);
    layout->addWidget(m_option);
  }
  auto* grid = new QGridLayout;
  grid->setColumnStretch(0, 1);
  const int count = static_cast<int>(buttons.size());
  const int fullRows = count / 3;  // the rest shares the last row with the cancel button
  auto add = [&](QPushButton* button, int row, int column) {
    button->setMinimumWidth(width);
    button->setAutoDefault(true);
    grid->addWidget(button, row, column + 1);
  };
  for (int i = 0; i < count; ++i) {
    auto* button = new QPushButton(buttons[i], this);
    const int row = i < fullRows * 3 ? i / 3 : fullRows;
    // Buttons fill rows of three in grid columns 1 to 3, and column 0 stretches to push them
    // right; leftover buttons sit just left of Cancel in the last row. With 4 buttons, row 0 holds
    // buttons 0 to 2, and row 1 holds button 3 in column 2 with Cancel in column 3. With 2
    // buttons, they take columns 1 and 2 beside Cancel.
    const int column = i < fullRows * 3 ? i % 3 : 3 - (count - fullRows * 3) - 1 + (i - fullRows * 3);
    add(button, row, column);
    // A button's result is its index plus one, keeping 0 free for a rejected dialog.
    connect(button, &QPushButton::clicked, this, [this, i] { done(i + 1); });
    m_buttons << button;
  }
  m_cancel = new QPushButton(cancelCaption.isEmpty() ? DialogsTr("Cancel") : cancelCaption, this);
  add(m_cancel, fullRows, 2);
  connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addLayout(grid);
  const int focus = preselect & 0xFF;
  // A low byte equal to or beyond the button count focuses Cancel instead.
  QPushButton* focused = focus < count ? m_buttons[focus] : m_cancel;
  // While an assistive technology is active, no default button or initial focus is set.
  if (!QAccessible::isActive()) {
    focused->setDefault(true);
    focused->setFocus();
  }
  PlaceDialog(this, position, parentWidget());
  const int result = exec();
  // Cancel, Escape or closing the window gives 0, and so -1.
  if (result <= 0) return -1;
  // For example, the second button with the option ticked returns 1 + 256 = 257.
  return (result - 1) + (m_option && m_option->isChecked() ? 256 : 0);
}

}  // namespace sl

namespace sl {
namespace {

// Entries of the pop-up list: indented, the chosen one light blue with dark blue text.
class TPopupDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    // Selected entries use these fixed colours whatever the palette; the others use the palette's
    // base and text colours.
    painter->fillRect(option.rect, selected ? QColor(204, 232, 255) : option.palette.base().color());
    painter->setPen(selected ? QColor(0, 0, 139) : option.palette.text().color());
    // Text is indented by 18% of the row height, which is 3 pixels on a 17-pixel row.
    const QRect text = option.rect.adjusted(qRound(option.rect.height() * 0.18), 0, 0, 0);
    painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Rows are fixed at 17 pixels, the same figure ShowList uses to size the pop-up.
    return {QStyledItemDelegate::sizeHint(option, index).width(), 17};
  }
};

}  // namespace

// --- list selection ------------------------------------------------------------------------

TSelectFromListDialog::TSelectFromListDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogsTr("Select item from list"));
  auto* layout = new QGridLayout(this);
  m_description = new QLabel(this);
  layout->addWidget(m_description, 0, 0, 1, 2);
  m_list = new QListWidget(this);
  m_list->setMinimumSize(300, 220);
  m_description->setBuddy(m_list);
  layout->addWidget(m_list, 1, 0);
  auto* side = new QVBoxLayout;
  auto* edit = new QGroupBox(DialogsTr("Edit items"), this);
  auto* editLayout = new QVBoxLayout(edit);
  m_add = new QPushButton(DialogsTr("Add"), edit);
  m_change = new QPushButton(DialogsTr("Change"), edit);
  m_remove = new QPushButton(DialogsTr("Remove"), edit);
  m_default = new QPushButton(DialogsTr("Default"), edit);
  m_removeAll = new QPushButton(DialogsTr("Remove all"), edit);
  for (QPushButton* button : {m_add, m_change, m_remove, m_default, m_removeAll}) editLayout->addWidget(button);
  m_editGroup = edit;
  side->addWidget(edit);
  auto* move = new QGroupBox(DialogsTr("Move item"), this);
  auto* moveLayout = new QHBoxLayout(move);
  auto* up = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), QString(), move);
  auto* down = new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QString(), move);
  moveLayout->addWidget(up);
  moveLayout->addWidget(down);
  m_moveGroup = move;
  side->addWidget(move);
  side->addStretch(1);
  layout->addLayout(side, 1, 1);
  m_hint = new QLabel(this);
  m_hint->setWordWrap(true);
  layout->addWidget(m_hint, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  m_prompt = new QPushButton(DialogsTr("Prompt"), this);
  buttons->addWidget(m_prompt);
  buttons->addStretch(1);
  auto* ok = new QPushButton(DialogsTr("OK"), this);
  ok->setDefault(true);
  m_cancel = new QPushButton(DialogsTr("Cancel"), this);
  buttons->addWidget(ok);
  buttons->addWidget(m_cancel);
  layout->addLayout(buttons, 3, 0, 1, 2);

  // The dialog's results are TMsgResult values: OK gives mrOk, Cancel gives mrCancel and Prompt
  // gives mrYes, and Execute returns them.
  connect(ok, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  connect(m_prompt, &QPushButton::clicked, this, [this] { done(mrYes); });
  connect(m_add, &QPushButton::clicked, this, [this] {
    QString text;
    TInputStringDialog input(this);
    // Cancelling the input adds nothing, and AddEntry still checks the text before adding it.
    if (input.Execute(BelowWidget(m_add), DialogsTr("Add item"), m_description->text(), text)) AddEntry(text);
  });
  connect(m_change, &QPushButton::clicked, this, [this] {
    const int row = m_list->currentRow();
    if (row < 0) return;
    QString text = m_list->item(row)->text();
    TInputStringDialog input(this);
    if (input.Execute(BelowWidget(m_change), DialogsTr("Edit item"), m_description->text(), text))
      ChangeEntry(row, text);
  });
  connect(m_remove, &QPushButton::clicked, this, &TSelectFromListDialog::RemoveSelected);
  connect(m_removeAll, &QPushButton::clicked, this, &TSelectFromListDialog::RemoveAll);
  connect(m_default, &QPushButton::clicked, this, &TSelectFromListDialog::RestoreDefault);
  connect(up, &QPushButton::clicked, this, [this] {
    const int row = m_list->currentRow();
    if (row <= 0) return;
    m_list->insertItem(row - 1, m_list->takeItem(row));
    m_list->setCurrentRow(row - 1);
  });
  connect(down, &QPushButton::clicked, this, [this] {
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_list->count() - 1) return;
    m_list->insertItem(row + 1, m_list->takeItem(row));
    m_list->setCurrentRow(row + 1);
  });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
    // With the edit option on, a double-click edits the entry; otherwise it accepts the dialog.
    if (m_options & loEdit)
      m_change->click();
    else
      done(mrOk);
  });
  InstallHintKey(this);
}

bool TSelectFromListDialog::Confirm(QWidget* at, const QString& question) {
  // loNoConfirm turns every confirmation into an automatic yes.
  if (m_options & loNoConfirm) return true;
  TMsgRequest request;
  request.type = mtConfirm;
  request.text = question;
  // The question opens at the top-right corner of the button that asked it.
  const QPoint point = at->mapToGlobal(QPoint(at->width(), 0));
  request.x = point.x(), request.y = point.y();
  return WindowMessages().ShowMessage(request) == mrYes;
}

bool TSelectFromListDialog::Accepted(const QString& text) {
  // Empty text is rejected without a message; other text needs the check callback's approval when
  // one is set.
  if (text.isEmpty()) return false;
  if (!m_check || m_check(text)) return true;
  TMsgRequest request;
  request.type = mtError;
  request.text = DialogsTr("Invalid entry: \"%1\"").arg(text);
  const QPoint mouse = QCursor::pos();
  // The error opens at the mouse pointer.
  request.x = mouse.x(), request.y = mouse.y();
  WindowMessages().ShowMessage(request);
  return false;
}

void TSelectFromListDialog::AddEntry(const QString& text) {
  if (!Accepted(text)) return;
  m_list->addItem(text);
  m_list->setCurrentRow(m_list->count() - 1);
}

void TSelectFromListDialog::ChangeEntry(int row, const QString& text) {
  if (row < 0 || row >= m_list->count() || !Accepted(text)) return;
  m_list->item(row)->setText(text);
}

void TSelectFromListDialog::RemoveSelected() {
  const QList<QListWidgetItem*> selected = m_list->selectedItems();
  if (selected.isEmpty()) return;
  const QString question = selected.size() == 1 ? DialogsTr("Remove item: \"%1\"?").arg(selected.first()->text())
                                                : DialogsTr("Remove all selected items?");
  if (!Confirm(m_remove, question)) return;
  // Deleting a list item also removes it from its list.
  qDeleteAll(selected);
}

void TSelectFromListDialog::RemoveAll() {
  if (m_list->count() == 0 || !Confirm(m_removeAll, DialogsTr("Clear whole list") + u'?')) return;
  m_list->clear();
}

void TSelectFromListDialog::RestoreDefault() {
  if (!Confirm(m_default, DialogsTr("Reset to default values") + u'?')) return;
  m_list->clear();
  // Default replaces every entry with the '|'-separated list passed to Execute.
  m_list->addItems(m_defaults);
}

int TSelectFromListDialog::Execute(QPoint position, const QString& title, const TCheck& check, bool showCancel,
                                   QString& text, QStringList& list, const QString& defaultList,
                                   const TConvert& convert, int columns, int options, const QString& hint,
                                   const QString& description) {
  if (!title.isEmpty()) setWindowTitle(title);
  m_check = check;
  m_options = options;
  // defaultList is split on '|'; when there are no defaults, the Default button is hidden below.
  m_defaults = defaultList.isEmpty() ? QStringList() : defaultList.split(u'|');
  m_description->setText(description);
  m_description->setVisible(!description.isEmpty());
  m_hint->setText(hint);
  m_hint->setVisible(!hint.isEmpty());
  m_list->clear();
  m_list->addItems(list);
  // With more than one column, entries flow top to bottom and wrap into further columns as the
  // width allows; the value itself sets no column count.
  if (columns > 1) {
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
  }
  m_list->setSelectionMode(options & loMultiSelect ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::SingleSelection);
  // With multi-select, text holds several '|'-separated entries; otherwise it is taken whole as
  // one entry.
  const QStringList chosen = options & loMultiSelect ? text.split(u'|', Qt::SkipEmptyParts) : QStringList{text};
  for (int i = 0; i < m_list->count(); ++i)
    if (chosen.contains(m_list->item(i)->text())) {
      m_list->item(i)->setSelected(true);
      // The first match becomes the current row without changing the selection made just above.
      if (m_list->currentRow() < 0) m_list->setCurrentRow(i, QItemSelectionModel::Current);
    }
  m_prompt->setVisible(options & loPrompt);
  m_editGroup->setVisible(options & loEdit);
  m_default->setVisible(!m_defaults.isEmpty());
  m_removeAll->setVisible(options & loRemoveAll);
  m_moveGroup->setVisible(options & loMove);
  m_cancel->setVisible(showCancel);
  PlaceDialog(this, position, parentWidget());
  const int result = exec();
  // Escape or closing the window gives Rejected (0), which is treated as Cancel.
  if (result == mrCancel || result == QDialog::Rejected) return mrCancel;
  // convert applies only to what is returned, not to the entries shown.
  auto converted = [&](const QString& entry) { return convert ? convert(entry) : entry; };
  // The list is written back only when editing was possible.
  if (options & loEdit) {
    list.clear();
    for (int i = 0; i < m_list->count(); ++i) list << converted(m_list->item(i)->text());
  }
  QStringList selected;
  for (int i = 0; i < m_list->count(); ++i)
    if (m_list->item(i)->isSelected()) selected << converted(m_list->item(i)->text());
  // Single selection returns the first selected entry, or an empty string when nothing is
  // selected.
  text = options & loMultiSelect ? selected.join(u'|') : selected.value(0);
  // mrOk or mrYes tells the caller whether OK or Prompt closed the dialog.
  return result;
}

// --- pop-up list ----------------------------------------------------------------------------

TListSelectDialog::TListSelectDialog(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
  // A frameless Qt::Popup closes itself when the user clicks outside it.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_list = new QListWidget(this);
  m_list->setItemDelegate(new TPopupDelegate(m_list));
  m_list->setUniformItemSizes(true);
  m_list->setMinimumSize(1, 1);  // the entries decide the size, not the scroll area's hint
  layout->addWidget(m_list);
  connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    const QVariant value = item->data(Qt::UserRole);
    // Entries added with a value report that value, and the others report their text.
    Q_EMIT Selected(value.isValid() ? value : QVariant(item->text()));
    close();
  });
}

void TListSelectDialog::Assign(const QStringList& items, int index) {
  m_list->clear();
  m_list->addItems(items);
  // An index outside the list leaves no current row.
  if (index >= 0 && index < m_list->count()) m_list->setCurrentRow(index);
}

void TListSelectDialog::Add(const QString& text) { m_list->addItem(text); }

void TListSelectDialog::AddItem(const QString& text, const QVariant& value) {
  auto* item = new QListWidgetItem(text, m_list);
  item->setData(Qt::UserRole, value);
}

void TListSelectDialog::AddList(const QStringList& items, const QString& prefix) {
  for (const QString& item : items) m_list->addItem(prefix + item);
}

void TListSelectDialog::Clear() { m_list->clear(); }

void TListSelectDialog::SetSorted(bool sorted) { m_list->setSortingEnabled(sorted); }

void TListSelectDialog::SetBackground(const QColor& colour) {
  QPalette palette = m_list->palette();
  palette.setColor(QPalette::Base, colour);
  m_list->setPalette(palette);
}

void TListSelectDialog::ShowList(QPoint position, int maxHeight) {
  int widest = 0;
  for (int i = 0; i < m_list->count(); ++i)
    widest = qMax(widest, m_list->fontMetrics().horizontalAdvance(m_list->item(i)->text()));
  // The width is the widest entry's text width plus 22 pixels, but at least m_minWidth.
  const int width = qMax(m_minWidth, widest + 22);
  // The height is 17 pixels per entry plus 6, capped by maxHeight when that is positive: 10
  // entries need 176, and maxHeight 120 cuts that to 120.
  const int height = maxHeight > 0 ? qMin(17 * m_list->count() + 6, maxHeight) : 17 * m_list->count() + 6;
  resize(width, height);
  move(position);
  show();
  // Focus goes to the list so that the keyboard moves through the entries at once.
  m_list->setFocus();
}

}  // namespace sl
