#pragma once
// Engines started from the window: the backups of a group ("Start backup") or the editor of
// one task. They run while the window goes on with its work; each is reported as it ends,
// and Changed/Ended tell the window when to update itself.
#include "engine/ProcessWatcher.h"
#include "hopstart/GroupRunner.h"
#include "hopstart/RunLog.h"

#include <QObject>
#include <memory>

namespace sl {
class UserMessages;
}

namespace hopstart {

class TInteractiveRun : public QObject {
  Q_OBJECT
public:
  TInteractiveRun(sl::UserMessages& messages, sl::TIdle idle, QObject* parent = nullptr);
  ~TInteractiveRun() override;

  // Starts the group's engines. False when none runs: no task, the password question
  // cancelled, or every start failed (said so already); also while a run goes on.
  bool StartGroup(const TTaskProperties& group, const TRunContext& context);
  // Opens a task of the group (the first when taskIndex names none) in the engine's editor
  // as the group's account. False when it did not start.
  bool StartEdit(const TTaskProperties& group, int taskIndex, const TRunContext& context);

  bool Running() const { return Engines() > 0; }
  int Engines() const;
  bool Editing() const { return m_editor.Count() > 0; }
  // The group whose engines run.
  const QString& GroupName() const { return m_group; }
  // Spins an event loop until every engine has ended.
  void Wait();

Q_SIGNALS:
  // An engine ended; engines: how many still run.
  void Changed(int engines);
  void Ended();

private:
  void Connect(sl::TProcessWatcher& watcher);
  void EditorEnded(std::uint32_t status);

  sl::UserMessages& m_messages;
  sl::TIdle m_idle;
  TRunLog m_log;  // the runner's; interactive runs keep none
  std::unique_ptr<TGroupRunner> m_runner;
  sl::TProcessWatcher m_editor;
  QString m_group;
};

}  // namespace hopstart
