#pragma once
// TmMailer: one message, the server settings and the secure-transfer mode; sends over our
// own SMTP client (mail/SmtpConnection.h) and collects every problem in an error list.
//
// Responsiveness: sending runs in the caller's thread and blocks it. While it waits for the
// network (every 50 ms at most) it calls OnSending; a window passes one that processes its
// events so that it stays alive (common/Idle.h).
#include "mail/MailData.h"
#include "mail/MimeMessage.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

namespace sl {

class TSmtpConnection;

enum TSendErrorType : std::uint8_t { seUnknown, seSmtp, seFailedRecipient, seNoSecure };

struct TSendError {
  TSendErrorType ErrType = seUnknown;
  QString ErrMsg;
};
using TSendErrors = QList<TSendError>;

// The attached files: each entry a path, optionally followed by "|" and a MIME type or a
// subtype of "application/".
struct TAttachement {
  QStringList AttachedFiles;
};

enum TWorkMode : std::uint8_t { wmRead, wmWrite };

class TmMailer : public QObject {
public:
  // Without TLS.
  explicit TmMailer(QObject* owner = nullptr);
  // With TLS whenever a TLS context can be created. The server is verified against the
  // system's trust store (SSL_CERT_FILE, SSL_CERT_DIR) plus root when that file exists; cert
  // and key are presented only when both exist (relative names are taken from path); pwd
  // unlocks the key unless OnSSLPassword answers.
  TmMailer(QObject* owner, const QString& path, const QString& root, const QString& cert, const QString& key,
           const QString& pwd);
  ~TmMailer() override;

  QString About() const;

  QStringList Body;
  QStringList HTMLBody;
  TAttachement Attachments;
  QString Host;
  quint16 Port = 25;
  QString UserId;
  QString Password;
  QString HeloName = QStringLiteral("Test");
  TMessagePriority Priority = mpNormal;
  TMailAddress From;
  TMailAddressList Recipients;
  TMailAddressList CCList;
  TMailAddressList BCCList;
  QString Subject;
  TContentType ContentType = ctAscii;
  TSecTransfer SecureTransfer = stNone;
  bool ContinueOnFailedRecipient = false;
  QString Logname;  // default: the temporary folder plus "SmtpLog.txt"
  bool WriteLogFile = false;
  // Time-outs of connecting and of each wait for the server, in milliseconds.
  int ConnectTimeout = 30000;
  int ReadTimeout = 30000;

  std::function<void()> OnConnected;
  std::function<void()> OnDisconnected;
  std::function<void(TWorkMode mode, qint64 size)> OnBeginSend;
  std::function<void(TWorkMode mode, qint64 position)> OnSending;
  std::function<void(TWorkMode mode)> OnEndSend;
  std::function<QString()> OnSSLPassword;

  const TSendErrors& ErrorList() const { return m_errors; }
  bool TlsAvailable() const { return m_tlsAvailable; }

  void ClearBody() { Body.clear(); }
  void AddToBody(const QString& text) { Body << text; }
  void ClearExtraHeaders() { m_extraHeaders.clear(); }
  // Sets a header line; an existing one of the same name (any case) is replaced.
  void AddExtraHeader(const QString& id, const QString& contents);

  // The composed message in Internet message format; false on any error.
  bool SaveToFile(const QString& fileName);
  // Composes and sends; never raises. True when ErrorList is empty.
  bool Send();

private:
  TMessageContent Content() const;
  void Transmit(const QByteArray& message);
  void AddError(TSendErrorType type, const QString& text) { m_errors.append({type, text}); }
  void Log(const char* kind, const QByteArray& text);
  void Idle(qint64 position);

  QList<QPair<QString, QString>> m_extraHeaders;
  TSendErrors m_errors;
  QString m_path, m_root, m_cert, m_key, m_keyPassword;
  bool m_tlsAvailable = false;
  bool m_sending = false;
  qint64 m_position = 0;
  std::unique_ptr<TSmtpConnection> m_connection;
};

}  // namespace sl
