#pragma once
// The byte stream under the SMTP client: a POSIX TCP socket, optionally wrapped in TLS by
// OpenSSL's libssl. The socket is non-blocking and every wait is a poll() in short slices,
// so that time-outs hold and the idle hook can keep the caller's window responsive while
// the mailer blocks its thread.
#include "common/Errors.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// OpenSSL's handle types, declared as <openssl/types.h> does.
struct ssl_ctx_st;
struct ssl_st;

namespace sl {

// A network, TLS or protocol failure while talking to the server.
class ESmtpError : public ESlError {
public:
  using ESlError::ESlError;
};

// What a TLS connection needs from the mailer's construction.
struct TTlsFiles {
  QString rootFile;                         // extra trusted root certificate (PEM), empty for none
  QString certFile;                         // client certificate (PEM), empty for none
  QString keyFile;                          // its private key (PEM)
  std::function<QByteArray()> keyPassword;  // asked when the key is encrypted
};

class TSmtpConnection {
public:
  TSmtpConnection();
  ~TSmtpConnection();
  TSmtpConnection(const TSmtpConnection&) = delete;
  TSmtpConnection& operator=(const TSmtpConnection&) = delete;

  // Called while waiting for the network, about every 50 ms.
  void SetIdleHook(std::function<void()> hook) { m_idle = std::move(hook); }
  void SetTimeouts(int connectMs, int readMs) {
    m_connectTimeout = connectMs;
    m_readTimeout = readMs;
  }

  void Connect(const QString& host, quint16 port);
  // Performs the TLS handshake over the open connection and verifies the server's
  // certificate against the system's trusted roots plus files.rootFile and the host name.
  void StartTls(const TTlsFiles& files);
  bool IsConnected() const { return m_fd >= 0; }
  bool IsTls() const { return m_ssl != nullptr; }
  void Close();

  void Write(const QByteArray& bytes);
  // One line without its CR LF; raises on time-out or a closed connection.
  QByteArray ReadLine();

private:
  void WaitFor(short events, int timeoutMs, const QString& timeoutText);
  // When TLS must wait for the socket (it may read while writing), waits and returns true;
  // false for any other error.
  bool WaitForSsl(int sslError, const QString& timeoutText);
  qsizetype RawRead(char* buffer, qsizetype size);  // 0 at end of stream
  void Idle();

  int m_fd = -1;
  ssl_ctx_st* m_ctx = nullptr;
  ssl_st* m_ssl = nullptr;
  QString m_host;
  QByteArray m_buffer;
  int m_connectTimeout = 30000;
  int m_readTimeout = 30000;
  std::function<void()> m_idle;
};

// Creates a TLS client context as a test of the TLS library; false when that fails.
bool TlsLibraryAvailable();

}  // namespace sl
