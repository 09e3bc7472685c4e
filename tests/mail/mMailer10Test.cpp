// The mailer against the scripted fake server: the protocol, rejected recipients, failures
// that real servers rarely produce on demand, and TLS that is not available.
#include "mail/MailTestSupport.h"
#include "mail/mMailer10.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace sltest;
using sl::TmMailer;

namespace {

// A TLS-capable mailer whose trust root is the test server certificate and whose encrypted client
// key comes with its right password.
std::unique_ptr<TmMailer> TlsMailer() {
  const TTestCertificates& certificates = TestCertificates();
  return std::make_unique<TmMailer>(nullptr, certificates.folder, certificates.cert, certificates.cert,
                                    certificates.encryptedKey, QString::fromLatin1(TTestCertificates::kKeyPassword));
}

// Connection and message settings shared by the tests; recipients are left to each test.
void Address(TmMailer& mailer, quint16 port) {
  mailer.Host = QStringLiteral("127.0.0.1");
  mailer.Port = port;
  mailer.From = {QStringLiteral("Sender"), QStringLiteral("from@example.org")};
  mailer.Subject = QStringLiteral("test");
  mailer.Body = {QStringLiteral("hello")};
}

// Keeps the commands that begin with prefix, in the order received.
QList<QByteArray> WithPrefix(const QList<QByteArray>& commands, const QByteArray& prefix) {
  QList<QByteArray> found;
  for (const QByteArray& command : commands)
    if (command.startsWith(prefix)) found << command;
  return found;
}

TEST(Mailer, SendsOverTheProtocolWithoutLoginWhenThePasswordIsEmpty) {
  TFakeSmtpServer server({});
  TmMailer mailer;
  Address(mailer, server.Port());
  mailer.UserId = QStringLiteral("user");  // without a password no AUTH is tried
  // A dot-led line and a lone dot must be doubled in DATA; a lone dot left as it is would end the
  // message early.
  mailer.Body = {QStringLiteral("first"), QStringLiteral(".starts with a dot"), QStringLiteral(".")};
  mailer.Recipients = {{QString(), QStringLiteral("to@example.org")}};
  mailer.CCList = {{QString(), QStringLiteral("cc@example.org")}};
  mailer.BCCList = {{QString(), QStringLiteral("bcc@example.org\r\nRSET")}};  // cannot smuggle a command in
  // Filled by the event handlers to check how often they run and with what values.
  int connected = 0, disconnected = 0;
  qint64 announced = -1, last = -1;
  mailer.OnConnected = [&] { ++connected; };
  mailer.OnDisconnected = [&] { ++disconnected; };
  mailer.OnBeginSend = [&](sl::TWorkMode, qint64 size) { announced = size; };
  mailer.OnSending = [&](sl::TWorkMode, qint64 position) { last = position; };

  ASSERT_TRUE(mailer.Send()) << mailer.ErrorList().value(0).ErrMsg.toStdString();
  const QList<QByteArray> commands = server.Commands();
  EXPECT_EQ(commands.value(0), "EHLO Test");
  // BODY=8BITMIME is added because the fake server's default extensions announce 8BITMIME.
  EXPECT_EQ(commands.value(1), "MAIL FROM:<from@example.org> BODY=8BITMIME");
  // Each To, CC and BCC address gets its RCPT in that order; CR and LF are dropped from the BCC
  // address, so "RSET" stays part of it.
  EXPECT_EQ(WithPrefix(commands, "RCPT"), QList<QByteArray>({"RCPT TO:<to@example.org>", "RCPT TO:<cc@example.org>",
                                                             "RCPT TO:<bcc@example.orgRSET>"}));
  EXPECT_TRUE(WithPrefix(commands, "AUTH").isEmpty());
  EXPECT_TRUE(WithPrefix(commands, "RSET").isEmpty());
  EXPECT_EQ(commands.last(), "QUIT");

  const QByteArray data = server.Data();
  EXPECT_TRUE(data.contains("\r\n\r\nfirst\r\n..starts with a dot\r\n..\r\n")) << data.constData();
  // BCC addresses reach only the envelope, never the message text.
  EXPECT_FALSE(data.contains("bcc@example.org"));
  // Data() lacks the closing ".\r\n", so the announced size counts 3 bytes more; a 200-byte
  // message would announce 203.
  EXPECT_EQ(announced, data.size() + 3);  // with the final ".\r\n"
  EXPECT_EQ(last, announced);
  EXPECT_EQ(connected, 1);
  EXPECT_EQ(disconnected, 1);
}

TEST(Mailer, RejectedRecipientsWithAndWithoutContinuing) {
  for (const bool continueOnFailure : {true, false}) {
    SCOPED_TRACE(continueOnFailure);
    TFakeSmtpScript script;
    // The fake server answers RCPT for these two with 550.
    script.rejectedRecipients = {"bad1@example.org", "bad2@example.org"};
    TFakeSmtpServer server(script);
    TmMailer mailer;
    Address(mailer, server.Port());
    mailer.ContinueOnFailedRecipient = continueOnFailure;
    // Order is good1, bad1 in To, then bad2, good2 in CC: without continuing, the mailer stops at
    // the second RCPT.
    mailer.Recipients = sl::ParseAddressList(QStringLiteral("good1@example.org, bad1@example.org"));
    mailer.CCList = sl::ParseAddressList(QStringLiteral("bad2@example.org, good2@example.org"));

    EXPECT_FALSE(mailer.Send());
    QStringList failed;
    // Each error is a seFailedRecipient whose message is the rejected address.
    for (const sl::TSendError& error : mailer.ErrorList()) {
      EXPECT_EQ(error.ErrType, sl::seFailedRecipient);
      failed << error.ErrMsg;
    }
    const QList<QByteArray> commands = server.Commands();
    if (continueOnFailure) {
      EXPECT_EQ(failed, QStringList({"bad1@example.org", "bad2@example.org"}));
      // All four RCPT commands are sent despite the two refusals.
      EXPECT_EQ(WithPrefix(commands, "RCPT").size(), 4);
      EXPECT_TRUE(server.Data().contains("\r\n\r\nhello\r\n"));  // the others still get it
    } else {
      EXPECT_EQ(failed, QStringList({"bad1@example.org"}));
      EXPECT_EQ(WithPrefix(commands, "RCPT").size(), 2);
      // Stopping after the refusal sends no DATA, yet the session still ends with QUIT.
      EXPECT_TRUE(WithPrefix(commands, "DATA").isEmpty());
    }
    EXPECT_EQ(commands.last(), "QUIT");
  }
}

TEST(Mailer, ServerFailuresBecomeOneSmtpErrorWithoutHanging) {
  // A big attachment keeps the client writing when the server hangs up mid-DATA.
  const QString big = WriteFile(QStringLiteral("big.bin"), QByteArray(4 << 20, 'x'));
  struct TCase {
    const char* name;
    TFakeSmtpScript script;
    bool tls;
    bool listening;
    const char* error;
  };
  TFakeSmtpScript silent;
  silent.greet = false;
  TFakeSmtpScript dropping;
  dropping.dropInData = true;
  // The silent server never greets, so the read times out; with nothing listening the connect
  // fails; the default extensions offer no STARTTLS, so stRequired must refuse.
  const TCase cases[] = {
      {"drops the connection in DATA", dropping, false, true, "The server closed the connection."},
      {"never answers", silent, false, true, "Read timed out."},
      {"nothing listens", {}, false, false, "Could not connect to 127.0.0.1:"},
      {"no STARTTLS though required", {}, true, true, "The server does not offer TLS (STARTTLS)."},
  };
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    // A server is made for every case, but the no-listener case is pointed at ClosedPort instead.
    TFakeSmtpServer server(test.script);
    std::unique_ptr<TmMailer> mailer = test.tls ? TlsMailer() : std::make_unique<TmMailer>();
    Address(*mailer, test.listening ? server.Port() : ClosedPort());
    mailer->Recipients = {{QString(), QStringLiteral("to@example.org")}};
    mailer->Attachments.AttachedFiles = {big};
    // A short read timeout keeps the silent case brief.
    mailer->ReadTimeout = 300;
    if (test.tls) mailer->SecureTransfer = sl::stRequired;

    EXPECT_FALSE(mailer->Send());
    ASSERT_EQ(mailer->ErrorList().size(), 1);
    EXPECT_EQ(mailer->ErrorList()[0].ErrType, sl::seSmtp);
    EXPECT_TRUE(mailer->ErrorList()[0].ErrMsg.startsWith(QString::fromUtf8(test.error)))
        << mailer->ErrorList()[0].ErrMsg.toStdString();
    // The dropping server saw exactly one DATA, so the mailer did not start the transfer again.
    if (test.script.dropInData) {
      EXPECT_EQ(WithPrefix(server.Commands(), "DATA").size(), 1);
    }
    if (test.tls) {
      // Refusing before MAIL means nothing was sent unencrypted, and QUIT still closes the
      // session.
      EXPECT_TRUE(WithPrefix(server.Commands(), "MAIL").isEmpty());
      EXPECT_EQ(server.Commands().last(), "QUIT");
    }
  }
}

