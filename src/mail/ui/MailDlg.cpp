/*
 * The mail settings dialog builds its form in the constructor, fills it from a TStarterMailData in
 * Prepare, validates on OK and writes the fields back in Collect. Execute runs these in order:
 * Prepare, modal exec, Collect only when accepted, then a save of the histories. The server, user
 * and address histories live in m_histories. LoadHistories fills them from the settings file,
 * OkClick adds to them, and the fields' context menus edit them. They are written on each close
 * through Execute and again on destruction. The sender and reply-address combos share one address
 * list, so editing it reloads both.
 */
#include "mail/ui/MailDlg.h"

#include "common/Errors.h"
#include "common/Histories.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/PlaceHolderDialog.h"
#include "mail/MimeMessage.h"
#include "mail/ui/MailDialogParts.h"
#include "mail/ui/TestMail.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace sl::maildlg {
namespace {

// Translation domain handed to the shared helpers for the secure modes and the "Edit list ..."
// entry.
constexpr const char* kDomain = "dialogs";

// One history combo with its tooltip; a minimum contents length of 24 characters keeps a short
// history from narrowing the field.
THistoryCombo* HistoryField(QWidget* parent, const QString& hint) {
  auto* combo = new THistoryCombo(parent);
  combo->SetAutoUpdate(false);
  combo->setToolTip(hint);
  combo->setMinimumContentsLength(24);
  return combo;
}

}  // namespace

TMailDialog::TMailDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogsTr("Mail settings"));
  auto* layout = new QVBoxLayout(this);
  cbEnabled = new QCheckBox(this);
  cbEnabled->setToolTip(DialogsTr("Enable mail delivery"));
  layout->addWidget(cbEnabled);
  auto* grid = new QGridLayout;
  int row = 0;
  // Each call fills one grid row: the label in column 0 and the field from column 1 across span
  // columns, then moves to the next row. Rows holding two fields are laid out by hand.
  auto add = [&](const QString& label, QWidget* field, int span = 3) {
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(field, row++, 1, 1, span);
  };
  cbServer = HistoryField(this, DialogsTr("Name of the SMTP server"));
  // The editor works on the dialog's own list. Only when the list was changed is the combo
  // reloaded, and the text being typed is kept.
  AddEditListMenu(cbServer, kDomain, [this] {
    if (EditHistoryList(cbServer, DialogsTr("SMTP servers:"), m_histories.Servers))
      ShowHistory(cbServer, m_histories.Servers, cbServer->Text(), kMaxMailHistory);
  });
  add(DialogsTr("Server:"), cbServer);
  edPort = new QSpinBox(this);
  // Only valid TCP ports, 1 to 65535, can be entered.
  edPort->setRange(1, 65535);
  edPort->setToolTip(DialogsTr("Port of the SMTP server"));
  cbSecure = new QComboBox(this);
  FillSecureModes(cbSecure, kDomain);
  cbSecure->setToolTip(DialogsTr("Secure connection to the server"));
  // activated fires only when the user picks an entry, not on setCurrentIndex in Prepare, so
  // loading data never resets the stored port.
  connect(cbSecure, &QComboBox::activated, this, &TMailDialog::SecureModeChange);
  // Port and security share one row: port in column 1, the security label in column 2, its combo
  // in column 3.
  grid->addWidget(new QLabel(DialogsTr("Port:"), this), row, 0);
  grid->addWidget(edPort, row, 1);
  grid->addWidget(new QLabel(DialogsTr("Security:"), this), row, 2);
  grid->addWidget(cbSecure, row++, 3);
  cbUser = HistoryField(this, DialogsTr("User name on the SMTP server"));
  AddEditListMenu(cbUser, kDomain, [this] {
    if (EditHistoryList(cbUser, DialogsTr("User names:"), m_histories.Users))
      ShowHistory(cbUser, m_histories.Users, cbUser->Text(), kMaxMailHistory);
  });
  add(DialogsTr("User name:"), cbUser);
  edPassword = new QLineEdit(this);
  edPassword->setEchoMode(QLineEdit::Password);
  edPassword->setToolTip(DialogsTr("Password on the SMTP server"));
  add(DialogsTr("Password:"), edPassword);
  cbShowPassword = new QCheckBox(DialogsTr("Show password"), this);
  connect(cbShowPassword, &QCheckBox::toggled, this, &TMailDialog::ShowPasswordClick);
  grid->addWidget(cbShowPassword, row++, 1, 1, 3);
  cbSender = HistoryField(this, DialogsTr("Address of the sender, or a name shown as the sender"));
  cbReplyTo = HistoryField(this, DialogsTr("Address for replies"));
  // Both fields open the same editor because they draw on the one address list.
  for (THistoryCombo* combo : {cbSender, cbReplyTo}) AddEditListMenu(combo, kDomain, [this] { EditAddressList(); });
  add(DialogsTr("Sender:"), cbSender);
  add(DialogsTr("Reply address:"), cbReplyTo);
  edRecipients = new QLineEdit(this);
  edRecipients->setToolTip(DialogsTr("Addresses of the recipients, separated by commas"));
  add(DialogsTr("Recipients:"), edRecipients);
  edSubject = new QLineEdit(this);
  edSubject->setToolTip(DialogsTr("Subject of the mail; placeholders are replaced when it is sent"));
  bbPlaceholder = new QToolButton(this);
  bbPlaceholder->setText(QStringLiteral("%"));
  bbPlaceholder->setToolTip(DialogsTr("Insert placeholder"));
  connect(bbPlaceholder, &QToolButton::clicked, this, &TMailDialog::PlaceholderClick);
  grid->addWidget(new QLabel(DialogsTr("Subject:"), this), row, 0);
  auto* subject = new QHBoxLayout;
  subject->addWidget(edSubject, 1);
  subject->addWidget(bbPlaceholder);
  grid->addLayout(subject, row++, 1, 1, 3);
  cbWriteLog = new QCheckBox(DialogsTr("Write communication log to file"), this);
  cbWriteLog->setToolTip(DialogsTr("Keep the protocol of the connection to the server"));
  grid->addWidget(cbWriteLog, row++, 1, 1, 3);
  // Column 3 takes the spare width, so widening the dialog widens the security combo and the
  // spanning fields.
  grid->setColumnStretch(3, 1);
  layout->addLayout(grid);
  layout->addWidget(OkCancelButtons(this, [this] { OkClick(); }));
  InstallHintKey(this);
}

