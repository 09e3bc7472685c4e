/*
 * Provides the byte stream for SMTP: Connect resolves the host and tries each address with a
 * non-blocking socket until one connects, and StartTls then puts libssl over that socket through a
 * custom BIO that sends with MSG_NOSIGNAL. Write and ReadLine go through TLS when m_ssl is set and
 * straight to the socket otherwise. Every wait for the network goes through WaitFor, which polls
 * in short slices and calls the idle hook between them. ReadLine keeps any bytes after the first
 * newline in m_buffer for the next call. Close frees the TLS objects before the descriptor and is
 * called by Connect and the destructor, so one object can be connected again.
 */
#include "mail/SmtpConnection.h"

#include "common/Translation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sl {
namespace {

// Upper bound of one poll wait, so while nothing is ready the idle hook runs after every slice of
// at most this length.
constexpr int kSliceMs = 50;

QString ErrnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// Drains the calling thread's whole OpenSSL error queue, oldest entry first; the result is empty
// when the queue was already empty.
QString OpenSslErrors() {
  QStringList texts;
  while (const unsigned long code = ERR_get_error()) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    texts << QString::fromLatin1(text);
  }
  return texts.join(QStringLiteral("; "));
}

// libssl's own socket BIO writes with write(2), which raises SIGPIPE when the server has
// gone; this one uses send(MSG_NOSIGNAL) so a dropped connection is an ordinary error.
int BioWrite(BIO* bio, const char* data, size_t size, size_t* written) {
  // Clearing the retry flags first keeps a flag from an earlier call from making libssl retry
  // after a real error.
  BIO_clear_retry_flags(bio);
  // StartTls stores the descriptor itself, cast to a pointer, as the BIO's data.
  const ssize_t count =
      ::send(static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))), data, size, MSG_NOSIGNAL);
  if (count >= 0) {
    *written = static_cast<size_t>(count);
    return 1;
  }
  // Only transient errors set the retry flag, which libssl reports as SSL_ERROR_WANT_WRITE and
  // WaitForSsl turns into a poll; any other errno fails without retry.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) BIO_set_retry_write(bio);
  return 0;
}

int BioRead(BIO* bio, char* data, size_t size, size_t* read) {
  BIO_clear_retry_flags(bio);
  const ssize_t count = ::recv(static_cast<int>(reinterpret_cast<intptr_t>(BIO_get_data(bio))), data, size, 0);
  // A count of 0 is the peer's orderly close; returning 0 with no retry flag lets libssl see the
  // end of the stream.
  if (count > 0) {
    *read = static_cast<size_t>(count);
    return 1;
  }
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) BIO_set_retry_read(bio);
  return 0;
}

// Only flush reports success; writes go straight to the socket, so nothing is ever buffered here.
// Every other control request answers 0.
long BioCtrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

// Without the init mark the BIO counts as uninitialised and reads and writes on it fail.
int BioCreate(BIO* bio) {
  BIO_set_init(bio, 1);
  return 1;
}

BIO_METHOD* SocketBioMethod() {
  // The method table is built once, on the first call, and is never freed.
  static BIO_METHOD* const method = [] {
    BIO_METHOD* created = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "sl socket");
    BIO_meth_set_write_ex(created, BioWrite);
    BIO_meth_set_read_ex(created, BioRead);
    BIO_meth_set_ctrl(created, BioCtrl);
    BIO_meth_set_create(created, BioCreate);
    return created;
  }();
  return method;
}

// Copies at most size bytes of the hook's password into OpenSSL's buffer and returns that length,
// with no terminator written; 0 means there is no password. userData is the TTlsFiles that
// StartTls sets while the key loads.
int KeyPasswordCallback(char* buffer, int size, int, void* userData) {
  const auto* files = static_cast<const TTlsFiles*>(userData);
  if (!files->keyPassword) return 0;
  const QByteArray password = files->keyPassword();
  const int length = static_cast<int>(std::min<qsizetype>(password.size(), size));
  std::memcpy(buffer, password.constData(), static_cast<size_t>(length));
  return length;
}

}  // namespace

bool TlsLibraryAvailable() {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (!context) return false;
  SSL_CTX_free(context);
  return true;
}

TSmtpConnection::TSmtpConnection() = default;

TSmtpConnection::~TSmtpConnection() { Close(); }

void TSmtpConnection::Idle() {
  if (m_idle) m_idle();
}

// Both directions wait up to m_readTimeout, because a TLS read may need to write and a write may
// need to read.
bool TSmtpConnection::WaitForSsl(int sslError, const QString& timeoutText) {
  if (sslError == SSL_ERROR_WANT_READ)
    WaitFor(POLLIN, m_readTimeout, timeoutText);
  else if (sslError == SSL_ERROR_WANT_WRITE)
    WaitFor(POLLOUT, m_readTimeout, timeoutText);
  else
    return false;
  return true;
}

