#pragma once
// The one question sl::UserMessages cannot ask: a choice among buttons together with a check
// box, put before an unattended run with "prompt".
#include <QString>
#include <QStringList>

namespace sl {
class UserMessages;
}

namespace hopstart {

class TActionChoice {
public:
  virtual ~TActionChoice() = default;
  // The chosen button's index, -1 for Cancel. checked holds the box before and after.
  virtual int Choose(const QString& caption, const QString& text, const QStringList& buttons, const QString& checkText,
                     bool& checked) = 0;
};

// Where nobody can answer: says what was asked through the messages and cancels.
class THeadlessActionChoice final : public TActionChoice {
public:
  explicit THeadlessActionChoice(sl::UserMessages& messages) : m_messages(messages) {}
  int Choose(const QString& caption, const QString& text, const QStringList& buttons, const QString& checkText,
             bool& checked) override;

private:
  sl::UserMessages& m_messages;
};

}  // namespace hopstart
