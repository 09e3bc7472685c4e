// sltool mail, run as a program.
#include "mail/MailTestSupport.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath(QStringLiteral("sltool")), arguments); }

// Builds the mail command line that every test shares: a loopback host on the given port, a sender
// with a display name, two comma-separated recipients, and a subject and body with non-ASCII
// characters, so header and text encoding are always exercised. Callers append options such as
// --tls, --save or --log.
QStringList Message(quint16 port) {
  return {"mail",
          "--host",
          "127.0.0.1",
          "--port",
          QString::number(port),
          "--from",
          "Tool <tool@example.org>",
          "--to",
          "a@example.org,b@example.org",
          "--subject",
          "Bericht für heute",
          "--body",
          "Alles gut – ✓"};
}

// The first half never starts a server: with --save the run must still exit 0 on port 25, and the
// file it writes is then read back through SummarizeMail. Parts[1] must hold the body as utf-8
// text and parts[2] the attachment under its base name, out of three parts in all.
TEST(SltoolMail, SavesComposesAndSends) {
  const QString attachment = WriteFile(QStringLiteral("run.log"), "ok\n");
  const QString saved = HomeFolder() + QStringLiteral("/saved.eml");
  ASSERT_EQ(Sltool(Message(25) + QStringList{"--attach", attachment, "--save", saved}).exitCode, 0);
  const QJsonObject mail = SummarizeMail(saved);
  EXPECT_EQ(mail[QStringLiteral("subject")].toString(), QStringLiteral("Bericht für heute"));
  EXPECT_EQ(mail[QStringLiteral("to")].toArray(), QJsonArray({"a@example.org", "b@example.org"}));
  const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
  ASSERT_EQ(parts.size(), 3);
  EXPECT_EQ(parts[1].toObject()[QStringLiteral("charset")].toString(), "utf-8");
  EXPECT_EQ(parts[1].toObject()[QStringLiteral("text")].toString().trimmed(), QStringLiteral("Alles gut – ✓"));
  EXPECT_EQ(parts[2].toObject()[QStringLiteral("filename")].toString(), "run.log");

  // The second half sends to a plain aiosmtpd server with --log. Standard output must stay empty.
  // The log must show the bare envelope sender without its display name, and the server's envelope
  // must list both recipients split from the comma list.
  TAiosmtpdServer server(QStringLiteral("plain"));
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  const QString log = HomeFolder() + QStringLiteral("/smtp.log");
  const RunResult sent = Sltool(Message(server.Port()) + QStringList{"--log", log});
  EXPECT_EQ(sent.exitCode, 0) << sent.out.constData() << sent.err.constData();
  EXPECT_TRUE(sent.out.isEmpty());
  ASSERT_EQ(server.Messages().size(), 1);
  EXPECT_EQ(server.Envelope(0)[QStringLiteral("to")].toArray(), QJsonArray({"a@example.org", "b@example.org"}));
  EXPECT_TRUE(ReadFile(log).contains("MAIL FROM:<tool@example.org>"));
}

// Implicit TLS with PLAIN login and a client certificate whose key is encrypted. Both passwords
// reach the tool through the environment variables named by --password-env and --key-password-env,
// not on the command line. The self-signed server certificate also serves as the CA file.
TEST(SltoolMail, SendsOverImplicitTlsWithLogin) {
  TAiosmtpdServer server(QStringLiteral("implicit"), QStringLiteral("PLAIN"), QStringLiteral("tool"),
                         QStringLiteral("secret-pw"));
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  const TTestCertificates& certificates = TestCertificates();
  qputenv("SLTEST_SMTP_PASSWORD", "secret-pw");
  qputenv("SLTEST_KEY_PASSWORD", TTestCertificates::kKeyPassword);
  const RunResult sent =
      Sltool(Message(server.Port()) +
             QStringList{"--tls", "implicit", "--cafile", certificates.folder + "/" + certificates.cert, "--cert",
                         certificates.folder + "/" + certificates.cert, "--key",
                         certificates.folder + "/" + certificates.encryptedKey, "--key-password-env",
                         "SLTEST_KEY_PASSWORD", "--user", "tool", "--password-env", "SLTEST_SMTP_PASSWORD"});
  EXPECT_EQ(sent.exitCode, 0) << sent.out.constData() << sent.err.constData();
  ASSERT_EQ(server.Messages().size(), 1);
  // The server records in its JSON envelope whether the session was encrypted and which login
  // mechanism was used.
  EXPECT_TRUE(server.Envelope(0)[QStringLiteral("tls")].toBool());
  EXPECT_EQ(server.Envelope(0)[QStringLiteral("mechanism")].toString(), "PLAIN");
}

