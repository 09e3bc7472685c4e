// The mailer against aiosmtpd, a real SMTP server, on 127.0.0.1: plain, STARTTLS and
// implicit TLS on a self-signed certificate, with each authentication mechanism; the
// received message is parsed with python's email package.
#include "mail/MailTestSupport.h"
#include "mail/mMailer10.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <memory>

using namespace sltest;
using sl::TmMailer;

namespace {

const QString kUser = QStringLiteral("mailuser");
// Holds a non-ASCII letter, so logins succeed only when the mailer encodes it as the server
// expects; plainBase64 below assumes UTF-8.
const QString kPassword = QStringLiteral("Pässwort-42");

// Builds a TLS-capable mailer from the shared certificates: the certificate folder, the given
// trust root, the client certificate and its encrypted key; keyPassword replaces the right key
// password, so a case can pass a wrong one.
std::unique_ptr<TmMailer> TlsMailer(const QString& root, const char* keyPassword = nullptr) {
  const TTestCertificates& certificates = TestCertificates();
  return std::make_unique<TmMailer>(nullptr, certificates.folder, root, certificates.cert, certificates.encryptedKey,
                                    QString::fromLatin1(keyPassword ? keyPassword : TTestCertificates::kKeyPassword));
}

// Settings common to the delivering tests: the dot-led body line checks dot-stuffing against a
// real server, the BCC address must reach the envelope but no header, and the protocol log is
// written so the secrets check can read it.
void Prepare(TmMailer& mailer, quint16 port, const QString& attachment) {
  mailer.Host = QStringLiteral("127.0.0.1");
  mailer.Port = port;
  mailer.HeloName = QStringLiteral("Stowline");
  mailer.ContentType = sl::ctUtf8;
  mailer.From = {QStringLiteral("Jörg Sender"), QStringLiteral("joerg@example.org")};
  mailer.Recipients = {{QString(), QStringLiteral("to@example.org")}};
  mailer.BCCList = {{QString(), QStringLiteral("bcc@example.org")}};
  mailer.Subject = QStringLiteral("Sicherung: Übertragung nach Köln ✓");
  mailer.Body = {QStringLiteral("Zeile eins – äöü"), QStringLiteral(".punkt")};
  mailer.Attachments.AttachedFiles = {attachment + QStringLiteral("|text/plain")};
  mailer.WriteLogFile = true;
  mailer.Logname = HomeFolder() + QStringLiteral("/SlSmtp.log");
}

struct TModeCase {
  const char* serverMode;
  sl::TSecTransfer secure;
  const char* mechanism;              // "none": no login
  bool keyPasswordFromEvent = false;  // the constructor's password is wrong, OnSSLPassword knows it
};

TEST(SmtpInterop, DeliversOverEveryModeAndMechanism) {
  // An stExplicit mailer against the plain server still delivers without TLS, as the tls check
  // expects; in these cases stRequired is used only against a STARTTLS server.
  const TModeCase cases[] = {
      {"plain", sl::stNone, "none"},
      {"plain", sl::stExplicit, "LOGIN"},
      {"starttls", sl::stExplicit, "LOGIN"},
      {"starttls", sl::stRequired, "PLAIN"},
      {"implicit", sl::stImplicit, "CRAM-MD5"},
      {"implicit", sl::stImplicit, "CRAM-SHA1", true},
  };
  const QString attachment = WriteFile(QStringLiteral("report.log"), "Fehler: keine\nEnde\n");
  // The SASL PLAIN response: NUL, user, NUL, password, base64-encoded; the log must not contain
  // it.
  const QByteArray plainBase64 = QByteArray('\0' + kUser.toUtf8() + '\0' + kPassword.toUtf8()).toBase64();
  for (const TModeCase& test : cases) {
    SCOPED_TRACE(std::string(test.serverMode) + " " + test.mechanism);
    const bool login = QByteArray(test.mechanism) != "none";
    // A new server per case, so Messages() holds only this case's delivery; "none" asks it for no
    // authentication.
    TAiosmtpdServer server(QString::fromLatin1(test.serverMode), QString::fromLatin1(test.mechanism), kUser, kPassword);
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const TTestCertificates& certificates = TestCertificates();
    // The server's self-signed certificate serves as its own trust root.
    std::unique_ptr<TmMailer> mailer = TlsMailer(certificates.cert, test.keyPasswordFromEvent ? "wrong" : nullptr);
    if (test.keyPasswordFromEvent)
      mailer->OnSSLPassword = [] { return QString::fromLatin1(TTestCertificates::kKeyPassword); };
    Prepare(*mailer, server.Port(), attachment);
    mailer->SecureTransfer = test.secure;
    if (login) {
      mailer->UserId = kUser;
      mailer->Password = kPassword;
    }
    // Cleared so the log checks see only this case's exchange.
    QFile::remove(mailer->Logname);

    ASSERT_TRUE(mailer->Send()) << mailer->ErrorList().value(0).ErrMsg.toStdString();
    ASSERT_EQ(server.Messages().size(), 1);
    const QJsonObject envelope = server.Envelope(0);
    EXPECT_EQ(envelope[QStringLiteral("from")].toString(), "joerg@example.org");
    // The envelope lists the To and BCC addresses, in that order, though the header has no Bcc.
    EXPECT_EQ(envelope[QStringLiteral("to")].toArray(), QJsonArray({"to@example.org", "bcc@example.org"}));
    // TLS is on for the starttls and implicit servers and off for the plain one, even with
    // stExplicit.
    EXPECT_EQ(envelope[QStringLiteral("tls")].toBool(), QByteArray(test.serverMode) != "plain");
    EXPECT_EQ(envelope[QStringLiteral("mechanism")].toString(), login ? test.mechanism : "");

    const QJsonObject mail = SummarizeMail(server.Messages()[0]);
    EXPECT_EQ(mail[QStringLiteral("subject")].toString(), mailer->Subject);
    EXPECT_EQ(mail[QStringLiteral("from_name")].toString(), "Jörg Sender");
    EXPECT_FALSE(mail[QStringLiteral("bcc")].toBool());
    const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
    // Container, body and the attachment.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[1].toObject()[QStringLiteral("charset")].toString(), "utf-8");
    // The body comes back with one dot before "punkt", so the server's undoing of the stuffing
    // matches the mailer's doubling.
    EXPECT_EQ(
        parts[1].toObject()[QStringLiteral("text")].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
        QStringLiteral("Zeile eins – äöü\n.punkt\n"));
    EXPECT_EQ(parts[2].toObject()[QStringLiteral("filename")].toString(), "report.log");
    EXPECT_EQ(QByteArray::fromHex(parts[2].toObject()[QStringLiteral("hex")].toString().toLatin1()),
              "Fehler: keine\nEnde\n");

    // The protocol log shows the exchange but none of the secrets.
    const QByteArray log = ReadFile(mailer->Logname);
    EXPECT_TRUE(log.contains("EHLO Stowline"));
    // Received lines are logged too; on failure the whole log is printed.
    EXPECT_TRUE(log.contains("Recv ")) << log.constData();
    EXPECT_FALSE(log.contains(kPassword.toUtf8()));
    // LOGIN sends the password base64-encoded, so that form is checked as well as the raw one.
    EXPECT_FALSE(log.contains(kPassword.toUtf8().toBase64()));
    EXPECT_FALSE(log.contains(plainBase64));
    // Masked secrets appear as "****" exactly when a login took place.
    EXPECT_EQ(log.contains("****"), login);
  }
}

TEST(SmtpInterop, FailuresOfLoginAndCertificates) {
  const TTestCertificates& certificates = TestCertificates();
  struct TCase {
    const char* name;
    const char* serverMode;
    QString root;
    QString password;
    QString keyPassword;
    const char* error;
  } const cases[] = {
      {"wrong password", "starttls", certificates.cert, QStringLiteral("wrong"),
       QString::fromLatin1(TTestCertificates::kKeyPassword), "Authentication Failed"},
      {"untrusted server certificate", "implicit", certificates.otherCert, kPassword,
       QString::fromLatin1(TTestCertificates::kKeyPassword), "SSL negotiation failed: certificate verification failed"},
      {"wrong key password", "starttls", certificates.cert, kPassword, QStringLiteral("nope"),
       "Could not load the client certificate"},
  };
  // Each case fails at a different step: login over STARTTLS, server verification against an
  // unrelated root, and loading the encrypted client key.
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    TAiosmtpdServer server(QString::fromLatin1(test.serverMode), QStringLiteral("PLAIN"), kUser, kPassword);
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    TmMailer mailer(nullptr, certificates.folder, test.root, certificates.cert, certificates.encryptedKey,
                    test.keyPassword);
    Prepare(mailer, server.Port(), WriteFile(QStringLiteral("a.txt"), "a"));
    // The implicit server gets stImplicit; the others get stRequired, so the mailer cannot fall
    // back to plaintext.
    mailer.SecureTransfer = QByteArray(test.serverMode) == "implicit" ? sl::stImplicit : sl::stRequired;
    mailer.UserId = kUser;
    mailer.Password = test.password;

    EXPECT_FALSE(mailer.Send());
    // Exactly one seSmtp error; only its start is compared because the message may carry detail
    // after it.
    ASSERT_EQ(mailer.ErrorList().size(), 1);
    EXPECT_EQ(mailer.ErrorList()[0].ErrType, sl::seSmtp);
    EXPECT_TRUE(mailer.ErrorList()[0].ErrMsg.startsWith(QString::fromLatin1(test.error)))
        << mailer.ErrorList()[0].ErrMsg.toStdString();
    EXPECT_TRUE(server.Messages().isEmpty());
  }
}

}  // namespace

