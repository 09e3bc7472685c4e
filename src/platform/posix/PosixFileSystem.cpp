#include "platform/ErrorCodes.h"
#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>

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

}  // namespace platform