// The time-out counts from the start of the call, not per slice: with 30000 ms and nothing ready,
// about 600 slices of 50 ms pass before the throw. An interrupted poll also calls the idle hook
// and continues.
void TSmtpConnection::WaitFor(short events, int timeoutMs, const QString& timeoutText) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    pollfd entry{m_fd, events, 0};
    const qint64 left = timeoutMs - timer.elapsed();
    if (left <= 0) throw ESmtpError(timeoutText);
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<qint64>(left, kSliceMs)));
    if (ready > 0) return;  // readiness or an error condition; the next call reports it
    if (ready < 0 && errno != EINTR) throw ESmtpError(ErrnoText(errno));
    Idle();
  }
}

void TSmtpConnection::Connect(const QString& host, quint16 port) {
  // Releases any earlier socket and TLS state so this connection starts clean.
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int resolved = ::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found);
  if (resolved != 0)
    throw ESmtpError(UnitsTr("Host not found: %1 (%2)").arg(host, QString::fromLocal8Bit(gai_strerror(resolved))));
  QString lastError;
  // The loop ends as soon as m_fd stays set; it is assigned before connect so that WaitFor polls
  // this descriptor.
  for (addrinfo* address = found; address && m_fd < 0; address = address->ai_next) {
    const int fd =
        ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0) {
      lastError = ErrnoText(errno);
      continue;
    }
    m_fd = fd;
    try {
      // A non-blocking connect normally fails with EINPROGRESS; completion shows as writability,
      // and the actual outcome is read from SO_ERROR.
      if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) throw ESmtpError(ErrnoText(errno));
        WaitFor(POLLOUT, m_connectTimeout, UnitsTr("Connect timed out."));
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0) throw ESmtpError(ErrnoText(error));
      }
    } catch (const ESmtpError& failure) {
      // A failed address closes its socket and the next one is tried; only the last failure's text
      // reaches the final message.
      lastError = failure.Message();
      ::close(fd);
      m_fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (m_fd < 0) throw ESmtpError(UnitsTr("Could not connect to %1:%2: %3").arg(host).arg(port).arg(lastError));
  m_host = host;
}

void TSmtpConnection::StartTls(const TTlsFiles& files) {
  // The context and session are kept in members so that Close frees them even when a throw below
  // leaves them half set up.
  m_ctx = SSL_CTX_new(TLS_client_method());
  if (!m_ctx) throw ESmtpError(UnitsTr("Error creating SSL session."));
  // TLS 1.0 and 1.1 are broken and refused by current servers and by libssl's defaults.
  SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
  // No callback is given, so a chain that does not verify fails the handshake.
  SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
  SSL_CTX_set_default_verify_paths(m_ctx);
  // Emptying the queue here makes OpenSslErrors report only failures from the loads that follow.
  ERR_clear_error();
  if (!files.rootFile.isEmpty() &&
      SSL_CTX_load_verify_locations(m_ctx, QFile::encodeName(files.rootFile).constData(), nullptr) != 1)
    throw ESmtpError(UnitsTr("Could not load the root certificate \"%1\": %2").arg(files.rootFile, OpenSslErrors()));
  if (!files.certFile.isEmpty()) {
    SSL_CTX_set_default_passwd_cb(m_ctx, KeyPasswordCallback);
    // The user data points at the caller's files only while the certificate and key load, and is
    // cleared once they have loaded.
    SSL_CTX_set_default_passwd_cb_userdata(m_ctx, const_cast<TTlsFiles*>(&files));
    // The certificate chain, the key and their match are checked in that order; any failure gives
    // one error carrying the queued OpenSSL messages.
    if (SSL_CTX_use_certificate_chain_file(m_ctx, QFile::encodeName(files.certFile).constData()) != 1 ||
        SSL_CTX_use_PrivateKey_file(m_ctx, QFile::encodeName(files.keyFile).constData(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(m_ctx) != 1)
      throw ESmtpError(
          UnitsTr("Could not load the client certificate \"%1\" or its key: %2").arg(files.certFile, OpenSslErrors()));
    SSL_CTX_set_default_passwd_cb_userdata(m_ctx, nullptr);
  }

  m_ssl = SSL_new(m_ctx);
  BIO* bio = BIO_new(SocketBioMethod());
  // The same BIO serves both directions, and libssl frees it together with m_ssl.
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<intptr_t>(m_fd)));
  SSL_set_bio(m_ssl, bio, bio);
  const QByteArray hostName = m_host.toUtf8();
  // probe is an in6_addr, large enough for either address family.
  in6_addr probe{};
  // A literal IP address is checked against the certificate's IP entries and sent without SNI,
  // which carries names only; a host name is sent as SNI and checked against the certificate's
  // names.
  if (::inet_pton(AF_INET, hostName.constData(), &probe) == 1 ||
      ::inet_pton(AF_INET6, hostName.constData(), &probe) == 1) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl), hostName.constData());
  } else {
    SSL_set_tlsext_host_name(m_ssl, hostName.constData());
    SSL_set1_host(m_ssl, hostName.constData());
  }
  // Anything the server sent before the handshake must not be read as protected data.
  m_buffer.clear();
  for (;;) {
    ERR_clear_error();
    const int result = SSL_connect(m_ssl);
    if (result == 1) break;
    // Want-read and want-write wait and retry the handshake; any other result ends it. A failed
    // certificate check is reported first, then OpenSSL's queued errors, then a closed connection.
    if (!WaitForSsl(SSL_get_error(m_ssl, result), UnitsTr("Read timed out."))) {
      const long verify = SSL_get_verify_result(m_ssl);
      QString reason = verify != X509_V_OK ? UnitsTr("certificate verification failed: %1")
                                                 .arg(QString::fromLatin1(X509_verify_cert_error_string(verify)))
                                           : OpenSslErrors();
      if (reason.isEmpty()) reason = UnitsTr("The server closed the connection.");
      throw ESmtpError(UnitsTr("SSL negotiation failed: %1").arg(reason));
    }
  }
}

