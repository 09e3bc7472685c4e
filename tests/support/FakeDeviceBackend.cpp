/*
 * Implements the scriptable in-memory device backend. The Add builders fill a deque of devices,
 * each with a map of objects keyed by ID and a root "DEVICE" object. Open hands out a connection
 * that keeps a pointer to its device and looks the object map up on every call, so objects added
 * after opening are seen. GetStream builds a fresh stream that copies the object's contents and
 * its fail and end settings. Every getter clears its outputs first, returns the not-found code for
 * an unknown ID, then the configured error, and only then fills the outputs.
 */
#include "support/FakeDeviceBackend.h"

#include "platform/ErrorCodes.h"

#include <algorithm>
#include <cstring>

namespace sl {
namespace {

// Returned for any unknown device or object ID.
const HResult kNotFound = HResultFromWin32(platform::kErrorNotFound);

class FakeStream final : public TContentStream {
public:
  // The settings are copied here, so later changes to the object do not affect an open stream. A
  // negative EndAfter means the full contents; a larger one is clamped to the contents size.
  explicit FakeStream(const TFakeDeviceBackend::TFakeObject& object)
      : m_data(object.Contents),
        m_failAfter(object.FailAfter),
        m_readError(object.ReadError),
        m_end(object.EndAfter >= 0 ? std::min<qint64>(object.EndAfter, m_data.size()) : m_data.size()) {}

  // On failure done is 0. A configured ReadError of 0 falls back to kErrorReadFault, so a failed
  // read is never reported as success.
  std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& done) override {
    std::uint32_t error = 0;
    const qint64 got = ReadSome(static_cast<char*>(buffer), count, &error);
    done = got < 0 ? 0 : got;
    return got < 0 ? (error ? error : platform::kErrorReadFault) : 0;
  }

private:
  // Once the position reaches FailAfter every call fails, and earlier reads are cut at FailAfter
  // so the failure lands exactly on that byte. With 10 bytes, FailAfter 4 and count 8, the first
  // read gives 4 and the next fails. Reaching the end returns 0 bytes with no error.
  qint64 ReadSome(char* buffer, qint64 count, std::uint32_t* error) {
    if (m_failAfter >= 0 && m_position >= m_failAfter) {
      if (error) *error = m_readError;
      return -1;
    }
    qint64 limit = m_end;
    if (m_failAfter >= 0) limit = std::min(limit, m_failAfter);
    const qint64 done = std::min(count, limit - m_position);
    if (done <= 0) return 0;
    std::memcpy(buffer, m_data.constData() + m_position, static_cast<size_t>(done));
    m_position += done;
    return done;
  }

private:
  QByteArray m_data;
  qint64 m_failAfter;
  std::uint32_t m_readError;
  qint64 m_end;
  qint64 m_position = 0;
};

class FakeConnection final : public TDeviceConnection {
public:
  explicit FakeConnection(TFakeDeviceBackend::TFakeDevice* device) : m_device(device) {}

  // Only counted; the connection stays usable after Close.
  HResult Close() override {
    ++m_device->CloseCount;
    return kResultOk;
  }

  HResult EnumObjects(const QString& parentId, QStringList* childIds) override {
    childIds->clear();
    const auto* object = Find(parentId);
    if (!object) return kNotFound;
    if (Failed(object->EnumError)) return object->EnumError;
    *childIds = object->Children;
    return kResultOk;
  }

  HResult GetValue(const QString& objectId, TPropertyKey key, QVariant* value) override {
    *value = QVariant();
    const auto* object = Find(objectId);
    if (!object) return kNotFound;
    // A configured error for a key takes precedence over its value. An absent key gives an invalid
    // QVariant with success.
    if (object->ValueErrors.contains(key)) return object->ValueErrors.value(key);
    *value = object->Values.value(key);
    return kResultOk;
  }

  // Each call makes a new stream that starts at position 0.
  HResult GetStream(const QString& objectId, TContentStreamPtr* stream, quint32* bufferSize) override {
    stream->reset();
    *bufferSize = 0;
    const auto* object = Find(objectId);
    if (!object) return kNotFound;
    if (Failed(object->StreamError)) return object->StreamError;
    *stream = std::make_shared<FakeStream>(*object);
    *bufferSize = object->BufferSize;
    return kResultOk;
  }

private:
  // The pointer into the std::map stays valid when later objects are inserted.
  const TFakeDeviceBackend::TFakeObject* Find(const QString& id) const {
    const auto it = m_device->Objects.find(id);
    return it == m_device->Objects.end() ? nullptr : &it->second;
  }

