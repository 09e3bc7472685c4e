// Power actions through systemd-logind (org.freedesktop.login1 on the system bus).
#include "platform/Defaults.h"
#include "platform/ErrorCodes.h"
#include "platform/Power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <unistd.h>

namespace platform {
namespace {

// logind's bus name, manager object path and manager interface, used by every call below.
const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// Success for any non-error reply. Denials and interactive-authorization errors become access
// denied; a missing service or a timeout becomes not supported; anything else is a generic
// failure.
std::uint32_t ErrorOf(const QDBusMessage& reply) {
  if (reply.type() != QDBusMessage::ErrorMessage) return kErrorSuccess;
  const QString name = reply.errorName();
  if (name.endsWith(QLatin1String("AccessDenied")) || name.contains(QLatin1String("Interactive")))
    return kErrorAccessDenied;
  if (name.endsWith(QLatin1String("ServiceUnknown")) || name.endsWith(QLatin1String("NoReply")))
    return kErrorNotSupported;
  return kErrorGenFailure;
}

class PosixPower final : public Power {
public:
  // Without a system bus nothing can be asked. The false argument is logind's interactive flag, so
  // no authentication prompt is requested.
  std::uint32_t Request(PowerAction action) override {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return kErrorNotSupported;
    switch (action) {
      case PowerAction::PowerOff: return CallManager(bus, QStringLiteral("PowerOff"), {false});
      case PowerAction::Reboot: return CallManager(bus, QStringLiteral("Reboot"), {false});
      case PowerAction::Suspend: return CallManager(bus, QStringLiteral("Suspend"), {false});
      case PowerAction::Hibernate: return CallManager(bus, QStringLiteral("Hibernate"), {false});
      case PowerAction::LogOff: return CallOnSession(bus, QStringLiteral("TerminateSession"));
      case PowerAction::LockSession: {
        // Started by a timer or cron we have no session of our own: every session is locked.
        const QString id = SessionId(bus);
        if (id.isEmpty()) return CallManager(bus, QStringLiteral("LockSessions"), {});
        return CallManager(bus, QStringLiteral("LockSession"), {id});
      }
    }
    // Reached only for a PowerAction value outside the cases above.
    return kErrorInvalidParameter;
  }

private:
  // Blocks for up to 10 s. A timeout returns a NoReply error, which ErrorOf maps to not supported.
  static std::uint32_t CallManager(QDBusConnection& bus, const QString& method, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
    call.setArguments(arguments);
    return ErrorOf(bus.call(call, QDBus::Block, 10000));
  }

  // Our own session: the one logind gives for this process, else XDG_SESSION_ID.
  static QString SessionId(QDBusConnection& bus) {
    // Asks logind for this PID's session object, then reads its Id property. If either step fails
    // or Id is empty, it falls back to XDG_SESSION_ID, which may also be empty.
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kManagerPath, kManager, QStringLiteral("GetSessionByPID"));
    // Passed as uint to match logind's unsigned PID argument.
    call << static_cast<uint>(getpid());
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().first()).path();
      QDBusMessage get = QDBusMessage::createMethodCall(
          kService, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
      get << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("Id");
      const QDBusReply<QVariant> id = bus.call(get, QDBus::Block, 5000);
      if (id.isValid() && !id.value().toString().isEmpty()) return id.value().toString();
    }
    return qEnvironmentVariable("XDG_SESSION_ID");
  }

  // Without a session id, the call is not made and kErrorNotFound is returned.
  static std::uint32_t CallOnSession(QDBusConnection& bus, const QString& method) {
    const QString id = SessionId(bus);
    if (id.isEmpty()) return kErrorNotFound;
    return CallManager(bus, method, {id});
  }
};

}  // namespace

Power& DefaultPower() {
  static PosixPower instance;
  return instance;
}

}  // namespace platform
