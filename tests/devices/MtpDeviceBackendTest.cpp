/*
 * Checks that the MTP backend, with no device attached, reports an empty list as success, fails to
 * open or name a made-up id, and leaves the manager with no devices.
 */
#include "devices/MtpDeviceBackend.h"

#include "devices/PortableDevices.h"

#include <gtest/gtest.h>

namespace {

using namespace sl;

// No MTP device is attached to the machines that run the tests.
TEST(MtpDeviceBackendTest, DetectionWithoutDevicesListsNoneWithoutError) {
  auto backend = std::make_shared<TMtpDeviceBackend>();
  // Starts non-empty, so an empty result proves GetDevices clears the list.
  QStringList ids{"stale"};
  ASSERT_EQ(backend->GetDevices(&ids), kResultOk) << backend->LastErrorDetail().toStdString();
  EXPECT_TRUE(ids.isEmpty());

  std::unique_ptr<TDeviceConnection> connection;
  EXPECT_TRUE(Failed(backend->Open("mtp:usb:001,001", &connection)));
  EXPECT_FALSE(connection);
  QString name;
  EXPECT_TRUE(Failed(backend->GetDeviceFriendlyName("mtp:usb:001,001", &name)));

  TPortableDeviceManager manager(backend);
  EXPECT_EQ(manager.DeviceCount(), 0);
  EXPECT_EQ(manager.GetDevice(0), nullptr);
}

}  // namespace
