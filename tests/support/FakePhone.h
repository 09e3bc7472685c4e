#pragma once
// The phone that the device, core and window tests start from, on a fake backend:
//   "Phone" (ID "usb#phone")
//     Internal (s1)  DCIM (dcim)  Camera (cam)
//     Card (s2)
// Each test adds its own files and folders below these IDs.
#include "support/FakeDeviceBackend.h"

#include <memory>

namespace sltest {

struct FakePhone {
  FakePhone();

  std::shared_ptr<sl::TFakeDeviceBackend> backend = std::make_shared<sl::TFakeDeviceBackend>();
  sl::TFakeDeviceBackend::TFakeDevice* phone = nullptr;
};

}  // namespace sltest