// SSL_free also releases the BIO attached in StartTls; the buffer is cleared so leftover bytes are
// never read on a later connection.
void TSmtpConnection::Close() {
  if (m_ssl) {
    SSL_free(m_ssl);  // no close_notify: the SMTP QUIT already ended the session
    m_ssl = nullptr;
  }
  if (m_ctx) {
    SSL_CTX_free(m_ctx);
    m_ctx = nullptr;
  }
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  m_buffer.clear();
}

// Sends at most 16384 bytes per step and calls the idle hook before each step; done advances only
// by what was actually sent.
void TSmtpConnection::Write(const QByteArray& bytes) {
  if (m_fd < 0) throw ESmtpError(UnitsTr("Not connected."));
  qsizetype done = 0;
  while (done < bytes.size()) {
    Idle();
    const size_t chunk = static_cast<size_t>(std::min<qsizetype>(bytes.size() - done, 16384));
    if (m_ssl) {
      size_t written = 0;
      ERR_clear_error();
      const int result = SSL_write_ex(m_ssl, bytes.constData() + done, chunk, &written);
      if (result == 1) {
        done += static_cast<qsizetype>(written);
        continue;
      }
      // On want-read or want-write the loop retries with the same pointer and length, as libssl
      // requires after a retry.
      if (!WaitForSsl(SSL_get_error(m_ssl, result), UnitsTr("Write timed out.")))
        throw ESmtpError(UnitsTr("The server closed the connection."));
    } else {
      // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a SIGPIPE signal.
      const ssize_t count = ::send(m_fd, bytes.constData() + done, chunk, MSG_NOSIGNAL);
      if (count >= 0) {
        done += count;
      } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
        WaitFor(POLLOUT, m_readTimeout, UnitsTr("Write timed out."));
      } else if (errno == EPIPE || errno == ECONNRESET) {
        throw ESmtpError(UnitsTr("The server closed the connection."));
      } else if (errno != EINTR) {
        throw ESmtpError(ErrnoText(errno));
      }
    }
  }
}

// Returns the byte count read, or 0 at end of stream; on plain sockets a reset counts as the end
// too.
qsizetype TSmtpConnection::RawRead(char* buffer, qsizetype size) {
  for (;;) {
    if (m_ssl) {
      size_t count = 0;
      ERR_clear_error();
      const int result = SSL_read_ex(m_ssl, buffer, static_cast<size_t>(size), &count);
      if (result == 1) return static_cast<qsizetype>(count);
      // Otherwise close_notify, a reset or an unexpected end: the stream is over.
      if (!WaitForSsl(SSL_get_error(m_ssl, result), UnitsTr("Read timed out."))) return 0;
    } else {
      const ssize_t count = ::recv(m_fd, buffer, static_cast<size_t>(size), 0);
      if (count >= 0) return count;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        WaitFor(POLLIN, m_readTimeout, UnitsTr("Read timed out."));
      else if (errno == ECONNRESET)
        return 0;
      else if (errno != EINTR)
        throw ESmtpError(ErrnoText(errno));
    }
  }
}

// Lines end at LF and a trailing CR is dropped, so bare LF line ends are accepted. With
// "250-A\r\n250 B\r\n" buffered, the call returns "250-A" and leaves "250 B\r\n".
QByteArray TSmtpConnection::ReadLine() {
  if (m_fd < 0) throw ESmtpError(UnitsTr("Not connected."));
  constexpr qsizetype kMaxLine = 1 << 20;  // a server that never ends a line must not exhaust memory
  for (;;) {
    const qsizetype end = m_buffer.indexOf('\n');
    if (end >= 0) {
      QByteArray line = m_buffer.left(end);
      m_buffer.remove(0, end + 1);
      if (line.endsWith('\r')) line.chop(1);
      return line;
    }
    // Checked only when no newline is buffered, so the buffer can pass the limit by up to one read
    // chunk before this throws.
    if (m_buffer.size() > kMaxLine) throw ESmtpError(UnitsTr("The server sent an overlong line."));
    Idle();
    char chunk[4096];
    const qsizetype count = RawRead(chunk, sizeof chunk);
    // End of stream before a line ended; the partial line stays buffered until Close clears it.
    if (count == 0) throw ESmtpError(UnitsTr("The server closed the connection."));
    m_buffer.append(chunk, count);
  }
}

}  // namespace sl
