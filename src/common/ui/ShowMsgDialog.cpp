/*
 * Builds the message box behind the Show and Ask helpers. Prepare fills the caption, icon, text
 * and a button row from the message type; Execute places the dialog, runs it modally and returns
 * the clicked TMsgResult. Each helper builds a fresh dialog on the default main window, so no
 * state outlives a call. A timeout closes it with mrCancel, and while a timeout applies any key
 * press does too; Esc answers with the last button's result.
 */
#include "common/ui/ShowMsgDialog.h"

#include "common/Translation.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <vector>

namespace sl {
namespace {

struct ButtonDef {
  QString caption;
  TMsgResult result;
};

// The last entry is the cancelling answer that Esc gives. Hints have no buttons, and types without
// their own row get a single Close that answers mrCancel.
std::vector<ButtonDef> ButtonsOf(TMsgType type) {
  const ButtonDef close{DialogsTr("&Close"), mrCancel}, yes{DialogsTr("&Yes"), mrYes}, no{DialogsTr("&No"), mrNo},
      cancel{DialogsTr("Cancel"), mrCancel};
  switch (type) {
    case mtConfirm: return {yes, no};
    case mtErrorOkCancel: return {{DialogsTr("&Yes"), mrOk}, cancel};
    case mtErrorRetry: return {{DialogsTr("&Retry"), mrRetry}, cancel};
    case mtConfirmCancel: return {yes, cancel};
    case mtConfirmYesNoCancel: return {yes, no, cancel};
    case mtHint: return {};
    default: return {close};
  }
}

// Position in the button row of the default button.
int DefaultButton(TMsgType type, int defaultIndex, int buttonCount) {
  // For retry boxes a defaultIndex of 5 (as AskRetry passes) makes Retry default and anything else
  // Cancel. Otherwise an out-of-range index picks the last button: three buttons with index 7 give
  // 2.
  if (buttonCount == 0) return -1;
  if (type == mtErrorRetry) return defaultIndex == 5 ? 0 : 1;
  if (buttonCount == 1) return 0;
  return defaultIndex >= 0 && defaultIndex < buttonCount ? defaultIndex : buttonCount - 1;
}

QStyle::StandardPixmap IconOf(TMsgType type) {
  switch (type) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError:
    case mtErrorOkCancel:
    case mtErrorRetry: return QStyle::SP_MessageBoxCritical;
    case mtConfirm:
    case mtConfirmCancel:
    case mtConfirmYesNoCancel: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

QStyle::StandardPixmap GlyphOf(TMsgResult result) {
  switch (result) {
    case mrYes:
    case mrOk: return QStyle::SP_DialogYesButton;
    case mrNo: return QStyle::SP_DialogNoButton;
    case mrRetry: return QStyle::SP_BrowserReload;
    default: return QStyle::SP_DialogCancelButton;
  }
}

constexpr int kMargin = 12;  // the top margin the sizes are built from

}  // namespace

// Explicit seconds win. A hint without them stays 120 ms per character plus 2 s, so 50 characters
// give 8000 ms; any other type gets 0, meaning no timeout.
int MessageTimeoutMs(TMsgType type, int timeoutSeconds, const QString& message) {
  if (timeoutSeconds > 0) return timeoutSeconds * 1000;
  if (type == mtHint) return 120 * static_cast<int>(message.size()) + 2000;
  return 0;
}

// Hints and unlisted types get an empty caption.
QString DefaultCaption(TMsgType type) {
  switch (type) {
    case mtInformation: return DialogsTr("Information");
    case mtWarning: return DialogsTr("Warning");
    case mtError:
    case mtErrorOkCancel:
    case mtErrorRetry: return DialogsTr("Error");
    case mtConfirm:
    case mtConfirmCancel:
    case mtConfirmYesNoCancel: return DialogsTr("Confirm");
    default: return QString();
  }
}

TShowMsgDialog::TShowMsgDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("ShowMsgDialog"));
  auto* layout = new QVBoxLayout(this);
  // Fixed size: the dialog shrinks and grows to its content on every Prepare.
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  layout->setSpacing(kMargin);
  auto* row = new QHBoxLayout;
  row->setSpacing(kMargin);
  m_icon = new QLabel(this);
  m_icon->setObjectName(QStringLiteral("icon"));
  m_icon->setAlignment(Qt::AlignTop);
  row->addWidget(m_icon, 0, Qt::AlignTop);
  m_text = new QLabel(this);
  m_text->setObjectName(QStringLiteral("message"));
  m_text->setTextFormat(Qt::PlainText);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  row->addWidget(m_text, 1);
  layout->addLayout(row, 1);
  m_buttonRow = new QWidget(this);
  auto* buttons = new QHBoxLayout(m_buttonRow);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->addStretch(1);
  layout->addWidget(m_buttonRow);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  m_timer.setSingleShot(true);
  connect(&m_timer, &QTimer::timeout, this, [this] { done(mrCancel); });
  // The dialog filters its own keys; each button adds itself in Prepare.
  installEventFilter(this);
}

