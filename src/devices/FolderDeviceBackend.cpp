/*
 * Presents ordinary folders as portable devices: each device ID is a folder path, its top-level
 * subfolders are the storages, and object IDs are paths below the folder that begin with "/".
 * DeviceFolders finds the folders, either from the DEVSTOW_DEVICES list or from gvfs MTP mounts
 * and removable-media roots. FolderConnection lists folders with the POSIX directory calls and
 * caches each listed ID's kind, size, time and exact path bytes for GetValue and GetStream. IDs
 * not yet listed are looked up with stat. File streams open beneath a handle on the root folder,
 * with a resolved-path check as the fallback.
 */
#include "devices/FolderDeviceBackend.h"

#include "common/Translation.h"
#include "devices/ContentTypes.h"
#include "platform/ErrorCodes.h"
#include "platform/Environment.h"
#include "platform/Files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sl {
namespace {

// errno goes through the platform's Windows-code mapping and is then wrapped as a 0x8007xxxx
// result.
HResult ErrnoResult(int error) { return HResultFromWin32(platform::SystemErrorFromErrno(error)); }

// gvfs mounts MTP devices in folders whose names begin with "mtp:".
bool IsMtpMount(const QString& folder) { return QFileInfo(folder).fileName().startsWith(u"mtp:"); }

QStringList RemovableMediaRoots() {
  const QString user = platform::EnvironmentValue(QStringLiteral("USER"));
  // Without USER there are no removable-media roots; otherwise they are "/media/<user>" and
  // "/run/media/<user>".
  if (user.isEmpty()) return {};
  return {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user};
}

bool HasSubfolder(const QString& folder) {
  return !QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty();
}

// Made absolute and normalised, so one folder compares equal however it was written:
// "/media/x/../x/" becomes "/media/x".
QString CleanFolder(const QString& folder) { return QDir::cleanPath(QDir(folder).absolutePath()); }

// gvfs names the mount after the USB device, e.g. "mtp:host=SAMSUNG_SAMSUNG_Android_R58M".
QString MtpMountName(const QString& folder) {
  // For "mtp:host=My_Phone%21" this drops "mtp:" and then "host=", decodes the escape to
  // "My_Phone!", and turns the underscore into a space, giving "My Phone!".
  QString name = QFileInfo(folder).fileName().mid(4);
  if (name.startsWith(u"host=")) name = name.mid(5);
  name = QUrl::fromPercentEncoding(name.toUtf8());
  name.replace(u'_', u' ');
  return name.trimmed();
}

QString FriendlyNameOf(const QString& folder) {
  if (IsMtpMount(folder)) return MtpMountName(folder);
  // A removable root is named as a whole; a folder inside it is not a root and keeps its own name.
  if (RemovableMediaRoots().contains(folder)) return UnitsTr("Removable media");
  return QFileInfo(folder).fileName();
}

// What a listing or a stat found for one object; modifiedMs counts milliseconds since the epoch.
struct TEntry {
  bool isFolder = false;
  quint64 size = 0;
  qint64 modifiedMs = 0;
  QByteArray native;  // the exact path on disk
};

// A file name as text: every byte that is not part of valid UTF-8 becomes U+FFFD. *valid
// tells whether the name was valid.
QString DecodeName(const QByteArray& raw, bool* valid) {
  // Fast path: a name whose decoding encodes back to the same bytes is valid UTF-8.
  QString name = QString::fromUtf8(raw);
  *valid = name.toUtf8() == raw;
  if (*valid) return name;
  name.clear();
  for (qsizetype i = 0; i < raw.size();) {
    const auto lead = static_cast<unsigned char>(raw[i]);
    // The lead byte fixes the sequence length; continuation bytes, 0xC0, 0xC1 and 0xF5 and above
    // get 0, which always becomes a replacement.
    const qsizetype length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
    const QByteArray part = length > 0 ? raw.mid(i, length) : QByteArray();
    const QString text = part.size() == length && length > 0 ? QString::fromUtf8(part) : QString();
    if (!text.isEmpty() && text.toUtf8() == part) {
      name += text;
      i += length;
    } else {
      name += QChar(QChar::ReplacementCharacter);
      ++i;
    }
  }
  return name;
}

// The path with every link resolved, or empty when it cannot be resolved.
QByteArray ResolvedPath(const QByteArray& native) {
  // With a null buffer, realpath allocates the result, which has to be released with free.
  char* resolved = ::realpath(native.constData(), nullptr);
  if (!resolved) return {};
  QByteArray result(resolved);
  std::free(resolved);
  return result;
}

// One open device folder. Listings fill m_entries, later calls read it, and Close empties it.
class FolderConnection final : public TDeviceConnection {
public:
  FolderConnection(QString root, QString name, bool mtp)
      : m_root(std::move(root)), m_rootPrefix(QFile::encodeName(m_root) + '/'), m_name(std::move(name)), m_mtp(mtp) {}
  ~FolderConnection() override { CloseRootHandle(); }

