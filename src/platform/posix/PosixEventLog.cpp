// Events as journal entries: one datagram in the native protocol, so that the identifier
// and the insertion strings stay fields of their own. Without a journal, a syslog line.
#include "platform/posix/PosixEventLog.h"

#include "platform/Defaults.h"
#include "platform/ErrorCodes.h"

#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::posix {
namespace {

// A syslog priority value is facility * 8 + severity, so user-facility errors become <11> and
// information becomes <14>.
constexpr int kFacilityUser = 1;
constexpr int kPriorityError = 3;
constexpr int kPriorityInformation = 6;

// Every type other than Error is logged at information severity.
int PriorityOf(EventType type) { return type == EventType::Error ? kPriorityError : kPriorityInformation; }

// Eight upper-case hex digits after a lower-case "0x"; toUpper applies only to the digits, so 42
// becomes "0x0000002A".
QString IdentifierText(std::uint32_t identifier) {
  return QStringLiteral("0x") + QStringLiteral("%1").arg(identifier, 8, 16, QLatin1Char('0')).toUpper();
}

// The length is counted in UTF-8 bytes. For example, "a\nb" gives the name, a line feed, the bytes
// 03 00 00 00 00 00 00 00, then a, line feed, b and a closing line feed. A value without a line
// feed is written as NAME=value plus a line feed.
void AppendField(QByteArray& datagram, const char* name, const QString& value) {
  const QByteArray bytes = value.toUtf8();
  datagram.append(name);
  if (!bytes.contains('\n')) {
    datagram.append('=').append(bytes).append('\n');
    return;
  }
  datagram.append('\n');
  quint64 length = static_cast<quint64>(bytes.size());
  for (int i = 0; i < 8; ++i, length >>= 8) datagram.append(static_cast<char>(length & 0xFF));
  datagram.append(bytes).append('\n');
}

// An empty path never counts. stat follows links, so a link that leads to a socket counts too.
bool IsSocket(const QString& path) {
  if (path.isEmpty()) return false;
  struct stat info {};
  return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// The path and its terminating NUL must fit in sun_path, hence the >= test; the zeroed address
// supplies the NUL. A new socket is opened for every datagram and closed again, and MSG_NOSIGNAL
// keeps a closed peer from raising SIGPIPE.
std::uint32_t SendDatagram(const QString& path, const QByteArray& bytes) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray name = QFile::encodeName(path);
  if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) return kErrorFilenameExcedRange;
  std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return SystemErrorFromErrno(errno);
  const ssize_t sent = sendto(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL,
                              reinterpret_cast<const sockaddr*>(&address), sizeof(address));
  // errno is saved before close, which could change it.
  const int error = sent < 0 ? errno : 0;
  close(fd);
  return error == 0 ? kErrorSuccess : SystemErrorFromErrno(error);
}

class SocketEventLog final : public EventLog {
public:
  // The paths are checked only here; a socket that appears later is never used by this instance.
  explicit SocketEventLog(const EventSockets& sockets) {
    if (IsSocket(sockets.journal)) m_journal = sockets.journal;
    if (IsSocket(sockets.syslog)) m_syslog = sockets.syslog;
  }

  bool Available() const override { return !m_journal.isEmpty() || !m_syslog.isEmpty(); }

  // The journal is tried first, and syslog only when no journal socket exists or the journal send
  // failed. The result is the code of the last attempt. With neither socket, nothing is sent and
  // success is returned; Available() is false in that case.
  std::uint32_t Write(const EventRecord& event) override {
    std::uint32_t result = kErrorSuccess;
    if (!m_journal.isEmpty()) {
      result = SendDatagram(m_journal, JournalDatagram(event));
      if (result == kErrorSuccess) return result;
    }
    if (!m_syslog.isEmpty()) result = SendDatagram(m_syslog, SyslogLine(event, QDateTime::currentDateTime(), getpid()));
    return result;
  }

private:
  QString m_journal;
  QString m_syslog;
};

}  // namespace

// A variable that is set but empty leaves both paths empty, so the resulting log sends nothing.
EventSockets DefaultEventSockets() {
  if (qEnvironmentVariableIsSet("STOWLINE_JOURNAL_SOCKET"))
    return {qEnvironmentVariable("STOWLINE_JOURNAL_SOCKET"), QString()};
  return {QStringLiteral("/run/systemd/journal/socket"), QStringLiteral("/dev/log")};
}

std::unique_ptr<EventLog> CreateEventLog(const EventSockets& sockets) {
  return std::make_unique<SocketEventLog>(sockets);
}

// The insertion strings are numbered from 1, in their order in the event.
QByteArray JournalDatagram(const EventRecord& event) {
  QByteArray datagram;
  AppendField(datagram, "MESSAGE", event.message);
  AppendField(datagram, "PRIORITY", QString::number(PriorityOf(event.type)));
  AppendField(datagram, "SYSLOG_IDENTIFIER", event.source);
  AppendField(datagram, "STOWLINE_EVENT_ID", IdentifierText(event.identifier));
  AppendField(datagram, "STOWLINE_CATEGORY", QString::number(event.category));
  for (qsizetype i = 0; i < event.strings.size(); ++i) {
    const QByteArray name = "STOWLINE_STRING" + QByteArray::number(i + 1);
    AppendField(datagram, name.constData(), event.strings[i]);
  }
  return datagram;
}

// The C locale keeps English month names whatever the UI language, e.g. "<11>Mar  5 14:03:09
// source[123]: text [0x0000002A]". Line feeds in the message become blanks so that the event stays
// one line.
QByteArray SyslogLine(const EventRecord& event, const QDateTime& now, qint64 pid) {
  const QLocale c = QLocale::c();
  // "Mmm dd hh:mm:ss" with the day padded by a blank.
  const QString stamp = c.toString(now, QStringLiteral("MMM")) + u' ' + QStringLiteral("%1").arg(now.date().day(), 2) +
                        u' ' + c.toString(now, QStringLiteral("HH:mm:ss"));
  QString message = event.message;
  message.replace(u'\n', u' ');
  const QString line = u'<' + QString::number(kFacilityUser * 8 + PriorityOf(event.type)) + u'>' + stamp + u' ' +
                       event.source + u'[' + QString::number(pid) + QStringLiteral("]: ") + message +
                       QStringLiteral(" [") + IdentifierText(event.identifier) + u']';
  return line.toUtf8();
}

}  // namespace platform::posix

namespace platform {

// Built on first use, once per process; the sockets are chosen at that moment.
EventLog& DefaultEventLog() {
  static const std::unique_ptr<EventLog> instance = posix::CreateEventLog(posix::DefaultEventSockets());
  return *instance;
}

}  // namespace platform
