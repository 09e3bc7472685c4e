/*
 * Shows a text file in a read-only viewer with a toolbar, a find box, a line-number panel and a
 * message panel. It can also print the text, change the code page, delete the selection or the
 * whole file, and step between marker lines. ShowTextFile runs a modal viewer on the stack, or
 * reuses one kept modeless viewer; Execute then reads the saved window place once and lays out the
 * buttons the arguments ask for. The dialog's showEvent looks up the printer and loads the file,
 * and the destructor writes the place and font back to the ini file. The find box is a child of
 * the viewer, and its FindNext signal drives the viewer's FindAgain.
 */
#include "common/ui/ShowTextDialog.h"

#include "common/CodePageList.h"
#include "common/FileUtils.h"
#include "common/IniFileUtils.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QKeyEvent>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace sl {
namespace {

// Replaceable source of printer names. It is empty until SetPrinterLookup fills it, and being a
// function-local static it is shared by every viewer.
std::function<QStringList()>& PrinterLookup() {
  static std::function<QStringList()> lookup;
  return lookup;
}

// A lookup set through SetPrinterLookup wins; otherwise Qt's list of installed printers is used.
QStringList InstalledPrinters() { return PrinterLookup() ? PrinterLookup()() : QPrinterInfo::availablePrinterNames(); }

// Icons drawn in the window's text colour, so that they show in both styles.
QIcon DrawnIcon(const QPalette& palette, const std::function<void(QPainter&, const QColor&)>& draw) {
  // A 20x20 transparent canvas; the callback draws on it in the palette's WindowText colour.
  QPixmap pixmap(20, 20);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter, palette.color(QPalette::WindowText));
  return QIcon(pixmap);
}

// Draws bold letters 15 px high, centred in the 20x20 square; serif only changes the family and
// style hint. Used for the font and code-page buttons.
QIcon LetterIcon(const QPalette& palette, const QString& letters, bool serif) {
  return DrawnIcon(palette, [&](QPainter& painter, const QColor& colour) {
    QFont font(serif ? QStringLiteral("Serif") : QStringLiteral("Sans"));
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, letters);
  });
}

// A section step: a bar with an arrow; an error step: a red arrow.
QIcon StepIcon(const QPalette& palette, bool up, bool error) {
  return DrawnIcon(palette, [&](QPainter& painter, const QColor& colour) {
    // The fill is red for error steps and blue for section steps; the outline uses the text
    // colour.
    const QColor fill = error ? QColor(210, 40, 40) : QColor(40, 110, 210);
    QPainterPath arrow;
    if (up) {
      // The up arrow has its tip at (10,4) and a shaft 5 px wide reaching down to y=17; the down
      // arrow mirrors it with its tip at (10,16).
      arrow.moveTo(10, 4), arrow.lineTo(17, 12), arrow.lineTo(12.5, 12), arrow.lineTo(12.5, 17);
      arrow.lineTo(7.5, 17), arrow.lineTo(7.5, 12), arrow.lineTo(3, 12), arrow.closeSubpath();
    } else {
      arrow.moveTo(10, 16), arrow.lineTo(17, 8), arrow.lineTo(12.5, 8), arrow.lineTo(12.5, 3);
      arrow.lineTo(7.5, 3), arrow.lineTo(7.5, 8), arrow.lineTo(3, 8), arrow.closeSubpath();
    }
    painter.setPen(QPen(colour, 1));
    painter.setBrush(fill);
    painter.drawPath(arrow);
    // Only section steps get the bar: at the top (y=1) over an up arrow, at the bottom (y=18)
    // under a down arrow.
    if (!error) painter.fillRect(QRectF(3, up ? 1 : 18, 14, 1.6), colour);
  });
}

// Packs the style into bits: bold 1, italic 2, underline 4, strike-out 8. A bold italic font gives
// 3. This is the form stored in the ini file and used for the printer font.
int StyleBits(const QFont& font) {
  return (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) | (font.strikeOut() ? 8 : 0);
}

// Sets every flag from its bit, so 0 clears all four styles rather than leaving them as they were.
void ApplyStyleBits(QFont& font, int bits) {
  font.setBold(bits & 1);
  font.setItalic(bits & 2);
  font.setUnderline(bits & 4);
  font.setStrikeOut(bits & 8);
}

