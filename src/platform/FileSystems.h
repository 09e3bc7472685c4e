#pragma once
// Facts about the file system that holds a path.
#include <QString>

namespace platform {

// True when the file system holding path (or its nearest existing parent folder) follows
// the Windows naming rules: FAT, exFAT, NTFS and SMB shares cannot hold the characters
// \ : * ? " < > | and control characters in names.
bool HasWindowsNameRules(const QString& path);

}  // namespace platform
