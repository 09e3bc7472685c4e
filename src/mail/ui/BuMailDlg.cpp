/*
 * Lets the user edit one backup task's mail settings (a TMailData record plus a TMailMode) and
 * send a test mail. EditMailSettings loads the address, server, user and subject histories, then
 * Execute calls Prepare to fill the controls, runs the dialog modally and, only on OK, calls
 * Collect to copy the controls back. Some values live outside the controls: m_password and
 * m_cryptKey hold the secrets, and m_secureMode and m_zipMode remember the last accepted combo
 * index, so that a real change can be told from a repeated choice. OK validates with CheckFields
 * and adds the current texts to the histories. The destructor writes the histories back however
 * the dialog closes, and TestClick sends through the mailer given to Prepare.
 */
#include "mail/ui/BuMailDlg.h"

#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/ui/EventLoopIdle.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/PasswordDialogs.h"
#include "common/ui/PlaceHolderDialog.h"
#include "common/ui/StatusWindow.h"
#include "mail/mMailer10.h"
#include "mail/ui/MailDialogParts.h"
#include "mail/ui/MailTestDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace sl::bumaildlg {
namespace {

// Domain for AddEditListMenu and FillSecureModes; Tr passes the same literal to SL_TR.
constexpr const char* kDomain = "mailcove";
QString Tr(const char* text) { return SL_TR("mailcove", text); }

// Bottom-left corner of the widget in screen coordinates, so each pop-up dialog opens just under
// the control that asked for it.
QPoint Below(const QWidget* widget) { return widget->mapToGlobal(QPoint(0, widget->height())); }

// rsOnError shows as the partial square and rsNever as unchecked; rsAlways, and any value not
// listed, falls through to Checked.
Qt::CheckState CheckStateOf(TRecipientState state) {
  switch (state) {
    case rsOnError: return Qt::PartiallyChecked;
    case rsNever: return Qt::Unchecked;
    case rsAlways: break;
  }
  return Qt::Checked;
}

// Inverse of CheckStateOf, so a state makes the round trip through the list unchanged; an unlisted
// check state gives rsAlways.
TRecipientState StateOf(Qt::CheckState check) {
  switch (check) {
    case Qt::PartiallyChecked: return rsOnError;
    case Qt::Unchecked: return rsNever;
    case Qt::Checked: break;
  }
  return rsAlways;
}

// The combo is left with SetAutoUpdate(false); its lists come from m_histories through ShowHistory
// and grow through AddToHistory. The minimum width is 22 characters.
THistoryCombo* HistoryField(QWidget* parent, const QString& hint) {
  auto* combo = new THistoryCombo(parent);
  combo->SetAutoUpdate(false);
  combo->setToolTip(hint);
  combo->setMinimumContentsLength(22);
  return combo;
}

// autoDefault is off, so a focused list button never takes Enter away from the default OK button.
QPushButton* ListButton(QWidget* parent, const QString& caption, const QString& hint) {
  auto* button = new QPushButton(caption, parent);
  button->setToolTip(hint);
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// Layout from top to bottom: task caption, send-mode radios, two columns of groups, then the
// button row. The three mode radios share the group box as parent, which makes them exclusive
// without a button group.
TMailDialog::TMailDialog(TStatusWindow* status, QWidget* parent) : QDialog(parent), m_status(status) {
  setWindowTitle(Tr("E-Mail configuration"));
  auto* layout = new QVBoxLayout(this);
  laTask = new QLabel(this);
  QFont bold = laTask->font();
  bold.setBold(true);
  laTask->setFont(bold);
  layout->addWidget(laTask);

  auto* mode = new QGroupBox(Tr("Send mail"), this);
  auto* modes = new QHBoxLayout(mode);
  rbNever = new QRadioButton(Tr("Never"), mode);
  rbAlways = new QRadioButton(Tr("As specified in list of recipients"), mode);
  rbOnError = new QRadioButton(Tr("Only on errors"), mode);
  for (QRadioButton* button : {rbNever, rbAlways, rbOnError}) modes->addWidget(button);
  modes->addStretch();
  mode->setToolTip(Tr("When the backup task sends its report"));
  layout->addWidget(mode);

  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(BuildServerGroup());
  left->addWidget(BuildAddressGroup());
  left->addWidget(BuildLogGroup());
  left->addStretch();
  auto* right = new QVBoxLayout;
  // Stretch 1 for both, so the recipient and attachment lists share the right column's spare
  // height equally.
  right->addWidget(BuildRecipientGroup(), 1);
  right->addWidget(BuildAttachmentGroup(), 1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  layout->addLayout(columns, 1);

  auto* buttons = new QHBoxLayout;
  // Built with ListButton so it is not auto-default either.
  bbTest = ListButton(this, Tr("&Test"), Tr("Send a test mail with these settings"));
  connect(bbTest, &QPushButton::clicked, this, &TMailDialog::TestClick);
  buttons->addWidget(bbTest);
  buttons->addStretch();
  // Enter triggers OkClick, which validates before accepting.
  bbOk = new QPushButton(DialogsTr("OK"), this);
  bbOk->setDefault(true);
  connect(bbOk, &QPushButton::clicked, this, &TMailDialog::OkClick);
  bbCancel = new QPushButton(DialogsTr("Cancel"), this);
  bbCancel->setAutoDefault(false);
  // Cancel rejects without Collect, so Execute leaves the caller's mode and data as they were.
  connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(bbOk);
  buttons->addWidget(bbCancel);
  layout->addLayout(buttons);
  InstallHintKey(this);
}

// At least 900 pixels wide; the height still comes from the layout.
QSize TMailDialog::sizeHint() const { return QDialog::sizeHint().expandedTo(QSize(900, 0)); }

// Runs on OK and on Cancel alike, so addresses that AddRecipientClick put into the history are
// kept even when the dialog is cancelled.
TMailDialog::~TMailDialog() { SaveHistories(); }

QWidget* TMailDialog::BuildServerGroup() {
  auto* group = new QGroupBox(Tr("SMTP server"), this);
  auto* grid = new QGridLayout(group);
  cbServer = HistoryField(group, Tr("Name of the SMTP server"));
  // When the list was changed, the combo is refilled and keeps the text it currently shows.
  AddEditListMenu(cbServer, kDomain, [this] {
    if (EditHistoryList(cbServer, Tr("SMTP servers:"), m_histories.Servers))
      ShowHistory(cbServer, m_histories.Servers, cbServer->Text(), kMaxMailHistory);
  });
  grid->addWidget(new QLabel(Tr("Server:"), group), 0, 0);
  grid->addWidget(cbServer, 0, 1, 1, 3);
  // The range 1 to 65535 fits the mailer's quint16 Port.
  edPort = new QSpinBox(group);
  edPort->setRange(1, 65535);
  edPort->setToolTip(Tr("Port of the SMTP server"));
  grid->addWidget(new QLabel(Tr("Port:"), group), 1, 0);
  grid->addWidget(edPort, 1, 1);
  cbSecure = new QComboBox(group);
  FillSecureModes(cbSecure, kDomain);
  cbSecure->setToolTip(Tr("Secure connection to the server"));
  // activated fires only on a user choice, not on setCurrentIndex, so Prepare loading a record
  // does not overwrite its stored port.
  connect(cbSecure, &QComboBox::activated, this, &TMailDialog::SecureModeChange);
  grid->addWidget(new QLabel(Tr("Security:"), group), 1, 2);
  grid->addWidget(cbSecure, 1, 3);
  cbUser = HistoryField(group, Tr("User name on the SMTP server"));
  AddEditListMenu(cbUser, kDomain, [this] {
    if (EditHistoryList(cbUser, Tr("User names:"), m_histories.Users))
      ShowHistory(cbUser, m_histories.Users, cbUser->Text(), kMaxMailHistory);
  });
  grid->addWidget(new QLabel(Tr("User name:"), group), 2, 0);
  grid->addWidget(cbUser, 2, 1, 1, 3);
  // Shows only circles; the password itself is kept in m_password and replaced through
  // PasswordClick.
  edPassword = new QLineEdit(group);
  edPassword->setReadOnly(true);
  edPassword->setToolTip(Tr("Password on the SMTP server"));
  bbPassword = new QToolButton(group);
  bbPassword->setText(Tr("Change ..."));
  bbPassword->setToolTip(Tr("Enter the password"));
  connect(bbPassword, &QToolButton::clicked, this, &TMailDialog::PasswordClick);
  grid->addWidget(new QLabel(Tr("Password:"), group), 3, 0);
  auto* password = new QHBoxLayout;
  password->addWidget(edPassword, 1);
  password->addWidget(bbPassword);
  grid->addLayout(password, 3, 1, 1, 3);
  grid->setColumnStretch(3, 1);
  return group;
}

QWidget* TMailDialog::BuildAddressGroup() {
  auto* group = new QGroupBox(Tr("Sender and subject"), this);
  auto* grid = new QGridLayout(group);
  cbSender = HistoryField(group, Tr("Address of the sender, or a name shown as the sender"));
  cbReplyTo = HistoryField(group, Tr("Address for replies"));
  // Both combos draw on m_histories.Addresses, so editing the list from either one refreshes both
  // through EditAddressList.
  for (THistoryCombo* combo : {cbSender, cbReplyTo}) AddEditListMenu(combo, kDomain, [this] { EditAddressList(); });
  grid->addWidget(new QLabel(Tr("Sender:"), group), 0, 0);
  grid->addWidget(cbSender, 0, 1, 1, 2);
  grid->addWidget(new QLabel(Tr("Reply address:"), group), 1, 0);
  grid->addWidget(cbReplyTo, 1, 1, 1, 2);
  cbSubject = HistoryField(group, Tr("Subject of the mail; placeholders are replaced when it is sent"));
  AddEditListMenu(cbSubject, kDomain, [this] {
    if (EditHistoryList(cbSubject, Tr("Subjects:"), m_histories.Subjects))
      ShowHistory(cbSubject, m_histories.Subjects, cbSubject->Text(), kMaxMailHistory);
  });
  grid->addWidget(new QLabel(Tr("Subject:"), group), 2, 0);
  grid->addWidget(cbSubject, 2, 1);
  bbPlaceholder = new QToolButton(group);
  bbPlaceholder->setText(QStringLiteral("%"));
  bbPlaceholder->setToolTip(Tr("Insert placeholder"));
  connect(bbPlaceholder, &QToolButton::clicked, this, &TMailDialog::PlaceholderClick);
  grid->addWidget(bbPlaceholder, 2, 2);
  grid->setColumnStretch(1, 1);
  return group;
}

QWidget* TMailDialog::BuildRecipientGroup() {
  auto* group = new QGroupBox(Tr("Recipients"), this);
  auto* row = new QHBoxLayout(group);
  lbRecipients = new QListWidget(group);
  lbRecipients->setToolTip(
      Tr("Checked: every report; marked with a square: only reports of errors; unchecked: no reports"));
  lbRecipients->setMinimumHeight(90);
  // A double-click makes the clicked item current, and EditRecipientClick then works on that item.
  connect(lbRecipients, &QListWidget::itemDoubleClicked, this, &TMailDialog::EditRecipientClick);
  row->addWidget(lbRecipients, 1);
  auto* buttons = new QVBoxLayout;
  bbAddRecipient = ListButton(group, Tr("Add ..."), Tr("Add recipient"));
  bbEditRecipient = ListButton(group, Tr("Edit ..."), Tr("Edit recipient"));
  bbRemoveRecipient = ListButton(group, Tr("Remove"), Tr("Remove recipient"));
  connect(bbAddRecipient, &QPushButton::clicked, this, &TMailDialog::AddRecipientClick);
  connect(bbEditRecipient, &QPushButton::clicked, this, &TMailDialog::EditRecipientClick);
  connect(bbRemoveRecipient, &QPushButton::clicked, this, &TMailDialog::RemoveRecipientClick);
  for (QPushButton* button : {bbAddRecipient, bbEditRecipient, bbRemoveRecipient}) buttons->addWidget(button);
  buttons->addStretch();
  row->addLayout(buttons);
  return group;
}

QWidget* TMailDialog::BuildAttachmentGroup() {
  auto* group = new QGroupBox(Tr("Attachments"), this);
  auto* row = new QHBoxLayout(group);
  lbAttachments = new QListWidget(group);
  // Extended selection lets Remove delete several files at once; Edit still uses only the current
  // item.
  lbAttachments->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lbAttachments->setToolTip(Tr("Files attached to every report"));
  lbAttachments->setMinimumHeight(70);
  row->addWidget(lbAttachments, 1);
  auto* buttons = new QVBoxLayout;
  bbAddAttachments = ListButton(group, Tr("Add ..."), Tr("Select files to be attached"));
  bbEditAttachment = ListButton(group, Tr("Edit ..."), Tr("Edit selected attachment"));
  bbRemoveAttachments = ListButton(group, Tr("Remove"), Tr("Remove attachments from list"));
  connect(bbAddAttachments, &QPushButton::clicked, this, &TMailDialog::AddAttachmentsClick);
  connect(bbEditAttachment, &QPushButton::clicked, this, &TMailDialog::EditAttachmentClick);
  connect(bbRemoveAttachments, &QPushButton::clicked, this, &TMailDialog::RemoveAttachmentsClick);
  for (QPushButton* button : {bbAddAttachments, bbEditAttachment, bbRemoveAttachments}) buttons->addWidget(button);
  buttons->addStretch();
  row->addLayout(buttons);
  return group;
}

QWidget* TMailDialog::BuildLogGroup() {
  auto* group = new QGroupBox(Tr("Attach log file"), this);
  auto* grid = new QGridLayout(group);
  rbLogNever = new QRadioButton(Tr("Never"), group);
  rbLogAlways = new QRadioButton(Tr("Always"), group);
  rbLogOnError = new QRadioButton(Tr("Only on errors"), group);
  auto* logModes = new QButtonGroup(group);
  int column = 0;
  for (QRadioButton* button : {rbLogNever, rbLogAlways, rbLogOnError}) {
    logModes->addButton(button);
    grid->addWidget(button, 0, column++);
    // Every click re-applies the rule that zip packing needs an attached log.
    connect(button, &QRadioButton::clicked, this, &TMailDialog::LogModeClick);
  }
  group->setToolTip(Tr("When the backup's log goes with the report"));
  cbZip = new QComboBox(group);
  // The item order must match zmNo to zmEncrypt: Prepare sets the index from the clamped mode and
  // Collect casts the index back.
  cbZip->addItems({Tr("No"), Tr("Plain text"), Tr("Encrypted")});
  cbZip->setToolTip(Tr("Pack as zip file"));
  connect(cbZip, &QComboBox::activated, this, &TMailDialog::ZipModeChange);
  grid->addWidget(new QLabel(Tr("Pack as zip file:"), group), 1, 0);
  grid->addWidget(cbZip, 1, 1, 1, 2);
  return group;
}

// m_iniName is where SaveHistories writes back later.
void TMailDialog::LoadHistories(const QString& iniName) {
  m_iniName = iniName;
  m_histories = ReadMailHistories(iniName);
}

void TMailDialog::SaveHistories() { SaveMailHistories(m_iniName, m_histories, true); }

void TMailDialog::Prepare(TmMailer& mailer, const QString& task, TMailMode mode, const TMailData& data) {
  // Kept for TestClick; the mailer must outlive the dialog.
  m_mailer = &mailer;
  laTask->setText(task);
  // Text before the first colon, trimmed: "Backup: Documents" gives "Backup". Text without a colon
  // is taken whole.
  m_actionName = task.section(u':', 0, 0).trimmed();
  rbNever->setChecked(mode == mmNone);
  rbAlways->setChecked(mode == mmAlways);
  rbOnError->setChecked(mode == mmError);
  ShowHistory(cbServer, m_histories.Servers, data.SMTP, kMaxMailHistory);
  ShowHistory(cbUser, m_histories.Users, data.Username, kMaxMailHistory);
  ShowHistory(cbSubject, m_histories.Subjects, data.Subject, kMaxMailHistory);
  edPort->setValue(data.Port);
  // Clamped so that the combo index is valid. It assumes cbSecure lists the modes in TSecTransfer
  // order, because Collect casts the index back.
  m_secureMode = std::clamp<int>(data.SecureMode, stNone, stImplicit);
  cbSecure->setCurrentIndex(m_secureMode);
  m_password = data.Password;
  edPassword->setText(PasswordCircles(m_password));
  ShowHistory(cbSender, m_histories.Addresses, data.Sender, kMaxMailAddresses);
  ShowHistory(cbReplyTo, m_histories.Addresses, data.ReplyTo, kMaxMailAddresses);
  lbRecipients->clear();
  for (const TRecipient& recipient : ParseRecipients(data.Recipients)) AddRecipient(recipient.Address, recipient.State);
  // Selects the first recipient so that Edit and Remove work at once; with an empty list there is
  // no selection (-1).
  lbRecipients->setCurrentRow(lbRecipients->count() > 0 ? 0 : -1);
  lbAttachments->clear();
  // Comma-separated, with empty parts skipped and each name trimmed: "a.txt, ,b.log" gives two
  // items. Collect joins them without spaces.
  for (const QString& file : data.Attachments.split(u',', Qt::SkipEmptyParts)) lbAttachments->addItem(file.trimmed());
  rbLogNever->setChecked(data.LogMode == kAttachLogNever);
  rbLogAlways->setChecked(data.LogMode == kAttachLogAlways);
  rbLogOnError->setChecked(data.LogMode == kAttachLogOnError);
  // m_zipMode is the index ZipModeChange falls back to when no key is entered.
  m_zipMode = std::clamp<int>(data.ZipMode, zmNo, zmEncrypt);
  m_cryptKey = data.CryptKey;
  cbZip->setCurrentIndex(m_zipMode);
  // Same rule as LogModeClick: packing only matters when a log is attached.
  cbZip->setEnabled(data.LogMode != kAttachLogNever);
}

bool TMailDialog::Execute(TmMailer& mailer, const QString& task, TMailMode& mode, TMailData& data) {
  Prepare(mailer, task, mode, data);
  PlaceDialog(this, kScreenCentrePos);
  const bool ok = exec() == QDialog::Accepted;
  if (ok) Collect(mode, data);
  return ok;
}

void TMailDialog::Collect(TMailMode& mode, TMailData& data) const {
  // Checks the radios in order: on-error first, then always; when neither is checked the result is
  // mmNone.
  mode = rbOnError->isChecked() ? mmError : rbAlways->isChecked() ? mmAlways : mmNone;
  data.SMTP = cbServer->Text().trimmed();
  data.Port = edPort->value();
  data.Username = cbUser->Text().trimmed();
  data.Password = m_password;
  data.Sender = cbSender->Text().trimmed();
  data.ReplyTo = cbReplyTo->Text().trimmed();
  QList<TRecipient> recipients;
  for (int i = 0; i < lbRecipients->count(); ++i)
    recipients.append({lbRecipients->item(i)->text(), StateOf(lbRecipients->item(i)->checkState())});
  data.Recipients = RecipientsText(recipients);
  data.SecureMode = static_cast<TSecTransfer>(cbSecure->currentIndex());
  data.LogMode = rbLogAlways->isChecked()    ? kAttachLogAlways
                 : rbLogOnError->isChecked() ? kAttachLogOnError
                                             : kAttachLogNever;
  data.ZipMode = static_cast<TZipMode>(cbZip->currentIndex());
  // The key is stored only with encryption, so leaving encrypted mode drops the key once OK is
  // pressed.
  data.CryptKey = data.ZipMode == zmEncrypt ? m_cryptKey : QString();
  data.Subject = cbSubject->Text();
  QStringList files;
  for (int i = 0; i < lbAttachments->count(); ++i) files << lbAttachments->item(i)->text();
  data.Attachments = files.join(u',');
}

void TMailDialog::Message(const QString& text) { WindowMessages().ErrorMsg(text); }

void TMailDialog::PasswordClick() {
  TNewPwdDialog dialog(this);
  QString password;
  // When the password dialog is cancelled, the old password stays.
  if (!dialog.Execute(Below(bbPassword), windowTitle(), 8, false, password)) return;
  m_password = password;
  edPassword->setText(PasswordCircles(m_password));
}

void TMailDialog::SecureModeChange(int index) {
  // Choosing the same mode again keeps a port the user typed; only a real change loads that mode's
  // default port.
  if (index == m_secureMode) return;
  m_secureMode = index;
  edPort->setValue(PortForSecureMode(static_cast<TSecTransfer>(index)));
}

void TMailDialog::AddRecipient(const QString& address, TRecipientState state) {
  auto* item = new QListWidgetItem(address, lbRecipients);
  // User tristate lets one click cycle through all three report states.
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
  item->setCheckState(CheckStateOf(state));
}

// Returns the trimmed address, or an empty string on cancel. The dialog opens below the Add button
// even when called for editing, and it proposes addresses from the history.
QString TMailDialog::AskAddress(const QString& title, const QString& address) {
  TInputTextDialog dialog(this);
  dialog.Combo()->SetMaxItems(kMaxMailAddresses);
  QStringList proposals = m_histories.Addresses;
  QString text = address;
  if (!dialog.Execute(Below(bbAddRecipient), title, Tr("Address:"), text, QString(), false, &proposals)) return {};
  return text.trimmed();
}

QStringList TMailDialog::RecipientAddresses() const {
  QStringList addresses;
  for (int i = 0; i < lbRecipients->count(); ++i) addresses << lbRecipients->item(i)->text();
  return addresses;
}

void TMailDialog::AddRecipientClick() {
  const QString address = AskAddress(Tr("New mail recipient"), QString());
  if (address.isEmpty() || RecipientAddresses().contains(address, Qt::CaseInsensitive)) return;
  // A new recipient gets every report; it is appended, selected and added to the address history.
  AddRecipient(address, rsAlways);
  lbRecipients->setCurrentRow(lbRecipients->count() - 1);
  AddToHistory(m_histories.Addresses, address, kMaxMailAddresses);
  RefreshAddressLists();
}

void TMailDialog::EditRecipientClick() {
  QListWidgetItem* item = lbRecipients->currentItem();
  if (!item) return;
  const QString address = AskAddress(Tr("Edit mail recipient"), item->text());
  // An edit keeps the recipient's check state and is not checked for duplicates.
  if (address.isEmpty()) return;
  item->setText(address);
  AddToHistory(m_histories.Addresses, address, kMaxMailAddresses);
  RefreshAddressLists();
}

void TMailDialog::RemoveRecipientClick() {
  const int row = lbRecipients->currentRow();
  if (row < 0) return;
  const QString question = SafeFormat(Tr("Remove recipient:\n%s\nfrom list?"), {lbRecipients->item(row)->text()});
  if (!WindowMessages().ConfirmMsg(question)) return;
  delete lbRecipients->takeItem(row);
  // Selects the row that moved up into the removed row's place, or the new last row. Removing row
  // 2 of 3 leaves 2 rows, and min(2, 1) gives 1. Removing the only row gives -1, so nothing is
  // selected.
  lbRecipients->setCurrentRow(std::min(row, lbRecipients->count() - 1));
}

void TMailDialog::AddAttachmentsClick() {
  QListWidgetItem* selected = lbAttachments->currentItem();
  // The file dialog starts in the folder of the current attachment, or in its default folder when
  // none is selected. A cancelled dialog returns an empty list, which adds nothing.
  const QString folder = selected ? QFileInfo(selected->text()).absolutePath() : QString();
  const QStringList files = QFileDialog::getOpenFileNames(this, Tr("Select files to be attached"), folder,
                                                          Tr("All files") + QStringLiteral(" (*)"));
  AddAttachments(files);
}

bool TMailDialog::AddAttachments(const QStringList& files) {
  for (const QString& file : files) {
    // Files are added in order until the limit; the rest are dropped after one message. With two
    // free places and three files, the first two are added and the call returns false. Duplicates
    // are not checked.
    if (lbAttachments->count() >= kMaxMailAttachments) {
      Message(SafeFormat(Tr("The maximum number of attachments is %u!"), {kMaxMailAttachments}));
      return false;
    }
    lbAttachments->addItem(file);
  }
  return true;
}

void TMailDialog::EditAttachmentClick() {
  QListWidgetItem* item = lbAttachments->currentItem();
  TInputStringDialog dialog(this);
  // With no current item the dialog acts as "Add". Cancelling or entering a blank path changes
  // nothing.
  QString path = item ? item->text() : QString();
  if (!dialog.Execute(Below(bbEditAttachment), item ? Tr("Edit attachment") : Tr("Add attachment"), Tr("File path:"),
                      path) ||
      path.trimmed().isEmpty())
    return;
  if (item)
    item->setText(path.trimmed());
  else
    AddAttachments({path.trimmed()});
}

void TMailDialog::RemoveAttachmentsClick() {
  const QList<QListWidgetItem*> selected = lbAttachments->selectedItems();
  if (selected.isEmpty() || !WindowMessages().ConfirmMsg(Tr("Remove selected attachments?"))) return;
  // Deleting a QListWidgetItem also removes it from its list.
  qDeleteAll(selected);
}

void TMailDialog::PlaceholderClick() {
  TPlaceHolderDialog dialog(this);
  const QString placeholder = dialog.Execute(Below(bbPlaceholder), pgMail, m_actionName);
  // The placeholder goes in at the cursor of the subject's editor; a combo without a line edit
  // gets nothing.
  if (placeholder.isEmpty() || !cbSubject->lineEdit()) return;
  cbSubject->lineEdit()->insert(placeholder);
}

void TMailDialog::LogModeClick() { cbZip->setEnabled(!rbLogNever->isChecked()); }

void TMailDialog::ZipModeChange(int index) {
  // The key is asked for only on a user choice while the dialog is shown. Cancelling keeps
  // encryption when an earlier key exists; otherwise the combo returns to m_zipMode.
  if (index == zmEncrypt && isVisible()) {
    TNewPwdDialog dialog(this);
    QString key;
    if (dialog.Execute(Below(cbZip), Tr("File encryption"), 8, true, key)) {
      m_cryptKey = key;
    } else if (m_cryptKey.isEmpty()) {
      // setCurrentIndex does not emit activated, so this does not call the handler again.
      cbZip->setCurrentIndex(m_zipMode);  // no key, no encryption
      return;
    }
  }
  m_zipMode = index;
}

void TMailDialog::EditAddressList() {
  // The list is edited through the sender combo; RefreshAddressLists then updates both combos.
  if (!EditHistoryList(cbSender, Tr("Addresses:"), m_histories.Addresses)) return;
  RefreshAddressLists();
}

void TMailDialog::RefreshAddressLists() {
  ShowHistory(cbSender, m_histories.Addresses, cbSender->Text(), kMaxMailAddresses);
  ShowHistory(cbReplyTo, m_histories.Addresses, cbReplyTo->Text(), kMaxMailAddresses);
}

bool TMailDialog::CheckFields() {
  // CheckMailFields reports the first field at fault. For each case, the user gets a message and
  // the focus moves to that field.
  const TMailField field =
      CheckMailFields({cbServer->Text(), cbUser->Text(), lbRecipients->count(), cbSender->Text(), cbReplyTo->Text()});
  switch (field) {
    case mfNone: return true;
    case mfServer:
      Message(Tr("Please specify an SMTP server!"));
      cbServer->setFocus();
      break;
    case mfUser:
      Message(Tr("Please specify a user name!"));
      cbUser->setFocus();
      break;
    case mfRecipients:
      Message(Tr("Please specify at least one recipient!"));
      lbRecipients->setFocus();
      // With no recipients, the Add dialog opens at once after the message.
      AddRecipientClick();
      break;
    case mfReply:
      Message(Tr("Please specify a valid reply address!"));
      cbReplyTo->setFocus();
      break;
  }
  return false;
}

void TMailDialog::TestClick() {
  if (!m_mailer || !CheckFields()) return;
  // Without the program's status window, a private one is made here and destroyed on return.
  std::unique_ptr<TStatusWindow> own;
  TStatusWindow* status = m_status;
  if (!status) {
    own = std::make_unique<TStatusWindow>(this);
    status = own.get();
  }
  status->ShowStatus(Tr("Checking mail settings"), Tr("Sending mail"));
  // Disabled while sending, because the idle callback processes events and would otherwise let the
  // user edit or close the dialog mid-send.
  setEnabled(false);
  // Built from the current controls rather than Collect, so a test can run with values that were
  // never saved.
  TTestMailSettings settings;
  settings.Server = cbServer->Text();
  settings.Port = edPort->value();
  settings.User = cbUser->Text().trimmed();
  settings.Password = m_password;
  settings.SecureMode = static_cast<TSecTransfer>(cbSecure->currentIndex());
  settings.Sender = cbSender->Text();
  settings.ReplyTo = cbReplyTo->Text();
  settings.Recipients = RecipientAddresses();
  const QString logFile = TestMailLogFile();
  PrepareTestMail(*m_mailer, settings, logFile);
  // The window keeps answering while the mail goes.
  const auto previous = m_mailer->OnSending;
  // Send blocks this thread; the callback keeps the event loop running between network waits. The
  // previous handler is restored afterwards for the mailer's other users.
  m_mailer->OnSending = [idle = EventLoopIdle()](TWorkMode, qint64) { idle(); };
  const bool sent = m_mailer->Send();
  m_mailer->OnSending = previous;
  status->CloseStatus();
  // Logging, which PrepareTestMail may have turned on for the test, is switched off so later mails
  // through the shared mailer do not write to it.
  m_mailer->WriteLogFile = false;
  setEnabled(true);
  const TTestMailOutcome outcome = TestMailOutcome(sent, *m_mailer);
  ShowMailTestResult(outcome.Text, logFile, outcome.Delivered ? mtInformation : mtError, this);
}

void TMailDialog::OkClick() {
  if (!CheckFields()) return;
  // The histories change only here and in the recipient actions; the destructor then saves them.
  AddToHistory(m_histories.Servers, cbServer->Text().trimmed(), kMaxMailHistory);
  AddToHistory(m_histories.Users, cbUser->Text().trimmed(), kMaxMailHistory);
  AddToHistory(m_histories.Subjects, cbSubject->Text().trimmed(), kMaxMailHistory);
  AddToHistory(m_histories.Addresses, cbSender->Text().trimmed(), kMaxMailAddresses);
  AddToHistory(m_histories.Addresses, cbReplyTo->Text().trimmed(), kMaxMailAddresses);
  accept();
}

bool EditMailSettings(TmMailer& mailer, const QString& caption, TMailData& mailData, TMailMode& mailMode,
                      TStatusWindow* status, QWidget* parent) {
  TMailDialog dialog(status, parent);
  // The histories come from the engine settings file, the same file the destructor writes back to.
  dialog.LoadHistories(ProgramInfo().EngineIniFile);
  return dialog.Execute(mailer, caption, mailMode, mailData);
}

}  // namespace sl::bumaildlg
