/*
 * Re-arms the service's runs when watching starts and again after every resume from suspend, then
 * starts each resume task at once or after its delay in seconds. Start declines to watch when the
 * service lists no resume tasks, and otherwise returns whatever registering the resume callback
 * returns.
 */
#include "scheduler/TaskWatcher.h"

#include "platform/TaskActivation.h"
#include "scheduler/TaskSchedApi.h"

#include <QTimer>

namespace sl {

bool TTaskWatcher::Start() {
  m_service.RearmAll();
  if (m_service.ResumeTasks().isEmpty()) return false;
  return platform::taskActivation().WatchResume([this] { Resumed(); });
}

void TTaskWatcher::Resumed() {
  m_service.RearmAll();
  for (const auto& [path, delay] : m_service.ResumeTasks()) {
    // The path is copied into a named variable so that the delayed lambda captures its own copy by
    // value.
    const QString taskPath = path;
    if (delay <= 0)
      StartTask(taskPath);
    else
      QTimer::singleShot(std::chrono::seconds(delay), this, [this, taskPath] { StartTask(taskPath); });
  }
}

void TTaskWatcher::StartTask(const QString& taskPath) {
  // A trigger's start, not one on demand: the host checks the trigger's boundaries.
  if (!m_service.Activator().StartService(taskPath)) m_service.StartHost(taskPath);
}

}  // namespace sl
