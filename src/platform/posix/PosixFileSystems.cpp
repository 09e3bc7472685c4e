#include "platform/FileSystems.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace platform {

bool HasWindowsNameRules(const QString& path) {
  QString existing = QFileInfo(path).absoluteFilePath();
  while (!QFileInfo::exists(existing)) {
    const QString parent = QFileInfo(existing).absolutePath();
    if (parent == existing) return false;
    existing = parent;
  }
  const QByteArray type = QStorageInfo(existing).fileSystemType().toLower();
  // "fuseblk" is a FUSE file system on a block device: ntfs-3g or exfat-fuse.
  static const QByteArrayList windowsTypes = {"vfat", "msdos", "fat", "exfat", "ntfs", "ntfs3", "fuseblk",
                                              "cifs", "smb3", "smbfs"};
  return windowsTypes.contains(type);
}

}  // namespace platform
