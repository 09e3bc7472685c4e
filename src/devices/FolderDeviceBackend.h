#pragma once
// Devices that are mounted folders: each folder of the list is one device whose subfolders
// are its storages. Object IDs are "DEVICE" and, below it, the path inside the device
// folder with a leading "/".
#include "devices/DeviceBackend.h"
#include "platform/ErrorCodes.h"

namespace sl {

// The device folders to show: the folders of $DEVSTOW_DEVICES (separated by ":") when the
// variable is set, otherwise gvfs MTP mounts ($XDG_RUNTIME_DIR/gvfs/mtp:*) and the folders
// of removable media (/media/$USER, /run/media/$USER) that hold at least one medium.
QStringList DeviceFolders();

class TFolderDeviceBackend final : public TDeviceBackend {
public:
  // An empty list means DeviceFolders(), asked again at every listing.
  explicit TFolderDeviceBackend(QStringList folders = {});

  HResult GetDevices(QStringList* deviceIds) override;
  HResult GetDeviceFriendlyName(const QString& deviceId, QString* text) override;
  HResult GetDeviceManufacturer(const QString& deviceId, QString* text) override;
  HResult GetDeviceDescription(const QString& deviceId, QString* text) override;
  HResult Open(const QString& deviceId, std::unique_ptr<TDeviceConnection>* connection) override;

  // What opening a file says when it is a symbolic link that leads out of the device folder.
  static inline const HResult kResultLinkOutside = HResultFromWin32(platform::kErrorCantResolveFilename);

  // Transfer size recommended for the streams of these devices.
  static constexpr quint32 kBufferSize = 256 * 1024;

private:
  QStringList m_folders;
};

}  // namespace sl
