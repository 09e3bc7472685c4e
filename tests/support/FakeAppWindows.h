#pragma once
// Application windows chosen by the test. Ending a process only records the request: no
// test ends a process it did not start.
#include "platform/AppWindows.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>

namespace sltest {

class FakeAppWindows final : public platform::AppWindows {
public:
  FakeAppWindows() { platform::SetAppWindows(this); }
  ~FakeAppWindows() override { platform::SetAppWindows(nullptr); }
  bool Available() override { return available; }
  QList<platform::AppWindow> List() override { return windows; }
  QString ProgramPath(qint64 pid) override { return paths.value(pid); }
  std::uint32_t Terminate(qint64 pid, bool force) override {
    requests.append({pid, force});
    const std::uint32_t error = errors.value(pid);
    if (error == 0 && (force || !stubborn.contains(pid))) ended.insert(pid);
    return error;
  }
  bool IsRunning(qint64 pid) override { return !ended.contains(pid); }

  bool available = true;
  QList<platform::AppWindow> windows;
  QHash<qint64, QString> paths;         // executable of a process; none: the window title is used
  QHash<qint64, std::uint32_t> errors;  // what Terminate answers for a process
  QSet<qint64> stubborn;                // processes that only end when forced
  QList<QPair<qint64, bool>> requests;  // (pid, force) in order
  QSet<qint64> ended;
};

}  // namespace sltest
