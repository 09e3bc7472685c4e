/*
 * Provides the default Clock: one function-local SystemClock whose Now() is QDateTime's current
 * local date and time.
 */
#include "platform/Clock.h"
#include "platform/Defaults.h"

namespace platform {
namespace {
class SystemClock final : public Clock {
public:
  QDateTime Now() const override { return QDateTime::currentDateTime(); }
};
}  // namespace

Clock& DefaultClock() {
  static SystemClock instance;
  return instance;
}
}  // namespace platform
