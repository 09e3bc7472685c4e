#pragma once
// Volume-wide facts and shell operations on folders: free space, naming rules, the trash.
#include <QString>
#include <cstdint>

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

}  // namespace platform
