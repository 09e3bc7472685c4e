#pragma once
// Every message and question to the user goes through this interface. The windows show
// the message dialog; unattended runs use the headless implementation; tests script answers.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace sl {

// Message types of the message dialog.
enum TMsgType {
  mtInformation = 0,
  mtWarning = 1,
  mtError = 2,
  mtConfirm = 3,             // Yes, No
  mtErrorOkCancel = 4,       // Yes (OK), Cancel
  mtErrorRetry = 5,          // Retry, Cancel
  mtConfirmCancel = 6,       // Yes, Cancel
  mtConfirmYesNoCancel = 7,  // Yes, No, Cancel
  mtHint = 8,                // no buttons, always timed
};

// Dialog results.
enum TMsgResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrRetry = 4, mrYes = 6, mrNo = 7 };

struct TMsgRequest {
  TMsgType type = mtInformation;
  QString text;  // "Caption|Message" sets the caption
  int timeoutSeconds = 0;
  int defaultIndex = 0;
  int x = -1, y = -1;  // screen position; (-1,-1) centres on the main window
};

class UserMessages {
public:
  virtual ~UserMessages() = default;

  virtual TMsgResult ShowMessage(const TMsgRequest& request) = 0;
  // One of options, or -1 when the user cancels.
  virtual int Choice(const QString& caption, const QString& text, const QStringList& options, int defaultIndex) = 0;
  // The password entered, or nothing when the user cancels.
  virtual std::optional<QString> PasswordPrompt(const QString& caption, const QString& prompt) = 0;

  // Short forms.
  void InfoMsg(const QString& text, int timeoutSeconds = 0) { ShowMessage({mtInformation, text, timeoutSeconds, 0}); }
  void WarningMsg(const QString& text, int timeoutSeconds = 0) { ShowMessage({mtWarning, text, timeoutSeconds, 0}); }
  void ErrorMsg(const QString& text, int timeoutSeconds = 0) { ShowMessage({mtError, text, timeoutSeconds, 0}); }
  bool ConfirmMsg(const QString& text, int defaultIndex = 0) {
    return ShowMessage({mtConfirm, text, 0, defaultIndex}) == mrYes;
  }
  bool RetryMsg(const QString& text) { return ShowMessage({mtErrorRetry, text, 0, 5}) == mrRetry; }
  void Hint(const QString& text) { ShowMessage({mtHint, text, 0, 0}); }
};

// Splits "Caption|Message"; without "|" the caption is empty.
inline std::pair<QString, QString> SplitCaption(const QString& text) {
  const qsizetype bar = text.indexOf(u'|');
  if (bar < 0) return {QString(), text};
  return {text.left(bar), text.mid(bar + 1)};
}

// The safe answer for a question nobody can see: "no" for yes/no questions, else cancel.
TMsgResult SafeDefaultResult(TMsgType type);

// For unattended runs: writes every message to standard error (and to a log callback) and
// answers with the safe default.
class HeadlessUserMessages final : public UserMessages {
public:
  explicit HeadlessUserMessages(QString programName = QString()) : m_programName(std::move(programName)) {}
  TMsgResult ShowMessage(const TMsgRequest& request) override;
  int Choice(const QString& caption, const QString& text, const QStringList& options, int defaultIndex) override;
  std::optional<QString> PasswordPrompt(const QString& caption, const QString& prompt) override;
  // Receives each message as one line, e.g. to append it to the program's log.
  void SetLogSink(std::function<void(const QString&)> sink) { m_sink = std::move(sink); }

private:
  void Emit(const QString& line);
  QString m_programName;
  std::function<void(const QString&)> m_sink;
};

}  // namespace sl
