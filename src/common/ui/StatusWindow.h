#pragma once
// A small window without title-bar buttons that says what a long action is doing: a
// caption, a status line, a running progress bar and an optional "Cancel".
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sl {

class TStatusWindow : public QWidget {
  Q_OBJECT
public:
  explicit TStatusWindow(QWidget* parent = nullptr);

  // Shows the window centred on its parent (on the screen without one) with the bar
  // running continuously.
  void ShowStatus(const QString& caption, const QString& status, bool showCancel = false);
  void SetStatus(const QString& status);
  void CloseStatus();
  bool CancelRequested() const { return m_cancelled; }

  QString Caption() const;
  QString Status() const;
  QPushButton* CancelButton() const { return m_cancel; }
  QProgressBar* Bar() const { return m_bar; }

Q_SIGNALS:
  void Cancelled();

private:
  QLabel* m_caption;
  QLabel* m_status;
  QProgressBar* m_bar;
  QPushButton* m_cancel;
  bool m_cancelled = false;
};

}  // namespace sl
