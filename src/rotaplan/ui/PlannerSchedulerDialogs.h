#pragma once
// The scheduler's real windows behind the planner's dialog interface: the wizard for
// schedule tasks on this user's task service, and the desktop-icon dialog.
#include "rotaplan/ScheduleLinks.h"

#include <memory>

class QWidget;

namespace sl {
class TTaskScheduleDialog;
class TWinTaskScheduler;
}  // namespace sl

namespace rotaplan {

class TPlannerSchedulerDialogs final : public TPlannerDialogs {
public:
  explicit TPlannerSchedulerDialogs(QWidget* parent = nullptr);
  ~TPlannerSchedulerDialogs() override;

  sl::TaskResult Connect() override;
  QStringList ActiveTasks(const QString& program) override;
  int Wizard(int index, const QString& path, const QString& task, const QString& options, bool retry) override;
  bool DesktopIcon(const QString& caption, const QString& schedule, QString& shortcut, QString& description,
                   QString& options, bool& runAs) override;

private:
  sl::TTaskScheduleDialog& Dialog(bool fresh);

  QWidget* m_parent;
  std::unique_ptr<sl::TWinTaskScheduler> m_scheduler;  // null when the service is unusable
  // Kept between calls, so that a retry after a refused account shows what was entered.
  std::unique_ptr<sl::TTaskScheduleDialog> m_wizard;
};

}  // namespace rotaplan
