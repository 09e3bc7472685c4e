/*
 * Builds the bytes of an Internet mail message from a TMessageContent. ComposeMessage turns the
 * body into a text part, or a multipart/alternative of plain and HTML, and wraps it with one part
 * per attachment in multipart/mixed when there are attachments. It then writes From, To, Cc,
 * Subject, Date and Message-ID, lets extra headers replace any of those by name, and adds priority
 * and MIME headers before the entity. Header values are flattened to one line, non-ASCII text
 * becomes encoded words, and long headers fold near column 78. Bodies are turned into CR LF lines
 * and sent as 8bit, quoted-printable or base64.
 */
#include "mail/MimeMessage.h"

#include "common/Errors.h"
#include "common/Translation.h"
#include "platform/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QUuid>

namespace sl {
namespace {

// Headers fold before a token that would pass this column; a single token longer than it still
// stays on its line.
constexpr qsizetype kFoldColumn = 78;
// Longest line, without its CR LF, that a body may carry as 8bit.
constexpr qsizetype kMaxLine = 998;
constexpr qsizetype kEncodedWordBytes = 39;  // 52 base64 characters: a word stays within 75

const QByteArray kCrLf("\r\n");

// DEL counts as non-ASCII here but controls below 32 do not; callers run Flatten first, which
// turns both into spaces.
bool IsAscii(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 126) return false;
  return true;
}

// Header values never carry line breaks or other control characters of their own.
QString Flatten(const QString& value) {
  QString result = value;
  for (QChar& c : result)
    if (c.unicode() < 32 || c.unicode() == 127) c = u' ';
  return result;
}

// RFC 2047 "B" encoded words of UTF-8 text, never splitting a character.
QList<QByteArray> EncodedWords(const QString& text) {
  QList<QByteArray> words;
  QByteArray chunk;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is converted as one unit, so the UTF-8 bytes of a character are never split
    // across two words.
    const qsizetype length = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    const QByteArray bytes = text.mid(i, length).toUtf8();
    // Example: 20 two-byte umlauts give one word of 38 bytes and one of 2, since a 20th umlaut
    // would make the chunk 40 bytes.
    if (!chunk.isEmpty() && chunk.size() + bytes.size() > kEncodedWordBytes) {
      words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
      chunk.clear();
    }
    chunk += bytes;
    i += length;
  }
  if (!chunk.isEmpty()) words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
  return words;
}

// Joins the tokens with single spaces and folds the header before a token that would pass
// the fold column.
QByteArray Fold(const QByteArray& name, const QList<QByteArray>& tokens) {
  QByteArray result = name + ':';
  qsizetype column = result.size();
  for (const QByteArray& token : tokens) {
    // The second test keeps the first token on the name's line. A break writes CR LF, and the
    // space added before the token starts the continuation line, as folding needs.
    if (column + 1 + token.size() > kFoldColumn && column > name.size() + 1) {
      result += "\r\n";
      column = 0;
    }
    result += ' ' + token;
    column += 1 + token.size();
  }
  return result + kCrLf;
}

QList<QByteArray> UnstructuredTokens(const QString& value) {
  const QString flat = Flatten(value);
  if (!IsAscii(flat)) return EncodedWords(flat);
  QList<QByteArray> tokens;
  // Runs of spaces give empty tokens, which Fold joins back with single spaces, so "a  b" keeps
  // its two spaces.
  for (const QString& word : flat.split(u' ')) tokens << word.toLatin1();
  return tokens;
}

bool NeedsQuoting(const QString& phrase) {
  // The dot is among the specials, so a name like J. Doe is sent as a quoted string.
  for (const QChar c : phrase)
    if (QStringLiteral("()<>[]:;@\\,.\"").contains(c)) return true;
  return false;
}

