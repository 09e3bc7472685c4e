/*
 * Holds a settings file in memory as ordered sections of ordered entries, whose names and values
 * are offsets into the text they came from, and writes it back whole as UTF-16LE with a byte-order
 * mark. Load decodes the bytes by byte-order mark, zero-byte pattern or ANSI code page, then
 * SetText parses them. Lookups go through lower-cased hash indexes that map a name to its first
 * position. Each write is checked by IniEntryFault, and a rejected one stops the instance from
 * saving. The destructor saves a writable instance that is not saved yet, logging any failure.
 */
#include "common/IniFileUtils.h"

#include "common/CodePages.h"
#include "common/Translation.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QtDebug>

namespace sl {
namespace {

// The encoding mark goes into this section; CreateForWrite adds it when it is missing.
const QString kUnicodeSection = QStringLiteral("Unicode");
const QString kEncodingIdent = QStringLiteral("Encoding");
const QString kEncodingValue = QStringLiteral("UTF-16LE");

// All lookups use this folding, so "[Main]" and "[main]" name the same section.
inline QString Fold(const QString& name) { return name.toLower(); }
inline QString Fold(QStringView name) { return name.toString().toLower(); }

// Keeps the first position of a repeated name.
inline void InsertFirst(QHash<QString, qsizetype>& index, const QString& key, qsizetype position) {
  // Later repeats of a name stay in the entry list and in the written text, but lookups only ever
  // reach the first.
  if (!index.contains(key)) index.insert(key, position);
}

// UTF-16 without byte-order mark shows itself by zero bytes, which ANSI text never holds:
// the high bytes of ASCII characters, at odd positions in little endian, even in big.
std::optional<QStringConverter::Encoding> Utf16ByZeroBytes(const QByteArray& bytes) {
  // Example: "A\0B\0" has zeros at positions 1 and 3, so odd is 2 and even 0, and little endian is
  // chosen; a tie also goes to little endian.
  qsizetype even = 0;
  qsizetype odd = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\0') ++((i % 2) ? odd : even);
  // Without any zero byte the choice falls to the ANSI code page.
  if (even + odd == 0) return std::nullopt;
  return odd >= even ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
}

QString DecodeFileContent(const QByteArray& bytes) {
  // Recognises the encoding first by a byte-order mark.
  std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
  if (!encoding) encoding = Utf16ByZeroBytes(bytes);
  if (!encoding) return FromAnsi(bytes);                               // no byte-order mark: the ANSI code page
  QStringDecoder decoder(*encoding, QStringConverter::Flag::Default);  // skips the BOM
  return decoder.decode(bytes);
}

QString WriteErrorText(const QString& fileName) {
  // The translated text holds "%s" for the file name, which is replaced literally rather than
  // through a format.
  return UnitsTr("Error writing to \"%s\"").replace(QStringLiteral("%s"), fileName);
}

bool HasLineBreak(const QString& text) { return text.contains(u'\r') || text.contains(u'\n'); }

// Reading trims names and values.
bool HasSurroundingBlanks(const QString& text) { return text.size() != QStringView(text).trimmed().size(); }

}  // namespace

// Returns an empty string when the entry can be stored, otherwise a translated reason. The checks
// before exact would break the file's structure; the ones after it only make the entry read back
// differently.
QString IniEntryFault(const QString& section, const QString& ident, const QString& value, bool exact) {
  if (HasLineBreak(section) || HasLineBreak(ident) || HasLineBreak(value))
    return UnitsTr("Line breaks cannot be stored in a settings file");
  if (ident.contains(u'=') || ident.contains(u'[') || ident.contains(u']'))
    return UnitsTr("An entry name cannot hold \"=\", \"[\" or \"]\"");
  if (!exact) return QString();
  if (HasSurroundingBlanks(section) || HasSurroundingBlanks(ident) || HasSurroundingBlanks(value))
    return UnitsTr("Blanks at the start or end of a name or value are not kept in a settings file");
  // An entry name ";x" would be skipped by SetText as a comment line.
  if (ident.startsWith(u';')) return UnitsTr("An entry name beginning with \";\" is read as a comment");
  // Unpaired surrogates fail this check.
  if (!QStringView(section).isValidUtf16() || !QStringView(ident).isValidUtf16() || !QStringView(value).isValidUtf16())
    return UnitsTr("The text is not valid Unicode");
  return QString();
}

// Accepts an optional sign, then decimal digits or hex digits after "$" or "0x"; on failure *value
// is left as it was. Examples: "-$FF" gives -255, "$FFFFFFFFFFFFFFFF" gives -1, " 12 " gives 12.
bool ParseInt64(QStringView text, qint64* value) {
  text = text.trimmed();
  bool negative = false;
  if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
    negative = text[0] == u'-';
    text = text.mid(1);
  }
  bool ok = false;
  qint64 result = 0;
  if (text.startsWith(u'$') || text.startsWith(u"0x", Qt::CaseInsensitive)) {
    const QStringView digits = text.mid(text.startsWith(u'$') ? 1 : 2);
    // Hexadecimal takes up to 64 bits, as the value's bit pattern.
    if (digits.isEmpty() || digits.size() > 16) return false;
    const quint64 bits = digits.toULongLong(&ok, 16);
    if (!ok) return false;
    // Each character must be a hex digit, whatever toULongLong accepted.
    for (QChar c : digits)
      if (!std::isxdigit(c.toLatin1())) return false;
    result = static_cast<qint64>(bits);
  } else {
    if (text.isEmpty()) return false;
    // Only digits may follow the one sign, so a second sign, blanks or separators are refused.
    for (QChar c : text)
      if (c < u'0' || c > u'9') return false;
    const quint64 magnitude = text.toULongLong(&ok, 10);
    if (!ok) return false;
    // The magnitude may reach 2^63 only when negative: "-9223372036854775808" is accepted,
    // "9223372036854775808" is not.
    if (magnitude > static_cast<quint64>(std::numeric_limits<qint64>::max()) + (negative ? 1u : 0u)) return false;
    result = static_cast<qint64>(magnitude);
  }
  *value = negative ? static_cast<qint64>(0ull - static_cast<quint64>(result)) : result;
  return true;
}

