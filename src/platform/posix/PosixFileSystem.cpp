#include "platform/ErrorCodes.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <sys/statvfs.h>

namespace platform {

std::uint32_t DiskFreeSpace(const QString& path, std::int64_t& available, std::int64_t& total) {
  available = total = 0;
  struct statvfs info {};
  if (statvfs(QFile::encodeName(path).constData(), &info) != 0) return SystemErrorFromErrno(errno);
  available = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
  total = static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
  return kErrorSuccess;
}

std::uint32_t MoveToTrash(const QString& path) {
  if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) return kErrorPathNotFound;
  QFile file(path);
  if (!file.moveToTrash()) return kErrorAccessDenied;
  return kErrorSuccess;
}

bool HasWindowsNameRules(const QString& path) {
  QString existing = QFileInfo(path).absoluteFilePath();
  while (!QFileInfo::exists(existing)) {
    const QString parent = QFileInfo(existing).absolutePath();
    if (parent == existing) return false;
    existing = parent;
  }
  const QByteArray type = QStorageInfo(existing).fileSystemType().toLower();
  // "fuseblk" is a FUSE file system on a block device: ntfs-3g or exfat-fuse.
  static const QByteArrayList windowsTypes = {"vfat",  "msdos",   "fat",  "exfat", "ntfs",
                                              "ntfs3", "fuseblk", "cifs", "smb3",  "smbfs"};
  return windowsTypes.contains(type);
}

}  // namespace platform
