#pragma once
// Hopstart's "Mail settings": server, login, sender and the recipients of its error mail.
#include "mail/MailData.h"
#include "mail/ui/MailHistories.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace sl {
class THistoryCombo;
}

namespace sl::maildlg {

class TMailDialog : public QDialog {
  Q_OBJECT
public:
  explicit TMailDialog(QWidget* parent = nullptr);
  ~TMailDialog() override;

  // Histories from the engine settings file (empty name: none kept).
  void LoadHistories(const QString& iniName);
  // prompt captions "Enable mail delivery" (hidden when empty); showPwd offers "Show
  // password". True for OK, with data updated.
  bool Execute(const QString& prompt, bool showPwd, TStarterMailData& data);
  void Prepare(const QString& prompt, bool showPwd, const TStarterMailData& data);
  void Collect(TStarterMailData& data) const;
  const TMailHistories& Histories() const { return m_histories; }
  QSize sizeHint() const override;

  void SecureModeChange(int index);
  void ShowPasswordClick(bool show);
  void PlaceholderClick();
  void EditAddressList();
  bool CheckFields();
  void OkClick();

  QCheckBox* cbEnabled;
  THistoryCombo* cbServer;
  QSpinBox* edPort;
  QComboBox* cbSecure;
  THistoryCombo* cbUser;
  QLineEdit* edPassword;
  QCheckBox* cbShowPassword;
  THistoryCombo* cbSender;
  THistoryCombo* cbReplyTo;
  QLineEdit* edRecipients;
  QLineEdit* edSubject;
  QToolButton* bbPlaceholder;
  QCheckBox* cbWriteLog;

private:
  void SaveHistories();
  void RefreshAddressLists();

  QString m_iniName;
  TMailHistories m_histories;
  int m_secureMode = 0;
};

}  // namespace sl::maildlg
