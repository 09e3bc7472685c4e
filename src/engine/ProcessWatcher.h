#pragma once
// Watches started processes without blocking anyone: a timer looks at each of them every
// 100 ms, and Finished is emitted once per process with the status WaitForProcess gives.
// It runs in whatever event loop is there, so a window and a headless run share the same
// core code: the window simply keeps running its loop, a headless run calls WaitForAll().
#include "engine/Engine.h"

#include <QObject>
#include <QSet>
#include <QTimer>

#include <cstdint>

namespace sl {

class TProcessWatcher : public QObject {
  Q_OBJECT
public:
  explicit TProcessWatcher(QObject* parent = nullptr);

  void Watch(TProcessHandle handle);
  int Count() const { return static_cast<int>(m_running.size()); }
  // Spins a local event loop until no watched process is left.
  void WaitForAll();

Q_SIGNALS:
  // status: 0, the exit code with kEngineExitFlag, or a system error code.
  void Finished(qint64 handle, std::uint32_t status);
  void AllFinished();

private:
  void Poll();

  QSet<TProcessHandle> m_running;
  QTimer m_timer;
};

}  // namespace sl