// The single modeless viewer shared by ShowTextFile and ModelessTextViewer. QPointer turns null
// once that dialog is destroyed, so the next modeless call builds a new one.
QPointer<TShowTextDialog>& KeptViewer() {
  static QPointer<TShowTextDialog> kept;
  return kept;
}

}  // namespace

// --- search box ----------------------------------------------------------------------------

TFindDialog::TFindDialog(QWidget* parent) : QDialog(parent) {
  // The find box: a pattern, "whole word" and "match case" checks, and an Up/Down direction. It
  // stays open and emits FindNext for the viewer to search.
  setWindowTitle(DialogsTr("Find"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(DialogsTr("Find what:"), this);
  m_text = new QLineEdit(this);
  m_text->setMinimumWidth(220);
  label->setBuddy(m_text);
  row->addWidget(label);
  row->addWidget(m_text, 1);
  layout->addLayout(row);
  auto* options = new QHBoxLayout;
  auto* checks = new QVBoxLayout;
  m_case = new QCheckBox(DialogsTr("Match case"), this);
  m_word = new QCheckBox(DialogsTr("Whole word"), this);
  checks->addWidget(m_word);
  checks->addWidget(m_case);
  options->addLayout(checks);
  auto* direction = new QGroupBox(DialogsTr("Direction"), this);
  auto* directions = new QHBoxLayout(direction);
  m_up = new QRadioButton(DialogsTr("Up"), direction);
  m_down = new QRadioButton(DialogsTr("Down"), direction);
  directions->addWidget(m_up);
  directions->addWidget(m_down);
  // Up is the starting direction; the viewer's Position also sets Up again after every load.
  m_up->setChecked(true);
  options->addWidget(direction);
  layout->addLayout(options);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* next = new QPushButton(DialogsTr("Find next"), this);
  next->setDefault(true);
  // Clicking only emits the signal; the viewer reads Text and Options and does the search itself.
  connect(next, &QPushButton::clicked, this, &TFindDialog::FindNext);
  auto* cancel = new QPushButton(DialogsTr("Cancel"), this);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(next);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // A fixed-size constraint keeps the box at exactly its layout's size, so it cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TFindDialog::Text() const { return m_text->text(); }
void TFindDialog::SetText(const QString& text) { m_text->setText(text); }

// Forward comes from the Down radio button, followed by match case and whole word, in
// TSearchOptions' field order.
TSearchOptions TFindDialog::Options() const { return {m_down->isChecked(), m_case->isChecked(), m_word->isChecked()}; }

// true checks Down and false checks Up; the radio group unchecks the other one.
void TFindDialog::SetForward(bool forward) { (forward ? m_down : m_up)->setChecked(true); }

// --- viewer --------------------------------------------------------------------------------

TShowTextDialog::TShowTextDialog(QWidget* parent) : QDialog(parent) {
  // Builds the viewer: a read-only memo, a button bar beside Close, and two status panels. The
  // find box and tool buttons are created here once and reused by every Execute.
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 2);
  layout->setSpacing(4);
  m_memo = new QPlainTextEdit(this);
  m_memo->setReadOnly(true);
  // Text can be selected by mouse or keyboard, for deleting, printing and searching, but it cannot
  // be edited.
  m_memo->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  // With no wrapping, each text block is exactly one visual line; the line panel and the
  // scroll-bar arithmetic in Position and StepMarker rely on that.
  m_memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(m_memo, 1);
  // Every caret move refreshes the "Line: x of y" panel.
  connect(m_memo, &QPlainTextEdit::cursorPositionChanged, this, &TShowTextDialog::UpdateLinePanel);

  auto* row = new QHBoxLayout;
  m_buttonBar = new QWidget(this);
  row->addWidget(m_buttonBar, 1);
  m_close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), DialogsTr("Close"), this);
  // Without auto-default, Close does not become the default button when focused, so Enter does not
  // close the viewer through it.
  m_close->setAutoDefault(false);
  connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
  row->addWidget(m_close);
  layout->addLayout(row);

  auto* panels = new QHBoxLayout;
  panels->setSpacing(2);
  m_linePanel = new QLabel(this);
  m_messagePanel = new QLabel(this);
  for (QLabel* panel : {m_linePanel, m_messagePanel}) {
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
  }
  // The panel's width is measured from six-digit numbers, so counts up to 999999 do not make it
  // resize.
  m_linePanel->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral(" Line: 000000 of 000000 ")));
  panels->addWidget(m_linePanel);
  panels->addWidget(m_messagePanel, 1);
  layout->addLayout(panels);

  m_find = new TFindDialog(this);
  // The find box's button always searches in the box's own direction (no reverse); Shift+F3 is
  // what reverses it.
  connect(m_find, &TFindDialog::FindNext, this, [this] { FindAgain(false); });
  BuildButtons();

  // Keys typed into the memo pass through HandleKey before the memo gets them, so the shortcuts
  // work while the text has focus.
  m_memo->installEventFilter(this);
  InstallHintKey(this);
}

