/*
 * Provides the directory and choice dialogs, the task scheduler dialogs and the profile selection
 * dialog used by mailcove's window mode. TSchedulerLinkDialogs connects to the scheduler on first
 * need and keeps one schedule dialog that later calls may reuse. TSelectProfileDialog shows the
 * Thunderbird installations as radio buttons and the profiles of the checked one in a list,
 * reloading the list whenever another installation is checked. Choose is the entry point: it only
 * shows the dialog when there is a second installation or a second profile.
 */
#include "mailcove/ui/MailcoveWindows.h"

#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/ShellDirDialog.h"
#include "mailcove/Thunderbird.h"
#include "platform/KnownFolders.h"
#include "scheduler/SlAction.h"
#include "scheduler/WinTask.h"
#include "scheduler/ui/DesktopIconDlg.h"
#include "scheduler/ui/TaskSchedDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mailcove {

std::optional<QString> TWindowDialogs::SelectDirectory(const QString& title, const QString& startFolder,
                                                       const QString& homeFolder) {
  QString folder = startFolder;
  // Execute fills folder in place; a cancel gives nullopt, so callers never see the unchanged
  // start folder as an answer.
  if (!m_dirDialog.Execute(title, folder, homeFolder)) return std::nullopt;
  return folder;
}

int TWindowDialogs::ChoiceWithOption(const QString& caption, const QString& text, const QStringList& buttons,
                                     const QString& optionText, bool& option) {
  sl::TSelectDialog dialog(m_parent);
  // The 256 bit in the value passed in is set when option is true, the same bit read back below.
  const int result = dialog.Execute(sl::kDefaultPos, caption, QString(), option ? 256 | 0xFF : 0xFF, 200, optionText,
                                    buttons, sl::mtConfirm, text);
  // Any negative result means the dialog was cancelled and leaves option untouched.
  if (result < 0) return -1;
  option = (result & 256) != 0;
  // A result of 257 means the option is checked and button 1 was pressed, which
  // ChooseRestoreTarget treats as "Continue".
  return result & 255;
}

TSchedulerLinkDialogs::TSchedulerLinkDialogs(QWidget* parent) : m_parent(parent) {}

TSchedulerLinkDialogs::~TSchedulerLinkDialogs() = default;

// The first call connects and caches the status; later calls only turn a negative status into its
// error text, and an empty text means the scheduler is available.
QString TSchedulerLinkDialogs::Unavailable() {
  if (!m_connected) {
    m_status = sl::ConnectTaskScheduler(m_scheduler);
    m_connected = true;
  }
  return m_status < 0 ? sl::TaskSchedulerErrorText(m_status) : QString();
}

bool TSchedulerLinkDialogs::DesktopIcon(const QString& caption, const QString& task, QString& name,
                                        QString& description, QString& options) {
  sl::TDesktopIconDialog dialog(m_parent);
  // runAs and autoTask start at -1 and are not read after the dialog returns.
  int runAs = -1, autoTask = -1;
  return dialog.Execute(caption, task, QString(), name, description, options, runAs, autoTask);
}

// The dialog is built once and reused; a fresh request replaces it, so whatever the old one held
// is lost.
sl::TTaskScheduleDialog& TSchedulerLinkDialogs::Dialog(bool fresh) {
  if (!m_wizard || fresh) {
    m_wizard = std::make_unique<sl::TTaskScheduleDialog>(m_parent);
    m_wizard->InitTaskScheduler(m_scheduler.get());
  }
  return *m_wizard;
}

int TSchedulerLinkDialogs::ExistingTask(const QString& title, const QString& profile) {
  // An existing task is always offered in a new dialog.
  return Dialog(true).OfferUserTask(sl::paMailcove, profile, title);
}

int TSchedulerLinkDialogs::Wizard(int index, const QString& path, const QString& task, const QString& arguments,
                                  bool retry) {
  // A retry keeps the existing dialog so that it goes on from its earlier state; a first try gets
  // a new one.
  return Dialog(!retry).Execute(index, sl::paMailcove, path, task, arguments, retry);
}

