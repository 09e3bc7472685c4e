#pragma once
// Records power requests instead of carrying them out, and answers with a chosen code.
#include "platform/Power.h"

#include <QList>

namespace sltest {

class FakePower final : public platform::Power {
public:
  FakePower() { platform::SetPower(this); }
  ~FakePower() override { platform::SetPower(nullptr); }
  std::uint32_t Request(platform::PowerAction action) override {
    requests.append(action);
    return result;
  }

  QList<platform::PowerAction> requests;
  std::uint32_t result = 0;
};

}  // namespace sltest