// At least 820x560, or larger when the layout needs more.
QSize TShowTextDialog::sizeHint() const { return QDialog::sizeHint().expandedTo(QSize(820, 560)); }

// Saves the place and font on destruction; SaveView does nothing for a viewer that was never
// shown.
TShowTextDialog::~TShowTextDialog() { SaveView(); }

// Only Shift and Ctrl are compared, so extra Alt or Meta is ignored (Ctrl+Alt+F counts as Ctrl+F).
// Delete works only when the delete button is allowed, and only on selected text. Returns false
// for any other key so the caller passes it on.
bool TShowTextDialog::HandleKey(const QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
  if (event->key() == Qt::Key_F && modifiers == Qt::ControlModifier) {
    SearchClick();
  } else if (event->key() == Qt::Key_F3 && (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)) {
    FindAgain(modifiers == Qt::ShiftModifier);
  } else if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier && (m_args.Buttons & vbDelete)) {
    DeleteClick(true);
  } else {
    return false;
  }
  return true;
}

bool TShowTextDialog::eventFilter(QObject* watched, QEvent* event) {
  // A key handled here is consumed; every other event goes the normal way.
  if (watched == m_memo && event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event))) return true;
  return QDialog::eventFilter(watched, event);
}

void TShowTextDialog::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event)) QDialog::keyPressEvent(event);
}

void TShowTextDialog::SetPrinterLookup(std::function<QStringList()> lookup) { PrinterLookup() = std::move(lookup); }