// An entry holds the text it came from, which QString shares implicitly, plus the offsets of its
// name and value, so parsing makes no separate string for each entry; a line without "=" has only
// a name.
TUnicodeIniFile::Entry::Entry(QString text, qsizetype nameStart, qsizetype nameSize, qsizetype valueStart,
                              qsizetype valueSize, bool hasValue)
    : m_text(std::move(text)),
      m_nameStart(nameStart),
      m_nameSize(nameSize),
      m_valueStart(valueStart),
      m_valueSize(valueSize),
      m_hasValue(hasValue) {}

// A written entry owns name plus value as its text: name "Size" and value "12" give "Size12", with
// the name at offsets 0..3 and the value from 4.
TUnicodeIniFile::Entry::Entry(const QString& name, const QString& value)
    : Entry(name + value, 0, name.size(), name.size(), value.size(), true) {}

// The index is built on the first lookup and kept until m_indexed is cleared; AddEntry extends an
// index that is already built, so only the first lookup scans the whole section.
const QHash<QString, qsizetype>& TUnicodeIniFile::Section::Index() const {
  if (!m_indexed) {
    m_index.clear();
    m_index.reserve(static_cast<qsizetype>(entries.size()));
    for (qsizetype i = 0; i < static_cast<qsizetype>(entries.size()); ++i)
      InsertFirst(m_index, Fold(entries[i].Name()), i);
    m_indexed = true;
  }
  return m_index;
}

void TUnicodeIniFile::Section::AddEntry(Entry entry) {
  if (m_indexed) InsertFirst(m_index, Fold(entry.Name()), static_cast<qsizetype>(entries.size()));
  entries.push_back(std::move(entry));
}

TUnicodeIniFile::TUnicodeIniFile(QString fileName, bool readOnly)
    : m_fileName(std::move(fileName)), m_readOnly(readOnly) {}

// The source is marked moved, so its destructor does not save its emptied content over the real
// file.
TUnicodeIniFile::TUnicodeIniFile(TUnicodeIniFile&& other) noexcept
    : m_fileName(std::move(other.m_fileName)),
      m_readOnly(other.m_readOnly),
      m_private(other.m_private),
      m_saved(other.m_saved),
      m_unreadable(other.m_unreadable),
      m_rejection(std::move(other.m_rejection)),
      m_sections(std::move(other.m_sections)),
      m_sectionIndex(std::move(other.m_sectionIndex)) {
  other.m_moved = true;
}

