#pragma once
// Phones, cameras and players reached over MTP through libmtp. Storages are the root
// objects ("s" and the storage ID in hex), folders and files below them "o" and the
// object handle in hex.
#include "devices/DeviceBackend.h"

#include <vector>

namespace sl {

class TMtpDeviceBackend final : public TDeviceBackend {
public:
  TMtpDeviceBackend();
  ~TMtpDeviceBackend() override;

  HResult GetDevices(QStringList* deviceIds) override;
  HResult GetDeviceFriendlyName(const QString& deviceId, QString* text) override;
  HResult GetDeviceManufacturer(const QString& deviceId, QString* text) override;
  HResult GetDeviceDescription(const QString& deviceId, QString* text) override;
  HResult Open(const QString& deviceId, std::unique_ptr<TDeviceConnection>* connection) override;
  QString LastErrorDetail() const override { return m_detail; }

  static constexpr quint32 kBufferSize = 256 * 1024;

private:
  struct TRawDevice;
  const TRawDevice* Find(const QString& deviceId) const;

  std::vector<TRawDevice> m_devices;
  QString m_detail;
};

}  // namespace sl