// Creates one tool button per TButton from the table. An empty text makes the button icon-only.
// Buttons are stored by id and placed by hand in LayoutButtons, not by a layout, so the table must
// cover every index below btCount.
void TShowTextDialog::BuildButtons() {
  struct Def {
    TButton id;
    QString text;
    QIcon icon;
    std::function<void()> action;
  };
  const QPalette& p = palette();
  QStyle* s = style();
  const Def defs[] = {
      {btOpen, DialogsTr("&Open"), s->standardIcon(QStyle::SP_DialogOpenButton), [this] { OpenClick(); }},
      {btUpdate, DialogsTr("Update"), s->standardIcon(QStyle::SP_BrowserReload), [this] { LoadText(); }},
      {btFont, QString(), LetterIcon(p, QStringLiteral("A"), true), [this] { FontClick(); }},
      {btCodePage, QString(), LetterIcon(p, QStringLiteral("Ü"), false), [this] { CodePageClick(); }},
      {btPrint, DialogsTr("&Print"), s->standardIcon(QStyle::SP_FileIcon), [this] { PrintClick(); }},
      {btDelete, DialogsTr("&Delete"), s->standardIcon(QStyle::SP_TrashIcon), [this] { DeleteClick(); }},
      {btSearch, DialogsTr("&Search"), s->standardIcon(QStyle::SP_FileDialogContentsView), [this] { SearchClick(); }},
      {btPrevSection, QString(), StepIcon(p, true, false), [this] { StepMarker(false, false); }},
      {btNextSection, QString(), StepIcon(p, false, false), [this] { StepMarker(false, true); }},
      {btPrevError, QString(), StepIcon(p, true, true), [this] { StepMarker(true, false); }},
      {btNextError, QString(), StepIcon(p, false, true), [this] { StepMarker(true, true); }},
  };
  for (const Def& def : defs) {
    auto* button = new QToolButton(m_buttonBar);
    button->setText(def.text);
    button->setIcon(def.icon);
    button->setIconSize(QSize(18, 18));
    button->setToolButtonStyle(def.text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    connect(button, &QToolButton::clicked, this, def.action);
    m_buttons[def.id] = button;
  }
  // Section and error buttons get their tooltips from the arguments in LayoutButtons; only these
  // two fixed ones are set here.
  m_buttons[btFont]->setToolTip(DialogsTr("Select font"));
  m_buttons[btCodePage]->setToolTip(DialogsTr("Select codepage"));
}

void TShowTextDialog::LayoutButtons() {
  const int flags = m_args.Buttons;
  // Visibility per button in TButton index order: vbOpen shows both Open and Update, while
  // vbSections and vbErrors each show a previous/next pair.
  const bool shown[btCount] = {bool(flags & vbOpen),     bool(flags & vbOpen),     bool(flags & vbFont),
                               bool(flags & vbCodePage), bool(flags & vbPrint),    bool(flags & vbDelete),
                               bool(flags & vbSearch),   bool(flags & vbSections), bool(flags & vbSections),
                               bool(flags & vbErrors),   bool(flags & vbErrors)};
  m_buttons[btPrevSection]->setToolTip(m_args.PrevSectHint);
  m_buttons[btNextSection]->setToolTip(m_args.NextSectHint);
  m_buttons[btPrevError]->setToolTip(m_args.PrevErrHint);
  m_buttons[btNextError]->setToolTip(m_args.NextErrHint);
  // One common height: the tallest of Close and all tool buttons, hidden ones included.
  int height = m_close->sizeHint().height();
  for (QToolButton* button : m_buttons) height = qMax(height, button->sizeHint().height());
  // From the left, each button overlapping its neighbour by one pixel.
  int x = 2;
  for (int i = 0; i < btCount; ++i) {
    m_buttons[i]->setVisible(shown[i]);
    if (!shown[i]) continue;
    // A button is at least as wide as it is tall, so icon-only buttons are square. With widths 24,
    // 60, 24 and height 24, x runs 2 → 25 → 84 → 107, and the bar's minimum width becomes 109.
    const int width = qMax(m_buttons[i]->sizeHint().width(), height);
    m_buttons[i]->setGeometry(x, 0, width, height);
    x += width - 1;
  }
  // The row's layout only knows this minimum, so it must cover the hand-placed buttons plus a 2 px
  // margin.
  m_buttonBar->setMinimumSize(x + 2, height);
}

// Marked as read first, so this runs once per viewer even when there is no ini file. A stored size
// and place set m_positionFromIni, which stops Execute from placing the window. A font needs both
// a name and a positive size.
void TShowTextDialog::ReadView() {
  m_viewRead = true;
  if (m_iniName.isEmpty() || !QFileInfo::exists(m_iniName)) return;
  const TViewSettings view = ReadViewSettings(TUnicodeIniFile::CreateForRead(m_iniName));
  if (view.IsSet()) {
    resize(view.Width, view.Height);
    move(view.Left, view.Top);
    m_positionFromIni = true;
  }
  if (!view.FontName.isEmpty() && view.FontSize > 0) {
    QFont font(view.FontName, view.FontSize);
    font.setStyleHint(QFont::TypeWriter);
    ApplyStyleBits(font, view.FontStyle);
    m_memo->setFont(font);
  }
}

void TShowTextDialog::SaveView() const {
  // Writes only into an ini file that already exists, and only after the viewer has been shown.
  if (!m_shown || m_iniName.isEmpty() || !QFileInfo::exists(m_iniName)) return;
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(m_iniName);
    const QFont font = m_memo->font();
    // Values go in the field order of the view settings: top, left, height, width, family, point
    // size, style bits.
    WriteViewSettings(ini, {pos().y(), pos().x(), height(), width(), font.family(), font.pointSize(), StyleBits(font)});
    ini.UpdateFile();
  } catch (const ESlError&) {
    // The viewer's place is a convenience; closing goes on without it.
  }
}

