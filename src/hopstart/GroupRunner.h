#pragma once
// Runs one task group with the engine as the group's account: one process for all tasks, or
// one per task in parallel. Errors go into the run log (unattended) or to the user.
#include "common/Idle.h"
#include "hopstart/RunLog.h"
#include "hopstart/TaskProperties.h"

#include <QString>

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
  TGroupRunner(sl::UserMessages& messages, TRunLog& log, sl::TIdle idle)
      : m_messages(messages), m_log(log), m_idle(std::move(idle)) {}

  // Runs the group and waits for every engine it started. False only when the password
  // question was cancelled; nothing runs then.
  bool Run(const TTaskProperties& group, const TRunContext& context, bool interactive);

  // The group's fixed password, or the one the user gives; nothing after Cancel.
  static std::optional<QString> GroupPassword(const TTaskProperties& group, const QString& caption,
                                              const QString& question, sl::UserMessages& messages);

private:
  void RunSequential(const TTaskProperties& group, const QString& baseLine, const QString& password);
  void RunParallel(const TTaskProperties& group, const QString& baseLine, const QString& password);
  // An error of the run: a counted log line, or a message unless the engine's own status
  // window has shown it already (result 4 in modes 2 to 4).
  void Report(const QString& text, int result = 0);
  void AddTaskLine(const QString& taskFile);

  sl::UserMessages& m_messages;
  TRunLog& m_log;
  sl::TIdle m_idle;
  bool m_interactive = false;
  int m_status = swAutoClose;
};

}  // namespace hopstart
