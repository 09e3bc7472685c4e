/*
 * Turns numeric system and task-scheduler result codes into translated texts for the user.
 * KnownMessage is the single lookup. It first matches the platform's error constants, then unwraps
 * codes of the 0x8007xxxx form to their low 16 bits and looks those up again, and finally tries
 * the scheduler's own results. The three public functions differ only in what they make of that
 * lookup. One returns the bare text, empty when the code is unknown. One returns the text or an
 * "Error code = 0x…" fallback. One returns the text followed by the hex code in parentheses.
 */
#include "common/SystemErrors.h"

#include "common/Translation.h"

namespace sl {

namespace {

// The task scheduler's own results (the scheduler layer keeps them as its codes).
QString SchedulerMessage(std::uint32_t code) {
  // Both the informational and the failure results of the scheduler are listed. An unlisted code
  // gives an empty text, so callers fall back to the hex form.
  switch (code) {
    case 0x00041300u: return UnitsTr("The task is ready to run at its next scheduled time.");
    case 0x00041301u: return UnitsTr("The task is currently running.");
    case 0x00041302u: return UnitsTr("The task will not run at the scheduled times because it has been disabled.");
    case 0x00041303u: return UnitsTr("The task has not yet run.");
    case 0x00041304u: return UnitsTr("There are no more runs scheduled for this task.");
    case 0x00041306u: return UnitsTr("The last run of the task was terminated by the user.");
    case 0x00041325u: return UnitsTr("The Task Scheduler service has asked the task to run.");
    case 0x8004130Bu: return UnitsTr("There is no running instance of the task.");
    case 0x80041315u: return UnitsTr("The Task Scheduler service is not running.");
    case 0x80041318u: return UnitsTr("The task XML contains a value which is incorrectly formatted or out of range.");
    case 0x8004131Au: return UnitsTr("The task XML is malformed.");
    case 0x8004131Fu: return UnitsTr("An instance of this task is already running.");
    case 0x80041326u: return UnitsTr("The task is disabled.");
    case 0x80041328u: return UnitsTr("The task settings do not allow the task to start on demand.");
    default: return QString();
  }
}

// The system's text, empty when it has none.
QString KnownMessage(std::uint32_t code) {
  using namespace platform;
  // Every text goes through UnitsTr, so it appears in the user's language. Codes not listed leave
  // the switch and reach the two fallbacks below.
  switch (code) {
    case kErrorSuccess: return UnitsTr("The operation completed successfully.");
    case kErrorInvalidFunction: return UnitsTr("Incorrect function.");
    case kErrorFileNotFound: return UnitsTr("The system cannot find the file specified.");
    case kErrorPathNotFound: return UnitsTr("The system cannot find the path specified.");
    case kErrorTooManyOpenFiles: return UnitsTr("The system cannot open the file.");
    case kErrorAccessDenied: return UnitsTr("Access is denied.");
    case kErrorInvalidHandle: return UnitsTr("The handle is invalid.");
    case kErrorNotEnoughMemory: return UnitsTr("Not enough memory resources are available to process this command.");
    case kErrorNotReady: return UnitsTr("The device is not ready.");
    case kErrorWriteFault: return UnitsTr("The system cannot write to the specified device.");
    case kErrorReadFault: return UnitsTr("The system cannot read from the specified device.");
    case kErrorGenFailure: return UnitsTr("A device attached to the system is not functioning.");
    case kErrorSharingViolation:
      return UnitsTr("The process cannot access the file because it is being used by another process.");
    case kErrorLockViolation:
      return UnitsTr("The process cannot access the file because another process has locked a portion of the file.");
    case kErrorHandleEof: return UnitsTr("Reached the end of the file.");
    case kErrorNotSupported: return UnitsTr("The request is not supported.");
    case kErrorFileExists: return UnitsTr("The file exists.");
    case kErrorInvalidParameter: return UnitsTr("The parameter is incorrect.");
    case kErrorBrokenPipe: return UnitsTr("The pipe has been ended.");
    case kErrorOpenFailed: return UnitsTr("The system cannot open the device or file specified.");
    case kErrorBufferOverflow: return UnitsTr("The file name is too long.");
    case kErrorDiskFull: return UnitsTr("There is not enough space on the disk.");
    case kErrorInvalidName: return UnitsTr("The filename, directory name, or volume label syntax is incorrect.");
    case kErrorDirNotEmpty: return UnitsTr("The directory is not empty.");
    case kErrorBusy: return UnitsTr("The requested resource is in use.");
    case kErrorAlreadyExists: return UnitsTr("Cannot create a file when that file already exists.");
    case kErrorFilenameExcedRange: return UnitsTr("The filename or extension is too long.");
    case kErrorWaitTimeout: return UnitsTr("The wait operation timed out.");
    case kErrorDirectory: return UnitsTr("The directory name is invalid.");
    case kErrorOperationAborted:
      return UnitsTr("The I/O operation has been aborted because of either a thread exit or an application request.");
    case kErrorProcessAborted: return UnitsTr("The process terminated unexpectedly.");
    case kErrorIoDevice: return UnitsTr("The request could not be performed because of an I/O device error.");
    case kErrorNotFound: return UnitsTr("Element not found.");
    case kErrorCancelled: return UnitsTr("The operation was canceled by the user.");
    case kErrorDiskQuotaExceeded: return UnitsTr("Disk quota exceeded.");
    case kErrorLogonFailure: return UnitsTr("The user name or password is incorrect.");
    case kErrorTimeout: return UnitsTr("This operation returned because the timeout period expired.");
    case kErrorNotSameDevice: return UnitsTr("The system cannot move the file to a different disk drive.");
    case kErrorFileTooLarge: return UnitsTr("The file size exceeds the limit allowed and cannot be saved.");
    case kErrorCantResolveFilename: return UnitsTr("The name of the file cannot be resolved by the system.");
    default: break;
  }
  // System codes wrapped as results (0x8007xxxx), and the scheduler's results.
  if ((code & 0xFFFF0000u) == 0x80070000u && (code & 0xFFFFu) != 0) return KnownMessage(code & 0xFFFFu);
  // Reached for a code that is neither listed nor wrapped, and for 0x80070000, whose zero low part
  // is not unwrapped. The recursive call also ends here when the low 16 bits match no constant.
  // That low value lies below every scheduler code, so the result is then empty and the recursion
  // never goes deeper than one level.
  return SchedulerMessage(code);
}

// Always "0x" followed by eight zero-padded lower-case hex digits: code 0x41301 gives "0x00041301"
// and 0x8004131A gives "0x8004131a".
QString Hex(std::uint32_t code) { return QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0')); }

}  // namespace

// Empty for an unknown code, so the caller chooses its own fallback.
QString KnownSystemErrorMessage(std::uint32_t code) { return KnownMessage(code); }

// A known code gives only its text, without the number. An unknown one reads, for example, "Error
// code = 0x80041399", with "Error code" translated.
QString SystemErrorMessage(std::uint32_t code) {
  const QString message = KnownMessage(code);
  return message.isEmpty() ? UnitsTr("Error code") + QStringLiteral(" = ") + Hex(code) : message;
}

// A known code keeps its number after the text: 0x80041315 gives "The Task Scheduler service is
// not running. (0x80041315)". An unknown code gives the same fallback as SystemErrorMessage.
QString SystemErrorText(std::uint32_t code) {
  const QString message = KnownMessage(code);
  if (message.isEmpty()) return UnitsTr("Error code") + QStringLiteral(" = ") + Hex(code);
  return message + QStringLiteral(" (") + Hex(code) + u')';
}

}  // namespace sl
