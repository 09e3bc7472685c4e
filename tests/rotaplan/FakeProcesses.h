#pragma once
// Engine starts recorded instead of made: each start takes the next scripted outcome (a
// start error or an exit code), success when none is left.
#include "platform/ErrorCodes.h"
#include "platform/Processes.h"

#include <QList>
#include <deque>
#include <functional>

namespace rotaplantest {

struct Outcome {
  std::uint32_t startError = 0;  // non-zero: the process could not be created
  std::uint32_t exitCode = 0;
};

class FakeProcesses final : public platform::Processes {
public:
  struct Started {
    QStringList arguments;
    bool newSession = false;
  };

  FakeProcesses() { platform::SetProcesses(this); }
  ~FakeProcesses() override { platform::SetProcesses(nullptr); }

  platform::ProcessStart Start(const QStringList& arguments, const QString&,
                               const platform::StartOptions& options) override {
    if (onStart) onStart();
    const Outcome outcome = outcomes.empty() ? Outcome{} : outcomes.front();
    if (!outcomes.empty()) outcomes.pop_front();
    if (arguments.isEmpty() || arguments.first().isEmpty()) return {0, platform::kErrorFileNotFound};
    started.append({arguments, options.newSession});
    if (outcome.startError != 0) return {0, outcome.startError};
    exitCodes.append(outcome.exitCode);
    return {exitCodes.size(), 0};
  }
  platform::ProcessExit Wait(qint64 pid, int) override {
    return {true, exitCodes.value(static_cast<qsizetype>(pid - 1)), 0};
  }
  bool IsRunning(const QStringList&) const override { return false; }

  // "mode dir" of every start, e.g. "full BuWe1F".
  QStringList ModesAndDirs() const {
    QStringList result;
    for (const Started& start : started)
      result.append(start.arguments.value(3).section(u':', 1) + u' ' + start.arguments.value(4).section(u':', 1));
    return result;
  }

  std::deque<Outcome> outcomes;
  QList<Started> started;
  QList<std::uint32_t> exitCodes;
  std::function<void()> onStart;  // runs before each start
};

}  // namespace rotaplantest
