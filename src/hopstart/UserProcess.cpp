/*
 * Starts a command line as another account and turns exit statuses into a result code and message.
 * Every start failure reaches callers as sl::EProcessError; RunAsUser waits without limit, while
 * PollProcess looks for kPollMs at a time and reports kResultRunning on timeout.
 */
#include "hopstart/UserProcess.h"

#include "common/CommandLine.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "platform/ErrorCodes.h"
#include "platform/Logon.h"

namespace hopstart {
namespace {

constexpr int kPollMs = 100;

}  // namespace

sl::TProcessHandle StartProcessAsUser(const QString& userField, const QString& password, const QString& commandLine) {
  QByteArray secret = password.toUtf8();
  platform::ProcessStart started;
  try {
    started = platform::logon().Start(platform::SplitAccount(userField), secret, sl::SplitCommandLine(commandLine));
  } catch (const std::exception&) {
    // Any std::exception from the logon layer becomes a general failure, so callers only ever have
    // to catch EProcessError.
    started = {0, platform::kErrorGenFailure};
  }
  // Runs after success and failure alike, before any throw, so the UTF-8 copy of the password is
  // wiped in both cases.
  platform::WipeSecret(secret);
  if (started.error != 0) throw sl::EProcessError(sl::SystemErrorText(started.error), started.error);
  return started.pid;
}

TEngineResult ResultOfStatus(std::uint32_t status) {
  if (status == 0) return {};
  if (status & sl::kEngineExitFlag) {
    // The engine's code is the low byte: a flagged status whose low byte is 5 gives Result 5 and
    // the engine's text for code 5.
    const int code = static_cast<int>(status & 0xFF);
    return {code, sl::FillIn(UnitsTr("Error reported by Stowline: %s"), sl::EngineErrorText(code) + u'!')};
  }
  return {kResultUnreadable, sl::FillIn(UnitsTr("Error on executing Stowline: %s"), sl::SystemErrorText(status))};
}

TEngineResult StartFailure(const sl::EProcessError& error) {
  return {kResultNotStarted, sl::FillIn(UnitsTr("Error on starting Stowline: %s"), error.Message())};
}

TEngineResult RunAsUser(const QString& userField, const QString& password, const QString& commandLine,
                        const sl::TIdle& idle) {
  sl::TProcessHandle handle = 0;
  try {
    handle = StartProcessAsUser(userField, password, commandLine);
  } catch (const sl::EProcessError& error) {
    return StartFailure(error);
  }
  return ResultOfStatus(sl::WaitForProcess(handle, 0, true, idle));
}

TEngineResult PollProcess(sl::TProcessHandle handle) {
  const std::uint32_t status = sl::WaitForProcess(handle, kPollMs, false);
  if (status == platform::kErrorWaitTimeout) return {kResultRunning, QString()};
  return ResultOfStatus(status);
}

}  // namespace hopstart
