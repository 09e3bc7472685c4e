/*
 * Exposes MTP devices found by libmtp as a device backend. GetDevices detects raw USB devices and
 * records each under an id built from its bus and device number; the name queries read the vendor
 * and product texts of those records. Open opens one record uncached, loads its storages and wraps
 * the device in a shared session owned by a new connection. The connection takes a snapshot of the
 * storages at construction, lists folders on demand into a cache of items keyed by "o" ids, and
 * answers item properties from that cache. Streams share the session, so the device is released
 * only after Close and after every stream is gone.
 */
#include "devices/MtpDeviceBackend.h"

#include "common/Translation.h"
#include "devices/ContentTypes.h"
#include "devices/PushedContentStream.h"
#include "platform/ErrorCodes.h"

#include <QDateTime>
#include <QHash>

#include <libmtp.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace sl {

// Pairs the library's raw device record with the id it is listed under; Find matches records by
// that id.
struct TMtpDeviceBackend::TRawDevice {
  QString id;
  LIBMTP_raw_device_t raw;
};

namespace {

// call_once makes LIBMTP_Init run a single time per process, even when GetDevices is called again
// or from several threads.
void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { LIBMTP_Init(); });
}

// Maps libmtp error numbers to platform error codes; any number not listed becomes a general
// failure, and LIBMTP_ERROR_CONNECTING, for example, becomes not ready.
std::uint32_t SystemErrorOf(LIBMTP_error_number_t error) {
  switch (error) {
    case LIBMTP_ERROR_NONE: return platform::kErrorSuccess;
    case LIBMTP_ERROR_PTP_LAYER:
    case LIBMTP_ERROR_USB_LAYER: return platform::kErrorIoDevice;
    case LIBMTP_ERROR_MEMORY_ALLOCATION: return platform::kErrorNotEnoughMemory;
    case LIBMTP_ERROR_NO_DEVICE_ATTACHED:
    case LIBMTP_ERROR_CONNECTING: return platform::kErrorNotReady;
    case LIBMTP_ERROR_STORAGE_FULL: return platform::kErrorDiskFull;
    case LIBMTP_ERROR_CANCELLED: return platform::kErrorCancelled;
    default: return platform::kErrorGenFailure;
  }
}

// Takes ownership of a malloc'd C string returned by libmtp: converts it from UTF-8 and frees it,
// so callers must not free it again; a null pointer gives a null QString.
QString TakeString(char* text) {
  const QString result = text ? QString::fromUtf8(text) : QString();
  std::free(text);
  return result;
}

// An open device, shared by the connection and the streams it handed out, so that the
// device stays open until the last of them is gone.
struct MtpSession {
  // The session owns the opened device from here on.
  explicit MtpSession(LIBMTP_mtpdevice_t* device) : device(device) {}
  // Runs when the last shared_ptr to the session, held by the connection or by a stream, is
  // dropped.
  ~MtpSession() { LIBMTP_Release_Device(device); }

  // The library's error stack as one text, and the code of its first entry; clears it.
  // Call with the lock held.
  HResult TakeErrors(QString* detail, std::uint32_t fallback) {
    // Stays 0 until an entry maps to a nonzero code, so the first such entry decides the result.
    std::uint32_t code = 0;
    QStringList texts;
    for (LIBMTP_error_t* error = LIBMTP_Get_Errorstack(device); error; error = error->next) {
      if (!code) code = SystemErrorOf(error->errornumber);
      if (error->error_text) texts.append(QString::fromUtf8(error->error_text).trimmed());
    }
    // Clearing keeps these entries from being reported again by a later call.
    LIBMTP_Clear_Errorstack(device);
    if (detail) *detail = texts.join(u'\n');
    // The fallback is used when the stack is empty or gave no nonzero code; Open, for example,
    // passes kErrorGenFailure.
    return HResultFromWin32(code ? code : fallback);
  }

  LIBMTP_mtpdevice_t* device;
  std::mutex lock;  // the library is not safe for concurrent use of one device
};

