#pragma once
// Messages and questions in windows: the message dialog for every message, the selection
// dialog for choices, and a password prompt.
#include "common/UserMessages.h"
#include "common/ui/ShowMsgDialog.h"

class QWidget;

namespace sl {

class GuiUserMessages final : public UserMessages {
public:
  // mainWindow: the window the dialogs centre on (null: the active window).
  explicit GuiUserMessages(QWidget* mainWindow = nullptr) : m_mainWindow(mainWindow) {}
  TMsgResult ShowMessage(const TMsgRequest& request) override;
  int Choice(const QString& caption, const QString& text, const QStringList& options, int defaultIndex) override;
  std::optional<QString> PasswordPrompt(const QString& caption, const QString& prompt) override;

private:
  QWidget* m_mainWindow;
};

// The messages the shared windows use: the GUI implementation unless a test (or a
// program) put another one in place; nullptr restores the GUI one.
UserMessages& WindowMessages();
void SetWindowMessages(UserMessages* replacement);

}  // namespace sl
