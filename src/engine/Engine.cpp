/*
 * Locates the engine executable, builds its option text, starts it through the platform process
 * layer and turns its exit into one status word. RunEngine maps that status to a user message and
 * a small result code. A status is 0, a system error code, or the engine's exit code marked with
 * kEngineExitFlag. ExitStatus builds it for WaitForProcess and for TProcessWatcher alike.
 * SetEngineLocations stores the settings path, the engine settings file and the log folder in the
 * shared program information, where later log lookups read them.
 */
#include "engine/Engine.h"

#include "common/CommandLine.h"
#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "platform/ErrorCodes.h"
#include "platform/Names.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFileInfo>

namespace sl {
namespace {

// Each Wait in an unlimited wait blocks at most this long, so idle runs roughly ten times a
// second.
constexpr int kPollIntervalMs = 100;
// Both result codes lie outside the engine's own codes 1 to 6.
constexpr int kEngineNotStarted = 7;
constexpr int kEngineStatusUnreadable = 8;

}  // namespace

// Example: "Failed: %s!" with "x" gives "Failed: x!", while "Done" with "x" gives "Done x". An
// argument that contains "%s" is pasted in as it is.
QString FillIn(const QString& pattern, const QString& argument) {
  const qsizetype at = pattern.indexOf(QStringLiteral("%s"));
  if (at < 0) return pattern + u' ' + argument;
  return pattern.left(at) + argument + pattern.mid(at + 2);
}

// The search restarts after the pattern's own "%s", never inside inserted text. Example: "%s to
// %s" with {"a"} gives "a to %s", because an unfilled place stays as it is.
QString FillIn(const QString& pattern, std::initializer_list<QString> arguments) {
  QString result;
  qsizetype from = 0;
  for (const QString& argument : arguments) {
    const qsizetype at = pattern.indexOf(QStringLiteral("%s"), from);
    if (at < 0) break;
    result += pattern.mid(from, at - from) + argument;
    from = at + 2;
  }
  return result + pattern.mid(from);
}

QString EngineIniName() { return QStringLiteral("Stowline.ini"); }

QString GetEngineProgram() {
  const QString name = platform::EngineExecutableName();
  // A relative name would be looked up in PATH when started, so the current folder's copy
  // is returned with its full path.
  const QString inCurrent = QDir::current().absoluteFilePath(name);
  if (QFileInfo(inCurrent).isFile()) return inCurrent;
  // An empty PrgPath would make this the bare relative name again, which the check below rejects.
  const QString beside = PrgPath() + name;
  if (!PrgPath().isEmpty() && QFileInfo(beside).isFile()) return beside;
  // A missing value becomes empty and so falls through to the empty result.
  const QString registered = platform::registry()
                                 .ReadString(platform::RegistryHive::LocalMachine,
                                             QStringLiteral("Software\\Stowline6"), QStringLiteral("Program"))
                                 .value_or(QString())
                                 .trimmed();
  if (!registered.isEmpty() && QFileInfo(registered).isFile()) return registered;
  return QString();
}

QString OptionText(const QString& name) { return QStringLiteral(" /") + name; }

// Example: "dest" with "C:/My Files" gives a blank and then "/dest:C:/My Files" as one quoted
// argument.
QString OptionValueText(const QString& name, const QString& value) {
  return u' ' + QuoteIfBlank(u'/' + name + u':' + value);
}

QString OptionValueText(const QString& name, qint64 value) { return OptionValueText(name, QString::number(value)); }

QString EngineErrorText(int code) {
  switch (code) {
    case 1: return UnitsTr("Task not found");
    case 2: return UnitsTr("Destination path not found");
    case 3: return UnitsTr("Source directory not found");
    case 4: return UnitsTr("Errors during backup");
    case 5: return UnitsTr("The backup was aborted by the user or due to an error");
    case 6: return UnitsTr("Invalid task configuration");
    default: return UnitsTr("Unexpected error");
  }
}

// A non-zero start error is thrown with the system's text. Otherwise the pid serves as the handle.
TProcessHandle StartProcess(const QString& commandLine, const QString& workDir, const platform::StartOptions& options) {
  const QStringList arguments = SplitCommandLine(commandLine);
  const platform::ProcessStart started = platform::processes().Start(arguments, workDir, options);
  if (started.error != 0) throw EProcessError(SystemErrorText(started.error), started.error);
  return started.pid;
}

std::uint32_t WaitForProcess(TProcessHandle handle, int timeoutMs, bool getCode, const TIdle& idle) {
  platform::Processes& processes = platform::processes();
  platform::ProcessExit exit;
  if (timeoutMs <= 0) {
    for (;;) {
      exit = processes.Wait(handle, kPollIntervalMs);
      if (exit.ended) break;
      CallIdle(idle);
    }
  } else {
    exit = processes.Wait(handle, timeoutMs);
    // A process still running has no exit code yet; reading one would report a false
    // engine error, so the timeout stands whatever getCode asks.
    if (!exit.ended) return platform::kErrorWaitTimeout;
  }
  return ExitStatus(exit);
}

// A read error wins over the exit code. Example: exit code 4 gives 0x20000004.
std::uint32_t ExitStatus(const platform::ProcessExit& exit) {
  if (exit.error != 0) return exit.error;
  if (exit.exitCode != 0) return exit.exitCode | kEngineExitFlag;
  return 0;
}

int RunEngine(const QString& commandLine, UserMessages& messages, const TIdle& idle) {
  std::uint32_t status = 0;
  try {
    // A timeout of 0 makes WaitForProcess poll until the engine ends, calling idle between polls.
    status = WaitForProcess(StartProcess(commandLine), 0, true, idle);
  } catch (const EProcessError& error) {
    messages.ErrorMsg(FillIn(UnitsTr("Error on starting Stowline: %s"), error.Message()));
    return kEngineNotStarted;
  }
  if (status == 0) return 0;
  if (status & kEngineExitFlag) {
    // Example: 0x20000004 gives 4, which is reported as "Errors during backup" and returned.
    const int code = static_cast<int>(status & 0xFF);
    messages.ErrorMsg(FillIn(UnitsTr("Error reported by Stowline: %s"), EngineErrorText(code) + u'!'));
    return code;
  }
  // Without the flag, the status is a system error code from starting or reading the exit.
  messages.ErrorMsg(FillIn(UnitsTr("Error on executing Stowline: %s"), SystemErrorText(status)));
  return kEngineStatusUnreadable;
}

QString DefaultJobDir() { return IncludeTrailingDelimiter(GetDocumentsPath()) + QStringLiteral("Stowline/"); }

TEngineFolders ReadEngineFolders(const QString& engineIniFile) {
  TEngineFolders folders;
  folders.JobDir = DefaultJobDir();
  // An empty name skips the file and gives only the default JobDir.
  if (engineIniFile.isEmpty()) return folders;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(engineIniFile);
  const QString jobDir = ini.ReadString(QStringLiteral("Config"), QStringLiteral("JobDir")).trimmed();
  // A JobDir that is not an existing folder keeps the default. ProtDir below is taken without any
  // existence check.
  if (!jobDir.isEmpty() && QFileInfo(jobDir).isDir()) folders.JobDir = IncludeTrailingDelimiter(jobDir);
  folders.ProtDir =
      IncludeTrailingDelimiter(ini.ReadString(QStringLiteral("Config"), QStringLiteral("ProtDir")).trimmed());
  return folders;
}

QString EngineLogFolder(const TEngineFolders& folders, const QString& settingsFolder) {
  if (!folders.ProtDir.isEmpty()) return folders.ProtDir;
  if (!settingsFolder.isEmpty()) return IncludeTrailingDelimiter(settingsFolder);
  return IncludeTrailingDelimiter(GetAppDataPath());
}

// SettingsPath must be set before EngineIniFile, which is built from it.
TEngineFolders SetEngineLocations(const QString& settingsFolder) {
  TProgramInfo& info = ProgramInfoForUpdate();
  info.UserName = platform::systemInfo().UserName();
  info.SettingsPath = IncludeTrailingDelimiter(settingsFolder);
  info.EngineIniFile = info.SettingsPath + EngineIniName();
  const TEngineFolders folders = ReadEngineFolders(info.EngineIniFile);
  // This may stay empty; CurrentEngineLogFolder then falls back to the settings folder or
  // application data.
  info.EngineLogDir = folders.ProtDir;
  return folders;
}

}  // namespace sl
