#pragma once
// Servers and helpers for the mailer's tests: aiosmtpd as a real server, a scripted fake
// server for what real servers rarely do on demand, certificates, and a parser of the
// received messages through python's email package.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

namespace sltest {

// Self-signed certificate for localhost and 127.0.0.1 with its key (plain and encrypted
// with kKeyPassword), an unrelated second certificate, and a client certificate with the
// common name kClientName and its key (encrypted); made once per test program.
struct TTestCertificates {
  static constexpr const char* kKeyPassword = "Quarry-Test-Key";
  static constexpr const char* kClientName = "Stowline test client";
  QString folder;
  QString cert;  // file names inside folder
  QString key;
  QString encryptedKey;
  QString otherCert;
  QString clientCert;
  QString clientKey;
};
const TTestCertificates& TestCertificates();

// aiosmtpd started on 127.0.0.1 with a port of its own choosing; stopped by the destructor.
class TAiosmtpdServer {
public:
  // mode: "plain", "starttls" or "implicit"; auth: "none" or one mechanism; clientCa: a
  // file of certificates the server accepts from clients, empty to ask for none.
  explicit TAiosmtpdServer(const QString& mode, const QString& auth = QStringLiteral("none"),
                           const QString& user = QString(), const QString& password = QString(),
                           const QString& clientCa = QString());
  ~TAiosmtpdServer();
  quint16 Port() const { return m_port; }
  QString Error() const { return m_error; }  // empty when the server runs
  QStringList Messages() const;              // paths of the stored messages, in order
  QJsonObject Envelope(int index) const;     // from, to, authenticated, mechanism, tls, client_cert

private:
  QTemporaryDir m_out;
  QProcess m_process;
  quint16 m_port = 0;
  QString m_error;
};

// A scripted SMTP server on 127.0.0.1 that serves connections one after another.
struct TFakeSmtpScript {
  bool greet = true;  // false: accepts and never says anything
  QByteArray extensions = "250-fake.test\r\n250-8BITMIME\r\n250 AUTH LOGIN PLAIN\r\n";
  QSet<QByteArray> rejectedRecipients;  // answered with 550
  bool dropInData = false;              // closes the connection after the first bytes of DATA
};

class TFakeSmtpServer {
public:
  explicit TFakeSmtpServer(TFakeSmtpScript script);
  ~TFakeSmtpServer();
  quint16 Port() const { return m_port; }
  int Connections() const { return m_connections; }
  QList<QByteArray> Commands() const;  // every command line received
  QByteArray Data() const;             // the last message received, still dot-stuffed

private:
  void Serve();
  void Talk(int fd);

  TFakeSmtpScript m_script;
  int m_listen = -1;
  quint16 m_port = 0;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_connections{0};
  mutable std::mutex m_mutex;
  QList<QByteArray> m_commands;
  QByteArray m_data;
  std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens (bound, then released).
quint16 ClosedPort();

// Parses a message file with python's email package (summarize_mail.py).
QJsonObject SummarizeMail(const QString& path);

}  // namespace sltest
