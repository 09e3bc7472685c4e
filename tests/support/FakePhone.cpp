/*
 * Builds the starting phone on the shared fake backend: the device, two storages, and DCIM with
 * Camera below the first storage. It keeps the device pointer for the tests.
 */
#include "support/FakePhone.h"

namespace sltest {

FakePhone::FakePhone() {
  phone = &backend->AddDevice(QStringLiteral("usb#phone"), QStringLiteral("Phone"));
  backend->AddStorage(*phone, QStringLiteral("s1"), QStringLiteral("Internal"));
  backend->AddFolder(*phone, QStringLiteral("s1"), QStringLiteral("dcim"), QStringLiteral("DCIM"));
  backend->AddFolder(*phone, QStringLiteral("dcim"), QStringLiteral("cam"), QStringLiteral("Camera"));
  backend->AddStorage(*phone, QStringLiteral("s2"), QStringLiteral("Card"));
}

}  // namespace sltest