void TShowMsgDialog::Prepare(const QString& text, int timeoutSeconds, int defaultIndex, TMsgType type) {
  auto [caption, message] = SplitCaption(text);
  // SplitCaption's caption is used only when the text has a '|'; otherwise the type's default
  // caption applies.
  if (!text.contains(u'|')) caption = DefaultCaption(type);
  setWindowTitle(caption);
  m_text->setText(message);

  if (type == mtHint) {
    m_icon->hide();
  } else {
    m_icon->setPixmap(style()->standardIcon(IconOf(type), nullptr, this).pixmap(32, 32));
    m_icon->show();
  }
  // The text area is at least as high as the icon with its margin (a hint: two margins).
  m_text->setMinimumHeight(type == mtHint ? 2 * kMargin : 32);
  // Long lines are kept whole up to most of the screen, then wrapped.
  const QFontMetrics metrics(m_text->font());
  int widest = 0;
  for (const QString& line : message.split(u'\n')) widest = qMax(widest, metrics.horizontalAdvance(line));
  // The widest line is measured in pixels; over 640 the text wraps at a width of at least 640, so
  // an 800 px line wraps.
  m_text->setWordWrap(widest > 640);
  if (widest > 640) m_text->setMinimumWidth(640);

  // Buttons from an earlier Prepare are deleted, so a reused dialog holds only this type's row.
  qDeleteAll(m_buttons);
  m_buttons.clear();
  const std::vector<ButtonDef> defs = ButtonsOf(type);
  // Esc answers like the rightmost button, which is the cancelling one.
  m_escapeResult = defs.empty() ? mrCancel : defs.back().result;
  const int defaultButton = DefaultButton(type, defaultIndex, static_cast<int>(defs.size()));
  auto* row = static_cast<QHBoxLayout*>(m_buttonRow->layout());
  for (int i = 0; i < static_cast<int>(defs.size()); ++i) {
    auto* button =
        new QPushButton(style()->standardIcon(GlyphOf(defs[i].result), nullptr, this), defs[i].caption, m_buttonRow);
    button->setMinimumWidth(90);
    // Not auto-default, so only the chosen default button reacts to Enter.
    button->setAutoDefault(false);
    button->setDefault(i == defaultButton);
    const TMsgResult result = defs[i].result;
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    button->installEventFilter(this);
    row->addWidget(button);
    m_buttons << button;
    if (i == defaultButton) button->setFocus();
  }
  m_buttonRow->setVisible(!defs.empty());
  if (type == mtHint) setWindowFlag(Qt::WindowStaysOnTopHint);

  m_timeoutMs = MessageTimeoutMs(type, timeoutSeconds, message);
  // The interval is kept at 1 ms or more; Execute starts the timer only when m_timeoutMs is
  // positive.
  m_timer.setInterval(qMax(m_timeoutMs, 1));
}

TMsgResult TShowMsgDialog::Execute(QPoint position, const QString& text, int timeoutSeconds, int defaultIndex,
                                   TMsgType type, QWidget* mainWindow) {
  // Empty text returns mrNone without showing anything.
  if (text.isEmpty()) return mrNone;
  Prepare(text, timeoutSeconds, defaultIndex, type);
  PlaceDialog(this, position, mainWindow ? mainWindow : DefaultMainWindow());
  if (m_timeoutMs > 0) m_timer.start();
  const int result = exec();
  m_timer.stop();
  // exec returns the code passed to done(), which is always a TMsgResult here, since Esc and
  // closing go through reject.
  return static_cast<TMsgResult>(result);
}

// Esc and the close button land here and answer with the last button's result, or mrCancel for a
// hint.
void TShowMsgDialog::reject() { done(m_escapeResult); }

bool TShowMsgDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // While it closes by itself any key ends it; F11 (the hint key) always does.
    if (key->key() == Qt::Key_F11 || m_timeoutMs > 0) {
      done(mrCancel);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

namespace {

// The dialog lives on the stack, parented to the main window, and is destroyed on return.
TMsgResult Show(QPoint position, const QString& text, int timeoutSeconds, int defaultIndex, TMsgType type) {
  if (text.isEmpty()) return mrNone;
  QWidget* main = DefaultMainWindow();
  TShowMsgDialog dialog(main);
  return dialog.Execute(position, text, timeoutSeconds, defaultIndex, type, main);
}

}  // namespace

void ShowHint(const QString& text, QPoint position) { Show(position, text, 0, 0, mtHint); }
void ShowError(const QString& text, int timeoutSeconds) { Show(kDefaultPos, text, timeoutSeconds, 0, mtError); }
void ShowErrorAt(QPoint position, const QString& text) { Show(position, text, 0, 0, mtError); }
void ShowInfo(const QString& text, int timeoutSeconds) { Show(kDefaultPos, text, timeoutSeconds, 0, mtInformation); }
void ShowInfoAt(QPoint position, const QString& text) { Show(position, text, 0, 0, mtInformation); }
bool AskYesNo(const QString& text) { return Show(kDefaultPos, text, 0, 0, mtConfirm) == mrYes; }
bool AskYesNoAt(QPoint position, const QString& text, int defaultIndex) {
  return Show(position, text, 0, defaultIndex, mtConfirm) == mrYes;
}
// The 5 makes Retry the default button, as DefaultButton reads it.
bool AskRetry(const QString& text) { return Show(kDefaultPos, text, 0, 5, mtErrorRetry) == mrRetry; }

}  // namespace sl
