#include "devices/FolderDeviceBackend.h"

#include "common/Translation.h"
#include "devices/ContentTypes.h"
#include "platform/ErrorCodes.h"
#include "platform/Environment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sl {
namespace {

HResult ErrnoResult(int error) { return HResultFromWin32(platform::SystemErrorFromErrno(error)); }

bool IsMtpMount(const QString& folder) { return QFileInfo(folder).fileName().startsWith(u"mtp:"); }

QStringList RemovableMediaRoots() {
  const QString user = platform::EnvironmentValue(QStringLiteral("USER"));
  if (user.isEmpty()) return {};
  return {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user};
}

bool HasSubfolder(const QString& folder) {
  return !QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

QString CleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// gvfs names the mount after the USB device, e.g. "mtp:host=SAMSUNG_SAMSUNG_Android_R58M".
QString MtpMountName(const QString& folder) {
  QString name = QFileInfo(folder).fileName().mid(4);
  if (name.startsWith(u"host=")) name = name.mid(5);
  name = QUrl::fromPercentEncoding(name.toUtf8());
  name.replace(u'_', u' ');
  return name.trimmed();
}

QString FriendlyNameOf(const QString& folder) {
  if (IsMtpMount(folder)) return MtpMountName(folder);
  if (RemovableMediaRoots().contains(folder)) return UnitsTr("Removable media");
  return QFileInfo(folder).fileName();
}

struct TEntry {
  bool isFolder = false;
  quint64 size = 0;
  qint64 modifiedMs = 0;
};

class FolderConnection final : public TDeviceConnection {
public:
  FolderConnection(QString root, QString name, bool mtp)
      : m_root(std::move(root)), m_name(std::move(name)), m_mtp(mtp) {}

  HResult Close() override {
    m_entries.clear();
    return kResultOk;
  }

  HResult EnumObjects(const QString& parentId, QStringList* childIds) override {
    childIds->clear();
    const bool top = parentId == kDeviceObjectId;
    if (!top) {
      TEntry entry;
      const HResult result = Entry(parentId, &entry);
      if (Failed(result)) return result;
      if (!entry.isFolder) return kResultOk;
    }
    const QByteArray folder = QFile::encodeName(top ? m_root : m_root + parentId);
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return ErrnoResult(errno);
    const int dirFd = ::dirfd(dir);
    const QString prefix = top ? QStringLiteral("/") : parentId + u'/';
    std::vector<std::pair<QString, TEntry>> found;
    errno = 0;
    while (const dirent* item = ::readdir(dir)) {
      const char* name = item->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      struct stat status;
      if (::fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(status.st_mode)) {
        // Links to files are copied as files; links to folders are left out, so that a
        // loop of links cannot make the tree endless.
        if (::fstatat(dirFd, name, &status, 0) != 0 || !S_ISREG(status.st_mode)) continue;
      }
      const bool isFolder = S_ISDIR(status.st_mode);
      if (!isFolder && !S_ISREG(status.st_mode)) continue;  // devices, sockets, pipes
      if (top && !isFolder) continue;                       // storages are folders
      TEntry entry;
      entry.isFolder = isFolder;
      entry.size = isFolder ? 0 : static_cast<quint64>(status.st_size);
      entry.modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
      found.emplace_back(prefix + QFile::decodeName(name), entry);
      errno = 0;
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) return ErrnoResult(readError);
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      const int order = a.first.compare(b.first, Qt::CaseInsensitive);
      return order != 0 ? order < 0 : a.first < b.first;
    });
    childIds->reserve(found.size());
    for (auto& [id, entry] : found) {
      m_entries.insert(id, entry);
      childIds->append(id);
    }
    return kResultOk;
  }

  HResult GetValue(const QString& objectId, TPropertyKey key, QVariant* value) override {
    *value = QVariant();
    if (objectId == kDeviceObjectId) {
      switch (key) {
        case pkParentID: *value = QString(); break;
        case pkName: *value = m_name; break;
        case pkContentType: *value = ContentTypeGuid(ctFunctionalObject); break;
        case pkProtocol: *value = m_mtp ? QStringLiteral("MTP") : QStringLiteral("MSC"); break;
        default: break;
      }
      return kResultOk;
    }
    TEntry entry;
    const HResult result = Entry(objectId, &entry);
    if (Failed(result)) return result;
    const qsizetype slash = objectId.lastIndexOf(u'/');
    switch (key) {
      case pkParentID: *value = slash <= 0 ? kDeviceObjectId : objectId.left(slash); break;
      case pkName:
      case pkOriginalFileName: *value = objectId.mid(slash + 1); break;
      case pkContentType:
        if (entry.isFolder)
          *value = ContentTypeGuid(slash <= 0 ? ctFunctionalObject : ctFolder);
        else
          *value = ContentTypeGuid(ContentTypeForFileName(objectId.mid(slash + 1)));
        break;
      case pkSize:
        if (!entry.isFolder) *value = entry.size;
        break;
      case pkDateModified: *value = QDateTime::fromMSecsSinceEpoch(entry.modifiedMs); break;
      default: break;
    }
    return kResultOk;
  }

