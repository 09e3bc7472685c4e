/*
 * Implements the platform's file layer over POSIX and Linux calls. Descriptors serve as int
 * handles, errno is turned into system error codes, and times are converted to and from
 * 100-nanosecond ticks counted from 1601. Mode bits map to attribute flags. Interrupted open, read
 * and write calls are retried. Unnamed O_TMPFILE files get a name through /proc, and openat2 opens
 * files without leaving a given folder.
 */
#include "platform/ErrorCodes.h"
#include "platform/Files.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::int64_t kEpochDifference = 116444736000000000LL;  // 1601 to 1970 in 100 ns
// One tick is 100 ns, so there are 10^7 ticks per second.
constexpr std::int64_t kTicksPerSecond = 10000000LL;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

std::uint32_t LastError() { return SystemErrorFromErrno(errno); }

// The Unix epoch maps to 116444736000000000, and 1 s plus 250 ns adds 10000000 + 2 ticks (below
// 100 ns is truncated). Results earlier than 1601 clamp to 0.
std::uint64_t ToFileTime(std::int64_t seconds, std::int64_t nanoseconds) {
  const std::int64_t ticks = seconds * kTicksPerSecond + nanoseconds / 100 + kEpochDifference;
  return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

// Floor division keeps tv_nsec in range for times before 1970: ticks -1 relative to 1970 give
// seconds -1 and rest 9999999, i.e. tv_nsec 999999900.
timespec ToTimespec(std::uint64_t fileTime) {
  const std::int64_t ticks = static_cast<std::int64_t>(fileTime) - kEpochDifference;
  std::int64_t seconds = ticks / kTicksPerSecond;
  std::int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  timespec result{};
  result.tv_sec = static_cast<time_t>(seconds);
  result.tv_nsec = static_cast<long>(rest * 100);
  return result;
}

}  // namespace