// Streams a file through the library's handler interface, block by block.
TContentStreamPtr MakeMtpStream(std::shared_ptr<MtpSession> session, std::uint32_t handle) {
  // The whole transfer runs under the session lock, so listings and device property reads wait
  // until the file is done; the error stack is cleared first so that TakeErrors reports only this
  // transfer's errors.
  return std::make_shared<TPushedContentStream>([session, handle](const TPushedContentStream::TSink& sink) {
    std::lock_guard device(session->lock);
    LIBMTP_Clear_Errorstack(session->device);
    // A lambda without captures converts to the C callback type, and the sink arrives through
    // priv; a false result from the sink returns CANCEL, which stops the transfer, otherwise every
    // byte counts as taken.
    MTPDataPutFunc put = [](void*, void* priv, uint32_t length, unsigned char* data, uint32_t* taken) -> uint16_t {
      const auto& target = *static_cast<const TPushedContentStream::TSink*>(priv);
      if (!target(reinterpret_cast<const char*>(data), length)) return LIBMTP_HANDLER_RETURN_CANCEL;
      *taken = length;
      return LIBMTP_HANDLER_RETURN_OK;
    };
    // The library returns 0 when the whole file went through the handler, and the producer then
    // returns 0.
    if (LIBMTP_Get_File_To_Handler(session->device, handle, put, const_cast<TPushedContentStream::TSink*>(&sink),
                                   nullptr, nullptr) == 0)
      return std::uint32_t{0};
    // On failure the code comes from the error stack, with read fault as the fallback, and only
    // its low 16 bits are returned.
    return static_cast<std::uint32_t>(session->TakeErrors(nullptr, platform::kErrorReadFault)) & 0xFFFFu;
  });
}

// What a listing reported for one object, kept so that its properties can be answered without
// going to the device.
struct MtpItem {
  std::uint32_t storage = 0;
  QString parentId;
  QString name;
  quint64 size = 0;
  qint64 modified = 0;
  LIBMTP_filetype_t type = LIBMTP_FILETYPE_UNKNOWN;
};

// "s" or "o" followed by exactly 8 zero-padded hex digits, so storage 0x10001 becomes "s00010001":
// always 9 characters, which is what ParseId requires.
QString StorageId(std::uint32_t id) { return QStringLiteral("s%1").arg(id, 8, 16, QLatin1Char('0')); }
QString ItemId(std::uint32_t id) { return QStringLiteral("o%1").arg(id, 8, 16, QLatin1Char('0')); }

// Accepts only a 9-character id with the given prefix and a hex rest; "s00010001" with 's' gives
// 0x10001, while a wrong prefix, another length or non-hex digits fail.
bool ParseId(const QString& id, QChar prefix, std::uint32_t* value) {
  if (id.size() != 9 || id[0] != prefix) return false;
  bool ok = false;
  *value = id.mid(1).toUInt(&ok, 16);
  return ok;
}

// The libmtp file type decides first; any type it does not classify falls back to
// ContentTypeForFileName on the item's name.
TContentType ContentTypeOf(const MtpItem& item) {
  const LIBMTP_filetype_t a = item.type;
  if (a == LIBMTP_FILETYPE_FOLDER) return ctFolder;
  if (LIBMTP_FILETYPE_IS_IMAGE(a)) return ctImage;
  if (LIBMTP_FILETYPE_IS_AUDIO(a)) return ctAudio;
  if (LIBMTP_FILETYPE_IS_VIDEO(a) || LIBMTP_FILETYPE_IS_AUDIOVIDEO(a)) return ctVideo;
  if (LIBMTP_FILETYPE_IS_ADDRESSBOOK(a)) return ctContact;
  if (LIBMTP_FILETYPE_IS_CALENDAR(a)) return ctCalendar;
  if (a == LIBMTP_FILETYPE_PLAYLIST) return ctPlayList;
  return ContentTypeForFileName(item.name);
}

// One connection per Open; after Close, m_session is null and every call returns an invalid handle
// error.
class MtpConnection final : public TDeviceConnection {
public:
  // Storages and listed objects are kept here, so that their properties can be read while
  // a stream holds the device; only device properties and listings wait for it.
  MtpConnection(std::shared_ptr<MtpSession> session, QString name)
      : m_session(std::move(session)), m_name(std::move(name)) {
    for (LIBMTP_devicestorage_t* storage = m_session->device->storage; storage; storage = storage->next) {
      // A storage is named by its description, else by its volume identifier, else left empty, in
      // which case StorageValue reports no name.
      const char* text = storage->StorageDescription ? storage->StorageDescription : storage->VolumeIdentifier;
      m_storages.emplace_back(storage->id, text ? QString::fromUtf8(text) : QString());
    }
  }