// For a viewer already on screen, only an existing new file is taken over, together with its
// FirstLine. The other arguments and the title stay as they were, and the window is brought to the
// front. The result is false only when a hidden viewer's file does not exist.
bool TShowTextDialog::Execute(const TShowTextArgs& args) {
  if (isVisible()) {
    if (QFileInfo(args.FileName).isFile()) {
      m_textName = args.FileName;
      m_args.FirstLine = args.FirstLine;
      LoadText();
    }
    raise();
    activateWindow();
    return true;
  }
  m_args = args;
  m_printer = args.Printer;
  m_iniName = args.Printer.IniName;
  // The code page is taken from the arguments once, so a page the user picked survives later
  // Execute calls on the kept viewer.
  if (!m_viewRead) ReadView();
  setWindowTitle(args.Title + QStringLiteral(" [") + args.FileName + u']');
  LayoutButtons();
  if (!m_codePageSet) {
    m_codePage = args.CodePage;
    m_codePageSet = true;
  }
  // The title and buttons are already set at this point, but the viewer stays hidden and the
  // caller gets false.
  if (!QFileInfo(args.FileName).isFile()) {
    WindowMessages().ErrorMsg(DialogsTr("File: ") + SafeFormat(DialogsTr("\"%s\" not found!"), {args.FileName}));
    return false;
  }
  m_textName = args.FileName;
  // A viewer shown before keeps its place and size.
  if (!m_positionFromIni && !m_shown) PlaceDialog(this, args.Position, parentWidget());
  // Modal runs exec, which blocks until the viewer closes; modeless returns at once. Both paths
  // load the text through showEvent.
  setModal(args.DlgType == dtModal);
  if (args.DlgType == dtModal) {
    exec();
  } else {
    show();
    raise();
    activateWindow();
  }
  return true;
}

// Every showing looks up the printer again and rereads the file, so a hidden kept viewer shows
// current content when reopened.
void TShowTextDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  m_shown = true;
  LookUpPrinter();
  LoadText();
}

// Matches the configured name case-insensitively against installed printers and keeps the
// installed spelling; if several match, the last one wins. With no match the name becomes empty
// and Print is disabled until Execute sets the printer again.
void TShowTextDialog::LookUpPrinter() {
  QString found;
  if (!m_printer.PrtName.isEmpty())
    for (const QString& name : InstalledPrinters())
      if (name.compare(m_printer.PrtName, Qt::CaseInsensitive) == 0) found = name;
  m_printer.PrtName = found;
  m_buttons[btPrint]->setEnabled(!found.isEmpty());
}

// Clears the message and rereads the file in the current code page. The decoder's page then
// replaces m_codePage. An unreadable file shows a one-line error text with m_lineCount 1.
void TShowTextDialog::LoadText() {
  SetMessage(QString());
  QFile file(m_textName);
  if (!file.open(QIODevice::ReadOnly)) {
    m_memo->setPlainText(QStringLiteral("*** ") + SafeFormat(DialogsTr("Error loading file: \"%s\""), {m_textName}));
    m_lineCount = 1;
    UpdateLinePanel();
    return;
  }
  const TDecodedText decoded = DecodeText(file.readAll(), m_codePage);
  m_encoding = decoded.Encoding;
  m_codePage = decoded.CodePage;
  m_memo->setPlainText(decoded.Text);
  m_lineCount = MemoLineCount(decoded.Text);
  Position(m_args.FirstLine);
  if (decoded.FellBack) {
    // Said once the viewer is up, below the button that chooses another code page.
    QTimer::singleShot(0, this, [this] {
      // The hint appears at the lower-left corner of the code-page button, or at the default place
      // when that button is hidden.
      QToolButton* button = m_buttons[btCodePage];
      Hint(DialogsTr("Invalid code page - Windows default is used!"),
           button->isVisible() ? button->mapToGlobal(QPoint(0, button->height())) : kDefaultPos);
    });
  }
}

void TShowTextDialog::Position(int firstLine) {
  const QString text = m_memo->toPlainText();
  const qsizetype caret = InitialCaretPosition(text, firstLine);
  QTextCursor cursor(m_memo->document());
  cursor.setPosition(static_cast<int>(caret));
  m_memo->setTextCursor(cursor);
  QScrollBar* bar = m_memo->verticalScrollBar();
  if (firstLine >= 1 && firstLine <= m_lineCount - 1)
    bar->setValue(firstLine - 1);
  else
    bar->setValue(bar->maximum());
  m_find->SetForward(false);
  UpdateLinePanel();
}

void TShowTextDialog::UpdateLinePanel() {
  const int line = m_memo->textCursor().blockNumber();
  // blockNumber counts from 0, and both numbers are shown plus one. A caret in the first block
  // with m_lineCount 41 reads "Line: 1 of 42".
  m_linePanel->setText(SafeFormat(DialogsTr(" Line: %u of %u"), {line + 1, m_lineCount + 1}));
}

