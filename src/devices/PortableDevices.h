#pragma once
// The portable-device object model: a manager listing the connected devices, the open
// device, its content (the whole object tree read into memory) and one object per folder
// or file with cached properties. Used from the main thread only.
#include "devices/ContentTypes.h"
#include "devices/DeviceBackend.h"
#include "common/FileUtils.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sl {

class TPortableDeviceManager;
class TPortableDevice;
class TPortableDeviceContent;

// Called for every object found while the tree is read: its index and object ID.
using TFindObjects = std::function<void(int index, const QString& objectId)>;

struct TDeviceData {
  QString FriendlyName;
};

// Device IDs with their data, in the backend's order.
using TDeviceList = std::vector<std::pair<QString, TDeviceData>>;

// Object IDs whose children could not be listed, with the result code.
class TErrorList {
public:
  void AddError(const QString& objectId, HResult errorCode) { m_entries.push_back({objectId, errorCode}); }
  void Clear() { m_entries.clear(); }
  int Count() const { return static_cast<int>(m_entries.size()); }
  bool IsEmpty() const { return m_entries.empty(); }
  QString ObjectId(int index) const { return m_entries.at(index).first; }
  HResult GetErrorCode(int index) const { return m_entries.at(index).second; }

private:
  std::vector<std::pair<QString, HResult>> m_entries;
};

class TPortableDeviceObject {
public:
  TPortableDeviceObject(TPortableDeviceContent* content, QString objectId, int index, int parentIndex, int level);

  const QString& ObjectID() const { return m_objectId; }
  int Index() const { return m_index; }
  int ParentIndex() const { return m_parentIndex; }
  int Level() const { return m_level; }

  // Cached after the first read.
  QString ParentID();
  QString ObjectName();
  QString OriginalName();
  QUuid ContentGuid();
  TContentType ContentType();
  QUuid ObjectFormat();

  TObjectType ObjectType();
  QString DisplayName();
  // Extension of the display name with its dot, empty when it has none.
  QString ObjectExtension();
  // Display names from the storage down to this object, separated by backslashes.
  QString Path();
  // Local times. Unreadable dates give the current time.
  QDateTime CreationTime();
  QDateTime LastWriteTime();
  quint64 Size();

  int ChildCount() const { return static_cast<int>(m_children.size()); }
  TPortableDeviceObject* GetChild(int index) const;
  int Children(int index) const { return m_children.at(index); }
  // The child whose object name equals name, compared without case.
  TPortableDeviceObject* GetChildByName(const QString& name) const;

  // What a file record for copying gets from this object.
  struct TFileInfo {
    QString FileName;
    qint64 FileSize = 0;
    std::uint32_t FileAttr = 0;
    QDateTime LastWriteTime;  // local time
    TContentStreamPtr Stream;
    quint32 BufferSize = 0;
  };
  static constexpr std::uint32_t kAttributeDirectory = 16;
  static constexpr std::uint32_t kAttributeNormal = 128;

  // Name, size, time and attributes and, for a file when getStream is set, its contents
  // with the buffer size the device recommends. Returns the result of opening the contents.
  HResult ReadFileInfo(TFileInfo& info, bool getStream);

  // Fills a file record from ReadFileInfo. The device's creation time is not used: both
  // times are the last write time.
  HResult GetFileData(TFileData& fileData, bool getStream);
  // Opens the contents into a stream record.
  HResult GetFileStream(TFileStreamData& streamData);

  HResult OpenStream(TContentStreamPtr* stream, quint32* bufferSize);

private:
  friend class TPortableDeviceContent;
  friend class TPortableDevice;
  HResult ReadValue(TPropertyKey key, QVariant* value) const;
  QString ReadString(TPropertyKey key) const;
  QUuid ReadGuid(TPropertyKey key) const;
  QDateTime ReadDate(TPropertyKey key, int attempts) const;

  TPortableDeviceContent* m_content;
  QString m_objectId;
  int m_index;
  int m_parentIndex;
  int m_level;
  // Read from the device on first use.
  std::optional<QString> m_parentId, m_objectName, m_originalName;
  std::optional<QUuid> m_contentType, m_objectFormat;
  std::vector<int> m_children;
};

class TPortableDeviceContent {
public:
  explicit TPortableDeviceContent(TPortableDevice* device);
  ~TPortableDeviceContent();

