#pragma once
// The application windows of the desktop and the programs behind them, for ending those
// programs before a backup. Where no window system can be asked (no X display) the service
// says so and lists nothing. Tests use a fake; a test never ends a process it did not start.
#include <QList>
#include <QString>
#include <cstdint>

namespace platform {

struct AppWindow {
  quint64 id = 0;
  qint64 pid = 0;  // the process that owns the window, on this computer
  QString title;
};

class AppWindows {
public:
  virtual ~AppWindows() = default;
  virtual bool Available() = 0;
  // The windows a task bar would show (normal and dialog windows that belong to no other
  // window and do not ask to be left out), with a title and a local process.
  virtual QList<AppWindow> List() = 0;
  // Full path of a process's executable, empty when it cannot be read.
  virtual QString ProgramPath(qint64 pid) = 0;
  // Asks a process to end (force: ends it at once). 0 or a system error code.
  virtual std::uint32_t Terminate(qint64 pid, bool force) = 0;
  virtual bool IsRunning(qint64 pid) = 0;
};

AppWindows& appWindows();
void SetAppWindows(AppWindows* replacement);

}  // namespace platform
