#pragma once
// The backup engine: finding it, building its command lines, starting and waiting for it,
// and its exit codes.
#include "common/Errors.h"
#include "common/Idle.h"

#include "platform/Processes.h"

#include <QString>
#include <initializer_list>
#include <cstdint>

namespace sl {

class UserMessages;

// A process could not be started; Message() is the system's text for ErrorCode().
class EProcessError : public ECodedError {
public:
  using ECodedError::ECodedError;
};

// An exit status with this bit carries the engine's own exit code in its low eight bits;
// any other non-zero status is a system error code.
inline constexpr std::uint32_t kEngineExitFlag = 0x20000000;

// The engine's settings file name, in the settings folder.
QString EngineIniName();

// Full path of the engine: in the current folder, in the program folder, or as the
// local machine's "Software\Stowline6" value "Program" names it; empty when none exists.
QString GetEngineProgram();

// " /name"
QString OptionText(const QString& name);
// " /name:value", the option quoted as a whole when it contains a blank.
QString OptionValueText(const QString& name, const QString& value);
QString OptionValueText(const QString& name, qint64 value);

// Text for an engine exit code (1..6; anything else is "Unexpected error").
QString EngineErrorText(int code);

// Fills the first "%s" of a translated message pattern (appends the argument after a blank
// when there is none); the argument is never scanned again.
QString FillIn(const QString& pattern, const QString& argument);
// Fills the "%s" places in order (surplus arguments are dropped); no argument is scanned again.
QString FillIn(const QString& pattern, std::initializer_list<QString> arguments);

// Process handle of StartProcess.
using TProcessHandle = qint64;

// Splits commandLine by the Windows argument rules and starts it without a shell, in workDir
// when that is not empty. Throws EProcessError.
TProcessHandle StartProcess(const QString& commandLine, const QString& workDir = QString(),
                            const platform::StartOptions& options = {});

// Waits for the process. timeoutMs 0 waits without limit, polling every 100 ms and calling
// idle in between. Result: 0 success, 258 when the time ran out
// (the process is still running and may be waited for again), the exit code with
// kEngineExitFlag for a non-zero exit code, or a system error code when the exit status
// could not be read (a process ended by a signal gives 1067).
std::uint32_t WaitForProcess(TProcessHandle handle, int timeoutMs, bool getCode, const TIdle& idle = {});

// The status of an ended process as WaitForProcess gives it.
std::uint32_t ExitStatus(const platform::ProcessExit& exit);

// Starts the engine, waits (calling idle while it runs) and reports a failure through messages. Result: 0 success, the
// engine's exit code on an engine error, 7 when it could not be started, 8 when its exit
// status could not be read.
int RunEngine(const QString& commandLine, UserMessages& messages, const TIdle& idle = {});

// Folders from the engine's settings file.
struct TEngineFolders {
  QString JobDir;   // task folder, with trailing "/"
  QString ProtDir;  // log folder, with trailing "/", empty when not set
};

// The default task folder: the documents folder plus "Stowline/".
QString DefaultJobDir();
// Reads "Config" "JobDir" (taken when that folder exists, else DefaultJobDir()) and
// "Config" "ProtDir" from the engine settings file. A missing file gives the defaults.
TEngineFolders ReadEngineFolders(const QString& engineIniFile);
// The log folder: ProtDir when set, else the settings folder, else application data.
QString EngineLogFolder(const TEngineFolders& folders, const QString& settingsFolder);

// For a main window's creation: records the user name, the settings folder, the engine
// settings file in it and the engine's log folder in the program information, and gives
// the engine's folders.
TEngineFolders SetEngineLocations(const QString& settingsFolder);

}  // namespace sl