  // The connection stays usable afterwards: entries are looked up again and the root handle
  // reopens on demand.
  HResult Close() override {
    m_entries.clear();
    CloseRootHandle();
    return kResultOk;
  }

  HResult EnumObjects(const QString& parentId, QStringList* childIds) override {
    childIds->clear();
    // "DEVICE" lists the root folder itself. Any other parent must exist, and a file as parent
    // yields an empty list with success.
    const bool top = parentId == kDeviceObjectId;
    if (!top) {
      TEntry entry;
      const HResult result = Entry(parentId, &entry);
      if (Failed(result)) return result;
      if (!entry.isFolder) return kResultOk;
    }
    const QByteArray folder = top ? QFile::encodeName(m_root) : NativePath(parentId);
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return ErrnoResult(errno);
    const int dirFd = ::dirfd(dir);
    // Child IDs extend the parent's ID: "/DCIM" plus "a.jpg" gives "/DCIM/a.jpg", while at the top
    // "DCIM" becomes "/DCIM".
    const QString prefix = top ? QStringLiteral("/") : parentId + u'/';
    std::vector<std::pair<QString, TEntry>> found;
    // readdir returns null both at the end and on an error. Clearing errno before each call, and
    // again after each entry because the calls in the loop may set it, tells the two apart.
    errno = 0;
    while (const dirent* item = ::readdir(dir)) {
      const char* name = item->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      struct stat status;
      // An entry that vanishes or cannot be examined between readdir and fstatat is skipped.
      if (::fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(status.st_mode)) {
        // Links to files are copied as files (a link leading out of the device is refused
        // when it is opened); links to folders are left out, so that a loop of links cannot
        // make the tree endless.
        if (::fstatat(dirFd, name, &status, 0) != 0 || !S_ISREG(status.st_mode)) continue;
      }
      const bool isFolder = S_ISDIR(status.st_mode);
      // This also applies to a link whose target was examined above.
      if (!isFolder && !S_ISREG(status.st_mode)) continue;  // devices, sockets, pipes
      if (top && !isFolder) continue;                       // storages are folders
      TEntry entry;
      entry.isFolder = isFolder;
      entry.size = isFolder ? 0 : static_cast<quint64>(status.st_size);
      // Seconds and nanoseconds become milliseconds: 12 s and 345678901 ns give 12345.
      entry.modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
      // Built from the raw bytes, so names that are not valid UTF-8 can still be opened.
      entry.native = folder + '/' + QByteArray(name);
      bool valid = true;
      const QString decoded = DecodeName(QByteArray(name), &valid);
      QString id = prefix + decoded;
      // Two names that differ only in their invalid bytes must stay two objects.
      for (int n = 2; !valid && UsedId(found, id); ++n) id = prefix + decoded + u'~' + QString::number(n);
      found.emplace_back(id, entry);
      errno = 0;
    }
    // Read before closedir, which may change errno.
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) return ErrnoResult(readError);
    // Case-insensitive order with a case-sensitive tie-break, so names that differ only in case
    // still get a fixed order: "b", "a", "A" sort as "A", "a", "b".
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      const int order = a.first.compare(b.first, Qt::CaseInsensitive);
      return order != 0 ? order < 0 : a.first < b.first;
    });
    childIds->reserve(found.size());
    for (auto& [id, entry] : found) {
      // insert replaces any entry cached by an earlier listing of the same ID.
      m_entries.insert(id, entry);
      childIds->append(id);
    }
    return kResultOk;
  }

  HResult GetValue(const QString& objectId, TPropertyKey key, QVariant* value) override {
    *value = QVariant();
    // The device object answers only these keys; any other key succeeds with an invalid value,
    // which counts as not available.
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
      // A slash at position 0 marks a storage: "/DCIM" has the parent "DEVICE", while
      // "/DCIM/a.jpg" has "/DCIM".
      case pkParentID: *value = slash <= 0 ? kDeviceObjectId : objectId.left(slash); break;
      case pkName:
      case pkOriginalFileName: *value = objectId.mid(slash + 1); break;
      case pkContentType:
        // Storages report as functional objects; files get the GUID of the type guessed from their
        // name.
        if (entry.isFolder)
          *value = ContentTypeGuid(slash <= 0 ? ctFunctionalObject : ctFolder);
        else
          *value = ContentTypeGuid(ContentTypeForFileName(objectId.mid(slash + 1)));
        break;
      case pkSize:
        // For folders the value stays invalid.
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
    // Only IDs that begin with "/" name files.
    if (objectId == kDeviceObjectId || !objectId.startsWith(u'/'))
      return HResultFromWin32(platform::kErrorInvalidParameter);
    // Checked when opened rather than when the tree was read, so that a link cannot lead
    // out of the device folder: the system resolves the path below the folder, and only
    // what it refuses (absolute links, systems without that) is decided by resolved paths.
    const QByteArray native = NativePath(objectId);
    // The first choice opens the path relative to the root handle: with the prefix "/media/u/",
    // the path "/media/u/DCIM/a.jpg" opens as "DCIM/a.jpg". A failure that is not a refusal ends
    // here. A refusal, a path outside the prefix or a missing root handle falls through to the
    // resolved-path check.
    if (native.startsWith(m_rootPrefix) && RootHandle() >= 0) {
      std::uint32_t error = 0;
      bool refused = false;
      *stream = OpenFileContentStreamBeneath(m_rootHandle, native.mid(m_rootPrefix.size()), &error, &refused);
      if (*stream) {
        *bufferSize = TFolderDeviceBackend::kBufferSize;
        return kResultOk;
      }
      // A zero error code is replaced, so a failed open never returns success.
      if (!refused) return HResultFromWin32(error ? error : platform::kErrorOpenFailed);
    }
    const QByteArray resolved = ResolvedPath(native);
    if (resolved.isEmpty()) return ErrnoResult(errno);
    const QByteArray& root = ResolvedRoot();
    // Adding "/" to the root keeps a root "/media/a" from admitting "/media/ab/x"; a root that
    // cannot be resolved refuses every file.
    if (root.isEmpty() || !resolved.startsWith(QByteArray(root + '/'))) return TFolderDeviceBackend::kResultLinkOutside;
    std::uint32_t error = 0;
    *stream = OpenFileContentStream(resolved, &error);
    if (!*stream) return HResultFromWin32(error ? error : platform::kErrorOpenFailed);
    *bufferSize = TFolderDeviceBackend::kBufferSize;
    return kResultOk;
  }

