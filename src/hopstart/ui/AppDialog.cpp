/*
 * Lets the user start a file manager, or a program from a history list, as another account. Fields
 * come from the shared TAppStarter in Prepare and go back through Collect, which done calls on
 * every close together with the window's geometry. A Start button checks the starter with CheckOk
 * and accepts only when it reports no problem; Execute then settles account and password through
 * TAppStarter::Complete and takes the command from the starter.
 */
#include "hopstart/ui/AppDialog.h"

#include "common/Translation.h"
#include "common/UserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ListDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace hopstart {
namespace {

QString Tr(const char* text) { return SL_TR("hopstart", text); }

constexpr int kDefaultWidth = 600;

}  // namespace

TAppDialog::TAppDialog(TAppStarter& starter, sl::UserMessages& messages, QString progPath, QWidget* parent)
    : QDialog(parent), m_starter(starter), m_messages(messages), m_progPath(std::move(progPath)) {
  setObjectName(QStringLiteral("AppDialog"));
  setWindowTitle(Tr("Start an application under different user account"));
  auto* layout = new QGridLayout(this);
  layout->setColumnStretch(0, 1);

  auto* fileMgrLabel = new QLabel(Tr("User selected file manager"), this);
  edFileMgr = new QLineEdit(this);
  fileMgrLabel->setBuddy(edFileMgr);
  bbSelFileMgr = new QToolButton(this);
  bbSelFileMgr->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  bbSelFileMgr->setToolTip(Tr("Select file manager"));
  bbStartFileMgr = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), Tr("Start"), this);
  bbStartFileMgr->setToolTip(Tr("Run file manager"));
  layout->addWidget(fileMgrLabel, 0, 0, 1, 3);
  layout->addWidget(edFileMgr, 1, 0);
  layout->addWidget(bbSelFileMgr, 1, 1);
  layout->addWidget(bbStartFileMgr, 1, 2);

  auto* appLabel = new QLabel(Tr("Other application"), this);
  cbApp = new sl::THistoryCombo(this);
  // The list is reassigned from m_starter.History in Prepare and SelectApplication, capped at the
  // starter's own limit.
  cbApp->SetMaxItems(TAppStarter::kMaxHistory);
  cbApp->SetAutoUpdate(false);
  cbApp->setMinimumContentsLength(40);
  cbApp->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  appLabel->setBuddy(cbApp);
  bbSelApp = new QToolButton(this);
  bbSelApp->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  bbSelApp->setToolTip(Tr("Select application"));
  bbStartApp = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), Tr("Start"), this);
  bbStartApp->setToolTip(Tr("Run selected application"));
  layout->addWidget(appLabel, 2, 0, 1, 3);
  layout->addWidget(cbApp, 3, 0);
  layout->addWidget(bbSelApp, 3, 1);
  layout->addWidget(bbStartApp, 3, 2);

  auto* accountRow = new QHBoxLayout;
  auto* accountLabel = new QLabel(Tr("User account:"), this);
  edAccount = new QLineEdit(this);
  edAccount->setPlaceholderText(Tr("User account"));
  edAccount->setMinimumWidth(220);
  accountLabel->setBuddy(edAccount);
  accountRow->addWidget(accountLabel);
  accountRow->addWidget(edAccount);
  accountRow->addStretch(1);
  CloseBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), Tr("Close"), this);
  accountRow->addWidget(CloseBtn);
  layout->setRowMinimumHeight(4, 8);
  layout->addLayout(accountRow, 5, 0, 1, 3);

  connect(bbSelFileMgr, &QToolButton::clicked, this, [this] {
    const QString file = BrowseProgram(Tr("Select file manager"), edFileMgr->text(), false);
    if (!file.isEmpty()) SelectFileManager(file);
  });
  connect(bbSelApp, &QToolButton::clicked, this, [this] {
    const QString file = BrowseProgram(Tr("Select application"), cbApp->Text(), true);
    if (!file.isEmpty()) SelectApplication(file);
  });
  connect(bbStartFileMgr, &QPushButton::clicked, this, [this] { StartClick(amFileManager); });
  connect(bbStartApp, &QPushButton::clicked, this, [this] { StartClick(amApplication); });
  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  // Enter starts the file manager.
  bbStartFileMgr->setDefault(true);
  sl::InstallHintKey(this);
  // Width 600 at the natural height; showEvent replaces this when a positive size is stored.
  resize(kDefaultWidth, sizeHint().height());
}

