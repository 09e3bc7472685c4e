#pragma once
// The real dialogs behind the core's questions and the window's links: the directory
// dialog, the choice with option box, the profile selection, the shortcut dialog and the
// scheduler's wizard.
#include "mailcove/MailcoveCore.h"
#include "mailcove/ui/MainForm.h"

#include <QDialog>
#include <memory>

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QRadioButton;

namespace sl {
class TShellDirDialog;
class TTaskScheduleDialog;
class TWinTaskScheduler;
}  // namespace sl

namespace mailcove {

class TWindowDialogs final : public TMailcoveDialogs {
public:
  TWindowDialogs(sl::TShellDirDialog& dirDialog, QWidget* parent) : m_dirDialog(dirDialog), m_parent(parent) {}
  std::optional<QString> SelectDirectory(const QString& title, const QString& startFolder,
                                         const QString& homeFolder) override;
  int ChoiceWithOption(const QString& caption, const QString& text, const QStringList& buttons,
                       const QString& optionText, bool& option) override;

private:
  sl::TShellDirDialog& m_dirDialog;
  QWidget* m_parent;
};

class TSchedulerLinkDialogs final : public TBackupLinkDialogs {
public:
  explicit TSchedulerLinkDialogs(QWidget* parent);
  ~TSchedulerLinkDialogs() override;
  bool DesktopIcon(const QString& caption, const QString& task, QString& name, QString& description,
                   QString& options) override;
  int ExistingTask(const QString& title, const QString& profile) override;
  int Wizard(int index, const QString& path, const QString& task, const QString& arguments, bool retry) override;
  QString Unavailable() override;

private:
  sl::TTaskScheduleDialog& Dialog(bool fresh);

  QWidget* m_parent;
  std::unique_ptr<sl::TWinTaskScheduler> m_scheduler;
  int m_status = 0;
  bool m_connected = false;
  std::unique_ptr<sl::TTaskScheduleDialog> m_wizard;  // kept for a retry
};

// "Multiple profiles found": the profiles by display name; double click accepts. With
// several Thunderbird installations it offers them too, each by kind and folder, and lists
// the profiles of the one chosen.
class TSelectProfileDialog : public QDialog {
  Q_OBJECT
public:
  explicit TSelectProfileDialog(QWidget* parent = nullptr);
  // The profile chosen among the core's; a single profile of a single installation is
  // announced by the core. A chosen installation becomes the core's Thunderbird folder.
  static bool Choose(QWidget* parent, TMailcoveCore& core, QString& profile);
  void Fill(const TProfileList& profiles, const QString& current);
  // Offers the installations (two or more; fewer hide the choice); current is shown first
  // with profiles as its list.
  void SetInstallations(const QStringList& folders, const QString& current, const TProfileList& profiles,
                        const QString& profile);
  QString Chosen() const;
  // The installation chosen; empty when none was offered.
  QString ChosenInstallation() const;

  QGroupBox* gbInstallation;
  QList<QRadioButton*> rbInstallations;
  QListWidget* lbProfiles;

private:
  void InstallationChosen(int index);

  QStringList m_names;
  QStringList m_installations;
  TProfileList m_profiles;  // of the installation chosen
};

}  // namespace mailcove
