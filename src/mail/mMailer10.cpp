/*
 * Composes a message from the mailer's properties and sends it over SMTP with TSmtpConnection,
 * while a private TSmtpSession turns commands into replies and logs every line through
 * TmMailer::Log. Send refuses reentry, checks that TLS is available when a secure mode is chosen,
 * runs Transmit, and turns exceptions into entries in m_errors. Transmit keeps the protocol order:
 * connect, optional implicit TLS, greeting, EHLO, optional STARTTLS with a second EHLO, optional
 * AUTH, MAIL FROM, one RCPT TO per recipient, DATA in chunks, QUIT. Progress goes to OnBeginSend,
 * OnSending and OnEndSend, and the idle hook repeats the last position while waiting.
 */
#include "mail/mMailer10.h"

#include "common/Errors.h"
#include "common/Translation.h"
#include "mail/SmtpConnection.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSaveFile>

namespace sl {
namespace {

// Size of each DATA write and therefore the step of the progress reports.
constexpr qsizetype kDataChunk = 16384;

// One reply, possibly multi-line; the code is taken from the last line read.
struct TReply {
  int code = 0;
  QList<QByteArray> lines;  // text after the code
  // For code 250 with lines "a" and "b" this gives "250 a b".
  QString Text() const {
    QStringList texts;
    for (const QByteArray& line : lines) texts << QString::fromUtf8(line);
    return QString::number(code) + u' ' + texts.join(u' ');
  }
};

// The server's text as one line: every character below code 32 removed.
QString Stripped(const QString& text) {
  QString result;
  for (const QChar c : text)
    if (c.unicode() >= 32) result += c;
  return result;
}

// An address as it may appear between angle brackets of a command: no control characters,
// no brackets, no spaces, so that no address can smuggle in a command of its own.
QByteArray EnvelopeAddress(const QString& address) {
  // Bytes up to 32, 127 and angle brackets are dropped while UTF-8 bytes above 127 stay: " a b@c>"
  // becomes "ab@c".
  QByteArray result;
  for (const char c : address.trimmed().toUtf8())
    if (static_cast<unsigned char>(c) > 32 && c != '<' && c != '>' && c != 127) result += c;
  return result;
}

// Every line that begins with "." gets a second one; the message ends with CR LF "." CR LF.
QByteArray DotStuffed(const QByteArray& message) {
  // "Hi\r\n.x" becomes "Hi\r\n..x\r\n.\r\n"; an empty message becomes ".\r\n" alone.
  QByteArray result = message;
  result.replace("\r\n.", "\r\n..");
  if (result.startsWith('.')) result.prepend('.');
  if (!result.isEmpty() && !result.endsWith("\r\n")) result += "\r\n";
  return result + ".\r\n";
}

// Runs the protocol over one connection; raises ESmtpError on any failure.
class TSmtpSession {
public:
  TSmtpSession(TSmtpConnection& connection, std::function<void(const char*, const QByteArray&)> log)
      : m_connection(connection), m_log(std::move(log)) {}

  // Reads lines until one has a space after the code or is only three characters long. "250-host"
  // then "250 OK" gives code 250 with lines "host" and "OK".
  TReply ReadReply() {
    TReply reply;
    for (;;) {
      const QByteArray line = m_connection.ReadLine();
      m_log("Recv", line);
      bool ok = false;
      const int code = line.left(3).toInt(&ok);
      // Rejects a line whose first three characters are not a number from 100 to 599 or whose
      // fourth is neither space nor hyphen.
      if (!ok || code < 100 || code > 599 || (line.size() > 3 && line[3] != ' ' && line[3] != '-'))
        throw ESmtpError(UnitsTr("Invalid reply from the server: %1").arg(Stripped(QString::fromUtf8(line))));
      reply.code = code;
      reply.lines << line.mid(4);
      if (line.size() <= 3 || line[3] == ' ') return reply;
    }
  }

  TReply Command(const QByteArray& command, const QByteArray& logged = QByteArray()) {
    // When logged is given it replaces the command in the log, which keeps secrets out of it.
    m_log("Sent", logged.isNull() ? command : logged);
    m_connection.Write(command + "\r\n");
    return ReadReply();
  }

