#pragma once
// Mailcove's "E-Mail configuration": when a backup task mails its report, how and to whom,
// with the log attached or not, and a test mail through the main window's mailer.
#include "mail/MailData.h"
#include "mail/ui/MailHistories.h"
#include "mail/ui/TestMail.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace sl {
class THistoryCombo;
class TmMailer;
class TStatusWindow;
}  // namespace sl

namespace sl::bumaildlg {

class TMailDialog : public QDialog {
  Q_OBJECT
public:
  // status: the program's status window for the test mail (null: one of its own).
  explicit TMailDialog(TStatusWindow* status = nullptr, QWidget* parent = nullptr);
  // The histories go back to the engine settings file.
  ~TMailDialog() override;

  // Histories from the engine settings file (empty name: none kept).
  void LoadHistories(const QString& iniName);
  // task: the caption at the top; its text before the first ":" names the action for the
  // subject's placeholders. True for OK, with mode and data updated.
  bool Execute(TmMailer& mailer, const QString& task, TMailMode& mode, TMailData& data);
  // Set up without showing (Execute does this first).
  void Prepare(TmMailer& mailer, const QString& task, TMailMode mode, const TMailData& data);
  // The edited values as they would be copied back.
  void Collect(TMailMode& mode, TMailData& data) const;
  const TMailHistories& Histories() const { return m_histories; }
  // Room for long addresses and paths.
  QSize sizeHint() const override;

  // Actions of the controls.
  void PasswordClick();
  void SecureModeChange(int index);
  void AddRecipientClick();
  void EditRecipientClick();
  void RemoveRecipientClick();
  void AddAttachmentsClick();
  // Adds files up to the maximum; false when one was refused.
  bool AddAttachments(const QStringList& files);
  void EditAttachmentClick();
  void RemoveAttachmentsClick();
  void PlaceholderClick();
  void LogModeClick();
  void ZipModeChange(int index);
  void EditAddressList();
  // Checks the fields in order; says what is missing and goes there.
  bool CheckFields();
  void TestClick();
  void OkClick();

  // Controls.
  QLabel* laTask;
  QRadioButton *rbNever, *rbAlways, *rbOnError;
  THistoryCombo* cbServer;
  QSpinBox* edPort;
  QComboBox* cbSecure;
  THistoryCombo* cbUser;
  QLineEdit* edPassword;
  QToolButton* bbPassword;
  THistoryCombo* cbSender;
  THistoryCombo* cbReplyTo;
  QListWidget* lbRecipients;
  QPushButton *bbAddRecipient, *bbEditRecipient, *bbRemoveRecipient;
  THistoryCombo* cbSubject;
  QToolButton* bbPlaceholder;
  QListWidget* lbAttachments;
  QPushButton *bbAddAttachments, *bbEditAttachment, *bbRemoveAttachments;
  QRadioButton *rbLogNever, *rbLogAlways, *rbLogOnError;
  QComboBox* cbZip;
  QPushButton *bbTest, *bbOk, *bbCancel;

private:
  QWidget* BuildServerGroup();
  QWidget* BuildAddressGroup();
  QWidget* BuildRecipientGroup();
  QWidget* BuildAttachmentGroup();
  QWidget* BuildLogGroup();
  void AddRecipient(const QString& address, TRecipientState state);
  QString AskAddress(const QString& title, const QString& address);
  QStringList RecipientAddresses() const;
  void RefreshAddressLists();
  void SaveHistories();
  void Message(const QString& text);

  TmMailer* m_mailer = nullptr;
  TStatusWindow* m_status;
  QString m_password;
  QString m_cryptKey;
  QString m_actionName;
  QString m_iniName;
  TMailHistories m_histories;
  int m_secureMode = 0;
  int m_zipMode = 0;
};

// Shows the dialog with the histories of the engine settings file; true for OK with the
// record and mode updated.
bool EditMailSettings(TmMailer& mailer, const QString& caption, TMailData& mailData, TMailMode& mailMode,
                      TStatusWindow* status = nullptr, QWidget* parent = nullptr);

}  // namespace sl::bumaildlg
