#pragma once
// The one dialog for every message, question and hint: an icon, a text, up to three
// buttons, placed where the caller asks, optionally closing by itself.
#include "common/UserMessages.h"
#include "common/ui/Placement.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

namespace sl {

// Milliseconds after which a message closes by itself, 0 when it waits for the user: the
// timeout when one is given; for a hint without one, 120 ms per character plus 2 s.
int MessageTimeoutMs(TMsgType type, int timeoutSeconds, const QString& message);
// The window caption of a message without its own ("Information", "Warning", ...).
QString DefaultCaption(TMsgType type);

class TShowMsgDialog final : public QDialog {
  Q_OBJECT
public:
  explicit TShowMsgDialog(QWidget* parent = nullptr);

  // Shows text ("Caption|Message" sets the caption) modally at position and returns the
  // dialog result; an empty text shows nothing (mrNone). defaultIndex picks the default
  // button (see the types); mainWindow is what the default position centres on.
  TMsgResult Execute(QPoint position, const QString& text, int timeoutSeconds, int defaultIndex, TMsgType type,
                     QWidget* mainWindow = nullptr);

  // Set up for text without showing (Execute does this first).
  void Prepare(const QString& text, int timeoutSeconds, int defaultIndex, TMsgType type);
  int TimeoutMs() const { return m_timeoutMs; }

  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLabel* m_icon;
  QLabel* m_text;
  QWidget* m_buttonRow;
  QList<QPushButton*> m_buttons;
  QTimer m_timer;
  int m_timeoutMs = 0;
  TMsgResult m_escapeResult = mrCancel;
};

// Short forms, at the default position unless one is given.
void ShowHint(const QString& text, QPoint position = kDefaultPos);
void ShowError(const QString& text, int timeoutSeconds = 0);
void ShowErrorAt(QPoint position, const QString& text);
void ShowInfo(const QString& text, int timeoutSeconds = 0);
void ShowInfoAt(QPoint position, const QString& text);
bool AskYesNo(const QString& text);
bool AskYesNoAt(QPoint position, const QString& text, int defaultIndex);
bool AskRetry(const QString& text);

}  // namespace sl
