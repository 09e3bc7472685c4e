/*
 * Translates errno values into the project's Windows-style codes, so POSIX callers report the same
 * codes as other platforms.
 */
#include "platform/ErrorCodes.h"

#include <cerrno>

namespace platform {

// Several errno values can share one code, as EACCES, EPERM and EROFS do. Any value not listed,
// for example EAGAIN, becomes kErrorGenFailure.
std::uint32_t SystemErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    // Zero stays success, so errno can be passed on unchanged after a call that did not fail.
    case 0: return kErrorSuccess;
    case ENOENT: return kErrorFileNotFound;
    case ENOTDIR: return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kErrorAccessDenied;
    case EMFILE:
    case ENFILE: return kErrorTooManyOpenFiles;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    // A missing device or medium counts as a drive that is not ready.
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kErrorNotReady;
    case EBUSY:
    case ETXTBSY: return kErrorSharingViolation;
    case EEXIST: return kErrorFileExists;
    case EINVAL: return kErrorInvalidParameter;
    case EPIPE: return kErrorBrokenPipe;
    case ENOSPC: return kErrorDiskFull;
    case EDQUOT: return kErrorDiskQuotaExceeded;
    case ENAMETOOLONG: return kErrorFilenameExcedRange;
    case EISDIR: return kErrorDirectory;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case ETIMEDOUT: return kErrorTimeout;
    case ECANCELED: return kErrorOperationAborted;
    case EIO: return kErrorIoDevice;
    case ENOTSUP: return kErrorNotSupported;
    case EILSEQ: return kErrorInvalidName;
    case EFBIG: return kErrorFileTooLarge;
    case EXDEV: return kErrorNotSameDevice;
    case ELOOP: return kErrorCantResolveFilename;
    default: return kErrorGenFailure;
  }
}

}  // namespace platform