// A read-only instance never saves, so reading cannot change the file.
TUnicodeIniFile TUnicodeIniFile::CreateForRead(const QString& fileName) {
  TUnicodeIniFile ini(fileName, true);
  ini.Load();
  return ini;
}

// clearEntries starts from an empty file without loading; either way the encoding entry exists
// before any save.
TUnicodeIniFile TUnicodeIniFile::CreateForWrite(const QString& fileName, bool clearEntries) {
  TUnicodeIniFile ini(fileName, false);
  if (!clearEntries) ini.Load();
  if (clearEntries || !ini.ValueExists(kUnicodeSection, kEncodingIdent))
    ini.WriteString(kUnicodeSection, kEncodingIdent, kEncodingValue);
  return ini;
}

TUnicodeIniFile::~TUnicodeIniFile() {
  // Moved-from, read-only and saved instances have nothing to write. A failure is only logged,
  // because an exception leaving a destructor would end the program.
  if (m_moved || m_readOnly || m_saved) return;
  try {
    UpdateFile();
  } catch (const ESlError& error) {
    qWarning().noquote() << error.Message();
  }
}

void TUnicodeIniFile::Load() {
  QFile file(m_fileName);
  // A missing file leaves the instance empty and writable, so saving creates the file.
  if (!file.open(QIODevice::ReadOnly)) {
    // A file that exists but cannot be read must not be replaced by what little we know.
    m_unreadable = file.exists();
    return;
  }
  const QString text = DecodeFileContent(file.readAll());
  SetText(text);
  // Text without any section is no settings file (or one in an encoding not recognised):
  // rewriting it would keep nothing of it.
  m_unreadable = m_sections.empty() && !QStringView(text).trimmed().isEmpty();
}

// Parses line by line: blank and ";" lines are skipped, "[name]" opens a section or reopens an
// earlier one of that name, lines before any section are dropped, and each other line becomes an
// entry split at its first "=".
void TUnicodeIniFile::SetText(const QString& text) {
  Clear();
  Section* current = nullptr;
  const qsizetype length = text.size();
  qsizetype start = 0;
  // Using <= handles a last line without a line break; the empty line after a final break is
  // simply skipped.
  while (start <= length) {
    qsizetype end = start;
    while (end < length && text[end] != u'\n' && text[end] != u'\r') ++end;
    const QStringView line = QStringView(text).mid(start, end - start).trimmed();
    // CRLF counts as one line end.
    start = end + ((end + 1 < length && text[end] == u'\r' && text[end + 1] == u'\n') ? 2 : 1);
    if (line.isEmpty() || line.startsWith(u';')) continue;
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      const QString name = line.mid(1, line.size() - 2).trimmed().toString();
      const auto found = m_sectionIndex.constFind(Fold(name));
      // Example: "[A]", "x=1", "[a]", "y=2" give one section A that holds x and y.
      current = found != m_sectionIndex.constEnd() ? &m_sections[*found] : &AddSection(name);
      continue;
    }
    if (!current) continue;  // entries before the first section are ignored
    // Offsets are taken from the views into text, so the entry needs no copy of its line.
    const qsizetype lineStart = line.data() - text.constData();
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
      // The whole trimmed line becomes the name, and it is written back the same way.
      current->AddEntry(Entry(text, lineStart, line.size(), 0, 0, false));
      continue;
    }
    const QStringView name = line.left(eq).trimmed();
    const QStringView value = line.mid(eq + 1).trimmed();
    current->AddEntry(
        Entry(text, name.data() - text.constData(), name.size(), value.data() - text.constData(), value.size(), true));
  }
}

// Rebuilds the whole file from the entries: every line ends in CRLF and a blank line follows each
// section. Comments and blank lines of the loaded file are not reproduced.
QString TUnicodeIniFile::Text() const {
  QString out;
  qsizetype estimate = 0;
  for (const Section& section : m_sections) {
    // The estimate counts brackets, "=" and line ends, so the string is allocated once.
    estimate += section.name.size() + 6;
    for (const Entry& entry : section.entries) estimate += entry.Name().size() + entry.Value().size() + 3;
  }
  out.reserve(estimate);
  for (const Section& section : m_sections) {
    out += u'[';
    out += section.name;
    out += u"]\r\n";
    for (const Entry& entry : section.entries) {
      out += entry.Name();
      if (entry.HasValue()) {
        out += u'=';
        out += entry.Value();
      }
      out += u"\r\n";
    }
    out += u"\r\n";
  }
  return out;
}