void TAppDialog::Prepare(const QString& user) {
  edFileMgr->setText(m_starter.FileManager);
  cbApp->AssignList(m_starter.History);
  cbApp->SetText(m_starter.Application);
  edAccount->setText(user);
}

bool TAppDialog::Execute(QString& user, QString& password, QStringList& command) {
  Prepare(user);
  if (exec() != QDialog::Accepted) return false;
  // user is both the group's account coming in and the chosen account going out, so its incoming
  // value is kept for Complete before it is overwritten.
  const QString groupUser = user;
  // Complete works from the typed account and the group's; false ends with nothing to start, as
  // Cancel does.
  if (!TAppStarter::Complete(edAccount->text().trimmed(), groupUser, user, password, m_messages)) return false;
  command = m_starter.Command();
  return true;
}

QString TAppDialog::BrowseProgram(const QString& title, const QString& current, bool commandLine) {
  // The file manager field passes commandLine false, the application combo true; m_progPath is the
  // folder of last resort.
  QFileDialog dialog(this, title, TAppStarter::BrowseFolder(current, commandLine, m_progPath));
  // Qt's own dialog: the "Programs" filter lists executable files, which a name pattern
  // cannot say.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  const QString programs = Tr("Programs") + QStringLiteral(" (*)");
  const QString all = Tr("all") + QStringLiteral(" (*)");
  dialog.setNameFilters({programs, all});
  const QDir::Filters folders = QDir::AllDirs | QDir::NoDotAndDotDot;
  // Both name filters match every file, so the Programs/all difference is made here through QDir
  // filters; the dialog opens on Programs, showing folders and executable files only.
  dialog.setFilter(folders | QDir::Files | QDir::Executable);
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, programs, folders](const QString& filter) {
    dialog.setFilter(filter == programs ? folders | QDir::Files | QDir::Executable : folders | QDir::Files);
  });
  // Cancel or an empty selection gives an empty string, which the button handlers ignore.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

void TAppDialog::SelectFileManager(const QString& file) { edFileMgr->setText(file); }

void TAppDialog::SelectApplication(const QString& file) {
  // The typed text goes to the starter first, so ChooseApplication works on what the combo shows;
  // list and text are then refreshed from the starter's result.
  m_starter.Application = cbApp->Text();
  m_starter.ChooseApplication(file);
  cbApp->AssignList(m_starter.History);
  cbApp->SetText(m_starter.Application);
}

void TAppDialog::Collect() {
  m_starter.FileManager = edFileMgr->text().trimmed();
  m_starter.Application = cbApp->Text().trimmed();
}

void TAppDialog::StartClick(int mode) {
  // Mode is set before CheckOk so the check applies to the button pressed; on a problem the dialog
  // stays open and focus goes to that mode's field.
  m_starter.Mode = mode;
  Collect();
  const QString problem = m_starter.CheckOk();
  if (!problem.isEmpty()) {
    m_messages.ErrorMsg(problem);
    (mode == amFileManager ? static_cast<QWidget*>(edFileMgr) : cbApp)->setFocus();
    return;
  }
  // Only programs enter the history; the file manager has a single field.
  if (mode == amApplication) m_starter.RememberApplication();
  accept();
}

void TAppDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The stored size is used only when both values exist and are positive, and never below the
  // minimum hint: stored 300x100 with a minimum of 400x150 gives 400x150.
  if (m_starter.Width && m_starter.Height && *m_starter.Width > 0 && *m_starter.Height > 0)
    resize(std::max(*m_starter.Width, minimumSizeHint().width()),
           std::max(*m_starter.Height, minimumSizeHint().height()));
  if (m_starter.Left && m_starter.Top) move(*m_starter.Left, *m_starter.Top);
}

void TAppDialog::done(int result) {
  // Collecting in done keeps typed paths and the geometry in the starter after Close as well as
  // after Start.
  Collect();
  m_starter.Left = x();
  m_starter.Top = y();
  m_starter.Width = width();
  m_starter.Height = height();
  QDialog::done(result);
}

}  // namespace hopstart