  TReply Expect(const QByteArray& command, int code, const QByteArray& logged = QByteArray()) {
    const TReply reply = Command(command, logged);
    if (reply.code != code) throw ESmtpError(Stripped(reply.Text()));
    return reply;
  }

  // EHLO, or HELO for a server without extensions; the extension lines in upper case.
  QList<QByteArray> Hello(const QByteArray& name) {
    // The first reply line is the server's greeting text, so extensions start at index 1. Any code
    // other than 250 falls back to HELO, which must then answer 250.
    const TReply reply = Command("EHLO " + name);
    if (reply.code == 250) {
      QList<QByteArray> extensions;
      for (qsizetype i = 1; i < reply.lines.size(); ++i) extensions << reply.lines[i].trimmed().toUpper();
      return extensions;
    }
    Expect("HELO " + name, 250);
    return {};
  }

  void Quit() {
    try {
      Command("QUIT");
    } catch (const ESmtpError&) {
      // the server may hang up first; nothing is lost then
    }
  }

  void Authenticate(const QList<QByteArray>& extensions, const QByteArray& user, const QByteArray& password) {
    // Mechanisms come from "AUTH x y" or "AUTH=x y" lines, split on single spaces; the lines are
    // already upper case.
    QList<QByteArray> offered;
    for (const QByteArray& line : extensions)
      if (line.startsWith("AUTH ") || line.startsWith("AUTH=")) offered << line.mid(5).split(' ');
    // Mechanisms are tried in this fixed order whatever order the server lists them in; only a 504
    // moves on to the next one, and any other failure ends with "Authentication Failed".
    for (const QByteArray& mechanism :
         {QByteArray("LOGIN"), QByteArray("PLAIN"), QByteArray("CRAM-MD5"), QByteArray("CRAM-SHA1")}) {
      if (!offered.contains(mechanism)) continue;
      const TReply reply = Authenticate(mechanism, user, password);
      if (reply.code == 235) return;
      if (reply.code != 504) break;  // 504: the server does not take this mechanism after all
    }
    throw ESmtpError(UnitsTr("Authentication Failed"));
  }

private:
  TReply Secret(const QByteArray& data) { return Command(data, "****"); }

  TReply Authenticate(const QByteArray& mechanism, const QByteArray& user, const QByteArray& password) {
    if (mechanism == "PLAIN")
      return Command("AUTH PLAIN " + QByteArray('\0' + user + '\0' + password).toBase64(), "AUTH PLAIN ****");
    TReply reply = Command("AUTH " + mechanism);
    if (reply.code != 334) return reply;
    // LOGIN answers two 334 prompts, the user name first, then the password, each in base64.
    if (mechanism == "LOGIN") {
      reply = Secret(user.toBase64());
      return reply.code == 334 ? Secret(password.toBase64()) : reply;
    }
    // The CRAM challenge is the base64 text of the first reply line; the answer is the user, a
    // space and the hex HMAC of the challenge keyed by the password.
    const QByteArray challenge = QByteArray::fromBase64(reply.lines.value(0).trimmed());
    const auto algorithm = mechanism == "CRAM-MD5" ? QCryptographicHash::Md5 : QCryptographicHash::Sha1;
    const QByteArray digest = QMessageAuthenticationCode::hash(challenge, password, algorithm).toHex();
    return Secret(QByteArray(user + ' ' + digest).toBase64());
  }

