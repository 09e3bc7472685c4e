/*
 * Window implementation of the message interface: each call builds a modal dialog parented to the
 * given main window, or to DefaultMainWindow() when none was given, and returns its answer. A
 * process-wide accessor hands out one GUI instance unless a replacement pointer is set.
 */
#include "common/ui/GuiUserMessages.h"

#include "common/Translation.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/PasswordDialogs.h"

#include <QApplication>

namespace sl {

TMsgResult GuiUserMessages::ShowMessage(const TMsgRequest& request) {
  if (request.text.isEmpty()) return mrNone;
  QWidget* main = m_mainWindow ? m_mainWindow : DefaultMainWindow();
  TShowMsgDialog dialog(main);
  return dialog.Execute(QPoint(request.x, request.y), request.text, request.timeoutSeconds, request.defaultIndex,
                        request.type, main);
}

int GuiUserMessages::Choice(const QString& caption, const QString& text, const QStringList& options, int defaultIndex) {
  if (options.isEmpty()) return -1;
  QWidget* main = m_mainWindow ? m_mainWindow : DefaultMainWindow();
  TSelectDialog dialog(main);
  const int result =
      dialog.Execute(kDefaultPos, caption, QString(), defaultIndex, 0, QString(), options, mtConfirm, text);
  // The low byte is the button index; the mask strips the 256 flag that TSelectDialog adds for its
  // option box.
  return result < 0 ? -1 : (result & 0xFF);
}

std::optional<QString> GuiUserMessages::PasswordPrompt(const QString& caption, const QString& prompt) {
  QWidget* main = m_mainWindow ? m_mainWindow : DefaultMainWindow();
  TPasswordDialog dialog(main);
  return dialog.Execute(kDefaultPos, caption, prompt);
}

namespace {
UserMessages* g_replacement = nullptr;
}

UserMessages& WindowMessages() {
  static GuiUserMessages gui;
  // The replacement is not owned and must stay alive while it is installed.
  return g_replacement ? *g_replacement : gui;
}

void SetWindowMessages(UserMessages* replacement) { g_replacement = replacement; }

}  // namespace sl
