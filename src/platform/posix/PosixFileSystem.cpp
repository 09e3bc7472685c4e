/*
 * Deletes folder trees while counting removed files, removed folders and failures, reports free
 * and total space from statvfs, moves entries to the trash through Qt, and tells whether a path
 * lies on a file system type with Windows naming rules. Tree deletion relies on
 * ApplyFileAttributes and RemoveFile, or on a caller-supplied remover.
 */
#include "platform/ErrorCodes.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <sys/statvfs.h>

namespace platform {
namespace {

using TRemoveFile = std::function<std::uint32_t(const QString&)>;

// Depth first: real subfolders are emptied first, then the files here, then links to folders.
// allGone tracks only this folder's own entries. When a subfolder could not be emptied, rmdir of
// this folder then fails on the non-empty folder and adds one more failure.
void DeleteInto(const QString& folder, const TRemoveFile& removeFile, DeleteTreeResult& result) {
  const QDir dir(folder);
  const QDir::Filters all = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
  for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | all)) {
    if (sub.isSymLink()) continue;  // a link is removed like a file, never followed
    DeleteInto(sub.absoluteFilePath(), removeFile, result);
  }
  bool allGone = true;
  for (const QFileInfo& file : dir.entryInfoList(QDir::Files | all)) {
    const QString path = file.absoluteFilePath();
    // Clearing the attributes gives the file owner write permission; links are skipped because
    // stat and chmod would change their target.
    if (!file.isSymLink()) ApplyFileAttributes(path, 0);
    if (removeFile(path) == 0) {
      ++result.files;
    } else {
      ++result.failures;
      allGone = false;
    }
  }
  // QDir::Dirs lists links to folders as well; they are removed as entries, never descended into.
  for (const QFileInfo& link : dir.entryInfoList(QDir::Dirs | all)) {
    if (!link.isSymLink()) continue;
    if (removeFile(link.absoluteFilePath()) == 0)
      ++result.files;
    else
      ++result.failures, allGone = false;
  }
  if (!allGone) return;
  ApplyFileAttributes(folder, 0);
  if (QDir().rmdir(folder))
    ++result.folders;
  else
    ++result.failures;
}

}  // namespace

// f_bavail counts the blocks free to unprivileged users, so available can be smaller than the
// truly free space; 1000 blocks of 4096 bytes give 4096000. On failure both outputs stay 0.
std::uint32_t DiskFreeSpace(const QString& path, std::int64_t& available, std::int64_t& total) {
  available = total = 0;
  struct statvfs info {};
  if (statvfs(QFile::encodeName(path).constData(), &info) != 0) return SystemErrorFromErrno(errno);
  available = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
  total = static_cast<std::int64_t>(info.f_blocks) * static_cast<std::int64_t>(info.f_frsize);
  return kErrorSuccess;
}

std::uint32_t MoveToTrash(const QString& path) {
  // exists() follows links, so a dangling link is accepted through isSymLink(). Every failure of
  // moveToTrash is reported as access denied.
  if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) return kErrorPathNotFound;
  QFile file(path);
  if (!file.moveToTrash()) return kErrorAccessDenied;
  return kErrorSuccess;
}

// Walks up to the nearest existing ancestor: for a not-yet-created /media/stick/new/a.txt, the
// type of /media/stick decides. If no ancestor exists, the path is not treated as having Windows
// name rules.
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

// A missing path or a non-folder counts as one failure and nothing is deleted. Trailing slashes
// are dropped ("/a/b//" becomes "/a/b", "/" stays), and an empty removeFile falls back to
// RemoveFile.
DeleteTreeResult DeleteDirectoryTree(const QString& folder, const TRemoveFile& removeFile) {
  DeleteTreeResult result;
  if (!QFileInfo(folder).isDir()) {
    ++result.failures;
    return result;
  }
  QString top = folder;
  while (top.size() > 1 && top.endsWith(u'/')) top.chop(1);
  DeleteInto(top, removeFile ? removeFile : TRemoveFile(RemoveFile), result);
  return result;
}

}  // namespace platform
