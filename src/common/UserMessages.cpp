/*
 * Headless side of the message interface: each message, choice or password prompt becomes one line
 * on standard error, optionally copied to a sink. Each is answered at once, without waiting for
 * input.
 */
#include "common/UserMessages.h"

#include <cstdio>

namespace sl {

TMsgResult SafeDefaultResult(TMsgType type) {
  switch (type) {
    case mtConfirm: return mrNo;
    case mtHint: return mrNone;
    // Information, warning, error and the remaining question types all fall back to cancel.
    default: return mrCancel;
  }
}

void HeadlessUserMessages::Emit(const QString& line) {
  const QString full = m_programName.isEmpty() ? line : m_programName + QStringLiteral(": ") + line;
  const QByteArray bytes = full.toUtf8();
  fprintf(stderr, "%s\n", bytes.constData());
  fflush(stderr);
  if (m_sink) m_sink(full);
}

TMsgResult HeadlessUserMessages::ShowMessage(const TMsgRequest& request) {
  if (request.text.isEmpty()) return mrNone;
  const auto [caption, message] = SplitCaption(request.text);
  QString line = message;
  // Line breaks become spaces so that a multi-line message stays a single log line.
  line.replace(u'\n', u' ');
  if (!caption.isEmpty()) line = caption + QStringLiteral(" - ") + line;
  Emit(line);
  return SafeDefaultResult(request.type);
}

int HeadlessUserMessages::Choice(const QString& caption, const QString& text, const QStringList&, int) {
  Emit(caption.isEmpty() ? text : caption + QStringLiteral(" - ") + text);
  return -1;
}

std::optional<QString> HeadlessUserMessages::PasswordPrompt(const QString& caption, const QString& prompt) {
  Emit(caption.isEmpty() ? prompt : caption + QStringLiteral(" - ") + prompt);
  return std::nullopt;
}

}  // namespace sl