QList<QByteArray> AddressTokens(const TMailAddress& address) {
  const QByteArray mailbox = Flatten(address.Address).trimmed().toUtf8();
  const QString name = Flatten(address.Name).trimmed();
  if (name.isEmpty()) return {mailbox};
  QList<QByteArray> tokens;
  if (!IsAscii(name)) {
    tokens = EncodedWords(name);
  } else if (NeedsQuoting(name)) {
    QString quoted = name;
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    tokens << ('"' + quoted.toLatin1() + '"');
  } else {
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts)) tokens << word.toLatin1();
  }
  tokens << ('<' + mailbox + '>');
  return tokens;
}

QByteArray AddressHeader(const QString& name, const TMailAddressList& list) {
  QList<QByteArray> tokens;
  for (const TMailAddress& address : list) {
    if (address.IsEmpty()) continue;
    // The comma goes onto the previous address's last token, so the separator stays attached to
    // the address before it.
    if (!tokens.isEmpty()) tokens.last() += ',';
    tokens << AddressTokens(address);
  }
  return Fold(name.toLatin1(), tokens);
}

bool IsAddressHeader(const QString& name) {
  static const QStringList names{QStringLiteral("From"), QStringLiteral("To"), QStringLiteral("Cc"),
                                 QStringLiteral("Sender"), QStringLiteral("Reply-To")};
  return names.contains(name, Qt::CaseInsensitive);
}

// Lines end in CR LF; a lone CR or LF becomes CR LF.
QByteArray CanonicalLines(const QByteArray& text) {
  QByteArray result;
  result.reserve(text.size() + text.size() / 32);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      result += kCrLf;
      // A CR followed by LF yields one CR LF: "a", CR, CR, LF, "b" becomes "a", CR LF, CR LF, "b".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      result += kCrLf;
    } else {
      result += c;
    }
  }
  return result;
}

// Whether canonical text may travel as "8bit": no NUL and no line beyond 998 octets.
bool Fits8Bit(const QByteArray& canonical) {
  if (canonical.contains('\0')) return false;
  qsizetype start = 0;
  for (;;) {
    const qsizetype end = canonical.indexOf(kCrLf, start);
    // A line's length excludes its CR LF; the text after the last CR LF counts as a line too.
    if ((end < 0 ? canonical.size() : end) - start > kMaxLine) return false;
    if (end < 0) return true;
    start = end + 2;
  }
}