QString TShowTextDialog::LinePanel() const { return m_linePanel->text(); }
QString TShowTextDialog::MessagePanel() const { return m_messagePanel->text(); }
void TShowTextDialog::SetMessage(const QString& text) { m_messagePanel->setText(text); }

// The anchor sits at start and the caret at start+length, so the range is selected and then
// scrolled into view.
void TShowTextDialog::SelectRange(qsizetype start, qsizetype length) {
  QTextCursor cursor(m_memo->document());
  cursor.setPosition(static_cast<int>(start));
  cursor.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
  m_memo->setTextCursor(cursor);
  m_memo->ensureCursorVisible();
}

// Any answer other than Yes, a closed box included, counts as No.
bool TShowTextDialog::Ask(const QString& question, QPoint position) {
  TMsgRequest request;
  request.type = mtConfirm;
  request.text = question;
  request.x = position.x();
  request.y = position.y();
  return WindowMessages().ShowMessage(request) == mrYes;
}

void TShowTextDialog::Hint(const QString& text, QPoint position) {
  TMsgRequest request;
  request.type = mtHint;
  request.text = text;
  request.x = position.x();
  request.y = position.y();
  WindowMessages().ShowMessage(request);
}

// Keeps the current code page and the arguments' FirstLine for the new file and updates the title
// to its name.
void TShowTextDialog::OpenFile(const QString& fileName) {
  m_textName = fileName;
  LoadText();
  setWindowTitle(m_args.Title + QStringLiteral(" [") + fileName + u']');
}

void TShowTextDialog::OpenClick() {
  // Starts in the current file's folder; cancelling returns an empty name, which changes nothing.
  const QString fileName = QFileDialog::getOpenFileName(this, m_args.Title, QFileInfo(m_textName).absolutePath(),
                                                        DialogFileFilter(m_args.Filter));
  if (!fileName.isEmpty()) OpenFile(fileName);
}

void TShowTextDialog::FontClick() {
  bool ok = false;
  QFont font = QFontDialog::getFont(&ok, m_memo->font(), this, DialogsTr("Select font"), QFontDialog::MonospacedFonts);
  if (!ok) return;
  // Limits the size to 6–24 points, so 30 becomes 24. The font is only stored by SaveView.
  font.setPointSize(std::clamp(font.pointSize(), 6, 24));
  m_memo->setFont(font);
}

void TShowTextDialog::CodePageClick() {
  // The popup deletes itself on close. It opens under the code-page button, as tall as the memo,
  // with the current page preselected; choosing an entry reloads the file through SetCodePage.
  auto* popup = new TListSelectDialog(this);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  const QList<TCodePageItem> pages = CodePageList();
  for (const TCodePageItem& page : pages) popup->AddItem(page.Text, page.Number);
  for (int i = 0; i < pages.size(); ++i)
    if (pages[i].Number == m_codePage) popup->List()->setCurrentRow(i);
  connect(popup, &TListSelectDialog::Selected, this, [this](const QVariant& value) { SetCodePage(value.toUInt()); });
  QToolButton* button = m_buttons[btCodePage];
  popup->ShowList(button->mapToGlobal(QPoint(0, button->height())), m_memo->height());
}

void TShowTextDialog::SetCodePage(unsigned codePage) {
  // LoadText may still swap this value for the page the decoder reports.
  m_codePage = codePage;
  LoadText();
}

// With a selection, it asks, cuts the text, recounts the lines and saves the file in its loaded
// encoding; a failed save reloads the file. Without a selection, the Delete key does nothing,
// while the button asks to remove the whole file. A modal viewer then closes whatever the answer.
void TShowTextDialog::DeleteClick(bool fromKey) {
  QTextCursor cursor = m_memo->textCursor();
  if (cursor.hasSelection()) {
    // The question appears 200/100 px from the viewer's top-left corner.
    if (!Ask(DialogsTr("Delete selected text?"), pos() + QPoint(200, 100))) return;
    cursor.removeSelectedText();
    m_lineCount = MemoLineCount(m_memo->toPlainText());
    UpdateLinePanel();
    try {
      SaveTextFile(m_textName, m_memo->toPlainText(), m_encoding);
    } catch (const ESlError& error) {
      WindowMessages().ErrorMsg(error.Message());
      LoadText();  // the file is as it was: show that
    }
    return;
  }
  if (fromKey) return;
  if (Ask(SafeFormat(DialogsTr("Delete file \"%s\"?"), {m_textName}))) {
    if (QFile::remove(m_textName))
      m_memo->clear();
    else
      WindowMessages().ErrorMsg(SafeFormat(DialogsTr("Could not delete file \"%s\"!"), {m_textName}));
  }
  if (isModal()) reject();
}

