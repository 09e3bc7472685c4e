/*
 * The window that reports a test mail's result shows an icon and selectable message text, plus
 * buttons to view or delete the SMTP log. It is constructed, given its text, log path and kind by
 * Prepare, then run with exec; ShowMailTestResult does exactly that. Both log buttons are enabled
 * only if the log existed at Prepare, and DeleteClick turns them off once the file is gone.
 */
#include "mail/ui/MailTestDialog.h"

#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ShowTextDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace sl::bumaildlg {
namespace {

QString Tr(const char* text) { return SL_TR("mailcove", text); }

}  // namespace

TMailTestDialog::TMailTestDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Tr("Mail delivery status"));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  m_icon = new QLabel(this);
  m_icon->setAlignment(Qt::AlignTop);
  row->addWidget(m_icon);
  m_text = new QLabel(this);
  m_text->setObjectName("message");
  // Plain text, so a server reply containing angle brackets shows as written rather than as
  // markup.
  m_text->setTextFormat(Qt::PlainText);
  m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  row->addWidget(m_text, 1);
  layout->addLayout(row);
  auto* group = new QGroupBox(Tr("SMTP communication log"), this);
  auto* buttons = new QHBoxLayout(group);
  m_show = new QPushButton(Tr("Show"), group);
  m_show->setToolTip(Tr("Show the protocol of the connection to the server"));
  m_delete = new QPushButton(Tr("Delete"), group);
  m_delete->setToolTip(Tr("Delete the protocol file"));
  connect(m_show, &QPushButton::clicked, this, &TMailTestDialog::ShowClick);
  connect(m_delete, &QPushButton::clicked, this, &TMailTestDialog::DeleteClick);
  buttons->addWidget(m_show);
  buttons->addWidget(m_delete);
  buttons->addStretch();
  layout->addWidget(group);
  auto* box = new QDialogButtonBox(this);
  QPushButton* close = box->addButton(DialogsTr("&Close"), QDialogButtonBox::RejectRole);
  // Close is the only button and the default, so Enter closes the dialog. With RejectRole it ends
  // the dialog through reject.
  close->setDefault(true);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  // The dialog takes the size of its content and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TMailTestDialog::Prepare(const QString& text, const QString& logFile, TMsgType kind) {
  m_kind = kind;
  m_logFile = logFile;
  // The icon uses the style's message-box size. mtError gets the critical icon, and any other kind
  // gets the information icon.
  const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  m_icon->setPixmap(
      style()
          ->standardIcon(kind == mtError ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxInformation)
          .pixmap(size, size));
  m_text->setText(text);
  // Checked once here, so a log created later leaves both buttons disabled.
  const bool exists = QFileInfo::exists(logFile);
  m_show->setEnabled(exists);
  m_delete->setEnabled(exists);
}

QString TMailTestDialog::Text() const { return m_text->text(); }

void TMailTestDialog::ShowClick() {
  TShowTextArgs args;
  args.Title = Tr("SMTP communication log");
  args.FileName = m_logFile;
  // Printer settings are read from the engine's settings file each time the log is shown.
  args.Printer = ReadPrinterSettings(ProgramInfo().EngineIniFile);
  args.Buttons = vbOpen | vbPrint | vbSearch | vbFont | vbCodePage;
  args.DlgType = dtModal;
  args.Filter = Tr("Log files|*.log|all|*.*");
  ShowTextFile(args, this);
}

void TMailTestDialog::DeleteClick() {
  if (!WindowMessages().ConfirmMsg(SafeFormat(Tr("Delete log file \"%s\"?"), {m_logFile}))) return;
  // A failed remove still counts as success when the file is gone; it is an error only when the
  // file remains.
  if (!QFile::remove(m_logFile) && QFileInfo::exists(m_logFile)) {
    WindowMessages().ErrorMsg(SafeFormat(Tr("Could not delete log file \"%s\"!"), {m_logFile}));
    return;
  }
  // With no log left, neither button has anything to act on.
  m_show->setEnabled(false);
  m_delete->setEnabled(false);
}

void ShowMailTestResult(const QString& text, const QString& logFile, TMsgType kind, QWidget* parent) {
  TMailTestDialog dialog(parent);
  dialog.Prepare(text, logFile, kind);
  dialog.exec();
}

}  // namespace sl::bumaildlg
