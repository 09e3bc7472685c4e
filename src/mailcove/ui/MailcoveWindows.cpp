#include "mailcove/ui/MailcoveWindows.h"

#include "common/Translation.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/ShellDirDialog.h"
#include "scheduler/SlAction.h"
#include "scheduler/WinTask.h"
#include "scheduler/ui/DesktopIconDlg.h"
#include "scheduler/ui/TaskSchedDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace mailcove {

std::optional<QString> TWindowDialogs::SelectDirectory(const QString& title, const QString& startFolder,
                                                       const QString& homeFolder) {
  QString folder = startFolder;
  if (!m_dirDialog.Execute(title, folder, homeFolder)) return std::nullopt;
  return folder;
}

int TWindowDialogs::ChoiceWithOption(const QString& caption, const QString& text, const QStringList& buttons,
                                     const QString& optionText, bool& option) {
  sl::TSelectDialog dialog(m_parent);
  const int result = dialog.Execute(sl::kDefaultPos, caption, QString(), option ? 256 | 0xFF : 0xFF, 200, optionText,
                                    buttons, sl::mtConfirm, text);
  if (result < 0) return -1;
  option = (result & 256) != 0;
  return result & 255;
}

TSchedulerLinkDialogs::TSchedulerLinkDialogs(QWidget* parent) : m_parent(parent) {}

TSchedulerLinkDialogs::~TSchedulerLinkDialogs() = default;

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
  int runAs = -1, autoTask = -1;
  return dialog.Execute(caption, task, QString(), name, description, options, runAs, autoTask);
}

int TSchedulerLinkDialogs::Wizard(const QString& path, const QString& task, const QString& arguments, bool retry) {
  if (!m_wizard || !retry) {
    m_wizard = std::make_unique<sl::TTaskScheduleDialog>(m_parent);
    m_wizard->InitTaskScheduler(m_scheduler.get());
  }
  return m_wizard->Execute(-1, sl::paMailcove, path, task, arguments, retry);
}

TSelectProfileDialog::TSelectProfileDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(SL_TR("mailcove", "Multiple profiles found"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(SL_TR("mailcove", "Select Thunderbird profile:"), this);
  lbProfiles = new QListWidget(this);
  label->setBuddy(lbProfiles);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(label);
  layout->addWidget(lbProfiles, 1);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(lbProfiles, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(360, 260);
}

void TSelectProfileDialog::Fill(const TProfileList& profiles, const QString& current) {
  lbProfiles->clear();
  m_names.clear();
  const QString start = current.isEmpty() ? profiles.DefProfile() : current;
  for (int i = 0; i < profiles.Count(); ++i) {
    m_names.append(profiles.Name(i));
    lbProfiles->addItem(profiles.GetProfileName(profiles.Name(i)));
    if (profiles.Name(i).compare(start, Qt::CaseInsensitive) == 0) lbProfiles->setCurrentRow(i);
  }
  if (lbProfiles->currentRow() < 0) lbProfiles->setCurrentRow(0);
}

QString TSelectProfileDialog::Chosen() const { return m_names.value(lbProfiles->currentRow()); }

bool TSelectProfileDialog::Choose(QWidget* parent, TMailcoveCore& core, QString& profile) {
  if (core.Profiles().Count() < 2) return core.SelectProfile(profile);
  TSelectProfileDialog dialog(parent);
  dialog.Fill(core.Profiles(), profile);
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty()) return false;
  profile = dialog.Chosen();
  return true;
}

}  // namespace mailcove
