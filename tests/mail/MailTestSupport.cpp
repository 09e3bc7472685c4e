/*
 * Supplies the mail tests with SMTP peers and helpers. An aiosmtpd server runs as a python child
 * process and writes each message it receives, plus a JSON envelope, into a temporary folder. A
 * single-threaded fake server runs in-process and answers as a TFakeSmtpScript tells it.
 * Certificates are made once by openssl. ClosedPort gives a port with no listener, and
 * SummarizeMail turns a saved mail into JSON through a python script. TAiosmtpdServer's
 * constructor blocks until the child prints its port or fails. TFakeSmtpServer serves one
 * connection at a time on its own thread and records commands and the DATA body under a mutex that
 * Commands and Data also take.
 */
#include "mail/MailTestSupport.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sltest {
namespace {

// SL_SOURCE_DIR comes from the build, so the python helper scripts are read from the source tree.
const QString kScripts = QStringLiteral(SL_SOURCE_DIR "/tests/mail/");

// The Debian package installs aiosmtpd for the system's python, which may not be first
// in PATH.
QString AiosmtpdPython() {
  // Probed only once per test process. The first interpreter that can import aiosmtpd wins, and an
  // empty result becomes the constructor's error.
  static const QString found = [] {
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")})
      if (RunProgram(candidate, {QStringLiteral("-c"), QStringLiteral("import aiosmtpd")}).exitCode == 0)
        return candidate;
    return QString();
  }();
  return found;
}

// A failure is recorded as a non-fatal test failure with openssl's stderr. Openssl runs inside
// folder, so relative file names land there.
void RunOpenssl(const QStringList& arguments, const QString& folder) {
  const RunResult result = RunProgram(QStringLiteral("openssl"), arguments, QByteArray(), folder);
  if (result.exitCode != 0)
    ADD_FAILURE() << "openssl " << arguments.join(u' ').toStdString() << ": " << result.err.constData();
}

sockaddr_in Loopback(quint16 port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back.
int ListenOnLoopback(quint16* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = Loopback(0);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(fd, 4);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

const TTestCertificates& TestCertificates() {
  static QTemporaryDir folder;
  static const TTestCertificates certificates = [] {
    TTestCertificates made{folder.path(),
                           QStringLiteral("server.crt"),
                           QStringLiteral("server.key"),
                           QStringLiteral("client.key"),
                           QStringLiteral("other.crt"),
                           QStringLiteral("client-id.crt"),
                           QStringLiteral("client-id.key")};
    const QStringList request{QStringLiteral("req"),
                              QStringLiteral("-x509"),
                              QStringLiteral("-newkey"),
                              QStringLiteral("ec"),
                              QStringLiteral("-pkeyopt"),
                              QStringLiteral("ec_paramgen_curve:prime256v1"),
                              QStringLiteral("-nodes"),
                              QStringLiteral("-days"),
                              QStringLiteral("2"),
                              QStringLiteral("-subj"),
                              QStringLiteral("/CN=localhost"),
                              QStringLiteral("-addext"),
                              QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")};
    RunOpenssl(request + QStringList{"-keyout", made.key, "-out", made.cert}, made.folder);
    RunOpenssl(request + QStringList{"-keyout", "other.key", "-out", made.otherCert}, made.folder);
    RunOpenssl({"pkey", "-in", made.key, "-aes256", "-passout",
                QStringLiteral("pass:") + TTestCertificates::kKeyPassword, "-out", made.encryptedKey},
               made.folder);
    RunOpenssl(
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-days", "2", "-subj",
         QStringLiteral("/CN=") + TTestCertificates::kClientName, "-addext", "extendedKeyUsage=clientAuth", "-passout",
         QStringLiteral("pass:") + TTestCertificates::kKeyPassword, "-keyout", made.clientKey, "-out", made.clientCert},
        made.folder);
    return made;
  }();
  return certificates;
}

TAiosmtpdServer::TAiosmtpdServer(const QString& mode, const QString& auth, const QString& user, const QString& password,
                                 const QString& clientCa) {
  const QString python = AiosmtpdPython();
  if (python.isEmpty()) {
    m_error = QStringLiteral("python3 with aiosmtpd not found (Debian package python3-aiosmtpd)");
    return;
  }
  const TTestCertificates& certificates = TestCertificates();
  // The server's warnings go to a file: a full pipe would stall it.
  m_process.setStandardErrorFile(m_out.filePath(QStringLiteral("server.err")));
  QStringList arguments{kScripts + QStringLiteral("smtp_server.py"),
                        QStringLiteral("--out"),
                        m_out.path(),
                        QStringLiteral("--mode"),
                        mode,
                        QStringLiteral("--auth"),
                        auth,
                        QStringLiteral("--user"),
                        user,
                        QStringLiteral("--password"),
                        password,
                        QStringLiteral("--cert"),
                        certificates.folder + u'/' + certificates.cert,
                        QStringLiteral("--key"),
                        certificates.folder + u'/' + certificates.key};
  // A client CA is passed only when one is given.
  if (!clientCa.isEmpty()) arguments << QStringLiteral("--client-ca") << clientCa;
  m_process.start(python, arguments);
  // Ready when it has printed its port; a server that dies or hangs is reported, not awaited.
  QByteArray output;
  QElapsedTimer timer;
  timer.start();
  // Reads stdout in 200 ms waits until a full line arrives, the child exits, or 20 s pass.
  while (!output.contains('\n') && timer.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
    m_process.waitForReadyRead(200);
    output += m_process.readAllStandardOutput();
  }
  // The first line must be "PORT <n>". A port of 0, from a missing line or an unparsable number,
  // sets the error from the server's stderr file.
  if (output.startsWith("PORT ")) m_port = static_cast<quint16>(output.mid(5).trimmed().toUInt());
  if (m_port == 0)
    m_error = QStringLiteral("aiosmtpd did not start: ") +
              QString::fromUtf8(ReadFile(m_out.filePath(QStringLiteral("server.err"))));
}

// Asks the child to stop first and kills it only if it has not ended within 5 s.
TAiosmtpdServer::~TAiosmtpdServer() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.terminate();
  if (!m_process.waitForFinished(5000)) {
    m_process.kill();
    m_process.waitForFinished(5000);
  }
}

QStringList TAiosmtpdServer::Messages() const {
  QStringList paths;
  const QStringList names = QDir(m_out.path()).entryList({QStringLiteral("msg-*.eml")}, QDir::Files, QDir::Name);
  for (const QString& name : names) paths << m_out.filePath(name);
  return paths;
}

QJsonObject TAiosmtpdServer::Envelope(int index) const {
  // Envelope i is read from msg-i.json; content that is not a JSON object yields an empty object.
  return QJsonDocument::fromJson(ReadFile(m_out.filePath(QStringLiteral("msg-%1.json").arg(index)))).object();
}

TFakeSmtpServer::TFakeSmtpServer(TFakeSmtpScript script) : m_script(std::move(script)) {
  m_listen = ListenOnLoopback(&m_port);
  // The thread starts last, once the listening socket and port exist.
  m_thread = std::thread([this] { Serve(); });
}

TFakeSmtpServer::~TFakeSmtpServer() {
  // Serve and Talk check m_stop after each 20 ms poll. The join comes before the close, so the
  // thread never polls a closed descriptor.
  m_stop = true;
  m_thread.join();
  ::close(m_listen);
}

QList<QByteArray> TFakeSmtpServer::Commands() const {
  std::lock_guard lock(m_mutex);
  return m_commands;
}

QByteArray TFakeSmtpServer::Data() const {
  std::lock_guard lock(m_mutex);
  return m_data;
}

void TFakeSmtpServer::Serve() {
  while (!m_stop) {
    pollfd entry{m_listen, POLLIN, 0};
    // The short poll timeout keeps m_stop noticed; each accepted connection is counted and fully
    // handled before the next accept.
    if (::poll(&entry, 1, 20) <= 0) continue;
    const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++m_connections;
    Talk(fd);
    ::close(fd);
  }
}

void TFakeSmtpServer::Talk(int fd) {
  QByteArray buffer;
  bool inData = false;
  // A client that waits for ever is cut off after 10 s, so a broken time-out shows up
  // as a wrong error instead of a hanging test.
  QElapsedTimer idle;
  idle.start();
  auto send = [fd](const QByteArray& reply) {
    ::send(fd, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
  };
  if (m_script.greet) send("220 fake.test ESMTP\r\n");
  while (!m_stop && idle.elapsed() < 10000) {
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 20) <= 0) continue;
    char chunk[65536];
    const ssize_t count = ::recv(fd, chunk, sizeof chunk, 0);
    if (count <= 0) return;
    idle.restart();
    buffer.append(chunk, count);
    // In DATA mode the body ends at CRLF.CRLF. For "Hi\r\n.\r\nQUIT\r\n", end is 2, m_data becomes
    // "Hi\r\n", and removing 7 bytes leaves "QUIT\r\n" for the command loop below. With
    // dropInData, any byte after DATA closes the connection.
    if (inData) {
      if (m_script.dropInData) return;
      const qsizetype end = buffer.indexOf("\r\n.\r\n");
      if (end < 0) continue;
      {
        std::lock_guard lock(m_mutex);
        m_data = buffer.left(end + 2);
      }
      buffer.remove(0, end + 5);
      inData = false;
      send("250 2.0.0 queued\r\n");
    }
    qsizetype end;
    // Handles every complete line, but stops after DATA so the bytes that follow are treated as
    // body.
    while (!inData && (end = buffer.indexOf("\r\n")) >= 0) {
      const QByteArray line = buffer.left(end);
      buffer.remove(0, end + 2);
      {
        std::lock_guard lock(m_mutex);
        m_commands << line;
      }
      // The first four characters upper-cased, so "ehlo x" matches too.
      const QByteArray verb = line.left(4).toUpper();
      if (verb == "EHLO") {
        // The script's extensions are sent verbatim and must carry their own CRLFs.
        send(m_script.extensions);
      } else if (verb == "HELO" || verb == "MAIL" || verb == "RSET" || verb == "NOOP") {
        send("250 2.0.0 ok\r\n");
      } else if (verb == "RCPT") {
        const QByteArray address = line.mid(line.indexOf('<') + 1).chopped(1);
        send(m_script.rejectedRecipients.contains(address)
                 ? "550 5.1.1 <" + address + ">: Recipient address rejected\r\n"
                 : QByteArray("250 2.1.5 ok\r\n"));
      } else if (verb == "DATA") {
        send("354 go ahead\r\n");
        inData = true;
      } else if (verb == "QUIT") {
        send("221 2.0.0 bye\r\n");
        return;
      } else {
        send("502 5.5.2 not implemented\r\n");
      }
    }
  }
}

// Binds a free port and closes it at once, so nothing listens there unless another process takes
// it.
quint16 ClosedPort() {
  quint16 port = 0;
  ::close(ListenOnLoopback(&port));
  return port;
}

QJsonObject SummarizeMail(const QString& path) {
  const RunResult result =
      RunProgram(QStringLiteral("python3"), {kScripts + QStringLiteral("summarize_mail.py"), path});
  // A failing script is recorded without stopping the test; output that is not a JSON object
  // yields an empty object.
  EXPECT_EQ(result.exitCode, 0) << result.err.constData();
  return QJsonDocument::fromJson(result.out).object();
}

}  // namespace sltest
