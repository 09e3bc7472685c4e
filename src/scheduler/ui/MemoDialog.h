#pragma once
// A prompt line and a text of several lines, for the event query of a schedule.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace sl {

class TMemoDialog : public QDialog {
  Q_OBJECT
public:
  explicit TMemoDialog(QWidget* parent = nullptr);
  bool Execute(QPoint position, const QString& title, const QString& prompt, QString& text);

  QLabel* laPrompt;
  QPlainTextEdit* meText;
};

// The query as the text field shows it: a line break between every "><"; and back.
QString QueryForEditing(const QString& query);
QString QueryFromEditing(const QString& text);

}  // namespace sl