  HResult GetStream(const QString& objectId, TContentStreamPtr* stream, quint32* bufferSize) override {
    stream->reset();
    *bufferSize = 0;
    if (objectId == kDeviceObjectId || !objectId.startsWith(u'/'))
      return HResultFromWin32(platform::kErrorInvalidParameter);
    std::uint32_t error = 0;
    *stream = OpenFileContentStream(m_root + objectId, &error);
    if (!*stream) return HResultFromWin32(error ? error : platform::kErrorOpenFailed);
    *bufferSize = TFolderDeviceBackend::kBufferSize;
    return kResultOk;
  }

private:
  // What the listing of the parent found; objects not listed yet are looked up.
  HResult Entry(const QString& objectId, TEntry* entry) {
    const auto it = m_entries.constFind(objectId);
    if (it != m_entries.constEnd()) {
      *entry = *it;
      return kResultOk;
    }
    if (!objectId.startsWith(u'/') || objectId.contains(QStringLiteral("/../")) || objectId.endsWith(u"/.."))
      return HResultFromWin32(platform::kErrorFileNotFound);
    struct stat status;
    if (::stat(QFile::encodeName(m_root + objectId).constData(), &status) != 0) return ErrnoResult(errno);
    entry->isFolder = S_ISDIR(status.st_mode);
    entry->size = entry->isFolder ? 0 : static_cast<quint64>(status.st_size);
    entry->modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    return kResultOk;
  }

  QString m_root;
  QString m_name;
  bool m_mtp;
  QHash<QString, TEntry> m_entries;
};

}  // namespace

QStringList DeviceFolders() {
  QStringList folders;
  const QString listed = QStringLiteral("DEVSTOW_DEVICES");
  if (platform::EnvironmentHas(listed)) {
    for (const QString& folder : platform::EnvironmentValue(listed).split(u':', Qt::SkipEmptyParts))
      if (QFileInfo(folder).isDir()) folders.append(CleanFolder(folder));
    folders.removeDuplicates();
    return folders;
  }
  QString runtime = platform::RuntimeFolder();
  if (runtime.isEmpty()) runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
  const QDir gvfs(runtime + QStringLiteral("/gvfs"));
  for (const QString& name : gvfs.entryList({QStringLiteral("mtp:*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    folders.append(gvfs.filePath(name));
  for (const QString& root : RemovableMediaRoots())
    if (QFileInfo(root).isDir() && HasSubfolder(root)) folders.append(root);
  return folders;
}

TFolderDeviceBackend::TFolderDeviceBackend(QStringList folders) {
  for (const QString& folder : folders) m_folders.append(CleanFolder(folder));
}

HResult TFolderDeviceBackend::GetDevices(QStringList* deviceIds) {
  *deviceIds = m_folders.isEmpty() ? DeviceFolders() : m_folders;
  return kResultOk;
}

HResult TFolderDeviceBackend::GetDeviceFriendlyName(const QString& deviceId, QString* text) {
  *text = FriendlyNameOf(deviceId);
  return kResultOk;
}

HResult TFolderDeviceBackend::GetDeviceManufacturer(const QString& deviceId, QString* text) {
  text->clear();
  return kResultOk;
}

HResult TFolderDeviceBackend::GetDeviceDescription(const QString& deviceId, QString* text) {
  if (IsMtpMount(deviceId))
    *text = UnitsTr("MTP device (mounted)");
  else if (RemovableMediaRoots().contains(deviceId))
    *text = UnitsTr("Removable media");
  else
    *text = UnitsTr("Device folder");
  return kResultOk;
}

HResult TFolderDeviceBackend::Open(const QString& deviceId, std::unique_ptr<TDeviceConnection>* connection) {
  connection->reset();
  const QFileInfo info(deviceId);
  if (!info.exists()) return HResultFromWin32(platform::kErrorPathNotFound);
  if (!info.isDir()) return HResultFromWin32(platform::kErrorDirectory);
  *connection = std::make_unique<FolderConnection>(deviceId, FriendlyNameOf(deviceId), IsMtpMount(deviceId));
  return kResultOk;
}

}  // namespace sl
