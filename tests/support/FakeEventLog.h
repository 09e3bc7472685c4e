#pragma once
// Keeps the events written while it lives instead of sending them to the system's log.
#include "platform/EventLog.h"

#include <QList>

namespace sltest {

class FakeEventLog final : public platform::EventLog {
public:
  explicit FakeEventLog(bool isAvailable = true) : available(isAvailable) { platform::SetEventLog(this); }
  ~FakeEventLog() override { platform::SetEventLog(nullptr); }
  bool Available() const override { return available; }
  std::uint32_t Write(const platform::EventRecord& event) override {
    if (!available) return 0;
    if (result == 0) events.append(event);
    return result;
  }

  bool available;
  std::uint32_t result = 0;  // what Write answers; non-zero: nothing is kept
  QList<platform::EventRecord> events;
};

}  // namespace sltest