// Every TLS mode works with none of the certificate options: the server is trusted through
// the system's store (SSL_CERT_FILE here).
TEST(SltoolMail, TlsModesWithoutCertificateOptions) {
  const TTestCertificates& certificates = TestCertificates();
  // Only the self-signed test certificate is trusted: SSL_CERT_FILE names it and SSL_CERT_DIR
  // points at a freshly made folder, so no other store can make the connection succeed.
  const ScopedEnv trusted("SSL_CERT_FILE", QFile::encodeName(certificates.folder + u'/' + certificates.cert));
  const ScopedEnv noCertDir("SSL_CERT_DIR", QFile::encodeName(MakeFolder(QStringLiteral("no-certs"))));
  // Both explicit and required use a STARTTLS server, and implicit uses a server that speaks TLS
  // from the first byte.
  const struct {
    const char* tls;
    const char* serverMode;
  } cases[] = {{"explicit", "starttls"}, {"required", "starttls"}, {"implicit", "implicit"}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.tls);
    // A new server for each case, so Messages() and Envelope(0) see only that case's message.
    TAiosmtpdServer server(QString::fromLatin1(test.serverMode));
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const RunResult sent = Sltool(Message(server.Port()) + QStringList{"--tls", test.tls});
    EXPECT_EQ(sent.exitCode, 0) << sent.out.constData() << sent.err.constData();
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_TRUE(server.Envelope(0)[QStringLiteral("tls")].toBool());
  }
}

// Runs against the in-process fake. A rejected recipient gives exit 1 and one line naming the
// error and the address. Asking for required TLS fails because the fake's EHLO reply, taken from
// the script, is expected to lack STARTTLS.
TEST(SltoolMail, PrintsEveryErrorOfTheList) {
  TFakeSmtpScript script;
  script.rejectedRecipients = {"b@example.org"};
  TFakeSmtpServer fake(script);
  const RunResult rejected = Sltool(Message(fake.Port()));
  EXPECT_EQ(rejected.exitCode, 1);
  EXPECT_EQ(rejected.out, "seFailedRecipient: b@example.org\n");

  const RunResult noTls = Sltool(Message(fake.Port()) + QStringList{"--tls", "required"});
  EXPECT_EQ(noTls.exitCode, 1);
  EXPECT_EQ(noTls.out, "seSmtp: The server does not offer TLS (STARTTLS).\n");
  // Each of the two runs above opened exactly one connection.
  EXPECT_EQ(fake.Connections(), 2);

  // Missing options are a usage error: exit 2 and the usage text on standard error.
  const RunResult usage = Sltool({"mail", "--host", "127.0.0.1", "--from", "a@example.org"});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_TRUE(usage.err.contains("usage: sltool mail"));
  // A certificate file that is not there would silently go unused: it is refused instead.
  const RunResult missing = Sltool(Message(fake.Port()) + QStringList{"--cert", "/nonexistent.crt", "--key", "k"});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.err.contains("--cert: file not found: /nonexistent.crt")) << missing.err.constData();
  // A --cert without --key is refused with exit 2 as well.
  EXPECT_EQ(Sltool(Message(fake.Port()) + QStringList{"--cert", "x.crt"}).exitCode, 2);
  // Still two connections: each argument error is rejected before the tool contacts the server.
  EXPECT_EQ(fake.Connections(), 2);
}

}  // namespace