// At least 520 pixels wide; the height stays the layout's own.
QSize TMailDialog::sizeHint() const { return QDialog::sizeHint().expandedTo(QSize(520, 0)); }

// Histories are written once more here, so changes also reach the file when the dialog was used
// without Execute.
TMailDialog::~TMailDialog() { SaveHistories(); }

void TMailDialog::LoadHistories(const QString& iniName) {
  m_iniName = iniName;
  // Replaces whatever histories the dialog held before.
  m_histories = ReadMailHistories(iniName);
}

void TMailDialog::SaveHistories() { SaveMailHistories(m_iniName, m_histories, false); }

void TMailDialog::Prepare(const QString& prompt, bool showPwd, const TStarterMailData& data) {
  cbEnabled->setText(prompt);
  // With an empty prompt the box is hidden, and Collect then leaves data.Enabled as it was.
  cbEnabled->setVisible(!prompt.isEmpty());
  cbEnabled->setChecked(data.Enabled);
  ShowHistory(cbServer, m_histories.Servers, data.SMTP, kMaxMailHistory);
  edPort->setValue(data.Port);
  // A stored mode out of range is clamped to the first or last entry so it can serve as the combo
  // index. m_secureMode remembers it for SecureModeChange.
  m_secureMode = std::clamp<int>(data.SecureMode, stNone, stImplicit);
  cbSecure->setCurrentIndex(m_secureMode);
  ShowHistory(cbUser, m_histories.Users, data.Username, kMaxMailHistory);
  edPassword->setText(data.Password);
  cbShowPassword->setVisible(showPwd);
  // The password always starts hidden, whatever was shown the last time.
  cbShowPassword->setChecked(false);
  edPassword->setEchoMode(QLineEdit::Password);
  // Sender and reply address both draw on the address history, with its larger limit.
  ShowHistory(cbSender, m_histories.Addresses, data.Sender, kMaxMailAddresses);
  ShowHistory(cbReplyTo, m_histories.Addresses, data.ReplyTo, kMaxMailAddresses);
  edRecipients->setText(data.Recipients);
  edSubject->setText(data.Subject);
  cbWriteLog->setChecked(data.WriteLog);
}

bool TMailDialog::Execute(const QString& prompt, bool showPwd, TStarterMailData& data) {
  Prepare(prompt, showPwd, data);
  PlaceDialog(this, kDefaultPos, parentWidget());
  const bool ok = exec() == QDialog::Accepted;
  // Data changes only when OK was pressed; on cancel it stays as it was passed in.
  if (ok) Collect(data);
  // The histories are kept whenever the dialog closes, also when it lives on.
  SaveHistories();
  return ok;
}