QByteArray QuotedPrintable(const QByteArray& canonical) {
  QByteArray result;
  qsizetype column = 0;
  auto put = [&](const QByteArray& piece) {
    // 75 characters plus the '=' of the soft break keep each encoded line within 76.
    if (column + piece.size() > 75) {
      result += "=\r\n";
      column = 0;
    }
    result += piece;
    column += piece.size();
  };
  for (qsizetype i = 0; i < canonical.size(); ++i) {
    const auto c = static_cast<unsigned char>(canonical[i]);
    if (c == '\r' && i + 1 < canonical.size() && canonical[i + 1] == '\n') {
      result += kCrLf;
      column = 0;
      ++i;
      continue;
    }
    // The input is canonical, so a following CR always starts a line end. A space or tab there is
    // escaped, so "a " before CR LF becomes "a=20".
    const bool lineEnd = i + 1 == canonical.size() || canonical[i + 1] == '\r';
    const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
    put(literal ? QByteArray(1, static_cast<char>(c))
                : '=' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0'));
  }
  return result;
}

QByteArray Base64Lines(const QByteArray& data) {
  const QByteArray encoded = data.toBase64();
  QByteArray result;
  for (qsizetype i = 0; i < encoded.size(); i += 76) result += encoded.mid(i, 76) + kCrLf;
  return result;
}

struct TPart {
  QByteArray headers;  // complete header lines
  QByteArray body;     // ends with CR LF unless empty
};

// A text part: "8bit" unless a line is too long for it, then quoted-printable.
TPart TextPart(const QByteArray& encodedText, const QByteArray& mimeType, const QByteArray& charset) {
  const QByteArray canonical = CanonicalLines(encodedText);
  TPart part;
  part.headers = "Content-Type: " + mimeType + "; charset=" + charset + kCrLf;
  if (Fits8Bit(canonical)) {
    part.headers += "Content-Transfer-Encoding: 8bit\r\n";
    part.body = canonical;
  } else {
    part.headers += "Content-Transfer-Encoding: quoted-printable\r\n";
    part.body = QuotedPrintable(canonical);
  }
  // Multipart writes CR LF before each delimiter, and that CR LF belongs to the delimiter, so the
  // body must end its own last line here.
  if (!part.body.isEmpty() && !part.body.endsWith(kCrLf)) part.body += kCrLf;
  return part;
}

// Neither this quoted-printable nor base64 output can hold "=_", and the random UUID makes a clash
// with 8bit text unlikely.
QByteArray NewBoundary() { return "=_sl_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1(); }

TPart Multipart(const QByteArray& subtype, const QList<TPart>& parts) {
  const QByteArray boundary = NewBoundary();
  TPart result;
  result.headers = "Content-Type: multipart/" + subtype + ";\r\n\tboundary=\"" + boundary + "\"\r\n";
  result.body = "This is a multi-part message in MIME format.\r\n";
  // Each part is the delimiter line, the part's headers, a blank line and its body; the preamble
  // is for readers without MIME.
  for (const TPart& part : parts) result.body += "\r\n--" + boundary + kCrLf + part.headers + kCrLf + part.body;
  result.body += "\r\n--" + boundary + "--\r\n";
  return result;
}

// A parameter value: quoted ASCII, or RFC 2231 for other text.
QByteArray Parameter(const QByteArray& name, const QString& value) {
  const QString flat = Flatten(value);
  if (IsAscii(flat)) {
    QString quoted = flat;
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return name + "=\"" + quoted.toLatin1() + '"';
  }
  // Example: the file name für.txt becomes name*=utf-8''f%C3%BCr.txt.
  return name + "*=utf-8''" + flat.toUtf8().toPercentEncoding();
}

// Readers take text without a charset as ASCII or their own code page, so UTF-8 text (a
// log with umlauts) says what it is; other text keeps the reader's default.
QByteArray TextCharset(const QString& mimeType, const QByteArray& data) {
  // Pure ASCII is valid UTF-8, so a plain ASCII text file is labelled utf-8 too; non-text types, a
  // given charset and invalid UTF-8 get nothing.
  if (!mimeType.startsWith(QStringLiteral("text/"), Qt::CaseInsensitive) ||
      mimeType.contains(QStringLiteral("charset="), Qt::CaseInsensitive) || !QUtf8StringView(data).isValidUtf8())
    return {};
  return "; charset=utf-8";
}

TPart FilePart(const QString& entry) {
  QString path = entry;
  QString type;
  const qsizetype bar = entry.lastIndexOf(u'|');
  // An entry may be "path|type", as "report.dat|pdf" giving application/pdf. The bar splits the
  // entry only when the whole entry is not an existing file.
  if (bar >= 0 && !QFileInfo::exists(entry)) {
    path = entry.left(bar);
    type = entry.mid(bar + 1).trimmed();
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw ESlError(UnitsTr("Cannot open the attachment \"%1\": %2").arg(path, file.errorString()));
  const QByteArray data = file.readAll();
  // readAll reports no error itself, so a failed read is caught through the file's error state.
  if (file.error() != QFileDevice::NoError)
    throw ESlError(UnitsTr("Cannot read the attachment \"%1\": %2").arg(path, file.errorString()));

  const QString mimeType = Flatten(AttachmentMimeType(path, type));
  const QString fileName = QFileInfo(path).fileName();
  TPart part;
  part.headers = "Content-Type: " + mimeType.toLatin1() + TextCharset(mimeType, data) + ";\r\n\t" +
                 Parameter("name", fileName) + kCrLf;
  // Only text/plain is turned into CR LF lines; other types get a null array and go as base64.
  const QByteArray canonical =
      mimeType.startsWith(QStringLiteral("text/plain"), Qt::CaseInsensitive) ? CanonicalLines(data) : QByteArray();
  // A text file with NULs or endless lines would be damaged by "8bit"; base64 keeps it.
  if (!canonical.isNull() && Fits8Bit(canonical)) {
    part.headers += "Content-Transfer-Encoding: 8bit\r\n";
    part.body = canonical;  // the delimiter's own CR LF follows: the file's last line stays as it is
  } else {
    part.headers += "Content-Transfer-Encoding: base64\r\n";
    part.body = Base64Lines(data);
  }
  part.headers += "Content-Disposition: attachment;\r\n\t" + Parameter("filename", fileName) + kCrLf;
  return part;
}

// toLatin1 replaces characters outside Latin-1 with '?'; these parts are labelled iso-8859-1.
QByteArray Latin1Text(const QStringList& lines) { return lines.join(u'\n').toLatin1(); }

TPart BodyPart(const TMessageContent& content) {
  switch (content.contentType) {
    case ctUtf8: return TextPart(content.body.join(u'\n').toUtf8(), "text/plain", "utf-8");
    case ctHtml:
      // HTML with no plain body goes alone. With one, the plain part comes first, since readers
      // prefer the last alternative they can show.
      if (content.body.isEmpty()) return TextPart(Latin1Text(content.htmlBody), "text/html", "iso-8859-1");
      return Multipart("alternative", {TextPart(Latin1Text(content.body), "text/plain", "iso-8859-1"),
                                       TextPart(Latin1Text(content.htmlBody), "text/html", "iso-8859-1")});
    case ctAscii:
    default: return TextPart(Latin1Text(content.body), "text/plain", "iso-8859-1");
  }
}

QByteArray DateText(const QDateTime& when) {
  // An invalid date means now. An offset of 3600 seconds gives 60 minutes and "+0100", and -16200
  // gives "-0430".
  const QDateTime date = when.isValid() ? when : platform::Now();
  const int offset = date.offsetFromUtc() / 60;
  const QString zone = QStringLiteral("%1%2%3")
                           .arg(QChar(offset < 0 ? u'-' : u'+'))
                           .arg(std::abs(offset) / 60, 2, 10, QChar(u'0'))
                           .arg(std::abs(offset) % 60, 2, 10, QChar(u'0'));
  return (QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

QByteArray PriorityHeaders(TMessagePriority priority) {
  switch (priority) {
    case mpHighest: return "X-Priority: 1 (Highest)\r\nImportance: high\r\n";
    case mpHigh: return "X-Priority: 2 (High)\r\nImportance: high\r\n";
    case mpLow: return "X-Priority: 4 (Low)\r\nImportance: low\r\n";
    case mpLowest: return "X-Priority: 5 (Lowest)\r\nImportance: low\r\n";
    case mpNormal:
    default: return {};
  }
}

}  // namespace

QString TMailAddress::Text() const { return Name.isEmpty() ? Address : Name + QStringLiteral(" <") + Address + u'>'; }

TMailAddress ParseAddress(const QString& text) {
  const QString trimmed = text.trimmed();
  const qsizetype open = trimmed.lastIndexOf(u'<');
  const qsizetype close = trimmed.lastIndexOf(u'>');
  // Without a '<', or with the last '>' before the last '<', the whole text is the address.
  if (open < 0 || close < open) return {QString(), trimmed};
  QString name = trimmed.left(open).trimmed();
  // A name in double quotes loses them, and escaped quotes and backslashes are restored.
  if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
    name = name.mid(1, name.size() - 2);
    name.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  }
  return {name, trimmed.mid(open + 1, close - open - 1).trimmed()};
}

TMailAddressList ParseAddressList(const QString& text) {
  TMailAddressList result;
  QString current;
  bool quoted = false;
  bool angle = false;
  auto flush = [&] {
    if (!current.trimmed().isEmpty()) result << ParseAddress(current);
    current.clear();
  };
  for (const QChar c : text) {
    if (c == u'"')
      quoted = !quoted;
    else if (c == u'<' && !quoted)
      angle = true;
    else if (c == u'>' && !quoted)
      angle = false;
    // Commas and semicolons split only outside quotes and angle brackets, so A <a@x>, "B; C" <b@x>
    // gives two addresses.
    if ((c == u',' || c == u';') && !quoted && !angle)
      flush();
    else
      current += c;
  }
  flush();
  return result;
}

QString AttachmentMimeType(const QString& path, const QString& type) {
  if (type.contains(u'/')) return type;
  if (!type.isEmpty()) return QStringLiteral("application/") + type;
  // Only the extension is looked at; an unknown one gives the default type, which is replaced by
  // application/octet-stream.
  const QMimeType derived = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  return derived.isValid() && !derived.isDefault() ? derived.name() : QStringLiteral("application/octet-stream");
}

QByteArray FormatHeader(const QString& name, const QString& value) {
  const QString headerName = Flatten(name).remove(u' ').remove(u':');
  if (IsAddressHeader(headerName)) return AddressHeader(headerName, ParseAddressList(value));
  return Fold(headerName.toLatin1(), UnstructuredTokens(value));
}

QByteArray ComposeMessage(const TMessageContent& content) {
  TPart entity = BodyPart(content);
  // With attachments the body becomes the first part of a multipart/mixed; a file that cannot be
  // read throws ESlError from FilePart and no message is built.
  if (!content.attachments.isEmpty()) {
    QList<TPart> parts{entity};
    for (const QString& entry : content.attachments) parts << FilePart(entry);
    entity = Multipart("mixed", parts);
  }

  // Names are kept beside the lines so that extra headers can replace these by name.
  QList<QPair<QString, QByteArray>> headers;  // name and complete lines
  if (!content.from.IsEmpty())
    headers.append({QStringLiteral("From"), AddressHeader(QStringLiteral("From"), {content.from})});
  if (!content.to.isEmpty()) headers.append({QStringLiteral("To"), AddressHeader(QStringLiteral("To"), content.to)});
  if (!content.cc.isEmpty()) headers.append({QStringLiteral("Cc"), AddressHeader(QStringLiteral("Cc"), content.cc)});
  headers.append({QStringLiteral("Subject"), FormatHeader(QStringLiteral("Subject"), content.subject)});
  headers.append({QStringLiteral("Date"), "Date: " + DateText(content.date) + kCrLf});
  // The sender's domain names the Message-ID; no '@', an empty domain or a non-ASCII domain gives
  // localhost.
  const QString domain = content.from.Address.section(u'@', 1).trimmed();
  headers.append(
      {QStringLiteral("Message-ID"),
       "Message-ID: <" + QUuid::createUuid().toString(QUuid::Id128).toLatin1() + '@' +
           (domain.isEmpty() || !IsAscii(domain) ? QByteArray("localhost") : Flatten(domain).remove(u' ').toLatin1()) +
           ">\r\n"});
  for (const auto& [name, value] : content.extraHeaders) {
    // An extra header removes every earlier header of that name, case ignored, including Date,
    // Message-ID and earlier extras, and goes last. Priority and MIME headers are outside the list
    // and cannot be replaced this way.
    headers.removeIf([&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, FormatHeader(name, value)});
  }

  QByteArray message;
  for (const auto& header : headers) message += header.second;
  message += PriorityHeaders(content.priority);
  // The empty line from kCrLf separates the headers from the entity's body.
  message += "MIME-Version: 1.0\r\n" + entity.headers + kCrLf + entity.body;
  return message;
}

}  // namespace sl
