#pragma once
// A clock pinned to a chosen local time while it lives.
#include "platform/Clock.h"

namespace sltest {

class FakeClock final : public platform::Clock {
public:
  explicit FakeClock(QDateTime now) : m_now(std::move(now)) { platform::SetClock(this); }
  ~FakeClock() override { platform::SetClock(nullptr); }
  QDateTime Now() const override { return m_now; }
  void Set(QDateTime now) { m_now = std::move(now); }

private:
  QDateTime m_now;
};

}  // namespace sltest
