/*
 * Reads and edits Thunderbird's INI files while keeping the bytes of every line it does not
 * change. SetBytes picks the encoding and splits the file into TLine records, each holding the raw
 * bytes, the trimmed decoded text and the line end. Find, Value and the Read methods parse those
 * texts again on every call. SetValue replaces lines or inserts new ones, encoded through Encode
 * with the file's first line end, and Bytes and Save join the byte-order mark and all raw bytes.
 * Load or SetBytes must run first, since the encoding and line end they set are used by every
 * later insert.
 */
#include "mailcove/ThunderbirdIni.h"

#include "common/CodePages.h"
#include "common/Errors.h"
#include "common/Translation.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace mailcove {
namespace {

struct TParsed {
  enum TKind { pkOther, pkSection, pkEntry } kind = pkOther;
  QString name;  // section or key
  QString value;
};

// Callers pass trimmed text. Blank lines, lines starting with ';' and lines without '=' are
// pkOther. Only the first '=' splits, so "Path = a=b" gives the name "Path" and the value "a=b".
TParsed Parse(const QString& text) {
  TParsed parsed;
  if (text.isEmpty() || text.startsWith(u';')) return parsed;
  if (text.startsWith(u'[') && text.endsWith(u']')) {
    parsed.kind = TParsed::pkSection;
    parsed.name = text.mid(1, text.size() - 2).trimmed();
    return parsed;
  }
  const qsizetype equals = text.indexOf(u'=');
  if (equals < 0) return parsed;
  parsed.kind = TParsed::pkEntry;
  parsed.name = text.left(equals).trimmed();
  parsed.value = text.mid(equals + 1).trimmed();
  return parsed;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A byte of the form 11xxxxxx followed by one of the form 10xxxxxx: the start of a UTF-8
// sequence, which text in an 8-bit code page hardly ever shows.
bool HasUtf8Sign(const QByteArray& bytes) {
  // The loop stops one byte early so that bytes[i + 1] stays in range; a 0xC3 byte followed by
  // 0xA9 matches, while two plain ASCII bytes never do.
  for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
    if ((uchar(bytes[i]) & 0xC0) == 0xC0 && (uchar(bytes[i + 1]) & 0xC0) == 0x80) return true;
  return false;
}

struct TRawLine {
  QByteArray content;
  QByteArray end;
};

// CR LF, a lone CR and a lone LF each end a line, and a last line without an end gets an empty
// end. For "a\r\nb\rc" the result is ("a","\r\n"), ("b","\r"), ("c",""); empty input gives no
// lines.
std::vector<TRawLine> SplitBytes(const QByteArray& bytes) {
  std::vector<TRawLine> lines;
  qsizetype start = 0;
  while (start < bytes.size()) {
    qsizetype i = start;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') ++i;
    const qsizetype endLength =
        i == bytes.size() ? 0 : (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1);
    lines.push_back({bytes.mid(start, i - start), bytes.mid(i, endLength)});
    start = i + endLength;
  }
  return lines;
}

// Whether a "Name" or "Path" of a profile section looks like UTF-8.
bool ProfileTextsLookUtf8(const std::vector<TRawLine>& lines) {
  QString section;
  for (const TRawLine& line : lines) {
    // Latin-1 maps each byte to one character, so brackets and '=' are found whatever the real
    // encoding is, while HasUtf8Sign looks at the untouched bytes.
    const TParsed parsed = Parse(QString::fromLatin1(line.content).trimmed());
    if (parsed.kind == TParsed::pkSection) section = parsed.name;
    // Only sections whose names start with "Profile" in any case, such as "Profile0", are looked
    // at; other sections never decide the encoding.
    if (parsed.kind != TParsed::pkEntry || !section.startsWith(QStringLiteral("Profile"), Qt::CaseInsensitive))
      continue;
    if (!SameName(parsed.name, QStringLiteral("Name")) && !SameName(parsed.name, QStringLiteral("Path"))) continue;
    if (HasUtf8Sign(line.content)) return true;
  }
  return false;
}

}  // namespace

bool TThunderbirdIni::Load(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  SetBytes(file.readAll(), fileName);
  return true;
}

void TThunderbirdIni::SetBytes(const QByteArray& bytes, const QString& fileName) {
  m_fileName = fileName;
  m_lines.clear();
  m_modified = false;
  m_bom.clear();
  m_lineEnd.clear();

  // Both byte-order marks are stored in m_bom so that Bytes writes them back unchanged.
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    m_encoding = bytes.startsWith("\xFF\xFE") ? teUtf16LE : teUtf16BE;
    m_bom = bytes.left(2);
    QStringDecoder decoder(m_encoding == teUtf16LE ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString text = decoder.decode(bytes.mid(2));
    qsizetype start = 0;
    while (start < text.size()) {
      qsizetype i = start;
      while (i < text.size() && text[i] != u'\r' && text[i] != u'\n') ++i;
      const qsizetype endLength =
          i == text.size() ? 0 : (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1);
      const QString content = text.mid(start, i - start);
      const QString end = text.mid(i, endLength);
      // The first line end found becomes the end used for every inserted line.
      if (m_lineEnd.isEmpty()) m_lineEnd = end;
      // For UTF-16 the raw bytes are the decoded line encoded again, not a slice of the input.
      m_lines.push_back({Encode(content + end), content.trimmed(), end});
      start = i + endLength;
    }
  } else {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) {
      m_encoding = teUtf8Bom;
      m_bom = body.left(3);
      body = body.mid(3);
    }
    const std::vector<TRawLine> raw = SplitBytes(body);
    // A UTF-8 byte-order mark decides on its own; otherwise only the profile entries choose
    // between UTF-8 and the ANSI code page.
    if (m_encoding != teUtf8Bom) m_encoding = ProfileTextsLookUtf8(raw) ? teUtf8 : teAnsi;
    for (const TRawLine& line : raw) {
      if (m_lineEnd.isEmpty() && !line.end.isEmpty()) m_lineEnd = QString::fromLatin1(line.end);
      const QString content = m_encoding == teAnsi ? sl::FromAnsi(line.content) : QString::fromUtf8(line.content);
      m_lines.push_back({line.content + line.end, content.trimmed(), QString::fromLatin1(line.end)});
    }
  }
  // A file without any line end, including an empty one, gets "\n" for new lines.
  if (m_lineEnd.isEmpty()) m_lineEnd = QStringLiteral("\n");
}

