#pragma once
// Thunderbird's own INI files ("profiles.ini", "installs.ini") as text edited in place.
// Thunderbird owns them: a line that is not changed keeps its bytes and its line end, and
// the file keeps its encoding, so a rewrite touches nothing but the entries it sets.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace mailcove {

// How the file was read. Files without byte-order mark are written as UTF-8, which is what
// Thunderbird reads on this platform.
enum TTextEncoding { teAnsi, teUtf8, teUtf8Bom, teUtf16LE, teUtf16BE };

class TThunderbirdIni {
public:
  // Reads the file; false when it cannot be read. The encoding comes from the byte-order
  // mark; without one the file is read in the ANSI code page, unless a "Name" or "Path" of
  // a profile section holds a byte sequence shaped like UTF-8, which makes it UTF-8.
  bool Load(const QString& fileName);
  // The same for text already in memory (fileName is where Save() writes).
  void SetBytes(const QByteArray& bytes, const QString& fileName = QString());

  const QString& FileName() const { return m_fileName; }
  TTextEncoding Encoding() const { return m_encoding; }
  // Section names in file order; names compare without regard to case.
  QStringList Sections() const;
  bool HasSection(const QString& section) const;
  std::optional<QString> Value(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
  // An integer other than 0 is true; a value that is no integer gives the default.
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

  // Sets the first entry of key in section, or adds it after the section's last entry (a
  // missing section is added at the end). A line that already holds value is left alone.
  void SetValue(const QString& section, const QString& key, const QString& value);
  bool Modified() const { return m_modified; }

  QByteArray Bytes() const;
  // Writes a temporary file and renames it over the original, so a failed write leaves
  // the file as it was. Throws sl::EWriteError.
  void Save() const;

private:
  struct TLine {
    QByteArray raw;  // the encoded line with its line end, as it will be written
    QString text;    // decoded, trimmed, without line end
    QString end;     // its line end ("" for a last line without one)
  };
  struct TEntryPos {
    qsizetype line = -1;
    qsizetype lastOfSection = -1;  // last non-empty line of the section (its header at least)
  };

  TEntryPos Find(const QString& section, const QString& key) const;
  QByteArray Encode(const QString& text) const;
  void InsertLine(qsizetype after, const QString& text);

  QString m_fileName;
  TTextEncoding m_encoding = teUtf8;
  QByteArray m_bom;
  QString m_lineEnd = QStringLiteral("\n");
  std::vector<TLine> m_lines;
  bool m_modified = false;
};

}  // namespace mailcove
