#pragma once
// The Windows error codes the programs use stay the project's error codes on every
// platform; errno values are mapped onto them.
#include <cstdint>

namespace platform {

enum SystemError : std::uint32_t {
  kErrorSuccess = 0,
  kErrorInvalidFunction = 1,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorNotEnoughMemory = 8,
  kErrorNotReady = 21,
  kErrorWriteFault = 29,
  kErrorReadFault = 30,
  kErrorGenFailure = 31,
  kErrorSharingViolation = 32,
  kErrorLockViolation = 33,
  kErrorHandleEof = 38,
  kErrorNotSupported = 50,
  kErrorFileExists = 80,
  kErrorInvalidParameter = 87,
  kErrorBrokenPipe = 109,
  kErrorOpenFailed = 110,
  kErrorBufferOverflow = 111,
  kErrorDiskFull = 112,
  kErrorInvalidName = 123,
  kErrorDirNotEmpty = 145,
  kErrorBusy = 170,
  kErrorAlreadyExists = 183,
  kErrorFilenameExcedRange = 206,
  kErrorWaitTimeout = 258,
  kErrorDirectory = 267,
  kErrorOperationAborted = 995,
  kErrorIoDevice = 1117,
  kErrorProcessAborted = 1067,
  kErrorNotFound = 1168,
  kErrorCancelled = 1223,
  kErrorLogonFailure = 1326,
  kErrorDiskQuotaExceeded = 1295,
  kErrorTimeout = 1460,
  kErrorNotSameDevice = 17,
  kErrorFileTooLarge = 223,
  kErrorCantResolveFilename = 1921,
};

// Maps an errno value onto the project's code (unknown values give kErrorGenFailure).
std::uint32_t SystemErrorFromErrno(int errnoValue);

}  // namespace platform
