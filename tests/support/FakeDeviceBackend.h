#pragma once
// A scriptable device backend for tests: devices and objects are described in memory, and
// every call can be made to fail with a chosen result code.
#include "devices/ContentTypes.h"
#include "devices/DeviceBackend.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>

#include <deque>
#include <map>

namespace sl {

class TFakeDeviceBackend final : public TDeviceBackend {
public:
  struct TFakeObject {
    QString Id;
    QStringList Children;
    // Present values; a key that is absent reads as "not available".
    QHash<int, QVariant> Values;
    // Reads of these keys fail with the code.
    QHash<int, HResult> ValueErrors;
    HResult EnumError = kResultOk;
    // File contents and how the stream behaves.
    QByteArray Contents;
    HResult StreamError = kResultOk;  // opening the stream fails
    qint64 FailAfter = -1;            // reading fails once this many bytes were delivered
    std::uint32_t ReadError = 30;     // the system error code of that failure
    qint64 EndAfter = -1;             // the stream ends early after this many bytes
    quint32 BufferSize = 4096;
  };

  struct TFakeDevice {
    QString Id;
    QString FriendlyName, Manufacturer, Description;
    HResult NameError = kResultOk, ManufacturerError = kResultOk, DescriptionError = kResultOk;
    HResult OpenError = kResultOk;
    int OpenCount = 0, CloseCount = 0;
    std::map<QString, TFakeObject> Objects;  // includes "DEVICE"
  };

  HResult ListError = kResultOk;

  // A device with its object "DEVICE" (named like the device).
  TFakeDevice& AddDevice(const QString& id, const QString& friendlyName);
  TFakeObject& AddStorage(TFakeDevice& device, const QString& id, const QString& name);
  TFakeObject& AddFolder(TFakeDevice& device, const QString& parentId, const QString& id, const QString& name);
  // A file with size, modification date (when valid) and a content type from its name.
  TFakeObject& AddFile(TFakeDevice& device, const QString& parentId, const QString& id, const QString& name,
                       const QByteArray& contents, const QDateTime& modified = QDateTime());
  // An object with only a parent and a content type.
  TFakeObject& AddObject(TFakeDevice& device, const QString& parentId, const QString& id, TContentType type);

  HResult GetDevices(QStringList* deviceIds) override;
  HResult GetDeviceFriendlyName(const QString& deviceId, QString* text) override;
  HResult GetDeviceManufacturer(const QString& deviceId, QString* text) override;
  HResult GetDeviceDescription(const QString& deviceId, QString* text) override;
  HResult Open(const QString& deviceId, std::unique_ptr<TDeviceConnection>* connection) override;

private:
  TFakeDevice* Find(const QString& deviceId);
  std::deque<TFakeDevice> m_devices;
};

}  // namespace sl