void TMailDialog::Collect(TStarterMailData& data) const {
  if (!cbEnabled->text().isEmpty()) data.Enabled = cbEnabled->isChecked();
  data.SMTP = cbServer->Text().trimmed();
  data.Port = edPort->value();
  data.SecureMode = static_cast<TSecTransfer>(cbSecure->currentIndex());
  data.Username = cbUser->Text().trimmed();
  // The password is kept exactly as typed, spaces included; the other text fields are trimmed.
  data.Password = edPassword->text();
  data.Sender = cbSender->Text().trimmed();
  data.ReplyTo = cbReplyTo->Text().trimmed();
  QStringList recipients;
  // Example: "a@x, ,b@y," splits into "a@x", " " and "b@y". The blank part is dropped after
  // trimming, which gives "a@x,b@y".
  for (const QString& recipient : edRecipients->text().split(u',', Qt::SkipEmptyParts))
    if (!recipient.trimmed().isEmpty()) recipients << recipient.trimmed();
  data.Recipients = recipients.join(u',');
  data.Subject = edSubject->text();
  data.WriteLog = cbWriteLog->isChecked();
}

void TMailDialog::SecureModeChange(int index) {
  // Picking the current mode again keeps a port the user typed; only a change of mode resets it.
  if (index == m_secureMode) return;
  m_secureMode = index;
  // Example: choosing the implicit mode sets 465, and any other mode sets 25.
  edPort->setValue(PortForSecureMode(static_cast<TSecTransfer>(index)));
}

void TMailDialog::ShowPasswordClick(bool show) {
  edPassword->setEchoMode(show ? QLineEdit::Normal : QLineEdit::Password);
}

void TMailDialog::PlaceholderClick() {
  TPlaceHolderDialog dialog(this);
  // The picker opens below the % button. An empty result means nothing was chosen.
  const QString placeholder =
      dialog.Execute(bbPlaceholder->mapToGlobal(QPoint(0, bbPlaceholder->height())), pgMail, QString());
  // insert puts the placeholder at the cursor and replaces any selected text.
  if (!placeholder.isEmpty()) edSubject->insert(placeholder);
}

void TMailDialog::EditAddressList() {
  // Opened below the sender field; a change reloads both address combos.
  if (EditHistoryList(cbSender, DialogsTr("Addresses:"), m_histories.Addresses)) RefreshAddressLists();
}

void TMailDialog::RefreshAddressLists() {
  ShowHistory(cbSender, m_histories.Addresses, cbSender->Text(), kMaxMailAddresses);
  ShowHistory(cbReplyTo, m_histories.Addresses, cbReplyTo->Text(), kMaxMailAddresses);
}

bool TMailDialog::CheckFields() {
  // Recipients are counted as ParseAddressList parses them. User name, sender and reply address
  // are passed empty because this dialog's check ignores them.
  const int recipients = static_cast<int>(ParseAddressList(edRecipients->text()).size());
  // The first failed check shows a message and focuses its field. Any other result lets OK go on.
  switch (CheckStarterMailFields({cbServer->Text(), QString(), recipients, QString(), QString()})) {
    case mfServer:
      WindowMessages().ErrorMsg(DialogsTr("Please specify an SMTP server!"));
      cbServer->setFocus();
      return false;
    case mfRecipients:
      WindowMessages().ErrorMsg(DialogsTr("Please specify at least one recipient!"));
      edRecipients->setFocus();
      return false;
    default: return true;
  }
}

void TMailDialog::OkClick() {
  if (!CheckFields()) return;
  // Histories grow only after the checks pass, and before accept, so the save in Execute includes
  // the new entries.
  AddToHistory(m_histories.Servers, cbServer->Text().trimmed(), kMaxMailHistory);
  AddToHistory(m_histories.Users, cbUser->Text().trimmed(), kMaxMailHistory);
  AddToHistory(m_histories.Addresses, cbSender->Text().trimmed(), kMaxMailAddresses);
  AddToHistory(m_histories.Addresses, cbReplyTo->Text().trimmed(), kMaxMailAddresses);
  // Each recipient also joins the address list, which feeds the sender and reply combos next time.
  for (const QString& recipient : edRecipients->text().split(u',', Qt::SkipEmptyParts))
    AddToHistory(m_histories.Addresses, recipient.trimmed(), kMaxMailAddresses);
  accept();
}

}  // namespace sl::maildlg