// data is reset first, so a failed call leaves all fields zero. Directories get the directory flag
// and everything else the archive flag. Links are marked as reparse points only when links are not
// followed. A missing owner write bit means read-only.
std::uint32_t QueryFileAttributes(const QString& path, bool followLinks, FileAttributeData& data) {
  data = FileAttributeData();
  struct statx info {};
  const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  if (statx(AT_FDCWD, Native(path).constData(), flags, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) return LastError();
  const mode_t mode = info.stx_mode;
  if (S_ISDIR(mode))
    data.attributes |= kFileAttributeDirectory;
  else
    data.attributes |= kFileAttributeArchive;  // no file system here clears it
  if (S_ISLNK(mode)) data.attributes |= kFileAttributeReparsePoint;
  if (!(mode & S_IWUSR)) data.attributes |= kFileAttributeReadOnly;
  // The name is what follows the last slash, or the whole path when there is none; ".cache" is
  // hidden, while "." and ".." are not.
  const qsizetype slash = path.lastIndexOf(u'/');
  const QStringView name = QStringView(path).mid(slash + 1);
  if (name.startsWith(u'.') && name != u"." && name != u"..") data.attributes |= kFileAttributeHidden;

  data.lastWriteTime = ToFileTime(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  data.lastAccessTime = ToFileTime(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
  // Without a birth time the write time is the best guess for the creation time.
  data.creationTime =
      (info.stx_mask & STATX_BTIME) ? ToFileTime(info.stx_btime.tv_sec, info.stx_btime.tv_nsec) : data.lastWriteTime;
  // Folders always report size 0.
  data.size = S_ISDIR(mode) ? 0 : static_cast<std::int64_t>(info.stx_size);
  return kErrorSuccess;
}

// creationTime is not used, since utimensat sets only access and modification times. A null
// pointer becomes UTIME_OMIT, which leaves that time as it is.
std::uint32_t SetFileTimes(const QString& path, const std::uint64_t* creationTime, const std::uint64_t* lastAccessTime,
                           const std::uint64_t* lastWriteTime, bool followLinks) {
  timespec times[2];
  times[0] = lastAccessTime ? ToTimespec(*lastAccessTime) : timespec{0, UTIME_OMIT};
  times[1] = lastWriteTime ? ToTimespec(*lastWriteTime) : timespec{0, UTIME_OMIT};
  const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  if (utimensat(AT_FDCWD, Native(path).constData(), times, flags) != 0) return LastError();
  return kErrorSuccess;
}

// Only the read-only flag is looked at. Setting it removes every write bit, e.g. 0664 becomes
// 0444. Clearing it adds only the owner write bit, so 0444 becomes 0644. stat and chmod follow
// links, so a link's target is changed.
std::uint32_t ApplyFileAttributes(const QString& path, std::uint32_t attributes) {
  struct stat info {};
  const QByteArray native = Native(path);
  if (stat(native.constData(), &info) != 0) return LastError();
  mode_t mode = info.st_mode & 07777;
  if (attributes & kFileAttributeReadOnly)
    mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  else
    mode |= S_IWUSR;
  if (chmod(native.constData(), mode) != 0) return LastError();
  return kErrorSuccess;
}

// 07777 keeps the permission bits plus setuid, setgid and sticky, dropping the file type; mode is
// 0 on failure.
std::uint32_t GetFileMode(const QString& path, std::uint32_t& mode) {
  struct stat info {};
  mode = 0;
  if (stat(Native(path).constData(), &info) != 0) return LastError();
  mode = info.st_mode & 07777;
  return kErrorSuccess;
}

std::uint32_t SetFileMode(const QString& path, std::uint32_t mode) {
  if (chmod(Native(path).constData(), static_cast<mode_t>(mode & 07777)) != 0) return LastError();
  return kErrorSuccess;
}

std::uint32_t GetHandleMode(int handle, std::uint32_t& mode) {
  struct stat info {};
  mode = 0;
  if (fstat(handle, &info) != 0) return LastError();
  mode = info.st_mode & 07777;
  return kErrorSuccess;
}

// rename replaces an existing destination in one step but fails with EXDEV across file systems.
std::uint32_t ReplaceFile(const QString& from, const QString& to) {
  if (::rename(Native(from).constData(), Native(to).constData()) != 0) return LastError();
  return kErrorSuccess;
}

std::uint32_t RemoveFile(const QString& path) {
  if (::unlink(Native(path).constData()) != 0) return LastError();
  return kErrorSuccess;
}

// Same device and inode means the same file. stat follows links, so a link matches its target, and
// any stat failure gives false.
bool IsSameFile(const QString& first, const QString& second) {
  struct stat a {
  }, b{};
  if (stat(Native(first).constData(), &a) != 0 || stat(Native(second).constData(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::uint32_t RenamePath(const QString& from, const QString& to) {
  if (::rename(Native(from).constData(), Native(to).constData()) != 0) return LastError();
  return kErrorSuccess;
}

// The process umask narrows 0777.
std::uint32_t CreateFolder(const QString& path) {
  if (::mkdir(Native(path).constData(), 0777) != 0) return LastError();
  return kErrorSuccess;
}

// unlink is tried first. The saved unlink error is returned unless lstat confirms a real folder
// (not a link to one). rmdir then removes only an empty folder.
std::uint32_t RemovePath(const QString& path) {
  const QByteArray native = Native(path);
  if (::unlink(native.constData()) == 0) return kErrorSuccess;
  // Folders answer EISDIR here (EPERM on some systems).
  if (errno != EISDIR && errno != EPERM) return LastError();
  const int unlinkError = errno;
  struct stat info {};
  if (lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) return SystemErrorFromErrno(unlinkError);
  if (::rmdir(native.constData()) != 0) return LastError();
  return kErrorSuccess;
}

// readlink neither terminates the buffer nor reports truncation, so a result that fills the buffer
// may be cut off. The buffer then doubles (256, 512, ...) until the length is smaller than the
// buffer.
std::uint32_t ReadSymbolicLink(const QString& path, QString& target) {
  target.clear();
  QByteArray buffer(256, Qt::Uninitialized);
  for (;;) {
    const ssize_t length = ::readlink(Native(path).constData(), buffer.data(), static_cast<size_t>(buffer.size()));
    if (length < 0) return LastError();
    if (length < buffer.size()) {
      target = QFile::decodeName(buffer.left(length));
      return kErrorSuccess;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// The target is stored as given and may not exist.
std::uint32_t CreateSymbolicLink(const QString& target, const QString& linkPath) {
  if (::symlink(Native(target).constData(), Native(linkPath).constData()) != 0) return LastError();
  return kErrorSuccess;
}

// Only POSIX record locks are seen, and locks of this process never conflict with its own probe. A
// file that cannot be opened counts as not locked.
bool IsFileLockedByOther(const QString& path) {
  const int handle = ::open(Native(path).constData(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;  // any lock of another process conflicts with a write lock
  probe.l_whence = SEEK_SET;
  probe.l_start = 0;
  probe.l_len = 0;
  const bool locked = ::fcntl(handle, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(handle);
  return locked;
}

// There is no O_CREAT, so a missing file fails with its error.
FileHandleResult OpenFile(const QString& path, FileOpen access) {
  int flags = O_CLOEXEC;
  switch (access) {
    case FileOpen::Read: flags |= O_RDONLY; break;
    case FileOpen::Write: flags |= O_WRONLY; break;
    case FileOpen::ReadWrite: flags |= O_RDWR; break;
  }
  FileHandleResult result;
  do result.handle = ::open(Native(path).constData(), flags);
  while (result.handle < 0 && errno == EINTR);
  if (result.handle < 0) result.error = LastError();
  return result;
}

FileHandleResult OpenFileBytes(const QByteArray& nativePath) {
  FileHandleResult result;
  do result.handle = ::open(nativePath.constData(), O_CLOEXEC | O_RDONLY);
  while (result.handle < 0 && errno == EINTR);
  if (result.handle < 0) result.error = LastError();
  return result;
}

FileHandleResult CreateOrTruncateFile(const QString& path, std::uint32_t mode) {
  return CreateFileHandle(path, true, false, mode);
}

// With replace, an existing file is truncated; without it, O_EXCL makes an existing file an error.
// mode, narrowed by the umask, applies only when the file is created. writeThrough adds O_DSYNC,
// so each write waits for its data to reach storage.
FileHandleResult CreateFileHandle(const QString& path, bool replace, bool writeThrough, std::uint32_t mode) {
  int flags = O_CLOEXEC | O_RDWR | O_CREAT | (replace ? O_TRUNC : O_EXCL);
  if (writeThrough) flags |= O_DSYNC;
  FileHandleResult result;
  do result.handle = ::open(Native(path).constData(), flags, static_cast<mode_t>(mode));
  while (result.handle < 0 && errno == EINTR);
  if (result.handle < 0) result.error = LastError();
  return result;
}

// Only a hint to the kernel; its result is ignored.
void AdviseSequential(int handle) { posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL); }

// One read per call: done may be less than count, and 0 at end of file. A count of 0 or less
// returns at once.
std::uint32_t ReadFile(int handle, void* buffer, std::int64_t count, std::int64_t& done) {
  done = 0;
  if (count <= 0) return kErrorSuccess;
  for (;;) {
    const ssize_t got = ::read(handle, buffer, static_cast<size_t>(count));
    if (got >= 0) {
      done = got;
      return kErrorSuccess;
    }
    if (errno != EINTR) return LastError();
  }
}

// Short writes are continued until count bytes are written. A write that stores nothing is
// reported as a full disk, and done then holds the bytes written so far.
std::uint32_t WriteFile(int handle, const void* buffer, std::int64_t count, std::int64_t& done) {
  done = 0;
  const char* bytes = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t put = ::write(handle, bytes + done, static_cast<size_t>(count - done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (put == 0) return kErrorDiskFull;
    done += put;
  }
  return kErrorSuccess;
}

// origin 1 is the current position, 2 the end, and any other value the start.
std::uint32_t SeekFile(int handle, std::int64_t offset, int origin, std::int64_t& position) {
  const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
  const off_t result = ::lseek(handle, static_cast<off_t>(offset), whence);
  if (result < 0) {
    position = -1;
    return LastError();
  }
  position = result;
  return kErrorSuccess;
}

std::uint32_t FileSize(int handle, std::int64_t& size) {
  struct stat info {};
  size = 0;
  if (fstat(handle, &info) != 0) return LastError();
  size = info.st_size;
  return kErrorSuccess;
}

std::uint32_t TruncateFile(int handle, std::int64_t size) {
  if (ftruncate(handle, static_cast<off_t>(size)) != 0) return LastError();
  return kErrorSuccess;
}

// Both file offsets are used and advanced. copied -1 together with success means the kernel cannot
// copy between these descriptors (other file systems, unsupported types or no system call). copied
// 0 means the source is at its end.
std::uint32_t CopyFileRange(int source, int destination, std::int64_t count, std::int64_t& copied) {
  for (;;) {
    const ssize_t done = ::copy_file_range(source, nullptr, destination, nullptr, static_cast<size_t>(count), 0);
    if (done >= 0) {
      copied = done;
      return kErrorSuccess;
    }
    switch (errno) {
      case EINTR: continue;
      case EXDEV:
      case EINVAL:
      case ENOSYS:
      case EOPNOTSUPP:
      case EBADF: copied = -1; return kErrorSuccess;
      default: copied = 0; return LastError();
    }
  }
}

// A negative handle is refused without calling close. EINTR counts as success, because the
// descriptor is already released.
std::uint32_t CloseFile(int handle) {
  if (handle < 0) return kErrorInvalidHandle;
  // Linux releases the descriptor even when close reports an error; never retry.
  if (::close(handle) != 0 && errno != EINTR) return LastError();
  return kErrorSuccess;
}

// The duplicate gets the lowest free number and is marked close-on-exec.
FileHandleResult DuplicateHandle(int handle) {
  FileHandleResult result;
  result.handle = ::fcntl(handle, F_DUPFD_CLOEXEC, 0);
  if (result.handle < 0) result.error = LastError();
  return result;
}

std::uint32_t SetHandleTimes(int handle, const std::uint64_t* lastAccessTime, const std::uint64_t* lastWriteTime) {
  timespec times[2];
  times[0] = lastAccessTime ? ToTimespec(*lastAccessTime) : timespec{0, UTIME_OMIT};
  times[1] = lastWriteTime ? ToTimespec(*lastWriteTime) : timespec{0, UTIME_OMIT};
  if (::futimens(handle, times) != 0) return LastError();
  return kErrorSuccess;
}

namespace {

// Naming an unnamed file goes through its entry in /proc; without /proc the file could be
// written but never named.
bool ProcFdAvailable() {
  // Checked once per process and cached.
  static const bool available = ::access("/proc/self/fd", X_OK) == 0;
  return available;
}

}  // namespace

// The file has no name in folder until LinkUnnamedFile gives it one. The listed errors become
// kErrorNotSupported so that callers can tell that unnamed files are unavailable from a real
// failure.
FileHandleResult CreateUnnamedFile(const QString& folder, std::uint32_t mode) {
  FileHandleResult result;
  if (!ProcFdAvailable()) {
    result.error = kErrorNotSupported;
    return result;
  }
  do result.handle = ::open(Native(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, static_cast<mode_t>(mode));
  while (result.handle < 0 && errno == EINTR);
  if (result.handle >= 0) return result;
  // Kernels and file systems without unnamed files answer with one of these.
  result.error = errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? kErrorNotSupported : LastError();
  return result;
}

// linkat with AT_SYMLINK_FOLLOW through /proc/self/fd/N links the open file itself. An existing
// path makes it fail with its error.
std::uint32_t LinkUnnamedFile(int handle, const QString& path) {
  const QByteArray self = "/proc/self/fd/" + QByteArray::number(handle);
  if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, Native(path).constData(), AT_SYMLINK_FOLLOW) == 0)
    return kErrorSuccess;
  return LastError();
}

// An O_PATH handle cannot read; it only serves as the base for OpenFileBeneath.
FileHandleResult OpenFolderHandle(const QByteArray& nativePath) {
  FileHandleResult result;
  do result.handle = ::open(nativePath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  while (result.handle < 0 && errno == EINTR);
  if (result.handle < 0) result.error = LastError();
  return result;
}

// RESOLVE_BENEATH refuses absolute paths and any ".." or link that leaves the folder, and
// RESOLVE_NO_MAGICLINKS refuses /proc-style links. refused is also set for ENOSYS (no openat2) and
// EAGAIN, so every refusal reason is reported the same way, with the error code kept alongside.
FileHandleResult OpenFileBeneath(int folderHandle, const QByteArray& relativePath, bool& refused) {
  refused = false;
  open_how how{};
  how.flags = O_RDONLY | O_CLOEXEC;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  FileHandleResult result;
  do result.handle = int(::syscall(SYS_openat2, folderHandle, relativePath.constData(), &how, sizeof how));
  while (result.handle < 0 && errno == EINTR);
  if (result.handle >= 0) return result;
  // EXDEV: the path leaves the folder (or is an absolute link that may lead back into it).
  refused = errno == EXDEV || errno == ELOOP || errno == ENOSYS || errno == EPERM || errno == EAGAIN;
  result.error = LastError();
  return result;
}

}  // namespace platform