  // Drops the item cache and this connection's reference; the device is released now unless a
  // stream still holds the session.
  HResult Close() override {
    m_items.clear();
    m_session.reset();
    return kResultOk;
  }

  // The device object lists storages from the snapshot without locking; a storage id lists that
  // storage's root, and an item id lists that folder. A non-folder item succeeds with no children,
  // and any other id is not found.
  HResult EnumObjects(const QString& parentId, QStringList* childIds) override {
    childIds->clear();
    if (!m_session) return HResultFromWin32(platform::kErrorInvalidHandle);
    if (parentId == kDeviceObjectId) {
      for (const auto& storage : m_storages) childIds->append(StorageId(storage.first));
      return kResultOk;
    }
    std::lock_guard guard(m_session->lock);
    LIBMTP_mtpdevice_t* device = m_session->device;
    std::uint32_t storage = 0, folder = LIBMTP_FILES_AND_FOLDERS_ROOT, value = 0;
    if (ParseId(parentId, u's', &value)) {
      storage = value;
    } else if (ParseId(parentId, u'o', &value) && m_items.contains(parentId)) {
      const MtpItem& item = m_items[parentId];
      if (item.type != LIBMTP_FILETYPE_FOLDER) return kResultOk;
      storage = item.storage;
      folder = value;
    } else {
      return HResultFromWin32(platform::kErrorNotFound);
    }
    LIBMTP_Clear_Errorstack(device);
    // Listed items go into m_items, replacing an entry with the same id, so listing a folder again
    // refreshes its children's properties.
    LIBMTP_file_t* files = LIBMTP_Get_Files_And_Folders(device, storage, folder);
    // An empty folder and a failure both come back empty; the error stack tells them apart.
    if (!files && LIBMTP_Get_Errorstack(device)) return m_session->TakeErrors(nullptr, platform::kErrorGenFailure);
    while (files) {
      // next is saved first because LIBMTP_destroy_file_t frees the node holding it.
      LIBMTP_file_t* next = files->next;
      MtpItem item;
      item.storage = files->storage_id;
      item.parentId = parentId;
      item.name = QString::fromUtf8(files->filename ? files->filename : "");
      item.size = files->filesize;
      item.modified = static_cast<qint64>(files->modificationdate);
      item.type = files->filetype;
      const QString id = ItemId(files->item_id);
      m_items.insert(id, item);
      childIds->append(id);
      LIBMTP_destroy_file_t(files);
      files = next;
    }
    return kResultOk;
  }

  // Device ids go to DeviceValue, which locks; storage ids go to the snapshot; items are answered
  // from the cache without locking. Keys not handled leave the value empty but still succeed.
  HResult GetValue(const QString& objectId, TPropertyKey key, QVariant* value) override {
    *value = QVariant();
    if (!m_session) return HResultFromWin32(platform::kErrorInvalidHandle);
    std::uint32_t id = 0;
    if (objectId == kDeviceObjectId) return DeviceValue(key, value);
    if (ParseId(objectId, u's', &id)) return StorageValue(id, key, value);
    const auto it = m_items.constFind(objectId);
    if (it == m_items.constEnd()) return HResultFromWin32(platform::kErrorNotFound);
    switch (key) {
      case pkParentID: *value = it->parentId; break;
      case pkName:
      case pkOriginalFileName: *value = it->name; break;
      case pkContentType: *value = ContentTypeGuid(ContentTypeOf(*it)); break;
      case pkSize:
        // Folders leave the size empty.
        if (it->type != LIBMTP_FILETYPE_FOLDER) *value = it->size;
        break;
      case pkDateModified:
        // A modification time of 0 or less counts as unknown and leaves the value empty.
        if (it->modified > 0) *value = QDateTime::fromSecsSinceEpoch(it->modified);
        break;
      default: break;
    }
    return kResultOk;
  }