  // Reads the whole tree again, depth first from "DEVICE". False when some folder could
  // not be listed (see ErrorObjects); the walk goes on with the others.
  bool Refresh(TFindObjects callback = {});

  int ObjectCount() const { return static_cast<int>(m_objects.size()); }
  TPortableDeviceObject* GetObject(int index) const;
  TPortableDeviceObject* Objects(int index) const { return GetObject(index); }
  TPortableDeviceObject* GetObjectByID(const QString& objectId) const;
  TPortableDeviceObject* GetObjectByPath(const QString& path) const;
  int GetObjectIndexByPath(const QString& path) const;
  // The object "DEVICE" of the last walk, null before it.
  TPortableDeviceObject* DeviceObject() const { return GetObject(0); }
  int RootCount() const;
  TPortableDeviceObject* GetRootObject(int index) const;
  TPortableDeviceObject* RootObjects(int index) const { return GetRootObject(index); }
  int FolderCount() const;
  // Index of the first object of the type at or after index, -1 when there is none.
  int FindNextObject(TObjectType objectType, int index) const;
  const TErrorList& ErrorObjects() const { return m_errorObjects; }

  TPortableDevice* Device() const { return m_device; }

private:
  TPortableDevice* m_device;
  std::vector<std::unique_ptr<TPortableDeviceObject>> m_objects;
  QHash<QString, int> m_indexById;
  TErrorList m_errorObjects;
  TFindObjects m_findCallback;
};

class TPortableDevice {
public:
  // Opens the device; raises EComError when it cannot be opened.
  TPortableDevice(TPortableDeviceManager* manager, QString deviceId);
  ~TPortableDevice();
  TPortableDevice(const TPortableDevice&) = delete;
  TPortableDevice& operator=(const TPortableDevice&) = delete;

  const QString& DeviceID() const { return m_deviceId; }
  TPortableDeviceContent* Content() const { return m_content.get(); }
  TDeviceConnection* Connection() const { return m_connection.get(); }

  // From the device list; raise EComError when the call fails.
  QString DeviceName() const;
  QString Manufacturer() const;
  QString Description() const;
  // Device properties; empty or 0 when not available.
  QString Model() const;
  QString Firmware() const;
  QString SerialNumber() const;
  QString Protocol() const;
  quint32 PowerLevel() const;
  quint32 PowerSource() const;
  quint32 DeviceType() const;
  QString PowerSourceAsString() const;
  QString DeviceTypeAsString() const;
  // Whether the device reports the property at all (0 above may mean either).
  bool Reports(TPropertyKey key) const;
  // What is known of the power: "Battery (80%)", "Battery", "80%", or empty.
  QString PowerText() const;

private:
  quint32 ReadNumber(TPropertyKey key) const;

  TPortableDeviceManager* m_manager;
  QString m_deviceId;
  std::unique_ptr<TDeviceConnection> m_connection;
  std::unique_ptr<TPortableDeviceContent> m_content;
  std::unique_ptr<TPortableDeviceObject> m_deviceObject;
};

class TPortableDeviceManager {
public:
  // Lists the devices at once; raises EComError when the list cannot be read.
  explicit TPortableDeviceManager(TDeviceBackendPtr backend = CreateDefaultDeviceBackend());
  ~TPortableDeviceManager();

  // Closes the open device and lists the devices again.
  void Refresh();
  int DeviceCount() const { return static_cast<int>(m_deviceList.size()); }
  QString Devices(int index) const;
  QString FriendlyName(int index) const;
  // Close the open device, then open the one found and make it current; null when none
  // is found. Raise EComError when it cannot be opened.
  TPortableDevice* GetDevice(int index);
  TPortableDevice* GetDeviceByName(const QString& deviceName);
  TPortableDevice* GetDeviceByID(const QString& deviceId);
  TPortableDevice* SelectedDevice() const { return m_currentDevice.get(); }

  TDeviceBackend& Backend() const { return *m_backend; }

private:
  TPortableDevice* OpenDevice(int index);

  TDeviceBackendPtr m_backend;
  TDeviceList m_deviceList;
  std::unique_ptr<TPortableDevice> m_currentDevice;
};

// "Battery", "External", or empty.
QString PowerSourceText(quint32 source);
// "Generic", "Camera", ..., or empty.
QString DeviceTypeText(quint32 type);

}  // namespace sl
