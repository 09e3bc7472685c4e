#pragma once
// "Mail delivery status": the outcome of a test mail with its protocol log.
#include "common/UserMessages.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace sl::bumaildlg {

class TMailTestDialog : public QDialog {
  Q_OBJECT
public:
  explicit TMailTestDialog(QWidget* parent = nullptr);
  // kind: mtError or mtInformation, for the icon.
  void Prepare(const QString& text, const QString& logFile, TMsgType kind);

  QString Text() const;
  bool ShowsError() const { return m_kind == mtError; }
  QPushButton* ShowButton() const { return m_show; }
  QPushButton* DeleteButton() const { return m_delete; }
  // The log in the text viewer.
  void ShowClick();
  // Deletes the log after asking.
  void DeleteClick();

private:
  QLabel* m_icon;
  QLabel* m_text;
  QPushButton* m_show;
  QPushButton* m_delete;
  QString m_logFile;
  TMsgType m_kind = mtInformation;
};

void ShowMailTestResult(const QString& text, const QString& logFile, TMsgType kind, QWidget* parent = nullptr);

}  // namespace sl::bumaildlg