namespace {

// As installed on Linux: no certificate files beside the program, the server's certificate
// trusted through the system's store (here SSL_CERT_FILE alone); a client certificate only
// when one is given.
TEST(SmtpInterop, SystemTrustStoreAndOptionalClientCertificate) {
  const TTestCertificates& certificates = TestCertificates();
  // A folder without the named root, certificate or key files, standing for the installed program.
  const QString program = MakeFolder(QStringLiteral("program"));
  // SSL_CERT_DIR points at an empty folder so the system certificate directory adds no trust of
  // its own.
  const ScopedEnv noCertDir("SSL_CERT_DIR", QFile::encodeName(MakeFolder(QStringLiteral("no-certs"))));
  const QString serverCert = certificates.folder + u'/' + certificates.cert;
  const QString otherCert = certificates.folder + u'/' + certificates.otherCert;
  // Given to the server as the certificates it accepts from clients, so the client certificate
  // case can be recognised.
  const QString clientCa = certificates.folder + u'/' + certificates.clientCert;
  struct TCase {
    const char* name;
    const char* serverMode;
    sl::TSecTransfer secure;
    QString trusted;     // SSL_CERT_FILE
    QString folder;      // where the mailer looks for its files
    QString cert, key;   // client certificate and key names
    QString clientName;  // the server's log of the client certificate, empty: none
    const char* error;   // nullptr: delivered
  } const cases[] = {
      {"STARTTLS", "starttls", sl::stExplicit, serverCert, program, "stowline.crt", "stowline.key", "", nullptr},
      {"required", "starttls", sl::stRequired, serverCert, program, "stowline.crt", "stowline.key", "", nullptr},
      {"implicit", "implicit", sl::stImplicit, serverCert, program, "stowline.crt", "stowline.key", "", nullptr},
      {"untrusted, implicit", "implicit", sl::stImplicit, otherCert, program, "", "", "",
       "SSL negotiation failed: certificate verification failed: self-signed certificate"},
      {"untrusted, STARTTLS", "starttls", sl::stExplicit, otherCert, program, "", "", "",
       "SSL negotiation failed: certificate verification failed: self-signed certificate"},
      {"client certificate", "implicit", sl::stImplicit, serverCert, certificates.folder, certificates.clientCert,
       certificates.clientKey, TTestCertificates::kClientName, nullptr},
      {"client certificate without its key", "starttls", sl::stRequired, serverCert, certificates.folder,
       certificates.clientCert, "absent.key", "", nullptr},
  };
  // With the program folder the client files are absent and delivery still succeeds without a
  // client certificate; the certificate folder lets the server log kClientName; a certificate
  // whose key is missing is delivered without one; and an untrusted server fails over STARTTLS as
  // well as implicit TLS.
  for (const TCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case sets its own SSL_CERT_FILE: the server's certificate in the trusted cases, the
    // unrelated one in the failing ones.
    const ScopedEnv trusted("SSL_CERT_FILE", QFile::encodeName(test.trusted));
    TAiosmtpdServer server(QString::fromLatin1(test.serverMode), QStringLiteral("none"), QString(), QString(),
                           clientCa);
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    // TLS support is requested by the constructor even where its files are absent.
    TmMailer mailer(nullptr, test.folder, QStringLiteral("stowlineroot.pem"), test.cert, test.key,
                    QString::fromLatin1(TTestCertificates::kKeyPassword));
    Prepare(mailer, server.Port(), WriteFile(QStringLiteral("a.txt"), "a"));
    mailer.SecureTransfer = test.secure;

    if (test.error) {
      EXPECT_FALSE(mailer.Send());
      ASSERT_EQ(mailer.ErrorList().size(), 1);
      EXPECT_EQ(mailer.ErrorList()[0].ErrType, sl::seSmtp);
      // Unlike the failures above, the full message is compared, including the verifier's reason.
      EXPECT_EQ(mailer.ErrorList()[0].ErrMsg, QString::fromLatin1(test.error));
      EXPECT_TRUE(server.Messages().isEmpty());
      continue;
    }
    ASSERT_TRUE(mailer.Send()) << mailer.ErrorList().value(0).ErrMsg.toStdString();
    ASSERT_EQ(server.Messages().size(), 1);
    // Every delivered case here ran over TLS; client_cert is empty whenever no certificate was
    // presented.
    EXPECT_TRUE(server.Envelope(0)[QStringLiteral("tls")].toBool());
    EXPECT_EQ(server.Envelope(0)[QStringLiteral("client_cert")].toString(), test.clientName);
  }
}

}  // namespace