  TSmtpConnection& m_connection;
  std::function<void(const char*, const QByteArray&)> m_log;
};

}  // namespace

TmMailer::TmMailer(QObject* owner)
    : QObject(owner),
      Logname(QDir::tempPath() + QStringLiteral("/SmtpLog.txt")),
      m_connection(std::make_unique<TSmtpConnection>()) {}

TmMailer::TmMailer(QObject* owner, const QString& path, const QString& root, const QString& cert, const QString& key,
                   const QString& pwd)
    : TmMailer(owner) {
  // No Linux installation ships the client certificate of the Windows design: the server is
  // verified against the system's trust store, and the files only add to it when present.
  const QDir folder(path);
  // Gives the path inside folder only when it names a regular file; an empty or missing name gives
  // an empty string.
  auto existing = [&](const QString& name) {
    const QString file = name.isEmpty() ? QString() : folder.filePath(name);
    return QFileInfo(file).isFile() ? file : QString();
  };
  m_root = existing(root);
  m_cert = existing(cert);
  m_key = existing(key);
  // Certificate and key are used only as a pair; when either is missing both are dropped, so
  // StartTls never loads a certificate without its key.
  if (m_cert.isEmpty() || m_key.isEmpty()) m_cert = m_key = QString();
  m_keyPassword = pwd;
  // Tested once here; Send refuses the TLS modes when this is false.
  m_tlsAvailable = TlsLibraryAvailable();
}

TmMailer::~TmMailer() = default;

QString TmMailer::About() const { return QStringLiteral("TmMailer 10 - SMTP with TLS over OpenSSL"); }

// A name matched without regard to case keeps its place and first spelling and only takes the new
// value; new names are appended.
void TmMailer::AddExtraHeader(const QString& id, const QString& contents) {
  for (auto& header : m_extraHeaders)
    if (header.first.compare(id, Qt::CaseInsensitive) == 0) {
      header.second = contents;
      return;
    }
  m_extraHeaders.append({id, contents});
}

TMessageContent TmMailer::Content() const {
  TMessageContent content;
  content.contentType = ContentType;
  content.body = Body;
  content.htmlBody = HTMLBody;
  content.attachments = Attachments.AttachedFiles;
  content.from = From;
  content.to = Recipients;
  content.cc = CCList;
  content.subject = Subject;
  content.extraHeaders = m_extraHeaders;
  content.priority = Priority;
  // The date is taken at composition, so each Send or SaveToFile carries the current time.
  content.date = platform::Now();
  return content;
}

// Any exception while composing or writing gives false; QSaveFile replaces the target only when
// commit succeeds.
bool TmMailer::SaveToFile(const QString& fileName) {
  try {
    const QByteArray message = ComposeMessage(Content());
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(message);
    return file.flush() && file.commit();
  } catch (...) {
    return false;
  }
}

// Each entry opens, appends and closes the file, as "Kind yyyy-MM-dd hh:mm:ss: text"; a file that
// will not open is skipped silently.
void TmMailer::Log(const char* kind, const QByteArray& text) {
  if (!WriteLogFile || Logname.isEmpty()) return;
  QFile file(Logname);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  file.write(kind + (' ' + platform::Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1()) + ": " + text +
             '\n');
}

// Reports the last position again, so the caller's progress display keeps getting events during
// waits.
void TmMailer::Idle(qint64 position) {
  if (OnSending) OnSending(wmWrite, position);
}

bool TmMailer::Send() {
  if (m_sending) return false;  // a second Send from an event processed while sending
  m_sending = true;
  m_errors.clear();
  const bool wantsTls = SecureTransfer == stExplicit || SecureTransfer == stRequired || SecureTransfer == stImplicit;
  if (wantsTls && !m_tlsAvailable) {
    AddError(seNoSecure, UnitsTr("Error creating SSL session."));
  } else {
    try {
      Transmit(ComposeMessage(Content()));
    } catch (const ESmtpError& error) {
      AddError(seSmtp, error.Message());
    } catch (const ESlError& error) {
      AddError(seUnknown, error.Message());
    } catch (...) {
      AddError(
          seUnknown,
          UnitsTr("Unknown or other error: Can not determine owner, other error, or the error can not be revealed."));
    }
    // Closes whatever Transmit left open, also after an error; OnDisconnected fires only when a
    // connection existed.
    if (m_connection->IsConnected()) {
      m_connection->Close();
      Log("Stat", "Disconnected.");
      if (OnDisconnected) OnDisconnected();
    }
  }
  m_sending = false;
  // A refused recipient also counts as an error, even when sending went on to the others.
  return m_errors.isEmpty();
}

void TmMailer::Transmit(const QByteArray& message) {
  // The envelope includes BCC addresses, which Content never puts in the headers; entries with a
  // blank address are dropped.
  TMailAddressList recipients = Recipients + CCList + BCCList;
  recipients.removeIf([](const TMailAddress& address) { return address.Address.trimmed().isEmpty(); });
  if (recipients.isEmpty()) throw ESmtpError(UnitsTr("No recipients specified."));

  TSmtpConnection& connection = *m_connection;
  connection.SetTimeouts(ConnectTimeout, ReadTimeout);
  m_position = 0;
  connection.SetIdleHook([this] { Idle(m_position); });
  // The key password is fetched only when libssl asks for it: from OnSSLPassword when set,
  // otherwise from the password the constructor received.
  TTlsFiles files{m_root, m_cert, m_key, [this] { return (OnSSLPassword ? OnSSLPassword() : m_keyPassword).toUtf8(); }};

  Log("Stat", "Connecting to " + Host.toUtf8() + ':' + QByteArray::number(Port) + '.');
  connection.Connect(Host, Port);
  // Implicit TLS starts before the greeting is read, so the greeting already arrives encrypted.
  if (SecureTransfer == stImplicit) connection.StartTls(files);
  Log("Stat", connection.IsTls() ? "Connected with TLS." : "Connected.");
  if (OnConnected) OnConnected();

  TSmtpSession session(connection, [this](const char* kind, const QByteArray& text) { Log(kind, text); });
  TReply greeting = session.ReadReply();
  if (greeting.code != 220) throw ESmtpError(Stripped(greeting.Text()));
  // Control characters are removed from the HELO name, and "localhost" is used when nothing
  // remains.
  const QByteArray helo = Stripped(HeloName).trimmed().toUtf8();
  QList<QByteArray> extensions = session.Hello(helo.isEmpty() ? QByteArray("localhost") : helo);

  if (SecureTransfer == stExplicit || SecureTransfer == stRequired) {
    // Extension lines are compared whole, so STARTTLS must be the entire line. In explicit mode
    // without it the session goes on in plain text. After STARTTLS the second EHLO replaces the
    // list used for AUTH and 8BITMIME.
    if (extensions.contains("STARTTLS")) {
      session.Expect("STARTTLS", 220);
      connection.StartTls(files);
      Log("Stat", "TLS started.");
      extensions = session.Hello(helo.isEmpty() ? QByteArray("localhost") : helo);
    } else if (SecureTransfer == stRequired) {
      session.Quit();
      throw ESmtpError(UnitsTr("The server does not offer TLS (STARTTLS)."));
    }
  }

  // AUTH runs only when both a user and a password are set.
  if (!UserId.isEmpty() && !Password.isEmpty()) session.Authenticate(extensions, UserId.toUtf8(), Password.toUtf8());

  QByteArray mailFrom = "MAIL FROM:<" + EnvelopeAddress(From.Address) + '>';
  if (extensions.contains("8BITMIME")) mailFrom += " BODY=8BITMIME";
  session.Expect(mailFrom, 250);

  int accepted = 0;
  // Each refusal records the address, or the reply text when the address is empty. Without
  // ContinueOnFailedRecipient the first refusal sends QUIT and returns without sending the
  // message.
  for (const TMailAddress& recipient : recipients) {
    const QByteArray address = EnvelopeAddress(recipient.Address);
    const TReply reply = session.Command("RCPT TO:<" + address + '>');
    if (reply.code == 250 || reply.code == 251) {
      ++accepted;
      continue;
    }
    AddError(seFailedRecipient, address.isEmpty() ? Stripped(reply.Text()) : QString::fromUtf8(address));
    if (!ContinueOnFailedRecipient) {
      session.Quit();
      return;
    }
  }
  if (accepted == 0) {  // every recipient refused: each has its entry already
    session.Quit();
    return;
  }

  session.Expect("DATA", 354);
  const QByteArray data = DotStuffed(message);
  Log("Sent", "<message of " + QByteArray::number(data.size()) + " bytes>");
  if (OnBeginSend) OnBeginSend(wmWrite, data.size());
  // Position after each chunk is the end of that chunk: 40000 bytes report 16384, 32768, then
  // 40000.
  for (qsizetype offset = 0; offset < data.size(); offset += kDataChunk) {
    connection.Write(data.mid(offset, kDataChunk));
    m_position = std::min(offset + kDataChunk, data.size());
    if (OnSending) OnSending(wmWrite, m_position);
  }
  // This is the reply to the terminating dot; OnEndSend fires before its code is checked.
  const TReply accepted250 = session.ReadReply();
  if (OnEndSend) OnEndSend(wmWrite);
  if (accepted250.code != 250) throw ESmtpError(Stripped(accepted250.Text()));
  session.Quit();
}

}  // namespace sl
