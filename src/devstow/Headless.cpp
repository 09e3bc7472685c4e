#include "devstow/Headless.h"

#include "common/Translation.h"
#include "common/UserMessages.h"
#include "devstow/DevstowCore.h"

#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace devstow {
namespace {

// Lines reach standard output once they are final: the object counter is rewritten while
// a device is read, so a line is held back until the next one begins.
class TLogPrinter {
public:
  void Added(const QString& line) {
    Flush();
    m_pending = line;
    m_hasPending = true;
  }
  void Replaced(const QString& line) {
    m_pending = line;
    m_hasPending = true;
  }
  void Flush() {
    if (!m_hasPending) return;
    std::fputs((m_pending + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    m_hasPending = false;
  }

private:
  QString m_pending;
  bool m_hasPending = false;
};

}  // namespace

int RunHeadless(const QStringList& arguments) {
  sl::HeadlessUserMessages messages(QStringLiteral("devstow"));
  std::unique_ptr<TDevstowCore> owner;
  try {
    owner = std::make_unique<TDevstowCore>(messages, TDevstowPaths::FromProgramInfo());
  } catch (const std::exception& e) {
    // No device list at all (the device libraries failed): nothing can be loaded.
    messages.ErrorMsg(QString::fromUtf8(e.what()));
    return rsNotLoaded;
  }
  TDevstowCore& core = *owner;
  TLogPrinter printer;
  core.Log().SetWatcher(
      {[&](const QString& line) { printer.Added(line); }, [&](const QString& line) { printer.Replaced(line); }, {}});
  // Questions and messages belong in the run's log too.
  messages.SetLogSink([&](const QString& line) { core.Log().AddError(line); });
  core.ReadCommandLine(arguments);
  core.Settings().Read();

  const TDevstowCommandLine commandLine = core.CommandLine();
  if (!commandLine.Force || commandLine.TaskFile.isEmpty()) {
    messages.ErrorMsg(SL_TR("devstow", "Without a window only a task with /force can run: devstow TASK /force /close"));
    return rsNotLoaded;
  }
  if (!QFileInfo(commandLine.TaskFile).isFile()) {
    messages.ErrorMsg(SL_TR("devstow", "Task file not found: ") + commandLine.TaskFile);
    return rsNotLoaded;
  }
  // Nothing can stay open without a window: the run always ends as with "close".
  core.ReadCommandLine(arguments + QStringList{QStringLiteral("/close")});

  TRunStatus status = rsNotLoaded;
  try {
    status = core.RunTimer();
  } catch (const std::exception& e) {
    core.Log().AddError(QString::fromUtf8(e.what()));
    status = rsNotLoaded;
  }
  if (status == rsNotLoaded) core.SaveLogFile();  // tells a scheduled run why nothing happened
  try {
    core.Settings().Write();
  } catch (const sl::ESlError& e) {
    messages.ErrorMsg(e.Message());
  }
  printer.Flush();
  return status;
}

}  // namespace devstow
