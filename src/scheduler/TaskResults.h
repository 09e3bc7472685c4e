#pragma once
// Result codes of the scheduler layer: the task scheduler's own HRESULTs, so that callers
// and stored run results mean what they mean on Windows. Texts: sl::SystemErrorText.
#include "common/Errors.h"

#include <QString>
#include <cstdint>

namespace sl {

using TaskResult = std::int32_t;

constexpr TaskResult TaskCode(std::uint32_t code) { return static_cast<TaskResult>(code); }
// A system error code (platform/ErrorCodes.h) as a result: 0x8007xxxx.
constexpr TaskResult TaskResultFromWin32(std::uint32_t code) {
  return code == 0 ? 0 : static_cast<TaskResult>(0x80070000u | (code & 0xFFFFu));
}

// Informational states of a task's last run.
inline constexpr TaskResult kTaskReady = TaskCode(0x00041300u);
inline constexpr TaskResult kTaskRunning = TaskCode(0x00041301u);
inline constexpr TaskResult kTaskDisabled = TaskCode(0x00041302u);
inline constexpr TaskResult kTaskHasNotRun = TaskCode(0x00041303u);
inline constexpr TaskResult kTaskNoMoreRuns = TaskCode(0x00041304u);
inline constexpr TaskResult kTaskTerminated = TaskCode(0x00041306u);
inline constexpr TaskResult kTaskQueued = TaskCode(0x00041325u);

// Failures.
inline constexpr TaskResult kTaskNotRunning = TaskCode(0x8004130Bu);
inline constexpr TaskResult kTaskServiceNotRunning = TaskCode(0x80041315u);
inline constexpr TaskResult kTaskMalformedXml = TaskCode(0x8004131Au);
inline constexpr TaskResult kTaskInvalidValue = TaskCode(0x80041318u);
inline constexpr TaskResult kTaskAlreadyRunning = TaskCode(0x8004131Fu);
inline constexpr TaskResult kTaskIsDisabled = TaskCode(0x80041326u);
inline constexpr TaskResult kTaskNoDemandStart = TaskCode(0x80041328u);
inline constexpr TaskResult kTaskNoTaskScheduler2 = TaskCode(0xA0001322u);

inline constexpr TaskResult kResultFileNotFound = TaskCode(0x80070002u);
inline constexpr TaskResult kResultAccessDenied = TaskCode(0x80070005u);
inline constexpr TaskResult kResultNotSupported = TaskCode(0x80070032u);
inline constexpr TaskResult kResultInvalidParameter = TaskCode(0x80070057u);
inline constexpr TaskResult kResultInvalidName = TaskCode(0x8007007Bu);
inline constexpr TaskResult kResultDirNotEmpty = TaskCode(0x80070091u);
inline constexpr TaskResult kResultAlreadyExists = TaskCode(0x800700B7u);
inline constexpr TaskResult kResultProcessAborted = TaskCode(0x8007042Bu);
inline constexpr TaskResult kResultLogonFailure = TaskCode(0x8007052Eu);

// A failed scheduler call: the code and the system's message (or a more precise one).
class ETaskSchedulerError : public ESlError {
public:
  ETaskSchedulerError(TaskResult code, const QString& message) : ESlError(message), m_code(code) {}
  explicit ETaskSchedulerError(TaskResult code);
  TaskResult ErrorCode() const { return m_code; }

private:
  TaskResult m_code;
};

}  // namespace sl