TSelectProfileDialog::TSelectProfileDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(SL_TR("mailcove", "Multiple profiles found"));
  auto* layout = new QVBoxLayout(this);
  gbInstallation = new QGroupBox(SL_TR("mailcove", "Thunderbird installation"), this);
  // The group box gets its layout here so SetInstallations can add radio buttons through
  // gbInstallation->layout().
  new QVBoxLayout(gbInstallation);
  auto* label = new QLabel(SL_TR("mailcove", "Select Thunderbird profile:"), this);
  lbProfiles = new QListWidget(this);
  label->setBuddy(lbProfiles);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(gbInstallation);
  layout->addWidget(label);
  layout->addWidget(lbProfiles, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(lbProfiles, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  // Nothing to accept while the installation chosen lists no profile.
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  connect(lbProfiles, &QListWidget::currentRowChanged, ok, [ok](int row) { ok->setEnabled(row >= 0); });
  // The box stays hidden until SetInstallations gets more than one installation.
  gbInstallation->hide();
  resize(360, 260);
}

// m_names runs in step with the list rows and holds the internal profile names while the list
// shows display names. The row is chosen by a case-insensitive match with current, or with the
// default profile when current is empty, and falls back to the first row.
void TSelectProfileDialog::Fill(const TProfileList& profiles, const QString& current) {
  lbProfiles->clear();
  m_names.clear();
  const QString start = current.isEmpty() ? profiles.DefProfile() : current;
  for (int i = 0; i < profiles.Count(); ++i) {
    m_names.append(profiles.Name(i));
    lbProfiles->addItem(profiles.GetProfileName(profiles.Name(i)));
    if (profiles.Name(i).compare(start, Qt::CaseInsensitive) == 0) lbProfiles->setCurrentRow(i);
  }
  if (lbProfiles->currentRow() < 0 && lbProfiles->count() > 0) lbProfiles->setCurrentRow(0);
}

namespace {

QString KindText(TThunderbirdKind kind) {
  switch (kind) {
    case tkFlatpak: return SL_TR("mailcove", "Flatpak");
    case tkSnap: return SL_TR("mailcove", "Snap");
    case tkNative: break;
  }
  return SL_TR("mailcove", "Native");
}

// The folder as the user knows it: the home folder as "~".
QString ShortFolder(const QString& folder) {
  // With home "/home/u", "/home/u/.thunderbird" becomes "~/.thunderbird", while "/home/user2"
  // stays as it is because the match needs "/home/u/"; a home of "/" is never shortened.
  const QString home = QDir::cleanPath(platform::knownFolders().Profile());
  const QString path = QDir::cleanPath(folder);
  if (!home.isEmpty() && home != QStringLiteral("/") && path.startsWith(home + u'/'))
    return QStringLiteral("~") + path.mid(home.size());
  return path;
}

}  // namespace

void TSelectProfileDialog::SetInstallations(const QStringList& folders, const QString& current,
                                            const TProfileList& profiles, const QString& profile) {
  // The old radio buttons are deleted before new ones are made, so repeated calls do not pile them
  // up.
  qDeleteAll(rbInstallations);
  rbInstallations.clear();
  m_installations = folders;
  for (int i = 0; i < folders.size(); ++i) {
    auto* button = new QRadioButton(
        KindText(ThunderbirdKindOf(folders[i])) + QStringLiteral(": ") + ShortFolder(folders[i]), gbInstallation);
    button->setToolTip(QDir::cleanPath(folders[i]));
    // Checking happens before the toggled connection, so the initial check does not reload the
    // profiles.
    button->setChecked(SamePath(folders[i], current));
    gbInstallation->layout()->addWidget(button);
    rbInstallations.append(button);
    connect(button, &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) InstallationChosen(i);
    });
  }
  gbInstallation->setVisible(folders.size() > 1);
  // The dialog only grows to make room for the group box, never below its earlier size.
  if (folders.size() > 1) resize(sizeHint().expandedTo(QSize(360, 260 + gbInstallation->sizeHint().height())));
  m_profiles = profiles;
  Fill(m_profiles, profile);
}

void TSelectProfileDialog::InstallationChosen(int index) {
  TTextEncoding encoding = teUtf8;
  // The checked installation's profiles replace m_profiles, the encoding found is not used, and
  // the list then starts at that installation's default profile.
  mailcove::LoadProfiles(sl::IncludeTrailingDelimiter(m_installations.value(index)), m_profiles, encoding);
  Fill(m_profiles, QString());
}

// currentRow() is -1 with no selection, and value() then returns an empty name.
QString TSelectProfileDialog::Chosen() const { return m_names.value(lbProfiles->currentRow()); }

QString TSelectProfileDialog::ChosenInstallation() const {
  // With one installation the box is hidden and an empty text tells Choose to keep the current
  // Thunderbird folder.
  if (gbInstallation->isHidden()) return QString();
  for (int i = 0; i < rbInstallations.size(); ++i)
    if (rbInstallations[i]->isChecked()) return m_installations.value(i);
  return QString();
}

bool TSelectProfileDialog::Choose(QWidget* parent, TMailcoveCore& core, QString& profile) {
  const QStringList installations = core.Installations();
  // With a single installation and at most one profile, the core's own selection decides without
  // the dialog.
  if (installations.size() < 2 && core.Profiles().Count() < 2) return core.SelectProfile(profile);
  TSelectProfileDialog dialog(parent);
  dialog.SetInstallations(installations, core.State().TbApp, core.Profiles(), profile);
  // A cancel or an empty choice returns false and leaves profile as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty()) return false;
  const QString installation = dialog.ChosenInstallation();
  // The installation is switched before profile is set, so the name refers to the newly chosen
  // installation's profiles.
  if (!installation.isEmpty()) core.UseThunderbirdDir(installation);
  profile = dialog.Chosen();
  return true;
}

}  // namespace mailcove
