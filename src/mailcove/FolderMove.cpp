/*
 * Moves a folder tree by renaming it first. When source and target are on different devices, it
 * copies everything instead and then deletes the source. The rename, file copy and remove steps
 * come from TFolderMoveOps, so they can be swapped out; System() supplies the platform ones. The
 * idle callback runs before each entry is copied or removed. Errors are platform codes with 0 for
 * success, and the path that failed comes back through the failed or FailedPath out-parameter.
 */
#include "mailcove/FolderMove.h"

#include "platform/ErrorCodes.h"
#include "platform/Files.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

namespace mailcove {
namespace {

// The copy loop moves data in blocks of 256 KiB.
constexpr std::int64_t kBufferSize = std::int64_t{256} * 1024;
// Read, write and search rights for the owner, added in RemoveTree.
constexpr std::uint32_t kOwnerAll = 0700;

QString Child(const QString& folder, const QString& name) { return folder + u'/' + name; }

// With their types, read once while listing.
QFileInfoList Entries(const QString& folder) {
  // Hidden and system entries are included, "." and ".." are left out, and the order is by name. A
  // folder that cannot be listed yields an empty list.
  return QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

std::uint32_t CopyContent(const QString& from, const QString& to) {
  const platform::FileHandleResult source = platform::OpenFile(from, platform::FileOpen::Read);
  if (source.error != 0) return source.error;
  // Owner-only until the copy is complete and gets the source's mode.
  const platform::FileHandleResult target = platform::CreateOrTruncateFile(to, 0600);
  if (target.error != 0) {
    platform::CloseFile(source.handle);
    return target.error;
  }
  std::vector<char> buffer(kBufferSize);
  std::uint32_t error = 0;
  for (;;) {
    std::int64_t got = 0, put = 0;
    error = platform::ReadFile(source.handle, buffer.data(), kBufferSize, got);
    // A read of zero bytes marks the end of the file; a read error ends the loop with its code.
    if (error != 0 || got == 0) break;
    error = platform::WriteFile(target.handle, buffer.data(), got, put);
    if (error != 0) break;
  }
  platform::CloseFile(source.handle);
  const std::uint32_t closed = platform::CloseFile(target.handle);  // a late write error shows here
  // A read or write error takes precedence over the target's close result; the source's close
  // result is not used.
  return error != 0 ? error : closed;
}

std::uint32_t SystemCopyFile(const QString& from, const QString& to) {
  platform::FileAttributeData data;
  std::uint32_t mode = 0;
  // The source's times and mode are read before copying. The copy then gets its mode and times
  // once complete, since it was written under 0600.
  if (const std::uint32_t error = platform::QueryFileAttributes(from, false, data)) return error;
  if (const std::uint32_t error = platform::GetFileMode(from, mode)) return error;
  if (const std::uint32_t error = CopyContent(from, to)) return error;
  if (const std::uint32_t error = platform::SetFileMode(to, mode)) return error;
  return platform::SetFileTimes(to, nullptr, &data.lastAccessTime, &data.lastWriteTime, true);
}

// A link is copied as a link, never as the content it points to.
std::uint32_t CopyLink(const QString& from, const QString& to) {
  QString target;
  if (const std::uint32_t error = platform::ReadSymbolicLink(from, target)) return error;
  if (const std::uint32_t error = platform::CreateSymbolicLink(target, to)) return error;
  platform::FileAttributeData data;
  // Not every file system keeps times of links; the link itself is what matters.
  if (platform::QueryFileAttributes(from, false, data) == 0)
    platform::SetFileTimes(to, nullptr, &data.lastAccessTime, &data.lastWriteTime, false);
  return 0;
}

}  // namespace

TFolderMoveOps TFolderMoveOps::System() { return {platform::RenamePath, SystemCopyFile, platform::RemovePath}; }

// Gives the target folder the source's mode, then its access and write times. The first failing
// step's code is returned.
std::uint32_t CopyFolderAttributes(const QString& from, const QString& to) {
  std::uint32_t mode = 0;
  platform::FileAttributeData data;
  if (const std::uint32_t error = platform::GetFileMode(from, mode)) return error;
  if (const std::uint32_t error = platform::QueryFileAttributes(from, true, data)) return error;
  if (const std::uint32_t error = platform::SetFileMode(to, mode)) return error;
  return platform::SetFileTimes(to, nullptr, &data.lastAccessTime, &data.lastWriteTime, true);
}

TFolderMove::TFolderMove(TFolderMoveOps ops, sl::TIdle idle) : m_ops(std::move(ops)), m_idle(std::move(idle)) {}

TFolderMoveResult TFolderMove::Move(const QString& source, const QString& target) {
  TFolderMoveResult result;
  result.Error = m_ops.Rename(source, target);
  // A successful rename returns with Copied false and the default outcome.
  if (result.Error == 0) return result;
  // Any error other than a cross-device one is final, and no copy is tried.
  if (result.Error != platform::kErrorNotSameDevice) {
    result.Outcome = TFolderMoveResult::moFailed;
    result.FailedPath = source;
    return result;
  }
  result.Copied = true;
  result.Error = CopyTree(source, target, result.FailedPath);
  if (result.Error != 0) {
    // Only the complete copy may replace the source: the partial one goes again.
    QString ignored;
    // With keepFolder set, the target folder itself stays and only its contents go. Errors here
    // are ignored so that the copy error is the one reported.
    RemoveTree(target, true, ignored);
    result.Outcome = TFolderMoveResult::moFailed;
    return result;
  }
  // The source goes only after a complete copy. If that removal stops part way, moSourceLeftover
  // tells the caller the data is in the target, with FailedPath naming the entry that could not be
  // removed.
  result.Error = RemoveTree(source, false, result.FailedPath);
  if (result.Error != 0) result.Outcome = TFolderMoveResult::moSourceLeftover;
  return result;
}

std::uint32_t TFolderMove::CopyTree(const QString& source, const QString& target, QString& failed) {
  // Stops at the first failing entry; CopyEntry has already set failed.
  for (const QFileInfo& entry : Entries(source))
    if (const std::uint32_t error = CopyEntry(entry, Child(target, entry.fileName()), failed)) return error;
  // After the content: a read-only folder could not take it otherwise.
  const std::uint32_t error = CopyFolderAttributes(source, target);
  if (error != 0) failed = target;
  return error;
}

std::uint32_t TFolderMove::CopyEntry(const QFileInfo& info, const QString& target, QString& failed) {
  sl::CallIdle(m_idle);
  const QString source = info.filePath();
  std::uint32_t error = 0;
  // Links are checked first because isDir and isFile follow them, and a link to a folder would
  // otherwise be copied as a whole tree.
  if (info.isSymLink()) {
    error = CopyLink(source, target);
  } else if (info.isDir()) {
    error = platform::CreateFolder(target);
    // The recursion fills the new folder and sets failed itself, so the function returns here.
    if (error == 0) return CopyTree(source, target, failed);
  } else if (info.isFile()) {
    error = m_ops.CopyFile(source, target);
  } else {
    // An entry that exists but is neither file nor folder is unsupported. One that vanished after
    // listing is reported as not found.
    error = info.exists() ? platform::kErrorNotSupported : platform::kErrorFileNotFound;  // device, pipe, socket
  }
  if (error != 0) failed = source;
  return error;
}

std::uint32_t TFolderMove::RemoveTree(const QString& folder, bool keepFolder, QString& failed) {
  for (const QFileInfo& info : Entries(folder)) {
    const QString path = info.filePath();
    std::uint32_t error = 0;
    // A link to a folder is removed as a link and not followed, so nothing outside the tree is
    // deleted.
    if (info.isDir() && !info.isSymLink()) {
      // A read-only folder of our own would keep its entries.
      std::uint32_t mode = 0;
      // The mode is widened before descending so the entries can be removed. If reading or setting
      // it fails, the removal below reports the problem.
      if (platform::GetFileMode(path, mode) == 0) platform::SetFileMode(path, mode | kOwnerAll);
      error = RemoveTree(path, false, failed);
      if (error != 0) return error;
      continue;
    }
    sl::CallIdle(m_idle);
    error = m_ops.Remove(path);
    if (error != 0) {
      failed = path;
      return error;
    }
  }
  // keepFolder leaves the emptied folder itself in place.
  if (keepFolder) return 0;
  const std::uint32_t error = m_ops.Remove(folder);
  if (error != 0) failed = folder;
  return error;
}

}  // namespace mailcove
