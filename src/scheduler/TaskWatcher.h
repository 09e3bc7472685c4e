#pragma once
// The user service beside the task units (`sltool tasks watch`): after logon it re-arms
// exact runs that lie in the past, and while tasks have a wake-up trigger it stays and
// starts them after each resume from suspend (after the trigger's delay).
#include <QObject>
#include <QString>

namespace sl {

class TTaskService;

class TTaskWatcher : public QObject {
  Q_OBJECT
public:
  explicit TTaskWatcher(TTaskService& service) : m_service(service) {}
  // Re-arms and starts watching; false when nothing needs watching (or it cannot be).
  bool Start();
  // What a resume does: re-arm, then start every task with a wake-up trigger.
  void Resumed();

private:
  void StartTask(const QString& taskPath);

  TTaskService& m_service;
};

}  // namespace sl
