/*
 * Combines several device backends behind one interface. GetDevices asks each backend in turn and
 * records which one listed each device ID. The other calls route by that record, so they only find
 * devices from the latest GetDevices. The failure detail comes from the first backend that failed
 * to list, or from the last Open.
 */
#include "devices/DeviceBackend.h"

#include "devices/FolderDeviceBackend.h"
#include "devices/MtpDeviceBackend.h"
#include "platform/ErrorCodes.h"

namespace sl {

TCompositeDeviceBackend::TCompositeDeviceBackend(std::vector<TDeviceBackendPtr> backends)
    : m_backends(std::move(backends)) {}

HResult TCompositeDeviceBackend::GetDevices(QStringList* deviceIds) {
  deviceIds->clear();
  m_owners.clear();
  m_detail.clear();
  HResult firstFailure = kResultOk;
  // With no backends at all, the listing counts as successful and empty.
  bool anySucceeded = m_backends.empty();
  for (const TDeviceBackendPtr& backend : m_backends) {
    QStringList ids;
    const HResult result = backend->GetDevices(&ids);
    if (Failed(result)) {
      // Only the first failure's code and detail are kept; later failures are passed over
      // silently.
      if (Succeeded(firstFailure)) {
        firstFailure = result;
        m_detail = backend->LastErrorDetail();
      }
      continue;
    }
    anySucceeded = true;
    for (const QString& id : ids) {
      m_owners.emplace_back(id, backend.get());
      deviceIds->append(id);
    }
  }
  // Suppose the first backend fails and the second lists nothing: the result is kResultOk with an
  // empty list, while LastErrorDetail still holds the first backend's words.
  return anySucceeded ? kResultOk : firstFailure;
}

TDeviceBackend* TCompositeDeviceBackend::Owner(const QString& deviceId) const {
  // A linear search; if two backends list the same ID, the one that listed it first owns it.
  for (const auto& [id, backend] : m_owners)
    if (id == deviceId) return backend;
  return nullptr;
}

HResult TCompositeDeviceBackend::GetDeviceFriendlyName(const QString& deviceId, QString* text) {
  TDeviceBackend* backend = Owner(deviceId);
  // An ID missing from the last listing gives the not-found code wrapped as a result.
  return backend ? backend->GetDeviceFriendlyName(deviceId, text) : HResultFromWin32(platform::kErrorNotFound);
}

HResult TCompositeDeviceBackend::GetDeviceManufacturer(const QString& deviceId, QString* text) {
  TDeviceBackend* backend = Owner(deviceId);
  return backend ? backend->GetDeviceManufacturer(deviceId, text) : HResultFromWin32(platform::kErrorNotFound);
}

HResult TCompositeDeviceBackend::GetDeviceDescription(const QString& deviceId, QString* text) {
  TDeviceBackend* backend = Owner(deviceId);
  return backend ? backend->GetDeviceDescription(deviceId, text) : HResultFromWin32(platform::kErrorNotFound);
}

HResult TCompositeDeviceBackend::Open(const QString& deviceId, std::unique_ptr<TDeviceConnection>* connection) {
  TDeviceBackend* backend = Owner(deviceId);
  if (!backend) return HResultFromWin32(platform::kErrorNotFound);
  const HResult result = backend->Open(deviceId, connection);
  // Clears the detail on success, so a successful open does not leave an earlier failure's words
  // behind.
  m_detail = Failed(result) ? backend->LastErrorDetail() : QString();
  return result;
}

TDeviceBackendPtr CreateDefaultDeviceBackend() {
  // The order decides ownership: folder IDs are listed first, so an ID listed by both backends
  // goes to the folder backend.
  return std::make_shared<TCompositeDeviceBackend>(
      std::vector<TDeviceBackendPtr>{std::make_shared<TFolderDeviceBackend>(), std::make_shared<TMtpDeviceBackend>()});
}

}  // namespace sl
