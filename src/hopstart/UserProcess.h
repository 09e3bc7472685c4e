#pragma once
// Engine runs as another account, and the results and texts they end with.
#include "common/Idle.h"
#include "engine/Engine.h"

#include <QString>
#include <cstdint>

namespace hopstart {

// Results of one engine run besides 0 and the engine's own code (1..255).
constexpr int kResultRunning = -1;    // only while polling
constexpr int kResultNotStarted = 7;  // the engine could not be started
constexpr int kResultUnreadable = 8;  // its exit status could not be read

struct TEngineResult {
  int Result = 0;
  QString ErrorText;  // empty for 0 and while running
};

// Starts a command line as the account of a group's user field ("DOMAIN\user" or "user"),
// in the account's home folder. Raises sl::EProcessError with the system's text and code.
sl::TProcessHandle StartProcessAsUser(const QString& userField, const QString& password, const QString& commandLine);

// Result and text of an ended process's status (as sl::WaitForProcess gives it).
TEngineResult ResultOfStatus(std::uint32_t status);
// "Error on starting Stowline: %s".
TEngineResult StartFailure(const sl::EProcessError& error);

// Starts as the user and waits without limit, calling idle between looks.
TEngineResult RunAsUser(const QString& userField, const QString& password, const QString& commandLine,
                        const sl::TIdle& idle);

// Looks at a started process for 100 ms: kResultRunning while it runs.
TEngineResult PollProcess(sl::TProcessHandle handle);

}  // namespace hopstart