TEST(Mailer, WaitingForTheServerKeepsEventsFlowing) {
  TFakeSmtpScript silent;
  silent.greet = false;
  TFakeSmtpServer server(silent);
  TmMailer mailer;
  Address(mailer, server.Port());
  mailer.Recipients = {{QString(), QStringLiteral("to@example.org")}};
  mailer.ReadTimeout = 300;
  // A progress handler that processes events keeps them flowing...
  bool timerFired = false;
  // A zero timer fires only when something processes the event queue.
  QTimer::singleShot(0, [&] { timerFired = true; });
  // Called while the mailer waits for the silent server, so processing events here lets the timer
  // fire.
  mailer.OnSending = [](sl::TWorkMode, qint64) { QCoreApplication::processEvents(); };
  EXPECT_FALSE(mailer.Send());
  EXPECT_TRUE(timerFired);
  // ...the mailer itself processes none.
  int calls = 0;
  timerFired = false;
  QTimer::singleShot(0, [&] { timerFired = true; });
  mailer.OnSending = [&](sl::TWorkMode, qint64) { ++calls; };
  EXPECT_FALSE(mailer.Send());
  EXPECT_GT(calls, 0);
  // The count shows OnSending ran during the wait, yet the timer stayed pending: Send itself runs
  // no event processing.
  EXPECT_FALSE(timerFired);
  // Runs the pending timer now, while the timerFired it writes still exists.
  QCoreApplication::processEvents();
}

