#pragma once
// The interface beneath the portable-device object model. It keeps the object-ID form of
// portable devices: a device has the object "DEVICE"; its children are the storages, whose
// children are folders and files. Every call returns a result code (DeviceResult.h).
#include "common/ContentStream.h"
#include "devices/DeviceResult.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace sl {

inline const QString kDeviceObjectId = QStringLiteral("DEVICE");

// Properties an object can have. Value types: strings as QString, dates as QDateTime,
// pkSize as quint64, levels and types as quint32, GUIDs as QUuid. A value of another type
// counts as not available.
enum TPropertyKey {
  pkParentID,
  pkName,
  pkFormat,
  pkContentType,
  pkSize,
  pkOriginalFileName,
  pkDateCreated,
  pkDateModified,
  // Device properties, read from the object "DEVICE".
  pkFirmwareVersion,
  pkPowerLevel,
  pkPowerSource,
  pkProtocol,
  pkModel,
  pkSerialNumber,
  pkDeviceType,
};

// One open device. Used from one thread at a time, except that streams it hands out are
// read on another thread while the opener waits.
class TDeviceConnection {
public:
  virtual ~TDeviceConnection() = default;
  virtual HResult Close() = 0;
  // The IDs of the children of an object, in the device's order.
  virtual HResult EnumObjects(const QString& parentId, QStringList* childIds) = 0;
  // A property; a missing property is a failure or an invalid QVariant.
  virtual HResult GetValue(const QString& objectId, TPropertyKey key, QVariant* value) = 0;
  // The contents of a file object and the transfer size the device recommends.
  virtual HResult GetStream(const QString& objectId, TContentStreamPtr* stream, quint32* bufferSize) = 0;
};

class TDeviceBackend {
public:
  virtual ~TDeviceBackend() = default;
  virtual HResult GetDevices(QStringList* deviceIds) = 0;
  virtual HResult GetDeviceFriendlyName(const QString& deviceId, QString* text) = 0;
  virtual HResult GetDeviceManufacturer(const QString& deviceId, QString* text) = 0;
  virtual HResult GetDeviceDescription(const QString& deviceId, QString* text) = 0;
  virtual HResult Open(const QString& deviceId, std::unique_ptr<TDeviceConnection>* connection) = 0;
  // The library's own words for the last failure, when it has some.
  virtual QString LastErrorDetail() const { return QString(); }
};

using TDeviceBackendPtr = std::shared_ptr<TDeviceBackend>;

// Lists the devices of several backends together; each device ID belongs to the backend
// that listed it. A backend that fails to list is passed over while another one succeeds.
class TCompositeDeviceBackend final : public TDeviceBackend {
public:
  explicit TCompositeDeviceBackend(std::vector<TDeviceBackendPtr> backends);
  HResult GetDevices(QStringList* deviceIds) override;
  HResult GetDeviceFriendlyName(const QString& deviceId, QString* text) override;
  HResult GetDeviceManufacturer(const QString& deviceId, QString* text) override;
  HResult GetDeviceDescription(const QString& deviceId, QString* text) override;
  HResult Open(const QString& deviceId, std::unique_ptr<TDeviceConnection>* connection) override;
  QString LastErrorDetail() const override { return m_detail; }

private:
  TDeviceBackend* Owner(const QString& deviceId) const;

  std::vector<TDeviceBackendPtr> m_backends;
  std::vector<std::pair<QString, TDeviceBackend*>> m_owners;
  QString m_detail;
};

// Mounted device folders first, then devices reached through libmtp.
TDeviceBackendPtr CreateDefaultDeviceBackend();

}  // namespace sl
