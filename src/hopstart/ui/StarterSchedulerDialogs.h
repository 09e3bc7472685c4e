#pragma once
// The scheduler's real windows behind hopstart's dialog interface: the shortcut dialog and
// the wizard in its task-starter mode, on this user's task service.
#include "hopstart/SchedulerDialogs.h"

#include <memory>

class QWidget;

namespace sl {
class TTaskScheduleDialog;
class TWinTaskScheduler;
}  // namespace sl

namespace hopstart {

class TStarterSchedulerDialogs final : public TSchedulerDialogs {
public:
  explicit TStarterSchedulerDialogs(QWidget* parent = nullptr);
  ~TStarterSchedulerDialogs() override;

  bool Shortcut(const QString& title, const QString& caption, bool showLock, const QString& configList, QString& name,
                QString& commandLine, const QString& okCaption) override;
  int Wizard(int index, const QString& path, const QString& task, const QString& options, bool retry) override;

private:
  QWidget* m_parent;
  std::unique_ptr<sl::TWinTaskScheduler> m_scheduler;  // null when the service is unusable
  // Kept between calls, so that a retry after a refused account shows what was entered.
  std::unique_ptr<sl::TTaskScheduleDialog> m_wizard;
};

}  // namespace hopstart