  // Points into the backend's deque. emplace_back there does not invalidate existing elements, so
  // the pointer stays valid as long as the backend lives.
  TFakeDeviceBackend::TFakeDevice* m_device;
};

}  // namespace

// The root object has an empty parent ID and carries the device's friendly name.
TFakeDeviceBackend::TFakeDevice& TFakeDeviceBackend::AddDevice(const QString& id, const QString& friendlyName) {
  TFakeDevice& device = m_devices.emplace_back();
  device.Id = id;
  device.FriendlyName = friendlyName;
  TFakeObject& root = device.Objects[kDeviceObjectId];
  root.Id = kDeviceObjectId;
  root.Values[pkParentID] = QString();
  root.Values[pkName] = friendlyName;
  root.Values[pkContentType] = ContentTypeGuid(ctFunctionalObject);
  return device;
}

TFakeDeviceBackend::TFakeObject& TFakeDeviceBackend::AddObject(TFakeDevice& device, const QString& parentId,
                                                               const QString& id, TContentType type) {
  TFakeObject& object = device.Objects[id];
  object.Id = id;
  object.Values[pkParentID] = parentId;
  object.Values[pkContentType] = ContentTypeGuid(type);
  // operator[] creates the parent entry if it is missing. Adding the same ID twice lists it twice
  // among the parent's children.
  device.Objects[parentId].Children.append(id);
  return object;
}

TFakeDeviceBackend::TFakeObject& TFakeDeviceBackend::AddStorage(TFakeDevice& device, const QString& id,
                                                                const QString& name) {
  TFakeObject& object = AddObject(device, kDeviceObjectId, id, ctFunctionalObject);
  object.Values[pkName] = name;
  return object;
}

TFakeDeviceBackend::TFakeObject& TFakeDeviceBackend::AddFolder(TFakeDevice& device, const QString& parentId,
                                                               const QString& id, const QString& name) {
  TFakeObject& object = AddObject(device, parentId, id, ctFolder);
  object.Values[pkName] = name;
  return object;
}

// The content type comes from the file name and the size is stored as quint64.
TFakeDeviceBackend::TFakeObject& TFakeDeviceBackend::AddFile(TFakeDevice& device, const QString& parentId,
                                                             const QString& id, const QString& name,
                                                             const QByteArray& contents, const QDateTime& modified) {
  TFakeObject& object = AddObject(device, parentId, id, ContentTypeForFileName(name));
  object.Values[pkName] = name;
  object.Values[pkOriginalFileName] = name;
  object.Values[pkSize] = static_cast<quint64>(contents.size());
  // An invalid date leaves the key absent, so it reads as not available.
  if (modified.isValid()) object.Values[pkDateModified] = modified;
  object.Contents = contents;
  return object;
}

// Linear search; if IDs repeat, the first device added wins.
TFakeDeviceBackend::TFakeDevice* TFakeDeviceBackend::Find(const QString& deviceId) {
  for (TFakeDevice& device : m_devices)
    if (device.Id == deviceId) return &device;
  return nullptr;
}

// A set ListError makes listing fail with an empty list.
HResult TFakeDeviceBackend::GetDevices(QStringList* deviceIds) {
  deviceIds->clear();
  if (Failed(ListError)) return ListError;
  for (const TFakeDevice& device : m_devices) deviceIds->append(device.Id);
  return kResultOk;
}

HResult TFakeDeviceBackend::GetDeviceFriendlyName(const QString& deviceId, QString* text) {
  TFakeDevice* device = Find(deviceId);
  if (!device) return kNotFound;
  if (Failed(device->NameError)) return device->NameError;
  *text = device->FriendlyName;
  return kResultOk;
}

HResult TFakeDeviceBackend::GetDeviceManufacturer(const QString& deviceId, QString* text) {
  TFakeDevice* device = Find(deviceId);
  if (!device) return kNotFound;
  if (Failed(device->ManufacturerError)) return device->ManufacturerError;
  *text = device->Manufacturer;
  return kResultOk;
}

HResult TFakeDeviceBackend::GetDeviceDescription(const QString& deviceId, QString* text) {
  TFakeDevice* device = Find(deviceId);
  if (!device) return kNotFound;
  if (Failed(device->DescriptionError)) return device->DescriptionError;
  *text = device->Description;
  return kResultOk;
}

HResult TFakeDeviceBackend::Open(const QString& deviceId, std::unique_ptr<TDeviceConnection>* connection) {
  connection->reset();
  TFakeDevice* device = Find(deviceId);
  if (!device) return kNotFound;
  if (Failed(device->OpenError)) return device->OpenError;
  // Counted only for successful opens.
  ++device->OpenCount;
  *connection = std::make_unique<FakeConnection>(device);
  return kResultOk;
}

}  // namespace sl
