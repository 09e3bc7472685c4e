/*
 * Ends other programs in two passes. Each process with an application window is first asked to
 * end. The remaining ones are then polled about every 50 ms until the grace time passes, with idle
 * called in between, and whatever still runs is ended by force. Failures of either pass are
 * collected, naming the program by its path or, lacking one, its window title.
 */
#include "hopstart/ProgramTerminator.h"

#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "platform/AppWindows.h"

#include <QElapsedTimer>
#include <QThread>

namespace hopstart {
namespace {

struct TTarget {
  qint64 Pid = 0;
  QString Name;
};

TTerminateFailure Failure(const QString& name, std::uint32_t code) {
  QString text = SL_TR("hopstart", "Terminating of \"%s\" failed:");
  text.replace(QStringLiteral("%s"), name);
  return {text, sl::SystemErrorText(code)};
}

// One entry per process, in the order of its first window.
QList<TTarget> Targets(platform::AppWindows& windows, qint64 ownPid) {
  QList<TTarget> targets;
  for (const platform::AppWindow& window : windows.List()) {
    if (window.pid == ownPid) continue;
    bool known = false;
    // A process with several windows yields one target, in the position of its first window.
    for (const TTarget& target : targets) known = known || target.Pid == window.pid;
    if (known) continue;
    const QString path = windows.ProgramPath(window.pid);
    targets.append({window.pid, path.isEmpty() ? window.title : path});
  }
  return targets;
}

}  // namespace

TTerminateResult TerminateOtherPrograms(qint64 ownPid, const sl::TIdle& idle, int graceMs) {
  platform::AppWindows& windows = platform::appWindows();
  TTerminateResult result;
  if (!windows.Available()) {
    result.Available = false;
    return result;
  }
  QList<TTarget> asked;
  for (const TTarget& target : Targets(windows, ownPid)) {
    // The polite request comes first; only processes that accepted it are waited for and forced
    // later. A refusal is recorded and not retried.
    const std::uint32_t error = windows.Terminate(target.Pid, false);
    if (error == 0)
      asked.append(target);
    else
      result.Failures.append(Failure(target.Name, error));
  }
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // Ended processes are dropped before the time check, so the wait stops as soon as all have
    // gone. With 5000 ms this is about a hundred rounds of 50 ms, plus the time idle takes.
    asked.removeIf([&](const TTarget& target) { return !windows.IsRunning(target.Pid); });
    if (asked.isEmpty() || waited.elapsed() >= graceMs) break;
    sl::CallIdle(idle);
    QThread::msleep(50);
  }
  for (const TTarget& target : asked) {
    // The forced pass; its failures are added after those of the first pass.
    const std::uint32_t error = windows.Terminate(target.Pid, true);
    if (error != 0) result.Failures.append(Failure(target.Name, error));
  }
  return result;
}

}  // namespace hopstart