TEST(Mailer, TlsRequestedButUnavailableSendsNothing) {
  TFakeSmtpServer server({});
  const TTestCertificates& certificates = TestCertificates();
  // Created without TLS support, the mailer has none; created with it, TLS needs none of
  // the certificate files (the system's trust store verifies the server).
  TmMailer plain;
  TmMailer noFiles(nullptr, MakeFolder(QStringLiteral("program")), QStringLiteral("stowlineroot.pem"),
                   QStringLiteral("stowline.crt"), QStringLiteral("stowline.key"), QStringLiteral("pw"));
  TmMailer missingKey(nullptr, certificates.folder, certificates.cert, certificates.cert, QStringLiteral("none.key"),
                      QString());
  // A default-constructed mailer has no TLS; the constructor with certificate arguments gives TLS
  // even when its files or key are missing.
  EXPECT_FALSE(plain.TlsAvailable());
  EXPECT_TRUE(noFiles.TlsAvailable());
  EXPECT_TRUE(missingKey.TlsAvailable());
  EXPECT_TRUE(TlsMailer()->TlsAvailable());
  // Only the plain mailer is sent with; each secure mode must fail before connecting, with
  // seNoSecure and one error per send.
  for (TmMailer* mailer : {&plain}) {
    for (const sl::TSecTransfer mode : {sl::stExplicit, sl::stRequired, sl::stImplicit}) {
      SCOPED_TRACE(static_cast<int>(mode));
      Address(*mailer, server.Port());
      mailer->Recipients = {{QString(), QStringLiteral("to@example.org")}};
      mailer->SecureTransfer = mode;
      EXPECT_FALSE(mailer->Send());
      ASSERT_EQ(mailer->ErrorList().size(), 1);
      EXPECT_EQ(mailer->ErrorList()[0].ErrType, sl::seNoSecure);
      EXPECT_EQ(mailer->ErrorList()[0].ErrMsg, "Error creating SSL session.");
    }
  }
  EXPECT_EQ(server.Connections(), 0);
}

TEST(Mailer, UnreadableAttachmentIsReportedBeforeConnecting) {
  TFakeSmtpServer server({});
  TmMailer mailer;
  Address(mailer, server.Port());
  mailer.Recipients = {{QString(), QStringLiteral("to@example.org")}};
  mailer.Attachments.AttachedFiles = {HomeFolder() + QStringLiteral("/absent.pdf")};
  // An unreadable attachment fails as seUnknown naming the file, and no connection is opened.
  EXPECT_FALSE(mailer.Send());
  ASSERT_EQ(mailer.ErrorList().size(), 1);
  EXPECT_EQ(mailer.ErrorList()[0].ErrType, sl::seUnknown);
  EXPECT_TRUE(mailer.ErrorList()[0].ErrMsg.contains(QStringLiteral("absent.pdf")));
  EXPECT_EQ(server.Connections(), 0);
  // The error list is reset by the next send.
  mailer.Attachments.AttachedFiles.clear();
  EXPECT_TRUE(mailer.Send());
  EXPECT_TRUE(mailer.ErrorList().isEmpty());
}

}  // namespace
