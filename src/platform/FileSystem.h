#pragma once
// Volume-wide facts and shell operations on folders: free space, naming rules, the trash,
// deleting a folder tree.
#include <QString>
#include <cstdint>
#include <functional>

namespace platform {

// Bytes available to the user and total bytes of the file system holding path; an error
// code when it cannot be queried.
std::uint32_t DiskFreeSpace(const QString& path, std::int64_t& available, std::int64_t& total);

// True when the file system holding path (or its nearest existing parent folder) follows
// the Windows naming rules: FAT, exFAT, NTFS and SMB shares cannot hold the characters
// \ : * ? " < > | and control characters in names.
bool HasWindowsNameRules(const QString& path);

// Moves a file or folder to the user's trash (the freedesktop trash on POSIX), so that it
// can be restored; an error code when it cannot be moved.
std::uint32_t MoveToTrash(const QString& path);

struct DeleteTreeResult {
  int folders = 0;   // folders removed
  int files = 0;     // files deleted
  int failures = 0;  // files or folders that could not go
};

// Deletes a folder with everything below it: subfolders first, then the files of a folder
// (made writable first); a folder is removed (made writable first) only when all its
// contents went. Links are removed, never followed. removeFile deletes one file and returns
// an error code (the default: RemoveFile).
DeleteTreeResult DeleteDirectoryTree(const QString& folder,
                                     const std::function<std::uint32_t(const QString&)>& removeFile = {});

}  // namespace platform
