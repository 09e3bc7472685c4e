#pragma once
// Settings and task files: INI text in UTF-16 LE with BOM and CRLF, held in memory and
// written back as a whole. Section and entry names compare without regard to case; entries
// keep their order of first insertion. An instance is not for use by several threads at once.
#include "common/Errors.h"

#include <QFileDevice>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace sl {

class TUnicodeIniFile {
public:
  // Opens read-only: the file is never written. A missing or unreadable file gives an
  // empty instance.
  static TUnicodeIniFile CreateForRead(const QString& fileName);
  // Opens for writing; clearEntries discards what was read. The file is written by
  // UpdateFile(), or at destruction when UpdateFile() was not called.
  static TUnicodeIniFile CreateForWrite(const QString& fileName, bool clearEntries = false);

  TUnicodeIniFile(TUnicodeIniFile&& other) noexcept;
  TUnicodeIniFile& operator=(TUnicodeIniFile&&) = delete;
  TUnicodeIniFile(const TUnicodeIniFile&) = delete;
  TUnicodeIniFile& operator=(const TUnicodeIniFile&) = delete;
  // A writable instance not yet saved is saved here; a failure is only logged, so callers
  // that must report it call UpdateFile() themselves.
  ~TUnicodeIniFile();

  // Writes the whole file (UTF-16 LE, BOM, CRLF). Throws EWriteError "Error writing to "%s"",
  // also without touching the file when it existed but gave no section (it is no settings
  // file, or unreadable) or when a write was rejected. A new file gets mode 0600.
  void UpdateFile();

  const QString& FileName() const { return m_fileName; }
  bool ReadOnly() const { return m_readOnly; }
  // Files holding enciphered passwords are written with owner-only access.
  void SetPrivate(bool isPrivate) { m_private = isPrivate; }

  QString ReadString(const QString& section, const QString& ident, const QString& defaultValue = QString()) const;
  // The writers raise EWriteError for what IniEntryFault finds; the instance then writes
  // nothing any more.
  void WriteString(const QString& section, const QString& ident, const QString& value);
  int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
  void WriteInteger(const QString& section, const QString& ident, int value);
  qint64 ReadInt64(const QString& section, const QString& ident, qint64 defaultValue) const;
  void WriteInt64(const QString& section, const QString& ident, qint64 value);
  bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
  void WriteBool(const QString& section, const QString& ident, bool value);

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& ident) const;
  QStringList ReadSections() const;
  QStringList ReadSection(const QString& section) const;        // entry names
  QStringList ReadSectionValues(const QString& section) const;  // "Name=Value" lines
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& ident);
  // Removes the entries of section but keeps the section in its place.
  void EraseSectionValues(const QString& section);
  void Clear();

  // Writes ident=value into section "Unicode" ("Program", "Version").
  void WriteProgramInfo(const QString& ident, const QString& value);

  // Parses text as the file's content (used for in-memory settings such as data in a test).
  void SetText(const QString& text);
  QString Text() const;  // the content as it would be written, with CRLF

private:
  // One line of a section. Name and value are spans of a shared text: the whole file as
  // read, or a string of their own once written, so loading allocates nothing per line.
  class Entry {
  public:
    Entry(QString text, qsizetype nameStart, qsizetype nameSize, qsizetype valueStart, qsizetype valueSize,
          bool hasValue);
    Entry(const QString& name, const QString& value);
    QStringView Name() const { return QStringView(m_text).mid(m_nameStart, m_nameSize); }
    QStringView Value() const { return QStringView(m_text).mid(m_valueStart, m_valueSize); }
    bool HasValue() const { return m_hasValue; }

  private:
    QString m_text;
    qsizetype m_nameStart, m_nameSize, m_valueStart, m_valueSize;
    bool m_hasValue;
  };
  struct Section {
    QString name;
    std::vector<Entry> entries;
    // Folded name -> first entry of that name; built on the first lookup, since most
    // sections of a large file are only read through and written back.
    const QHash<QString, qsizetype>& Index() const;
    void AddEntry(Entry entry);
    void Reindex() { m_indexed = false; }

  private:
    mutable QHash<QString, qsizetype> m_index;
    mutable bool m_indexed = false;
  };

  TUnicodeIniFile(QString fileName, bool readOnly);
  void Load();
  const Section* FindSection(const QString& name) const;
  Section& AddSection(const QString& name);
  void ReindexSections();
  void Reject(const QString& section, const QString& ident, const QString& value);

  QString m_fileName;
  bool m_readOnly = true;
  bool m_private = false;
  bool m_saved = false;
  bool m_moved = false;
  bool m_unreadable = false;  // the file existed but gave no section
  QString m_rejection;        // why a write was refused
  std::vector<Section> m_sections;
  QHash<QString, qsizetype> m_sectionIndex;  // folded name -> position in m_sections
};

// Why an entry cannot be written, empty when it can: line breaks anywhere, or "=", "[" or
// "]" in the entry name would change the file's structure. With exact also what would not
// read back as written: blanks around a name or value, an entry name beginning with ";",
// broken UTF-16.
QString IniEntryFault(const QString& section, const QString& ident, const QString& value, bool exact = false);

// Reads one boolean from a file opened read-only.
bool ReadIniBool(const QString& fileName, const QString& section, const QString& ident, bool defaultValue);

// Reads a 64-bit integer in decimal, "$" hexadecimal or "0x" hexadecimal.
bool ParseInt64(QStringView text, qint64* value);

}  // namespace sl
