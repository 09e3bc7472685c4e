/*
 * Builds an idle callback that processes pending events for up to maxMs, only on the main thread.
 */
#include "common/ui/EventLoopIdle.h"

#include <QCoreApplication>
#include <QThread>

namespace sl {

TIdle EventLoopIdle(int maxMs) {
  return [maxMs] {
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) QCoreApplication::processEvents(QEventLoop::AllEvents, maxMs);
  };
}

}  // namespace sl
