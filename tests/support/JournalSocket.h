#pragma once
// A datagram socket standing in for the journal (or /dev/log): tests bind it, point
// STOWLINE_JOURNAL_SOCKET at it and read what was sent, field by field.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sltest {

class JournalSocket {
public:
  explicit JournalSocket(const QString& path) : m_path(path) {
    m_fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), std::min<size_t>(name.size(), sizeof(address.sun_path) - 1));
    m_bound = m_fd >= 0 && bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  }
  ~JournalSocket() {
    if (m_fd >= 0) close(m_fd);
    QFile::remove(m_path);
  }
  JournalSocket(const JournalSocket&) = delete;
  JournalSocket& operator=(const JournalSocket&) = delete;

  bool Bound() const { return m_bound; }
  const QString& Path() const { return m_path; }

  // Every datagram waiting now, oldest first.
  QList<QByteArray> Take() {
    QList<QByteArray> datagrams;
    QByteArray buffer(256 * 1024, '\0');
    for (;;) {
      const ssize_t size = recv(m_fd, buffer.data(), static_cast<size_t>(buffer.size()), 0);
      if (size < 0) break;
      datagrams.append(buffer.left(size));
    }
    return datagrams;
  }

private:
  QString m_path;
  int m_fd = -1;
  bool m_bound = false;
};

using JournalFields = QList<QPair<QString, QString>>;

// Splits a datagram of the journal's native protocol: "NAME=value" lines, or NAME, a line
// feed, a 64-bit little-endian length, the value and a line feed. Empty on a malformed one.
inline JournalFields ParseJournalDatagram(const QByteArray& datagram) {
  JournalFields fields;
  qsizetype at = 0;
  while (at < datagram.size()) {
    const qsizetype end = datagram.indexOf('\n', at);
    if (end < 0) return {};
    const QByteArray line = datagram.mid(at, end - at);
    const qsizetype equals = line.indexOf('=');
    if (equals >= 0) {
      fields.append({QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1))});
      at = end + 1;
      continue;
    }
    if (end + 9 > datagram.size()) return {};
    quint64 length = 0;
    for (int i = 7; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(datagram[end + 1 + i]);
    const qsizetype valueAt = end + 9;
    if (valueAt + static_cast<qsizetype>(length) + 1 > datagram.size() ||
        datagram[valueAt + static_cast<qsizetype>(length)] != '\n')
      return {};
    fields.append({QString::fromUtf8(line), QString::fromUtf8(datagram.mid(valueAt, static_cast<qsizetype>(length)))});
    at = valueAt + static_cast<qsizetype>(length) + 1;
  }
  return fields;
}

}  // namespace sltest