  // Only cached items that are not folders can be streamed; the stream keeps its own reference to
  // the session.
  HResult GetStream(const QString& objectId, TContentStreamPtr* stream, quint32* bufferSize) override {
    stream->reset();
    *bufferSize = 0;
    std::uint32_t handle = 0;
    if (!m_session) return HResultFromWin32(platform::kErrorInvalidHandle);
    const auto it = m_items.constFind(objectId);
    if (!ParseId(objectId, u'o', &handle) || it == m_items.constEnd() || it->type == LIBMTP_FILETYPE_FOLDER)
      return HResultFromWin32(platform::kErrorInvalidParameter);
    *stream = MakeMtpStream(m_session, handle);
    *bufferSize = TMtpDeviceBackend::kBufferSize;
    return kResultOk;
  }

private:
  // Holds the lock because firmware, model, serial number and battery level are read from the
  // device.
  HResult DeviceValue(TPropertyKey key, QVariant* value) {
    std::lock_guard guard(m_session->lock);
    LIBMTP_mtpdevice_t* device = m_session->device;
    switch (key) {
      case pkParentID: *value = QString(); break;
      case pkName: *value = m_name; break;
      case pkContentType: *value = ContentTypeGuid(ctFunctionalObject); break;
      case pkProtocol: *value = QStringLiteral("MTP"); break;
      case pkFirmwareVersion: *value = TakeString(LIBMTP_Get_Deviceversion(device)); break;
      case pkModel: *value = TakeString(LIBMTP_Get_Modelname(device)); break;
      case pkSerialNumber: *value = TakeString(LIBMTP_Get_Serialnumber(device)); break;
      case pkPowerLevel: {
        uint8_t maximum = 0, current = 0;
        // A percentage of the maximum, e.g. current 50 of maximum 200 gives 25; a maximum of 0 is
        // skipped to avoid dividing by it, and a failure clears the error stack so that a later
        // TakeErrors does not report it.
        if (LIBMTP_Get_Batterylevel(device, &maximum, &current) == 0 && maximum > 0)
          *value = static_cast<quint32>(current * 100u / maximum);
        else
          LIBMTP_Clear_Errorstack(device);
        break;
      }
      default: break;
    }
    return kResultOk;
  }

  // Answers only from the storage snapshot, so it needs no lock; ids not in the snapshot are not
  // found.
  HResult StorageValue(std::uint32_t id, TPropertyKey key, QVariant* value) const {
    const auto it = std::find_if(m_storages.begin(), m_storages.end(), [id](const auto& s) { return s.first == id; });
    if (it == m_storages.end()) return HResultFromWin32(platform::kErrorNotFound);
    switch (key) {
      case pkParentID: *value = kDeviceObjectId; break;
      case pkName:
        if (!it->second.isEmpty()) *value = it->second;
        break;
      case pkContentType: *value = ContentTypeGuid(ctFunctionalObject); break;
      default: break;
    }
    return kResultOk;
  }

  // Null after Close.
  std::shared_ptr<MtpSession> m_session;
  QString m_name;
  // Storage id and name, in the order the device listed them.
  std::vector<std::pair<std::uint32_t, QString>> m_storages;
  // Every object seen by a listing so far, keyed by its "o" id.
  QHash<QString, MtpItem> m_items;
};

}  // namespace

TMtpDeviceBackend::TMtpDeviceBackend() = default;
TMtpDeviceBackend::~TMtpDeviceBackend() = default;

// Each call replaces the recorded devices and the detail text, so ids from an earlier call are no
// longer found; no device attached counts as success with an empty list.
HResult TMtpDeviceBackend::GetDevices(QStringList* deviceIds) {
  deviceIds->clear();
  m_devices.clear();
  m_detail.clear();
  InitLibrary();
  LIBMTP_raw_device_t* raw = nullptr;
  int count = 0;
  const LIBMTP_error_number_t error = LIBMTP_Detect_Raw_Devices(&raw, &count);
  if (error == LIBMTP_ERROR_NO_DEVICE_ATTACHED) return kResultOk;
  if (error != LIBMTP_ERROR_NONE) {
    std::free(raw);
    m_detail = UnitsTr("libmtp could not look for MTP devices (error %1)").arg(static_cast<int>(error));
    return HResultFromWin32(SystemErrorOf(error));
  }
  for (int i = 0; i < count; ++i) {
    TRawDevice device;
    device.raw = raw[i];
    // e.g. bus 2 and device number 5 give "mtp:usb:002,005".
    device.id = QStringLiteral("mtp:usb:%1,%2")
                    .arg(raw[i].bus_location, 3, 10, QLatin1Char('0'))
                    .arg(raw[i].devnum, 3, 10, QLatin1Char('0'));
    deviceIds->append(device.id);
    m_devices.push_back(device);
  }
  // The vendor and product texts point into the library's device table, not into raw.
  std::free(raw);
  return kResultOk;
}

