/*
 * Keeps the engines started from the window: one group run through a TGroupRunner, or the editor
 * watched by m_editor. Both watchers go through Connect, so every engine's end emits Changed with
 * the number still running, and the last end emits Ended. Wait spins a local loop until then. New
 * starts are refused while anything runs.
 */
#include "hopstart/InteractiveRun.h"

#include "common/Translation.h"
#include "common/UserMessages.h"
#include "hopstart/EngineLines.h"
#include "hopstart/UserProcess.h"
#include "platform/Logon.h"

#include <QEventLoop>

namespace hopstart {

TInteractiveRun::TInteractiveRun(sl::UserMessages& messages, sl::TIdle idle, QObject* parent)
    : QObject(parent), m_messages(messages), m_idle(std::move(idle)) {
  // Connected before Connect, so the editor's error message comes before Changed.
  connect(&m_editor, &sl::TProcessWatcher::Finished, this,
          [this](qint64, std::uint32_t status) { EditorEnded(status); });
  Connect(m_editor);
}

TInteractiveRun::~TInteractiveRun() = default;

void TInteractiveRun::Connect(sl::TProcessWatcher& watcher) {
  // Connected after the reporting handler, so that the window hears of an engine's end
  // only once its message has been answered.
  connect(&watcher, &sl::TProcessWatcher::Finished, this, [this] { Q_EMIT Changed(Engines()); });
  // One watcher can finish while the other still has engines; Ended waits until neither has any.
  connect(&watcher, &sl::TProcessWatcher::AllFinished, this, [this] {
    if (!Running()) Q_EMIT Ended();
  });
}

int TInteractiveRun::Engines() const { return (m_runner ? m_runner->Running() : 0) + m_editor.Count(); }

bool TInteractiveRun::StartGroup(const TTaskProperties& group, const TRunContext& context) {
  if (Running()) return false;
  // A new runner per group run replaces the old one, which has no engines left at this point. Its
  // watcher is connected afresh.
  m_runner = std::make_unique<TGroupRunner>(m_messages, m_log, m_idle);
  Connect(m_runner->Watcher());
  m_group = group.Desc;
  m_runner->Start(group, context, true);
  return Running();
}

bool TInteractiveRun::StartEdit(const TTaskProperties& group, int taskIndex, const TRunContext& context) {
  if (Running()) return false;
  if (group.TaskCount() == 0) {
    m_messages.ErrorMsg(SL_TR("hopstart", "No backup tasks specified!"));
    return false;
  }
  // Example: with three tasks, -1 or 5 opens task 0.
  if (taskIndex < 0 || taskIndex >= group.TaskCount()) taskIndex = 0;
  const QString task = group.TaskFile(taskIndex);
  std::optional<QString> password = TGroupRunner::EditPassword(group, task, context.Caption, m_messages);
  if (!password) return false;
  sl::TProcessHandle handle = 0;
  try {
    handle = StartProcessAsUser(group.User, *password, EditCommandLine(context.EnginePath, group.AltLogDir, task));
  } catch (const sl::EProcessError& error) {
    // The password is wiped on the failure path as well as after a successful start.
    platform::WipeSecret(*password);
    m_messages.ErrorMsg(StartFailure(error).ErrorText);
    return false;
  }
  platform::WipeSecret(*password);
  m_group = group.Desc;
  m_editor.Watch(handle);
  return true;
}

void TInteractiveRun::EditorEnded(std::uint32_t status) {
  // Only a nonzero result is shown.
  const TEngineResult result = ResultOfStatus(status);
  if (result.Result != 0) m_messages.ErrorMsg(result.ErrorText);
}

void TInteractiveRun::Wait() {
  // Without this return the loop would never end, because Ended would never come.
  if (!Running()) return;
  QEventLoop loop;
  connect(this, &TInteractiveRun::Ended, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace hopstart
