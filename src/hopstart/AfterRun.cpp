/*
 * Turns a group's shutdown and suspend modes into a run log line and into a request to the
 * platform power service. Both functions look at the shutdown mode first and use the suspend mode
 * only when it is dmNone, so a shutdown wins. A failed request comes back as the system's error
 * code with a translated message.
 */
#include "hopstart/AfterRun.h"

#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "platform/Power.h"

namespace hopstart {
namespace {

QString Tr(const char* text) { return SL_TR("hopstart", text); }

}  // namespace

QString PendingActionText(TDownMode downMode, TSuspendMode suspendMode) {
  switch (downMode) {
    case dmShutdown:
    case dmPowerOff: return Tr("The system will be shut down!");
    case dmRestart: return Tr("The system will be restarted!");
    case dmLogOff: return Tr("The user will be logged off!");
    case dmNone: break;
  }
  switch (suspendMode) {
    case smStandby: return Tr("The system will enter the standby state!");
    case smHibernate: return Tr("The system will enter the hibernate state!");
    case smNone: break;
  }
  return QString();
}

TActionFailure CarryOutAction(TDownMode downMode, TSuspendMode suspendMode) {
  // Each case that reaches the request overwrites this value, and dmNone with smNone returns
  // before it.
  platform::PowerAction action = platform::PowerAction::PowerOff;
  QString failure;
  switch (downMode) {
    case dmShutdown:
    case dmPowerOff: action = platform::PowerAction::PowerOff; break;
    case dmRestart: action = platform::PowerAction::Reboot; break;
    case dmLogOff: action = platform::PowerAction::LogOff; break;
    case dmNone:
      if (suspendMode == smNone) return {};
      action = suspendMode == smHibernate ? platform::PowerAction::Hibernate : platform::PowerAction::Suspend;
      failure = Tr("Error on suspending system!");
      break;
  }
  // Only the suspend branch sets its own text, so a failed power off, restart or log off gets the
  // general one.
  if (failure.isEmpty()) failure = Tr("Error on shutting down or logging off!");
  const std::uint32_t code = platform::power().Request(action);
  // A zero code means the request went out, and the empty result carries Code 0.
  if (code == 0) return {};
  return {code, QStringLiteral("  *** ") + failure + u'\n' + sl::SystemErrorText(code)};
}

}  // namespace hopstart
