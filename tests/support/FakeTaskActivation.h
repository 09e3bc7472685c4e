/*
 * Wraps the platform's default task activation. Unit-file, process-group, process-mark and
 * process-ID calls are forwarded to it. Service-manager calls, the password check and detached
 * starts run nothing: each appends a text to calls and answers from the public fields. Resume
 * watching only stores the callback, for the test to invoke.
 */
#pragma once
// The task service's system side for tests: unit files are written for real into the
// test's own XDG folders (so that systemd-analyze can check them) and processes are real,
// but the service manager, lingering and the password check are answered here and
// recorded. Stop requests to this process set a flag instead of sending a signal.
#include "platform/Defaults.h"
#include "platform/TaskActivation.h"
#include "support/TestEnvironment.h"

#include <QStringList>
#include <atomic>

namespace sltest {

class FakeTaskActivation final : public platform::TaskActivation {
public:
  // m_real is taken before this object registers itself, so the forwarded calls reach the default
  // implementation rather than this fake.
  FakeTaskActivation() : m_real(platform::DefaultTaskActivation()) { platform::SetTaskActivation(this); }
  ~FakeTaskActivation() override { platform::SetTaskActivation(nullptr); }

  QString UnitFolder() const override { return m_real.UnitFolder(); }
  std::uint32_t WriteUnit(const QString& name, const QByteArray& content) override {
    return m_real.WriteUnit(name, content);
  }
  QByteArray ReadUnit(const QString& name) const override { return m_real.ReadUnit(name); }
  std::uint32_t RemoveUnit(const QString& name) override { return m_real.RemoveUnit(name); }
  std::uint32_t EnableUnit(const QString& name, const QString& target) override {
    return m_real.EnableUnit(name, target);
  }
  std::uint32_t DisableUnit(const QString& name) override { return m_real.DisableUnit(name); }
  QStringList UnitNames(const QString& prefix) const override { return m_real.UnitNames(prefix); }

  platform::ManagerReply Reload() override { return Answer(QStringLiteral("daemon-reload")); }
  platform::ManagerReply Restart(const QString& unit) override { return Answer(QStringLiteral("restart ") + unit); }
  platform::ManagerReply Start(const QString& unit) override { return Answer(QStringLiteral("start ") + unit); }
  platform::ManagerReply Stop(const QString& unit) override { return Answer(QStringLiteral("stop ") + unit); }
  platform::ManagerReply EnableLinger() override { return Answer(QStringLiteral("enable-linger")); }

  // Records only the text "check-password", never the given password. A match returns 0, anything
  // else 1326.
  std::uint32_t CheckPassword(const QString& given) override {
    calls.append(QStringLiteral("check-password"));
    return given == password ? 0u : 1326u;
  }

  platform::ProcessStart StartInGroup(const QStringList& arguments, const QString& workDir) override {
    return m_real.StartInGroup(arguments, workDir);
  }
  std::uint32_t SignalGroup(qint64 leader, bool kill) override { return m_real.SignalGroup(leader, kill); }
  // Only the current process is intercepted; any other PID gets a real stop request.
  std::uint32_t RequestStop(qint64 pid) override {
    if (pid != CurrentProcessId()) return m_real.RequestStop(pid);
    stopRequested = true;
    return 0;
  }
  qint64 ProcessMark(qint64 pid) const override { return m_real.ProcessMark(pid); }
  qint64 CurrentProcessId() const override { return m_real.CurrentProcessId(); }
  // Nothing to install here, because stop requests to this process only set the flag.
  void CatchStopRequests() override {}
  bool StopRequested() const override { return stopRequested; }
  // Starts nothing and always reports success.
  std::uint32_t StartDetached(const QStringList& arguments) override {
    calls.append(QStringLiteral("detached ") + arguments.join(u' '));
    return 0;
  }
  QString HostProgram() const override { return hostProgram; }
  // Always succeeds. The test triggers a resume by calling resumed.
  bool WatchResume(std::function<void()> callback) override {
    resumed = std::move(callback);
    return true;
  }

  // What the manager says: reached or not.
  bool managerReached = true;
  QString password = QStringLiteral("secret");
  // By default it points at the built sltool binary.
  QString hostProgram = BinaryPath(QStringLiteral("sltool"));
  QStringList calls;
  // Atomic, so it can be set and read from different threads without a data race.
  std::atomic<bool> stopRequested{false};
  std::function<void()> resumed;

private:
  // Records calls such as "start <unit>". reached copies managerReached, and an unreached manager
  // adds a fixed bus error as detail.
  platform::ManagerReply Answer(const QString& call) {
    calls.append(call);
    platform::ManagerReply reply;
    reply.reached = managerReached;
    if (!managerReached) reply.detail = QStringLiteral("Failed to connect to bus: No medium found");
    return reply;
  }

  platform::TaskActivation& m_real;
};

}  // namespace sltest
