#pragma once
// The real dialogs behind the core's questions and the window's links: the directory
// dialog, the choice with option box, the profile selection, the shortcut dialog and the
// scheduler's wizard.
#include "mailcove/MailcoveCore.h"
#include "mailcove/ui/MainForm.h"

#include <QDialog>
#include <memory>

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
  int Wizard(const QString& path, const QString& task, const QString& arguments, bool retry) override;
  QString Unavailable() override;

private:
  QWidget* m_parent;
  std::unique_ptr<sl::TWinTaskScheduler> m_scheduler;
  int m_status = 0;
  bool m_connected = false;
  std::unique_ptr<sl::TTaskScheduleDialog> m_wizard;  // kept for a retry
};

// "Multiple profiles found": the profiles by display name; double click accepts.
class TSelectProfileDialog : public QDialog {
  Q_OBJECT
public:
  explicit TSelectProfileDialog(QWidget* parent = nullptr);
  // The profile chosen among the core's; a single profile is announced by the core.
  static bool Choose(QWidget* parent, TMailcoveCore& core, QString& profile);
  void Fill(const TProfileList& profiles, const QString& current);
  QString Chosen() const;

  QListWidget* lbProfiles;

private:
  QStringList m_names;
};

}  // namespace mailcove
