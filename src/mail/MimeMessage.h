#pragma once
// Composition of an Internet message (RFC 5322 with MIME) from the mailer's parts.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace sl {

// Form of the message body.
enum TContentType : std::uint8_t { ctAscii, ctHtml, ctUtf8 };

enum TMessagePriority : std::uint8_t { mpHighest, mpHigh, mpNormal, mpLow, mpLowest };

// One address: display name (may be empty) and mail address.
struct TMailAddress {
  QString Name;
  QString Address;

  bool IsEmpty() const { return Address.isEmpty() && Name.isEmpty(); }
  // "Name <address>" or the address alone, unencoded.
  QString Text() const;
  bool operator==(const TMailAddress&) const = default;
};

using TMailAddressList = QList<TMailAddress>;

// Splits "a@b.c, Name <d@e.f>, "Last, First" <g@h.i>" into addresses; commas inside quotes
// and angle brackets do not split.
TMailAddressList ParseAddressList(const QString& text);
TMailAddress ParseAddress(const QString& text);

struct TMessageContent {
  TContentType contentType = ctAscii;
  QStringList body;
  QStringList htmlBody;
  QStringList attachments;  // "path" or "path|type"
  TMailAddress from;
  TMailAddressList to;
  TMailAddressList cc;
  QString subject;
  QList<QPair<QString, QString>> extraHeaders;  // replace generated headers of the same name
  TMessagePriority priority = mpNormal;
  QDateTime date;
};

// The whole message with CR LF line ends, not yet dot-stuffed. Raises ESlError when an
// attachment cannot be read.
QByteArray ComposeMessage(const TMessageContent& content);

// "Name: value" CR LF, folded at 78 columns; non-ASCII text becomes RFC 2047 encoded words,
// line breaks in the value become spaces. Address headers (From, To, Cc, Sender, Reply-To)
// are formatted as address lists.
QByteArray FormatHeader(const QString& name, const QString& value);

// The MIME type of an attachment entry "path|type": a type with "/" as given, another
// type as "application/" plus it, none derived from the file name's extension.
QString AttachmentMimeType(const QString& path, const QString& type);

}  // namespace sl