// Throws EWriteError and writes nothing when an entry was rejected or the loaded file was
// unreadable.
void TUnicodeIniFile::UpdateFile() {
  if (m_readOnly) return;
  // Reported to the caller once; the destructor does not try again.
  m_saved = true;
  const QString message = WriteErrorText(m_fileName);
  if (!m_rejection.isEmpty()) throw EWriteError(message + QStringLiteral(": ") + m_rejection);
  if (m_unreadable)
    throw EWriteError(message + QStringLiteral(": ") +
                      UnitsTr("the file holds no section that could be read, so it is left unchanged"));
  // UTF-16LE with a byte-order mark, which DecodeFileContent recognises when the file is read
  // back.
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  const QByteArray bytes = encoder.encode(Text());
  // New files are the owner's alone (they may come to hold passwords); existing ones keep
  // their mode unless they hold a password.
  const bool ownerOnly = m_private || !QFileInfo::exists(m_fileName);
  const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  QSaveFile file(m_fileName);
  // QSaveFile writes a temporary file and renames it over the target on commit, so a failed write
  // leaves the old file; the fallback writes in place when no temporary file can be made in the
  // directory.
  file.setDirectWriteFallback(true);
  if (!file.open(QIODevice::WriteOnly)) throw EWriteError(message);
  // Permissions are set before any content is written and again on the final path after commit.
  if (ownerOnly) file.setPermissions(owner);
  // flush() reports what the buffered write could not put down; commit() alone would not.
  if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) throw EWriteError(message);
  if (ownerOnly) QFile::setPermissions(m_fileName, owner);
}

// WriteString calls this before any change, so a rejected entry leaves the in-memory content as it
// was.
void TUnicodeIniFile::Reject(const QString& section, const QString& ident, const QString& value) {
  const QString fault = IniEntryFault(section, ident, value);
  if (fault.isEmpty()) return;
  // Nothing of this instance is written any more: a partial set of changes could be worse
  // than none.
  m_rejection = fault;
  m_saved = true;  // the caller hears of it now, the destructor stays silent
  throw EWriteError(WriteErrorText(m_fileName) + QStringLiteral(": ") + fault);
}

const TUnicodeIniFile::Section* TUnicodeIniFile::FindSection(const QString& name) const {
  const auto found = m_sectionIndex.constFind(Fold(name));
  return found == m_sectionIndex.constEnd() ? nullptr : &m_sections[*found];
}

TUnicodeIniFile::Section& TUnicodeIniFile::AddSection(const QString& name) {
  m_sectionIndex.insert(Fold(name), static_cast<qsizetype>(m_sections.size()));
  Section section;
  section.name = name;
  m_sections.push_back(std::move(section));
  return m_sections.back();
}

// Erasing a section shifts the positions after it, so the whole index is rebuilt.
void TUnicodeIniFile::ReindexSections() {
  m_sectionIndex.clear();
  for (qsizetype i = 0; i < static_cast<qsizetype>(m_sections.size()); ++i)
    InsertFirst(m_sectionIndex, Fold(m_sections[i].name), i);
}

// For a repeated name, the value of its first occurrence is returned.
QString TUnicodeIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const {
  const Section* found = FindSection(section);
  if (!found) return defaultValue;
  const QHash<QString, qsizetype>& index = found->Index();
  const auto entry = index.constFind(Fold(ident));
  if (entry == index.constEnd()) return defaultValue;
  return found->entries[*entry].Value().toString();
}

void TUnicodeIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
  Reject(section, ident, value);
  m_saved = false;
  const auto found = m_sectionIndex.constFind(Fold(section));
  // A missing section is added at the end with the spelling given here.
  Section& target = found == m_sectionIndex.constEnd() ? AddSection(section) : m_sections[*found];
  const QHash<QString, qsizetype>& index = target.Index();
  const auto entry = index.constFind(Fold(ident));
  if (entry != index.constEnd()) {
    // The entry is replaced in place and keeps its stored spelling, so writing "size" over an
    // entry "Size" keeps "Size"; an entry that had no "=" gets one.
    target.entries[*entry] = Entry(target.entries[*entry].Name().toString(), value);
    return;
  }
  target.AddEntry(Entry(ident, value));
}

int TUnicodeIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const {
  const QString text = ReadString(section, ident);
  qint64 value = 0;
  if (!ParseInt64(text, &value)) return defaultValue;
  // Hex text counts as a 32-bit pattern: "$FFFFFFFF" reads as -1, while decimal "4294967295" is
  // out of int range and gives the default.
  const bool hex = text.contains(u'$') || text.contains(u'x', Qt::CaseInsensitive);
  if (hex && value >= 0 && value <= 0xFFFFFFFFll) return static_cast<int>(static_cast<quint32>(value));
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(value);
}

void TUnicodeIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
  WriteString(section, ident, QString::number(value));
}

qint64 TUnicodeIniFile::ReadInt64(const QString& section, const QString& ident, qint64 defaultValue) const {
  qint64 value = 0;
  return ParseInt64(ReadString(section, ident), &value) ? value : defaultValue;
}

void TUnicodeIniFile::WriteInt64(const QString& section, const QString& ident, qint64 value) {
  WriteString(section, ident, QString::number(value));
}

// Any non-zero integer is true; text that is no number, such as "true", gives the default.
bool TUnicodeIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TUnicodeIniFile::WriteBool(const QString& section, const QString& ident, bool value) {
  WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TUnicodeIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool TUnicodeIniFile::ValueExists(const QString& section, const QString& ident) const {
  const Section* found = FindSection(section);
  return found && found->Index().contains(Fold(ident));
}

QStringList TUnicodeIniFile::ReadSections() const {
  QStringList names;
  names.reserve(static_cast<qsizetype>(m_sections.size()));
  for (const Section& section : m_sections) names.append(section.name);
  return names;
}

QStringList TUnicodeIniFile::ReadSection(const QString& section) const {
  QStringList names;
  if (const Section* found = FindSection(section))
    for (const Entry& entry : found->entries) names.append(entry.Name().toString());
  return names;
}

QStringList TUnicodeIniFile::ReadSectionValues(const QString& section) const {
  QStringList lines;
  if (const Section* found = FindSection(section))
    for (const Entry& entry : found->entries)
      lines.append(entry.HasValue() ? entry.Name() + u'=' + entry.Value() : entry.Name().toString());
  return lines;
}

void TUnicodeIniFile::EraseSection(const QString& section) {
  const auto found = m_sectionIndex.constFind(Fold(section));
  if (found == m_sectionIndex.constEnd()) return;
  m_saved = false;
  m_sections.erase(m_sections.begin() + *found);
  ReindexSections();
}

void TUnicodeIniFile::DeleteKey(const QString& section, const QString& ident) {
  const auto found = m_sectionIndex.constFind(Fold(section));
  if (found == m_sectionIndex.constEnd()) return;
  Section& target = m_sections[*found];
  const QString key = Fold(ident);
  const auto before = target.entries.size();
  // Removes every entry of that name, repeats included; since positions shift, the section's index
  // is rebuilt through Reindex.
  std::erase_if(target.entries, [&](const Entry& entry) { return Fold(entry.Name()) == key; });
  if (target.entries.size() != before) {
    m_saved = false;
    target.Reindex();
  }
}

void TUnicodeIniFile::EraseSectionValues(const QString& section) {
  const auto found = m_sectionIndex.constFind(Fold(section));
  if (found == m_sectionIndex.constEnd()) return;
  m_saved = false;
  m_sections[*found].entries.clear();
  m_sections[*found].Reindex();
}

void TUnicodeIniFile::Clear() {
  m_saved = false;
  m_unreadable = false;  // the caller replaces the content on purpose
  m_sections.clear();
  m_sectionIndex.clear();
}

// Program information goes into the same section as the encoding mark.
void TUnicodeIniFile::WriteProgramInfo(const QString& ident, const QString& value) {
  WriteString(kUnicodeSection, ident, value);
}

// Builds a read-only instance for this one value, so the file is loaded on every call.
bool ReadIniBool(const QString& fileName, const QString& section, const QString& ident, bool defaultValue) {
  return TUnicodeIniFile::CreateForRead(fileName).ReadBool(section, ident, defaultValue);
}

}  // namespace sl
