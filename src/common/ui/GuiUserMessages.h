#pragma once
// Messages and questions in windows: a small message dialog per message (icon, text, up to
// three buttons, optional self-closing), list choice and password prompt.
#include "common/UserMessages.h"

class QWidget;

namespace sl {

// Milliseconds after which a message closes by itself, 0 when it waits for the user: the
// timeout when one is given; for a hint without one, 120 ms per character plus 2 s.
int MessageTimeoutMs(TMsgType type, int timeoutSeconds, const QString& message);
// The window caption of a message without its own ("Information", "Warning", ...).
QString DefaultCaption(TMsgType type);

class GuiUserMessages final : public UserMessages {
public:
  // mainWindow: the window the dialogs centre on (may be null).
  explicit GuiUserMessages(QWidget* mainWindow = nullptr) : m_mainWindow(mainWindow) {}
  TMsgResult ShowMessage(const TMsgRequest& request) override;
  int Choice(const QString& caption, const QString& text, const QStringList& options, int defaultIndex) override;
  std::optional<QString> PasswordPrompt(const QString& caption, const QString& prompt) override;

private:
  QWidget* m_mainWindow;
};

}  // namespace sl
