/*
 * Builds a tree of device objects on top of a backend connection. The manager lists device ids
 * with friendly names and keeps at most one device open; opening a device opens a connection and
 * creates its content. Refresh walks the connection depth first into a flat vector of objects
 * addressed by index, each holding the indexes of its children. Objects read properties from the
 * connection when asked and cache names and type GUIDs. Failures at the manager and device level
 * throw EComError, while object reads fall back to empty values.
 */
#include "devices/PortableDevices.h"

#include "common/Translation.h"
#include "platform/Clock.h"

#include <QSet>
#include <QThread>

#include <limits>

namespace sl {
namespace {

// Compares the exact metatype id, so no conversion between types is accepted.
bool HasType(const QVariant& value, QMetaType::Type type) { return value.metaType().id() == type; }

// The type each key's value must have; keys not listed, such as pkModel, must be a QString.
QMetaType::Type ExpectedType(TPropertyKey key) {
  switch (key) {
    case pkFormat:
    case pkContentType: return QMetaType::QUuid;
    case pkSize: return QMetaType::ULongLong;
    case pkDateCreated:
    case pkDateModified: return QMetaType::QDateTime;
    case pkPowerLevel:
    case pkPowerSource:
    case pkDeviceType: return QMetaType::UInt;
    default: return QMetaType::QString;
  }
}

// Ids and names are compared without regard to case.
bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// ---------------------------------------------------------------------------------------
// TPortableDeviceObject

TPortableDeviceObject::TPortableDeviceObject(TPortableDeviceContent* content, QString objectId, int index,
                                             int parentIndex, int level)
    : m_content(content), m_objectId(std::move(objectId)), m_index(index), m_parentIndex(parentIndex), m_level(level) {}

// Asks the connection on each call. A failure is passed on with an empty value; a success whose
// value has the wrong type, such as a size held as int, becomes an empty value but stays a
// success.
HResult TPortableDeviceObject::ReadValue(TPropertyKey key, QVariant* value) const {
  TDeviceConnection* connection = m_content->Device()->Connection();
  *value = QVariant();
  const HResult result = connection->GetValue(m_objectId, key, value);
  if (Failed(result)) return result;
  // A value of an unexpected type counts as not available.
  if (!HasType(*value, ExpectedType(key))) *value = QVariant();
  return result;
}

// Gives an empty string both for a failed read and for a value the device does not provide.
QString TPortableDeviceObject::ReadString(TPropertyKey key) const {
  QVariant value;
  return Succeeded(ReadValue(key, &value)) && value.isValid() ? value.toString() : QString();
}

QUuid TPortableDeviceObject::ReadGuid(TPropertyKey key) const {
  QVariant value;
  return Succeeded(ReadValue(key, &value)) && value.isValid() ? value.toUuid() : QUuid();
}

// Only failures are retried, with a 100 ms pause between attempts and none after the last; a
// successful read without a valid date stops at once. Either way the fallback is platform::Now(),
// and a found date is converted to local time.
QDateTime TPortableDeviceObject::ReadDate(TPropertyKey key, int attempts) const {
  for (int attempt = 0; attempt < attempts; ++attempt) {
    QVariant value;
    const HResult result = ReadValue(key, &value);
    if (Succeeded(result)) {
      const QDateTime date = value.toDateTime();
      if (value.isValid() && date.isValid()) return date.toLocalTime();
      break;  // not provided: asking again will not help
    }
    // Devices sometimes fail a read while they are busy.
    if (attempt + 1 < attempts) QThread::msleep(100);
  }
  return platform::Now();
}

namespace {

// The value in slot, read into it first when it is empty.
template <typename T, typename Read>
const T& Cached(std::optional<T>& slot, Read read) {
  // An empty result is cached as well, so a missing name is not read again while this object
  // lives.
  if (!slot) slot = read();
  return *slot;
}

}  // namespace

QString TPortableDeviceObject::ParentID() {
  return Cached(m_parentId, [this] { return ReadString(pkParentID); });
}

QString TPortableDeviceObject::ObjectName() {
  return Cached(m_objectName, [this] { return ReadString(pkName); });
}

QString TPortableDeviceObject::OriginalName() {
  return Cached(m_originalName, [this] { return ReadString(pkOriginalFileName); });
}

QUuid TPortableDeviceObject::ContentGuid() {
  return Cached(m_contentType, [this] { return ReadGuid(pkContentType); });
}

// Not cached itself, but the GUID it is derived from is.
TContentType TPortableDeviceObject::ContentType() { return ContentTypeFromGuid(ContentGuid()); }

QUuid TPortableDeviceObject::ObjectFormat() {
  return Cached(m_objectFormat, [this] { return ReadGuid(pkFormat); });
}

// A functional object without a parent is the device, and one with a parent is a storage root (MTP
// storages report DEVICE as parent); content types that are neither folder nor file give
// otUnknown.
TObjectType TPortableDeviceObject::ObjectType() {
  const TContentType type = ContentType();
  if (type == ctFunctionalObject) return ParentID().isEmpty() ? otDevice : otRoot;
  if (type == ctFolder) return otFolder;
  if (IsFileContentType(type)) return otFile;
  return otUnknown;
}

// Files prefer the original file name and other objects the object name; the last fallback is the
// id, with ".data" added for files, e.g. "o0000002a.data".
QString TPortableDeviceObject::DisplayName() {
  QString name;
  if (ObjectType() == otFile) {
    name = OriginalName();
    if (name.isEmpty()) name = ObjectName();
    if (name.isEmpty()) name = m_objectId + QStringLiteral(".data");
  } else {
    name = ObjectName();
    if (name.isEmpty()) name = OriginalName();
    if (name.isEmpty()) name = m_objectId;
  }
  return name;
}

QString TPortableDeviceObject::ObjectExtension() {
  const QString name = DisplayName();
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot at position 0 does not count, so ".profile" has no extension, while "a.tar.gz" gives
  // ".gz".
  return dot > 0 ? name.mid(dot) : QString();
}

// Joins display names with backslashes up to, but not including, the device object, e.g.
// "Internal\DCIM\a.jpg"; the walk stops at a parent that is not in the content, so the path can be
// partial.
QString TPortableDeviceObject::Path() {
  QString path = DisplayName();
  QString parentId = ParentID();
  // A device that reports a cycle of parents must not hang the walk.
  QSet<const TPortableDeviceObject*> visited{this};
  while (!parentId.isEmpty() && !SameText(parentId, kDeviceObjectId)) {
    TPortableDeviceObject* parent = m_content->GetObjectByID(parentId);
    if (!parent || visited.contains(parent)) break;
    visited.insert(parent);
    path = parent->DisplayName() + u'\\' + path;
    parentId = parent->ParentID();
  }
  return path;
}

// Creation time is read once, the last write time twice, before falling back to now.
QDateTime TPortableDeviceObject::CreationTime() { return ReadDate(pkDateCreated, 1); }

QDateTime TPortableDeviceObject::LastWriteTime() { return ReadDate(pkDateModified, 2); }

// Gives 0 when no size is available, for example for MTP folders.
quint64 TPortableDeviceObject::Size() {
  QVariant value;
  return Succeeded(ReadValue(pkSize, &value)) && value.isValid() ? value.toULongLong() : 0;
}

// Out-of-range indexes give null.
TPortableDeviceObject* TPortableDeviceObject::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return m_content->GetObject(m_children[index]);
}

// Matches the object name, not the display name, case-insensitively; the first match wins.
TPortableDeviceObject* TPortableDeviceObject::GetChildByName(const QString& name) const {
  for (int child : m_children) {
    TPortableDeviceObject* object = m_content->GetObject(child);
    if (SameText(object->ObjectName(), name)) return object;
  }
  return nullptr;
}

// Copies whatever ReadFileInfo filled in even on failure, so name and size are present when only
// opening the stream failed; both time stamps take the last write time.
HResult TPortableDeviceObject::GetFileData(TFileData& fileData, bool getStream) {
  fileData.Reset();
  TFileInfo info;
  const HResult result = ReadFileInfo(info, getStream);
  fileData.FileName = info.FileName;
  fileData.FileSize = info.FileSize;
  fileData.TimeStamps.SetTimeStamps(info.LastWriteTime, info.LastWriteTime);
  fileData.FileAttr = info.FileAttr;
  fileData.StreamData.FileStream = std::move(info.Stream);
  fileData.StreamData.BufferSize = info.BufferSize;
  return result;
}

HResult TPortableDeviceObject::GetFileStream(TFileStreamData& streamData) {
  streamData.Reset();
  quint32 bufferSize = 0;
  const HResult result = OpenStream(&streamData.FileStream, &bufferSize);
  streamData.BufferSize = bufferSize;
  return result;
}

// On failure the outputs are cleared again; a success that handed out no stream is turned into
// kResultPointer.
HResult TPortableDeviceObject::OpenStream(TContentStreamPtr* stream, quint32* bufferSize) {
  stream->reset();
  *bufferSize = 0;
  const HResult result = m_content->Device()->Connection()->GetStream(m_objectId, stream, bufferSize);
  if (Failed(result)) {
    stream->reset();
    *bufferSize = 0;
  } else if (!*stream) {
    return kResultPointer;
  }
  return result;
}

HResult TPortableDeviceObject::ReadFileInfo(TFileInfo& info, bool getStream) {
  info = TFileInfo();
  info.FileName = DisplayName();
  // Sizes above the qint64 maximum are clamped to it.
  info.FileSize = static_cast<qint64>(std::min<quint64>(Size(), std::numeric_limits<qint64>::max()));
  info.LastWriteTime = LastWriteTime();
  // Folders, roots, the device and unknown objects are all reported as directories, and no stream
  // is opened for them.
  if (ObjectType() != otFile) {
    info.FileAttr = kAttributeDirectory;
    return kResultOk;
  }
  info.FileAttr = kAttributeNormal;
  return getStream ? OpenStream(&info.Stream, &info.BufferSize) : kResultOk;
}

// ---------------------------------------------------------------------------------------
// TPortableDeviceContent

TPortableDeviceContent::TPortableDeviceContent(TPortableDevice* device) : m_device(device) {}

TPortableDeviceContent::~TPortableDeviceContent() = default;

// Rebuilds everything from scratch; the callback gets each object's index and id in discovery
// order and is dropped at the end. Returns false when any listing failed; such an object stays in
// the tree without children and its error is recorded.
bool TPortableDeviceContent::Refresh(TFindObjects callback) {
  m_objects.clear();
  m_indexById.clear();
  m_errorObjects.Clear();
  m_findCallback = std::move(callback);
  TDeviceConnection* connection = m_device->Connection();

  // Depth first with an explicit stack, so that deep trees cannot exhaust the call stack;
  // objects come out in the same order as a recursive walk.
  struct Pending {
    QString id;
    int parentIndex;
  };
  // The walk starts at the device object, which thus gets index 0 and level 0.
  std::vector<Pending> pending{{kDeviceObjectId, -1}};
  bool complete = true;
  while (!pending.empty()) {
    Pending next = std::move(pending.back());
    pending.pop_back();
    // A device that lists an object twice would otherwise loop or hide the first one.
    if (m_indexById.contains(next.id)) continue;
    TPortableDeviceObject* parent = next.parentIndex >= 0 ? m_objects[next.parentIndex].get() : nullptr;
    // Each object's index is its position in m_objects.
    const int index = ObjectCount();
    m_objects.push_back(std::make_unique<TPortableDeviceObject>(this, next.id, index, next.parentIndex,
                                                                parent ? parent->Level() + 1 : 0));
    m_indexById.insert(next.id, index);
    if (m_findCallback) m_findCallback(index, next.id);
    if (parent) parent->m_children.push_back(index);

    QStringList children;
    const HResult result = connection->EnumObjects(next.id, &children);
    if (Failed(result)) {
      m_errorObjects.AddError(next.id, result);
      complete = false;
      continue;
    }
    // Children are pushed in reverse so that the first is popped first: children A, B, C are
    // pushed as C, B, A, and A's whole subtree comes before B.
    for (auto it = children.crbegin(); it != children.crend(); ++it) pending.push_back({*it, index});
  }
  m_findCallback = nullptr;
  return complete;
}

// Out-of-range indexes give null.
TPortableDeviceObject* TPortableDeviceContent::GetObject(int index) const {
  return index >= 0 && index < ObjectCount() ? m_objects[index].get() : nullptr;
}

TPortableDeviceObject* TPortableDeviceContent::GetObjectByID(const QString& objectId) const {
  // An unknown id maps to -1 and thus to null; unlike Path, this lookup is case-sensitive.
  return GetObject(m_indexById.value(objectId, -1));
}

int TPortableDeviceContent::RootCount() const {
  const TPortableDeviceObject* device = DeviceObject();
  return device ? device->ChildCount() : 0;
}

TPortableDeviceObject* TPortableDeviceContent::GetRootObject(int index) const {
  const TPortableDeviceObject* device = DeviceObject();
  return device ? device->GetChild(index) : nullptr;
}

// Each ObjectType call may read the content type from the device unless it is already cached.
int TPortableDeviceContent::FolderCount() const {
  int count = 0;
  for (const auto& object : m_objects)
    if (object->ObjectType() == otFolder) ++count;
  return count;
}

// Searches from index itself, with negatives treated as 0, and gives -1 when nothing matches; pass
// the last result plus one to go on.
int TPortableDeviceContent::FindNextObject(TObjectType objectType, int index) const {
  for (int i = std::max(index, 0); i < ObjectCount(); ++i)
    if (m_objects[i]->ObjectType() == objectType) return i;
  return -1;
}

TPortableDeviceObject* TPortableDeviceContent::GetObjectByPath(const QString& path) const {
  // Only relative backslash paths are accepted; an empty path, a leading backslash or any colon
  // gives null.
  if (path.isEmpty() || path.startsWith(u'\\') || path.contains(u':')) return nullptr;
  const QStringList elements = path.split(u'\\');
  TPortableDeviceObject* current = nullptr;
  for (int i = 0; i < RootCount() && !current; ++i) {
    TPortableDeviceObject* root = GetRootObject(i);
    // The first element names a root by its display name; later elements go through
    // GetChildByName, and an empty element, as from "a\\b" or a trailing backslash, gives null.
    if (SameText(root->DisplayName(), elements.first())) current = root;
  }
  for (qsizetype i = 1; current && i < elements.size(); ++i)
    current = elements[i].isEmpty() ? nullptr : current->GetChildByName(elements[i]);
  return current;
}

int TPortableDeviceContent::GetObjectIndexByPath(const QString& path) const {
  const TPortableDeviceObject* object = GetObjectByPath(path);
  return object ? object->Index() : -1;
}

// ---------------------------------------------------------------------------------------
// TPortableDevice

TPortableDevice::TPortableDevice(TPortableDeviceManager* manager, QString deviceId)
    : m_manager(manager), m_deviceId(std::move(deviceId)) {
  // A success without a connection counts as kResultPointer; any failure throws with the backend's
  // detail text.
  TDeviceBackend& backend = m_manager->Backend();
  HResult result = backend.Open(m_deviceId, &m_connection);
  if (Succeeded(result) && !m_connection) result = kResultPointer;
  if (Failed(result))
    throw EComError(QStringLiteral("TPortableDevice.Create:IPortableDevice.Open"), result, backend.LastErrorDetail());
  m_content = std::make_unique<TPortableDeviceContent>(this);
  // A separate object with index -1, outside the content list, used for reading device properties.
  m_deviceObject = std::make_unique<TPortableDeviceObject>(m_content.get(), kDeviceObjectId, -1, -1, 0);
}

TPortableDevice::~TPortableDevice() {
  // Objects and content go before the connection is closed.
  m_deviceObject.reset();
  m_content.reset();
  // Nothing sensible can be done about a failing close while the device goes away.
  if (m_connection) m_connection->Close();
}

namespace {

// A text the device manager gives about a device; a failure raises with the call's name.
QString ManagerText(TDeviceBackend& backend, const QString& deviceId,
                    HResult (TDeviceBackend::*get)(const QString&, QString*), const char* call) {
  // Calls the given backend member and throws with its name on failure.
  QString text;
  const HResult result = (backend.*get)(deviceId, &text);
  if (Failed(result))
    throw EComError(QStringLiteral("TPortableDevice.GetDeviceName:IDeviceManager.") + QLatin1String(call), result);
  return text;
}

}  // namespace

QString TPortableDevice::DeviceName() const {
  return ManagerText(m_manager->Backend(), m_deviceId, &TDeviceBackend::GetDeviceFriendlyName, "GetDeviceFriendlyName");
}

QString TPortableDevice::Manufacturer() const {
  return ManagerText(m_manager->Backend(), m_deviceId, &TDeviceBackend::GetDeviceManufacturer, "GetDeviceManufacturer");
}

QString TPortableDevice::Description() const {
  return ManagerText(m_manager->Backend(), m_deviceId, &TDeviceBackend::GetDeviceDescription, "GetDeviceDescription");
}

QString TPortableDevice::Model() const { return m_deviceObject->ReadString(pkModel); }
QString TPortableDevice::Firmware() const { return m_deviceObject->ReadString(pkFirmwareVersion); }
QString TPortableDevice::SerialNumber() const { return m_deviceObject->ReadString(pkSerialNumber); }
QString TPortableDevice::Protocol() const { return m_deviceObject->ReadString(pkProtocol); }

// Gives 0 when the value is unavailable, so use Reports to tell 0 from missing.
quint32 TPortableDevice::ReadNumber(TPropertyKey key) const {
  QVariant value;
  return Succeeded(m_deviceObject->ReadValue(key, &value)) && value.isValid() ? value.toUInt() : 0;
}

quint32 TPortableDevice::PowerLevel() const { return ReadNumber(pkPowerLevel); }
quint32 TPortableDevice::PowerSource() const { return ReadNumber(pkPowerSource); }
quint32 TPortableDevice::DeviceType() const { return ReadNumber(pkDeviceType); }
QString TPortableDevice::PowerSourceAsString() const { return PowerSourceText(PowerSource()); }
QString TPortableDevice::DeviceTypeAsString() const { return DeviceTypeText(DeviceType()); }

bool TPortableDevice::Reports(TPropertyKey key) const {
  QVariant value;
  return Succeeded(m_deviceObject->ReadValue(key, &value)) && value.isValid();
}

// e.g. source 0 with level 80 gives "Battery (80%)", level alone gives "80%", and neither gives an
// empty text; a source number with no text counts as no source.
QString TPortableDevice::PowerText() const {
  const QString source = Reports(pkPowerSource) ? PowerSourceAsString() : QString();
  if (!Reports(pkPowerLevel)) return source;
  const QString level = QString::number(PowerLevel()) + u'%';
  return source.isEmpty() ? level : source + QStringLiteral(" (") + level + u')';
}

QString PowerSourceText(quint32 source) {
  // Numbers not listed give an empty text.
  switch (source) {
    case 0: return UnitsTr("Battery");
    case 1: return UnitsTr("External");
    default: return QString();
  }
}

QString DeviceTypeText(quint32 type) {
  // Numbers not listed give an empty text.
  switch (type) {
    case 0: return UnitsTr("Generic");
    case 1: return UnitsTr("Camera");
    case 2: return UnitsTr("Media Player");
    case 3: return UnitsTr("Phone");
    case 4: return UnitsTr("Video");
    case 5: return UnitsTr("Personal Information Manager");
    case 6: return UnitsTr("Audio Recorder");
    default: return QString();
  }
}

// ---------------------------------------------------------------------------------------
// TPortableDeviceManager

TPortableDeviceManager::TPortableDeviceManager(TDeviceBackendPtr backend) : m_backend(std::move(backend)) { Refresh(); }

TPortableDeviceManager::~TPortableDeviceManager() = default;

void TPortableDeviceManager::Refresh() {
  // The open device is dropped first; a failed listing throws and leaves the list empty.
  m_currentDevice.reset();
  m_deviceList.clear();
  QStringList ids;
  const HResult result = m_backend->GetDevices(&ids);
  if (Failed(result))
    throw EComError(QStringLiteral("TPortableDeviceManager.Refresh:IDeviceManager.GetDevices: DeviceIDs"), result,
                    m_backend->LastErrorDetail());
  for (const QString& id : ids) {
    TDeviceData data;
    // A failed or empty friendly name becomes "<Unknown device>".
    if (Failed(m_backend->GetDeviceFriendlyName(id, &data.FriendlyName)) || data.FriendlyName.isEmpty())
      data.FriendlyName = UnitsTr("<Unknown device>");
    m_deviceList.emplace_back(id, std::move(data));
  }
}

// Gives the device id at index, or an empty string when out of range.
QString TPortableDeviceManager::Devices(int index) const {
  return index >= 0 && index < DeviceCount() ? m_deviceList[index].first : QString();
}

QString TPortableDeviceManager::FriendlyName(int index) const {
  return index >= 0 && index < DeviceCount() ? m_deviceList[index].second.FriendlyName : QString();
}

TPortableDevice* TPortableDeviceManager::OpenDevice(int index) {
  // Any earlier device is destroyed first, even for a bad index, so pointers to it and its objects
  // become invalid; opening can throw.
  m_currentDevice.reset();
  if (index < 0 || index >= DeviceCount()) return nullptr;
  m_currentDevice = std::make_unique<TPortableDevice>(this, m_deviceList[index].first);
  return m_currentDevice.get();
}

// The same as OpenDevice.
TPortableDevice* TPortableDeviceManager::GetDevice(int index) { return OpenDevice(index); }

TPortableDevice* TPortableDeviceManager::GetDeviceByName(const QString& deviceName) {
  // Exact, case-sensitive match on the listed friendly name, where the first match wins; with no
  // match, OpenDevice(-1) closes the current device and gives null.
  for (int i = 0; i < DeviceCount(); ++i)
    if (m_deviceList[i].second.FriendlyName == deviceName) return OpenDevice(i);
  return OpenDevice(-1);
}

TPortableDevice* TPortableDeviceManager::GetDeviceByID(const QString& deviceId) {
  // Exact id match; with no match, the current device is closed and the result is null.
  for (int i = 0; i < DeviceCount(); ++i)
    if (m_deviceList[i].first == deviceId) return OpenDevice(i);
  return OpenDevice(-1);
}

}  // namespace sl
