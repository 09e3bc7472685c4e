#pragma once
// A mount table chosen by the test while it lives.
#include "platform/Volumes.h"

namespace sltest {

class FakeVolumes final : public platform::Volumes {
public:
  explicit FakeVolumes(QList<platform::MountedVolume> volumes = {}) : volumes(std::move(volumes)) {
    platform::SetVolumes(this);
  }
  ~FakeVolumes() override { platform::SetVolumes(nullptr); }
  QList<platform::MountedVolume> MountedVolumes() const override { return volumes; }

  QList<platform::MountedVolume> volumes;
};

}  // namespace sltest
