#pragma once
// Puts the process into a time zone for one scope; the C library reads TZ again on both
// ends, so later tests see the zone they started with.
#include "support/ScopedEnv.h"

#include <ctime>
#include <memory>

namespace sltest {

class ScopedZone {
public:
  explicit ScopedZone(const QByteArray& zone) : m_env(std::make_unique<ScopedEnv>("TZ", zone)) { tzset(); }
  ~ScopedZone() {
    m_env.reset();
    tzset();
  }

private:
  std::unique_ptr<ScopedEnv> m_env;
};

}  // namespace sltest
