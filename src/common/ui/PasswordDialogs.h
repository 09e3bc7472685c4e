#pragma once
// Asking for an existing password, and choosing a new one with a quality bar. Both are
// made for one call.
#include "common/ui/Placement.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace sl {

// Asks for an existing password; the prompt may hold several lines.
class TPasswordDialog : public QDialog {
  Q_OBJECT
public:
  explicit TPasswordDialog(QWidget* parent = nullptr);
  // The password entered, nothing after Cancel.
  std::optional<QString> Execute(QPoint position, const QString& title, const QString& prompt);
  // Set up without showing (Execute does this first).
  void Prepare(const QString& title, const QString& prompt);

  QLineEdit* Entry() const { return m_entry; }
  QLabel* PromptLabel() const { return m_prompt; }
  // Replaces the entry by the clipboard's text.
  void PasteClick();

private:
  QLabel* m_prompt;
  QLineEdit* m_entry;
  QToolButton* m_paste;
};

// The short form the tools use: true for OK, with the password.
bool InputPassword(const QString& title, const QString& prompt, QString& password);

// Quality of a password in percent: red to yellow to green up to the quality's share.
class TQualityBar : public QWidget {
  Q_OBJECT
public:
  explicit TQualityBar(QWidget* parent = nullptr);
  int Quality() const { return m_quality; }
  void SetQuality(int quality);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int m_quality = 0;
};

// Chooses a new password, optionally typed twice.
class TNewPwdDialog : public QDialog {
  Q_OBJECT
public:
  explicit TNewPwdDialog(QWidget* parent = nullptr);
  // password: out the first entry's text after OK. The entries start empty.
  bool Execute(QPoint position, const QString& title, int minLength, bool twice, QString& password);
  // Set up without showing (Execute does this first).
  void Prepare(const QString& title, int minLength, bool twice);

  QLineEdit* FirstEntry() const { return m_first; }
  QLineEdit* SecondEntry() const { return m_second; }
  TQualityBar* QualityBar() const { return m_bar; }

  // Closes only with an acceptable password; says why otherwise.
  void accept() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdateQuality();

  QLineEdit* m_first;
  QLabel* m_secondLabel;
  QLineEdit* m_second;
  TQualityBar* m_bar;
  int m_minLength = 0;
  bool m_twice = false;
};

}  // namespace sl
