#include "common/ui/GuiUserMessages.h"

#include "common/Translation.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <vector>

namespace sl {
namespace {

struct ButtonDef {
  QString caption;
  TMsgResult result;
};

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

// Position in the button row of the default button, -1 for none.
int DefaultButton(TMsgType type, int defaultIndex, int buttonCount) {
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

class MessageDialog final : public QDialog {
public:
  MessageDialog(QWidget* parent, const TMsgRequest& request, const QString& caption, const QString& message)
      : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("MessageDialog"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    if (request.type != mtHint) {
      auto* icon = new QLabel(this);
      icon->setObjectName(QStringLiteral("icon"));
      icon->setPixmap(style()->standardIcon(IconOf(request.type), nullptr, this).pixmap(32, 32));
      icon->setAlignment(Qt::AlignTop);
      row->addWidget(icon);
    }
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("message"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(false);
    row->addWidget(text, 1);
    layout->addLayout(row);

    const std::vector<ButtonDef> buttons = ButtonsOf(request.type);
    // Esc answers like the rightmost button, which is the cancelling one.
    m_escapeResult = buttons.empty() ? mrCancel : buttons.back().result;
    if (!buttons.empty()) {
      auto* buttonRow = new QHBoxLayout;
      buttonRow->addStretch(1);
      const int defaultButton = DefaultButton(request.type, request.defaultIndex, static_cast<int>(buttons.size()));
      for (int i = 0; i < static_cast<int>(buttons.size()); ++i) {
        auto* button = new QPushButton(style()->standardIcon(GlyphOf(buttons[i].result), nullptr, this),
                                       buttons[i].caption, this);
        button->setAutoDefault(false);
        button->setDefault(i == defaultButton);
        const TMsgResult result = buttons[i].result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttonRow->addWidget(button);
        if (i == defaultButton) button->setFocus();
      }
      layout->addLayout(buttonRow);
    }

    m_timeoutMs = MessageTimeoutMs(request.type, request.timeoutSeconds, message);
    if (m_timeoutMs > 0) {
      m_timer.setSingleShot(true);
      m_timer.setInterval(m_timeoutMs);
      connect(&m_timer, &QTimer::timeout, this, [this] { done(mrCancel); });
    }
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    installEventFilter(this);
  }

  int Run(const TMsgRequest& request, QWidget* mainWindow) {
    adjustSize();
    Place(request, mainWindow);
    if (m_timeoutMs > 0) m_timer.start();
    const int result = exec();
    m_timer.stop();
    return result;
  }

  void reject() override { done(m_escapeResult); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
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

private:
  void Place(const TMsgRequest& request, QWidget* mainWindow) {
    if (request.x == -1 && request.y == -1) {
      if (mainWindow) move(mainWindow->geometry().center() - rect().center());
      return;
    }
    if (request.x == -1 && request.y == 0) {
      if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
      return;
    }
    move(request.x < 0 ? x() : request.x, request.y < 0 ? y() : request.y);
  }

  QTimer m_timer;
  int m_timeoutMs = 0;
  TMsgResult m_escapeResult = mrCancel;
};

}  // namespace

int MessageTimeoutMs(TMsgType type, int timeoutSeconds, const QString& message) {
  if (timeoutSeconds > 0) return timeoutSeconds * 1000;
  if (type == mtHint) return 120 * static_cast<int>(message.size()) + 2000;
  return 0;
}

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

TMsgResult GuiUserMessages::ShowMessage(const TMsgRequest& request) {
  if (request.text.isEmpty()) return mrNone;
  auto [caption, message] = SplitCaption(request.text);
  if (caption.isEmpty() && !request.text.contains(u'|')) caption = DefaultCaption(request.type);
  QWidget* parent = m_mainWindow ? m_mainWindow : QApplication::activeWindow();
  MessageDialog dialog(parent, request, caption, message);
  return static_cast<TMsgResult>(dialog.Run(request, m_mainWindow));
}

int GuiUserMessages::Choice(const QString& caption, const QString& text, const QStringList& options,
                            int defaultIndex) {
  if (options.isEmpty()) return -1;
  bool ok = false;
  const QString chosen = QInputDialog::getItem(m_mainWindow, caption, text, options,
                                               qBound(0, defaultIndex, static_cast<int>(options.size()) - 1), false, &ok);
  return ok ? static_cast<int>(options.indexOf(chosen)) : -1;
}

std::optional<QString> GuiUserMessages::PasswordPrompt(const QString& caption, const QString& prompt) {
  bool ok = false;
  const QString password = QInputDialog::getText(m_mainWindow, caption, prompt, QLineEdit::Password, QString(), &ok);
  if (!ok) return std::nullopt;
  return password;
}

}  // namespace sl
