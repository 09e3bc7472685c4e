#pragma once
// Runs one task group with the engine as the group's account: one process for all tasks, or
// one per task in parallel. Errors go into the run log (unattended) or to the user.
#include "common/Idle.h"
#include "engine/ProcessWatcher.h"
#include "hopstart/RunLog.h"
#include "hopstart/TaskProperties.h"

#include <QHash>
#include <QString>
#include <optional>

namespace sl {
class UserMessages;
}

namespace hopstart {

struct TRunContext {
  QString EnginePath;
  QString IniPath;  // the settings directory given on the command line, else empty
  QString Caption;  // title of the password question
};

class TGroupRunner {
public:
  TGroupRunner(sl::UserMessages& messages, TRunLog& log, sl::TIdle idle);
  TGroupRunner(const TGroupRunner&) = delete;
  TGroupRunner& operator=(const TGroupRunner&) = delete;

  // Runs the group and waits for every engine it started. False only when the password
  // question was cancelled; nothing runs then.
  bool Run(const TTaskProperties& group, const TRunContext& context, bool interactive);
  // The same without waiting: the engines are watched, and each is reported as it ends.
  bool Start(const TTaskProperties& group, const TRunContext& context, bool interactive);
  // Waits for the engines Start left running.
  void Wait() { m_watcher.WaitForAll(); }
  // Engines still running; Finished and AllFinished of the watcher follow them.
  int Running() const { return m_watcher.Count(); }
  sl::TProcessWatcher& Watcher() { return m_watcher; }

  // The group's fixed password, or the one the user gives; nothing after Cancel.
  static std::optional<QString> GroupPassword(const TTaskProperties& group, const QString& caption,
                                              const QString& question, sl::UserMessages& messages);
  // Editing a task: the group's fixed password whenever it has one, else the user's answer.
  static std::optional<QString> EditPassword(const TTaskProperties& group, const QString& taskFile,
                                             const QString& caption, sl::UserMessages& messages);

private:
  void StartSequential(const TTaskProperties& group, const QString& baseLine, const QString& password);
  void StartParallel(const TTaskProperties& group, const QString& baseLine, const QString& password);
  void Ended(qint64 handle, std::uint32_t status);
  // An error of the run: a counted log line, or a message unless the engine's own status
  // window has shown it already (result 4 in modes 2 to 4).
  void Report(const QString& text, int result = 0);
  void AddTaskLine(const QString& taskFile);

  sl::UserMessages& m_messages;
  TRunLog& m_log;
  sl::TIdle m_idle;
  sl::TProcessWatcher m_watcher;
  QHash<qint64, QString> m_tasks;  // engine process -> its task file (parallel runs)
  bool m_interactive = false;
  bool m_parallel = false;
  int m_status = swAutoClose;
};

}  // namespace hopstart