// A linear search; the pointer stays valid only until the next GetDevices.
const TMtpDeviceBackend::TRawDevice* TMtpDeviceBackend::Find(const QString& deviceId) const {
  for (const TRawDevice& device : m_devices)
    if (device.id == deviceId) return &device;
  return nullptr;
}

HResult TMtpDeviceBackend::GetDeviceFriendlyName(const QString& deviceId, QString* text) {
  const TRawDevice* device = Find(deviceId);
  if (!device) return HResultFromWin32(platform::kErrorNotFound);
  const LIBMTP_device_entry_t& entry = device->raw.device_entry;
  // Vendor and product joined by a space and trimmed; when both are missing the text is empty and
  // the result is not found.
  const QString name = QString::fromUtf8(entry.vendor ? entry.vendor : "") + u' ' +
                       QString::fromUtf8(entry.product ? entry.product : "");
  *text = name.trimmed();
  return text->isEmpty() ? HResultFromWin32(platform::kErrorNotFound) : kResultOk;
}

HResult TMtpDeviceBackend::GetDeviceManufacturer(const QString& deviceId, QString* text) {
  const TRawDevice* device = Find(deviceId);
  if (!device) return HResultFromWin32(platform::kErrorNotFound);
  *text = QString::fromUtf8(device->raw.device_entry.vendor ? device->raw.device_entry.vendor : "");
  return kResultOk;
}

HResult TMtpDeviceBackend::GetDeviceDescription(const QString& deviceId, QString* text) {
  const TRawDevice* device = Find(deviceId);
  if (!device) return HResultFromWin32(platform::kErrorNotFound);
  *text = QString::fromUtf8(device->raw.device_entry.product ? device->raw.device_entry.product : "");
  return kResultOk;
}

HResult TMtpDeviceBackend::Open(const QString& deviceId, std::unique_ptr<TDeviceConnection>* connection) {
  connection->reset();
  m_detail.clear();
  const TRawDevice* device = Find(deviceId);
  if (!device) return HResultFromWin32(platform::kErrorNotFound);
  // The library gets a copy of the stored record, not the record itself.
  LIBMTP_raw_device_t raw = device->raw;
  LIBMTP_mtpdevice_t* opened = LIBMTP_Open_Raw_Device_Uncached(&raw);
  if (!opened) {
    m_detail = UnitsTr(
        "libmtp could not open the device. Unlock it, choose \"File transfer\" on it, and "
        "make sure no other program (such as a file manager) has it open.");
    return HResultFromWin32(platform::kErrorNotReady);
  }
  auto session = std::make_shared<MtpSession>(opened);
  // A failed storage load fills the detail text, but opening goes on if some storages were loaded
  // anyway.
  if (LIBMTP_Get_Storage(opened, LIBMTP_STORAGE_SORTBY_NOTSORTED) != 0) {
    const HResult result = session->TakeErrors(&m_detail, platform::kErrorGenFailure);
    if (!opened->storage) return result;  // a device without storages has nothing to copy
  }
  // The name is the device's friendly name, else its model name, else the vendor and product text;
  // it can still end up empty.
  QString name = TakeString(LIBMTP_Get_Friendlyname(opened));
  if (name.isEmpty()) name = TakeString(LIBMTP_Get_Modelname(opened));
  if (name.isEmpty()) GetDeviceFriendlyName(deviceId, &name);
  *connection = std::make_unique<MtpConnection>(std::move(session), name);
  return kResultOk;
}

}  // namespace sl
