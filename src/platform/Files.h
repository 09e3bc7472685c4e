#pragma once
// File metadata and raw file access. Times are Windows file times (100-ns intervals since
// 1601-01-01 UTC), attributes Windows file attributes, errors the project's error codes.
// Paths are passed to the system unchanged.
#include <QString>
#include <cstdint>

namespace platform {

// Windows file attributes as the records keep them.
enum FileAttribute : std::uint32_t {
  kFileAttributeReadOnly = 0x1,
  kFileAttributeHidden = 0x2,
  kFileAttributeSystem = 0x4,
  kFileAttributeDirectory = 0x10,
  kFileAttributeArchive = 0x20,
  kFileAttributeNormal = 0x80,
  kFileAttributeReparsePoint = 0x400,
};

struct FileAttributeData {
  std::uint32_t attributes = 0;
  std::uint64_t creationTime = 0;
  std::uint64_t lastAccessTime = 0;
  std::uint64_t lastWriteTime = 0;
  std::int64_t size = 0;
};

// Metadata of path; followLinks queries the final target of a symbolic link.
std::uint32_t QueryFileAttributes(const QString& path, bool followLinks, FileAttributeData& data);

// Sets the access and write time (nullptr leaves a time alone). The creation time cannot
// be set on every file system and is then ignored.
std::uint32_t SetFileTimes(const QString& path, const std::uint64_t* creationTime, const std::uint64_t* lastAccessTime,
                           const std::uint64_t* lastWriteTime, bool followLinks);

// Applies the read-only attribute to the owner's write permission (other attributes have
// no place on disk).
std::uint32_t ApplyFileAttributes(const QString& path, std::uint32_t attributes);

// Permission bits of a file (the POSIX mode), to copy them to another file.
std::uint32_t GetFileMode(const QString& path, std::uint32_t& mode);
std::uint32_t SetFileMode(const QString& path, std::uint32_t mode);

// The permission bits of an open file.
std::uint32_t GetHandleMode(int handle, std::uint32_t& mode);

// Renames from to to in one step, replacing an existing file (or link) of that name; both
// must lie on the same file system. A reader of to sees the old or the new file, never a part.
std::uint32_t ReplaceFile(const QString& from, const QString& to);

// Deletes a file, or a symbolic link itself (not what it points to).
std::uint32_t RemoveFile(const QString& path);

// True when both paths name the same existing file (also through links).
bool IsSameFile(const QString& first, const QString& second);

// Renames a file or folder; a folder may replace an empty one. kErrorNotSameDevice when
// source and target lie on different file systems.
std::uint32_t RenamePath(const QString& from, const QString& to);

// Creates one folder (its parent must exist) with the default permissions.
std::uint32_t CreateFolder(const QString& path);
// Removes a file, a symbolic link (not what it points to) or an empty folder.
std::uint32_t RemovePath(const QString& path);

// The text a symbolic link holds, unresolved, and the creation of such a link.
std::uint32_t ReadSymbolicLink(const QString& path, QString& target);
std::uint32_t CreateSymbolicLink(const QString& target, const QString& linkPath);

// True when another process holds a record lock on the file (what a program that locks
// its data folder through a lock file leaves there while it runs).
bool IsFileLockedByOther(const QString& path);

// Raw file handles. (Names avoid the Windows API macros CreateFile and SetFileAttributes.)
enum class FileOpen { Read, Write, ReadWrite };
struct FileHandleResult {
  int handle = -1;
  std::uint32_t error = 0;
};
// Opens an existing file.
FileHandleResult OpenFile(const QString& path, FileOpen access);
// Opens an existing file for reading by the exact bytes of its path, for names that are
// not valid text.
FileHandleResult OpenFileBytes(const QByteArray& nativePath);
// Creates or truncates a file for reading and writing; permissions from mode (before umask).
FileHandleResult CreateOrTruncateFile(const QString& path, std::uint32_t mode);
// Creates a file for reading and writing: with replace an existing file is truncated,
// without it an existing file is an error. writeThrough lets each write reach the disk
// before it returns.
FileHandleResult CreateFileHandle(const QString& path, bool replace, bool writeThrough, std::uint32_t mode = 0666);
// Tells the system that the file is read or written front to back (more read-ahead).
void AdviseSequential(int handle);
// Both transfer everything they can: done is the count moved before an error or the end.
std::uint32_t ReadFile(int handle, void* buffer, std::int64_t count, std::int64_t& done);
std::uint32_t WriteFile(int handle, const void* buffer, std::int64_t count, std::int64_t& done);
// origin: 0 begin, 1 current, 2 end.
std::uint32_t SeekFile(int handle, std::int64_t offset, int origin, std::int64_t& position);
std::uint32_t FileSize(int handle, std::int64_t& size);
std::uint32_t TruncateFile(int handle, std::int64_t size);
// Copies up to count bytes from source's position to destination's inside the kernel.
// copied is 0 at the source's end, and -1 when the two files cannot be copied that way
// (nothing was copied then).
std::uint32_t CopyFileRange(int source, int destination, std::int64_t count, std::int64_t& copied);
std::uint32_t CloseFile(int handle);
// A second handle of the same open file (same position); each is closed on its own.
FileHandleResult DuplicateHandle(int handle);
// Sets the access and write time of an open file (nullptr leaves a time alone).
std::uint32_t SetHandleTimes(int handle, const std::uint64_t* lastAccessTime, const std::uint64_t* lastWriteTime);

// Files without a name: created in folder for reading and writing, visible to nobody until
// LinkUnnamedFile gives them a name, and gone without a trace when closed before. Not every
// file system has them (kErrorNotSupported then).
FileHandleResult CreateUnnamedFile(const QString& folder, std::uint32_t mode);
// Gives an unnamed file the name path; kErrorFileExists when the name is taken.
std::uint32_t LinkUnnamedFile(int handle, const QString& path);

// A handle of a folder, to open files below it (OpenFileBeneath); closed with CloseFile.
FileHandleResult OpenFolderHandle(const QByteArray& nativePath);
// Opens a file for reading by its path relative to an open folder, where neither "..", nor
// a link, nor an absolute link may lead out of the folder. refused is true when the path
// could only be opened by leaving the folder, or the system cannot resolve paths that way;
// the caller then decides by the resolved path.
FileHandleResult OpenFileBeneath(int folderHandle, const QByteArray& relativePath, bool& refused);

}  // namespace platform
