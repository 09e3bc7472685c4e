#pragma once
// The one source of "now". Tests replace it to pin dates and times.
#include <QDateTime>

namespace platform {

class Clock {
public:
  virtual ~Clock() = default;
  virtual QDateTime Now() const = 0;  // local time
};

Clock& clock();
void SetClock(Clock* replacement);

// Shorthands for the current local date and time.
inline QDateTime Now() { return clock().Now(); }
inline QDate Today() { return clock().Now().date(); }

}  // namespace platform
