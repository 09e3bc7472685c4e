/*
 * Polls every watched handle with a zero-timeout wait on each timer tick, drops the ended ones,
 * emits their status, and stops the timer once the set is empty.
 */
#include "engine/ProcessWatcher.h"

#include "platform/Processes.h"

#include <QEventLoop>

namespace sl {

TProcessWatcher::TProcessWatcher(QObject* parent) : QObject(parent) {
  m_timer.setInterval(100);
  connect(&m_timer, &QTimer::timeout, this, &TProcessWatcher::Poll);
}

void TProcessWatcher::Watch(TProcessHandle handle) {
  m_running.insert(handle);
  if (!m_timer.isActive()) m_timer.start();
}

void TProcessWatcher::WaitForAll() {
  // Returning here matters: AllFinished comes only from Poll, which runs only while the timer is
  // active, so the loop would never quit.
  if (m_running.isEmpty()) return;
  QEventLoop loop;
  connect(this, &TProcessWatcher::AllFinished, &loop, &QEventLoop::quit);
  loop.exec();
}

void TProcessWatcher::Poll() {
  // Copied: a Finished handler may start and watch the next process.
  const QSet<TProcessHandle> running = m_running;
  for (const TProcessHandle handle : running) {
    const platform::ProcessExit exit = platform::processes().Wait(handle, 0);
    if (!exit.ended) continue;
    m_running.remove(handle);
    Q_EMIT Finished(handle, ExitStatus(exit));
  }
  if (m_running.isEmpty()) {
    m_timer.stop();
    Q_EMIT AllFinished();
  }
}

}  // namespace sl
