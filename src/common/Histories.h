#pragma once
// Input histories kept in settings-file sections as "History0", "History1", ...: newest
// first, no two entries that differ only in case.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sl {

class TUnicodeIniFile;

constexpr int kDefaultHistoryCount = 50;

struct THistoryKeys {
  QString prefix = QStringLiteral("History");
  bool convertQuotes = false;  // stored "#" stands for a double quote
};

// Reads prefix0 .. prefix(maximum-1) when the section exists (the list is cleared first);
// empty values and repeats are skipped.
void ReadHistory(const TUnicodeIniFile& ini, const QString& section, QStringList& list,
                 int maximum = kDefaultHistoryCount, const THistoryKeys& keys = {});
void ReadHistory(const QString& fileName, const QString& section, QStringList& list, int maximum = kDefaultHistoryCount,
                 const THistoryKeys& keys = {});
// Writes the first maximum entries, erasing the section first when asked.
void WriteHistory(TUnicodeIniFile& ini, const QString& section, const QStringList& list,
                  int maximum = kDefaultHistoryCount, bool eraseSection = false, const THistoryKeys& keys = {});
// Writes through an in-memory copy of the file; throws EWriteError when it cannot be saved.
void WriteHistory(const QString& fileName, const QString& section, const QStringList& list,
                  int maximum = kDefaultHistoryCount, bool eraseSection = false, const THistoryKeys& keys = {});
// Puts text at the top: an entry equal but for case moves there and takes the new spelling;
// a new one pushes the last out when the list is full. Empty text is ignored.
void AddToHistory(QStringList& list, const QString& text, int maximum = kDefaultHistoryCount);

// A history with a length limit and a value attached to every entry.
class THistoryList {
public:
  static constexpr int kDefaultMaxLen = 15;

  int MaxLen() const { return m_maxLen; }
  // Accepts 1 .. 100 only; a lower limit drops entries from the end.
  void SetMaxLen(int maxLen);

  const QStringList& Strings() const { return m_strings; }
  QVariant Object(qsizetype index) const { return m_objects.value(index); }
  qsizetype Count() const { return m_strings.size(); }
  QString operator[](qsizetype index) const { return m_strings.at(index); }

  // The entry equal to text (in any case) goes, text comes first, the list keeps MaxLen.
  void AddString(const QString& text);
  void AddStringObject(const QString& text, const QVariant& object);
  void RemString(const QString& text);
  void ClearAll();
  // Takes at most MaxLen entries of list.
  void AssignList(const QStringList& list);
  // Index of the first entry beginning with text in any case, or -1.
  qsizetype FindItem(const QString& text) const;
  // Index of the entry equal to text in any case, or -1.
  qsizetype IndexOf(const QString& text) const;

  // A single blank is stored as "?", since an entry of blanks would read back as empty.
  void LoadFromIni(const TUnicodeIniFile& ini, const QString& section);
  void LoadFromIni(const QString& fileName, const QString& section);
  void SaveToIni(TUnicodeIniFile& ini, const QString& section, bool eraseSection = false) const;
  // Throws EWriteError when the file cannot be saved.
  void SaveToIni(const QString& fileName, const QString& section, bool eraseSection = false) const;

private:
  void Trim();

  int m_maxLen = kDefaultMaxLen;
  QStringList m_strings;
  QList<QVariant> m_objects;
};

}  // namespace sl