// A section header that appears again, in any case, is listed once, with its first spelling.
QStringList TThunderbirdIni::Sections() const {
  QStringList sections;
  for (const TLine& line : m_lines) {
    const TParsed parsed = Parse(line.text);
    if (parsed.kind == TParsed::pkSection && !sections.contains(parsed.name, Qt::CaseInsensitive))
      sections.append(parsed.name);
  }
  return sections;
}

bool TThunderbirdIni::HasSection(const QString& section) const {
  return Sections().contains(section, Qt::CaseInsensitive);
}

// Scans every line, and a header repeated later re-enters the section. lastOfSection starts at the
// first header and moves on only across unbroken non-empty lines, comments included. With
// "[Profile0]", "Name=a", "Path=b", "", "IsRelative=1" at rows 0 to 4, lastOfSection stops at 2
// because row 3 is blank, so a new key goes after "Path=b".
TThunderbirdIni::TEntryPos TThunderbirdIni::Find(const QString& section, const QString& key) const {
  TEntryPos pos;
  bool inSection = false;
  for (qsizetype i = 0; i < qsizetype(m_lines.size()); ++i) {
    const TParsed parsed = Parse(m_lines[i].text);
    if (parsed.kind == TParsed::pkSection) {
      inSection = SameName(parsed.name, section);
      if (inSection && pos.lastOfSection < 0) pos.lastOfSection = i;
      continue;
    }
    if (!inSection) continue;
    // New entries go behind the first block of the section, before the blank line.
    if (!m_lines[i].text.isEmpty() && pos.lastOfSection == i - 1) pos.lastOfSection = i;
    // Only the first matching key counts, even when a repeated section holds it again.
    if (parsed.kind == TParsed::pkEntry && pos.line < 0 && SameName(parsed.name, key)) pos.line = i;
  }
  return pos;
}