private:
  static bool UsedId(const std::vector<std::pair<QString, TEntry>>& found, const QString& id) {
    return std::any_of(found.begin(), found.end(), [&](const auto& item) { return item.first == id; });
  }

  // The exact bytes of an object's path: as listed, else the path as text.
  QByteArray NativePath(const QString& objectId) const {
    // The cached bytes keep invalid names exact; IDs not yet listed fall back to the path as text.
    const auto it = m_entries.constFind(objectId);
    return it != m_entries.constEnd() ? it->native : QFile::encodeName(m_root + objectId);
  }

  int RootHandle() {
    // Opened once on first use; a failure is remembered and not retried until CloseRootHandle
    // clears it.
    if (m_rootHandle < 0 && !m_rootHandleFailed) {
      m_rootHandle = platform::OpenFolderHandle(QFile::encodeName(m_root)).handle;
      m_rootHandleFailed = m_rootHandle < 0;
    }
    return m_rootHandle;
  }

  void CloseRootHandle() {
    if (m_rootHandle >= 0) platform::CloseFile(m_rootHandle);
    m_rootHandle = -1;
    m_rootHandleFailed = false;
  }

  const QByteArray& ResolvedRoot() {
    // An empty value means "not resolved yet", so a root that cannot be resolved is tried again on
    // each call.
    if (m_resolvedRoot.isEmpty()) m_resolvedRoot = ResolvedPath(QFile::encodeName(m_root));
    return m_resolvedRoot;
  }

  // What the listing of the parent found; objects not listed yet are looked up.
  HResult Entry(const QString& objectId, TEntry* entry) {
    const auto it = m_entries.constFind(objectId);
    if (it != m_entries.constEnd()) {
      *entry = *it;
      return kResultOk;
    }
    // IDs not yet listed are accepted only as absolute paths with no ".." component, so
    // "/DCIM/../.." is refused.
    if (!objectId.startsWith(u'/') || objectId.contains(QStringLiteral("/../")) || objectId.endsWith(u"/.."))
      return HResultFromWin32(platform::kErrorFileNotFound);
    struct stat status;
    // Unlike the listing, stat follows links here, and the result is not cached.
    if (::stat(QFile::encodeName(m_root + objectId).constData(), &status) != 0) return ErrnoResult(errno);
    entry->isFolder = S_ISDIR(status.st_mode);
    entry->size = entry->isFolder ? 0 : static_cast<quint64>(status.st_size);
    entry->modifiedMs = qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
    entry->native = QFile::encodeName(m_root + objectId);
    return kResultOk;
  }

  QString m_root;
  QByteArray m_rootPrefix;  // the folder's bytes and "/": what the paths of its files begin with
  QByteArray m_resolvedRoot;
  int m_rootHandle = -1;
  bool m_rootHandleFailed = false;
  QString m_name;
  bool m_mtp;
  QHash<QString, TEntry> m_entries;
};

}  // namespace