// Works from Ctrl+F even when the search button is hidden; the box then goes to the default place.
// The size is fixed and the box shown before PlaceDialog, so placement uses the final size.
void TShowTextDialog::SearchClick() {
  QToolButton* button = m_buttons[btSearch];
  m_find->adjustSize();
  const QPoint at = button->isVisible() ? button->mapToGlobal(QPoint(0, button->height())) : kDefaultPos;
  m_find->show();
  PlaceDialog(m_find, at, this);
  m_find->raise();
  m_find->activateWindow();
}

void TShowTextDialog::FindAgain(bool reverse) {
  const QString pattern = m_find->Text();
  // An empty pattern opens the box instead of searching.
  if (pattern.isEmpty()) return SearchClick();
  TSearchOptions options = m_find->Options();
  // reverse flips the direction for this search only; the box keeps its setting.
  if (reverse) options.Forward = !options.Forward;
  const QTextCursor cursor = m_memo->textCursor();
  // The current selection's bounds are passed on, so a repeated search can move past the hit that
  // is already selected.
  const TTextHit hit =
      FindText(m_memo->toPlainText(), pattern, cursor.selectionStart(), cursor.selectionEnd(), options);
  if (hit.Found())
    SelectRange(hit.Start, hit.Length);
  else
    Hint(SafeFormat(DialogsTr("\"%s\" not found!"), {pattern}));
}

void TShowTextDialog::StepMarker(bool errors, bool forward) {
  // The marker text comes from the arguments: ErrText for error steps, SectText for section steps.
  const QString& marker = errors ? m_args.ErrText : m_args.SectText;
  const QTextCursor cursor = m_memo->textCursor();
  const TMarkerStep step =
      StepToMarker(m_memo->toPlainText(), marker, cursor.selectionStart(), cursor.selectionEnd(), forward);
  // With no further marker, the caret moves where StepToMarker says and the panel reports that no
  // more errors or sections follow.
  if (!step.Hit.Found()) {
    QTextCursor caret(m_memo->document());
    caret.setPosition(static_cast<int>(step.Caret));
    m_memo->setTextCursor(caret);
    m_memo->ensureCursorVisible();
    SetMessage(errors ? DialogsTr("No further errors!") : DialogsTr("No further sections!"));
    return;
  }
  SelectRange(step.Hit.Start, step.Hit.Length);
  // A little of what follows the hit comes into view too.
  // The scroll bar counts lines: its value is the first visible one.
  QScrollBar* bar = m_memo->verticalScrollBar();
  if (forward && m_memo->textCursor().blockNumber() > bar->value()) bar->setValue(bar->value() + 2);
  SetMessage(QString());
}

