/*
 * Tests fill answers, choices and passwords before the code under test asks, then inspect shown or
 * Texts(). Each call takes the front of its own queue, so queued replies are used in the order the
 * questions arrive.
 */
#pragma once
// Records every message and answers from a queue (the safe default when it is empty).
#include "common/UserMessages.h"

#include <QList>
#include <deque>

namespace sltest {

class ScriptedUserMessages final : public sl::UserMessages {
public:
  struct Shown {
    sl::TMsgType type;
    QString text;
    int timeoutSeconds = 0;
  };

  sl::TMsgResult ShowMessage(const sl::TMsgRequest& request) override {
    shown.append({request.type, request.text, request.timeoutSeconds});
    if (answers.empty()) return sl::SafeDefaultResult(request.type);
    const sl::TMsgResult answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Choice and PasswordPrompt are recorded as mtConfirm with a timeout of 0. With an empty queue,
  // Choice gives -1 and the prompt gives no password.
  int Choice(const QString&, const QString& text, const QStringList&, int) override {
    shown.append({sl::mtConfirm, text});
    if (choices.empty()) return -1;
    const int choice = choices.front();
    choices.pop_front();
    return choice;
  }
  std::optional<QString> PasswordPrompt(const QString& caption, const QString& prompt) override {
    shown.append({sl::mtConfirm, prompt});
    passwordCaptions.append(caption);
    if (passwords.empty()) return std::nullopt;
    QString password = passwords.front();
    passwords.pop_front();
    return password;
  }

  // The text of every recorded message, in the order they were shown, for comparing with an
  // expected list.
  QStringList Texts() const {
    QStringList texts;
    for (const Shown& message : shown) texts.append(message.text);
    return texts;
  }

  QList<Shown> shown;
  std::deque<sl::TMsgResult> answers;
  std::deque<int> choices;
  std::deque<QString> passwords;
  QStringList passwordCaptions;  // the title of each password question
};

}  // namespace sltest