QStringList DeviceFolders() {
  QStringList folders;
  const QString listed = QStringLiteral("DEVSTOW_DEVICES");
  // When DEVSTOW_DEVICES is set, even to an empty value, it replaces discovery: its
  // colon-separated entries that are folders, cleaned and without duplicates, form the whole list.
  if (platform::EnvironmentHas(listed)) {
    for (const QString& folder : platform::EnvironmentValue(listed).split(u':', Qt::SkipEmptyParts))
      if (QFileInfo(folder).isDir()) folders.append(CleanFolder(folder));
    folders.removeDuplicates();
    return folders;
  }
  QString runtime = platform::RuntimeFolder();
  // Without a runtime folder, the usual per-user path is built from the user ID.
  if (runtime.isEmpty()) runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
  const QDir gvfs(runtime + QStringLiteral("/gvfs"));
  // MTP mounts come first, sorted by name, followed by the removable roots that exist and hold at
  // least one subfolder.
  for (const QString& name : gvfs.entryList({QStringLiteral("mtp:*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    folders.append(gvfs.filePath(name));
  for (const QString& root : RemovableMediaRoots())
    if (QFileInfo(root).isDir() && HasSubfolder(root)) folders.append(root);
  return folders;
}

TFolderDeviceBackend::TFolderDeviceBackend(QStringList folders) {
  // An empty list makes every GetDevices discover the folders again.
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
  // Folders have no manufacturer, so the text is always empty.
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
  // Existence and kind are checked only here; the friendly name and the MTP flag stay fixed for
  // the connection's life.
  if (!info.exists()) return HResultFromWin32(platform::kErrorPathNotFound);
  if (!info.isDir()) return HResultFromWin32(platform::kErrorDirectory);
  *connection = std::make_unique<FolderConnection>(deviceId, FriendlyNameOf(deviceId), IsMtpMount(deviceId));
  return kResultOk;
}

}  // namespace sl