void TShowTextDialog::PrintClick() {
  // m_printing blocks a second print while one runs; with no installed printer found, Print does
  // nothing.
  if (m_printing || m_printer.PrtName.isEmpty()) return;
  // Only asks about the selection when there is one; declining prints the whole text.
  const bool selected = m_memo->textCursor().hasSelection() && Ask(DialogsTr("Print selected lines?"));
  QPrinter printer(QPrinter::HighResolution);
  printer.setPrinterName(m_printer.PrtName);
  // An orientation of 1 means landscape; every other value is portrait.
  printer.setPageOrientation(m_printer.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setDocName(m_args.Title);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintTo(printer, selected);
}

// Splits the text into lines and drops the empty piece after a final newline. With selectedLines,
// only the lines from first to last inclusive are kept: first 3 and last 5 give three lines. Text
// is wrapped to the area width and paged with a header on each page.
void TShowTextDialog::PrintTo(QPrinter& printer, bool selectedLines) {
  if (m_printing) return;
  m_printing = true;
  const QString text = m_memo->toPlainText();
  QStringList lines = text.split(u'\n');
  if (text.endsWith(u'\n')) lines.removeLast();
  const QTextCursor cursor = m_memo->textCursor();
  if (selectedLines && cursor.hasSelection()) {
    const auto [first, last] = SelectedLines(text, cursor.selectionStart(), cursor.selectionEnd());
    lines = lines.mid(first, last - first + 1);
  }
  QPainter painter;
  if (!painter.begin(&printer)) {
    // The flag is cleared before the error box, so a later print can be tried again.
    m_printing = false;
    WindowMessages().ErrorMsg(DialogsTr("Printing failed!"));
    return;
  }
  // Page geometry in 0.1 mm, drawn in device pixels.
  const double unit = printer.resolution() / 254.0;
  // unit is device pixels per 0.1 mm (dpi/254): 600 dpi gives about 2.36. The paint rectangle in
  // mm times 10 gives the page in 0.1 mm, with 2900 x 2000 when Qt reports no size. Margins are
  // taken in the same 0.1 mm.
  const QRectF paper = printer.pageLayout().paintRect(QPageLayout::Millimeter);
  const double pageHeight = paper.height() > 0 ? paper.height() * 10 : 2900;
  const double pageWidth = paper.width() > 0 ? paper.width() * 10 : 2000;
  const TPrintMargins& m = m_printer.Margins;
  const QRectF area(m.Left * unit, m.Top * unit, (pageWidth - m.Left - m.Right) * unit,
                    (pageHeight - m.Top - m.Bottom) * unit);
  QFont font(m_printer.FontName);
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSizeF(m_printer.FontSize);
  ApplyStyleBits(font, m_printer.FontStyle);
  QFont bold = font;
  bold.setBold(true);
  const QFontMetricsF metrics(font, &printer), boldMetrics(bold, &printer);
  // Line pitch is the font height plus 0.3 mm, for the body and for the bold header lines alike.
  const double pitch = metrics.height() + 3 * unit, boldPitch = boldMetrics.height() + 3 * unit;
  const TTextWidth measure = [&metrics](const QString& piece) { return metrics.horizontalAdvance(piece); };

  int page = 0;
  double y = 0;
  // Starts a page: a new sheet except for the first, then the title on the left and the page
  // number right-aligned. Below them come the shortened file line and a rule, then a 2 mm gap
  // before the body font is set.
  auto startPage = [&] {
    if (page > 0) printer.newPage();
    ++page;
    y = area.top();
    painter.setFont(bold);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(area.left(), y + boldMetrics.ascent()), m_args.Title);
    const QString number = SafeFormat(DialogsTr("Page: %u"), {page});
    painter.drawText(QPointF(area.right() - boldMetrics.horizontalAdvance(number), y + boldMetrics.ascent()), number);
    y += boldPitch;
    painter.drawText(QPointF(area.left(), y + boldMetrics.ascent()),
                     ShortenedFileLine(DialogsTr("File: "), m_textName));
    y += boldPitch;
    painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    y += 20 * unit;
    painter.setFont(font);
  };
  startPage();
  for (const QString& line : lines)
    for (const QString& piece : WrapPrintLine(line, area.width(), measure)) {
      // Checked before every wrapped piece: when the next line would pass the bottom margin, a new
      // page starts.
      if (y + pitch > area.bottom()) startPage();
      painter.drawText(QPointF(area.left(), y + metrics.ascent()), piece);
      y += pitch;
    }
  painter.end();
  // Cleared only here and on a failed begin, so PrintTo does nothing while an earlier run is
  // unfinished.
  m_printing = false;
}

void ShowTextFile(const TShowTextArgs& args, QWidget* parent) {
  // A modal viewer lives on the stack; leaving this scope destroys it, which saves its place and
  // font.
  if (args.DlgType == dtModal) {
    TShowTextDialog viewer(parent);
    viewer.Execute(args);
    return;
  }
  QPointer<TShowTextDialog>& kept = KeptViewer();
  if (!kept) {
    // Created once with the first caller's parent and reused by later modeless calls; a visible
    // viewer is only brought to the front with the new file.
    kept = new TShowTextDialog(parent);
    // Closing hides it; the program's end frees it, which keeps its place.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, kept, [] { delete KeptViewer().data(); });
  }
  // Execute on the kept viewer either shows it or, when already visible, reloads and raises it.
  kept->Execute(args);
}

// Null when no modeless viewer has been made yet or it has already been destroyed.
TShowTextDialog* ModelessTextViewer() { return KeptViewer().data(); }

}  // namespace sl
