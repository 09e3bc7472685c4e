#pragma once
// The event log over the journal's native protocol, with syslog as the fallback; separate
// so that tests can point it at sockets of their own.
#include "platform/EventLog.h"

#include <QByteArray>
#include <QDateTime>
#include <memory>

namespace platform::posix {

// Datagram sockets by path; an empty path is not used.
struct EventSockets {
  QString journal;
  QString syslog;
};

// The socket $STOWLINE_JOURNAL_SOCKET names, alone, when that is set (tests never reach the
// machine's log); else journald's native socket and /dev/log.
EventSockets DefaultEventSockets();

// Looks at the sockets once, here: a path counts when it names a socket.
std::unique_ptr<EventLog> CreateEventLog(const EventSockets& sockets);

// One event in the journal's native format: MESSAGE, PRIORITY, SYSLOG_IDENTIFIER (the
// source), STOWLINE_EVENT_ID, STOWLINE_CATEGORY, STOWLINE_STRING1... A value holding a line
// break takes the binary form (name, line feed, 64-bit little-endian length, value).
QByteArray JournalDatagram(const EventRecord& event);
// One event as a syslog line (facility user) in the form glibc's syslog() sends.
QByteArray SyslogLine(const EventRecord& event, const QDateTime& now, qint64 pid);

}  // namespace platform::posix