std::optional<QString> TThunderbirdIni::Value(const QString& section, const QString& key) const {
  const TEntryPos pos = Find(section, key);
  if (pos.line < 0) return std::nullopt;
  return Parse(m_lines[pos.line].text).value;
}

QString TThunderbirdIni::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  return Value(section, key).value_or(defaultValue);
}

bool TThunderbirdIni::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  const std::optional<QString> value = Value(section, key);
  if (!value) return defaultValue;
  bool ok = false;
  const qlonglong number = value->toLongLong(&ok);
  // "1" and "-3" give true, "0" gives false, and "yes" or an empty value give the default.
  return ok ? number != 0 : defaultValue;
}

QByteArray TThunderbirdIni::Encode(const QString& text) const {
  switch (m_encoding) {
    case teUtf16LE: return QStringEncoder(QStringConverter::Utf16LE).encode(text);
    case teUtf16BE: return QStringEncoder(QStringConverter::Utf16BE).encode(text);
    // teAnsi, teUtf8 and teUtf8Bom all fall here, so every line this class writes in such a file
    // is UTF-8.
    default: return text.toUtf8();
  }
}

void TThunderbirdIni::InsertLine(qsizetype after, const QString& text) {
  // The line before may be the last one of a file without a final line end.
  if (after >= 0 && m_lines[after].end.isEmpty()) {
    m_lines[after].raw += Encode(m_lineEnd);
    m_lines[after].end = m_lineEnd;
  }
  // With after at -1 the line goes to the start of the file.
  m_lines.insert(m_lines.begin() + (after + 1), TLine{Encode(text + m_lineEnd), text.trimmed(), m_lineEnd});
}

void TThunderbirdIni::SetValue(const QString& section, const QString& key, const QString& value) {
  const TEntryPos pos = Find(section, key);
  if (pos.line >= 0) {
    TLine& line = m_lines[pos.line];
    // An equal value returns before m_modified is set, so Modified() stays false and no rewrite is
    // needed.
    if (Parse(line.text).value == value) return;
    // The key keeps its spelling and case, and the blanks around '=' are dropped: "Default = 1"
    // set to "0" becomes "Default=0".
    const QString text = line.text.left(line.text.indexOf(u'=')).trimmed() + u'=' + value;
    line = TLine{Encode(text + line.end), text, line.end};  // the line keeps its own line end
  } else if (pos.lastOfSection >= 0) {
    InsertLine(pos.lastOfSection, key + u'=' + value);
  } else {
    // For an empty file last is -1, so no blank line is added, the header goes to row 0 and the
    // entry to row 1; otherwise a blank line separates the new section from non-empty text before
    // it.
    qsizetype last = qsizetype(m_lines.size()) - 1;
    if (last >= 0 && !m_lines[last].text.isEmpty()) InsertLine(last++, QString());
    InsertLine(last++, u'[' + section + u']');
    InsertLine(last, key + u'=' + value);
  }
  m_modified = true;
}

QByteArray TThunderbirdIni::Bytes() const {
  QByteArray bytes = m_bom;
  for (const TLine& line : m_lines) bytes += line.raw;
  return bytes;
}

void TThunderbirdIni::Save() const {
  QSaveFile file(m_fileName);
  const QByteArray bytes = Bytes();
  // Unbuffered: a buffered QSaveFile writes at commit() and takes no notice of a write that
  // falls short there, so a full disk would leave a truncated file in place.
  const bool written =
      file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.commit();
  // The failure covers opening, a short write and the commit alike.
  if (!written) throw sl::EWriteError(UnitsTr("Error writing to \"%s\"").replace(QStringLiteral("%s"), m_fileName));
}

}  // namespace mailcove
