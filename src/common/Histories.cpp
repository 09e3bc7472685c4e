/*
 * Keeps input histories in settings-file sections as numbered keys, newest entry first. The free
 * functions read and write a plain string list through a TUnicodeIniFile and skip empty values and
 * case-insensitive repeats when reading. THistoryList keeps two parallel lists, strings and
 * attached values; every change alters both, so index i of one matches index i of the other, and
 * both are trimmed to m_maxLen. Saving without erasing the section removes the numbered keys past
 * the new count. The file-name overloads build an in-memory file, and the writing ones call
 * UpdateFile at the end.
 */
#include "common/Histories.h"

#include "common/IniFileUtils.h"

#include <algorithm>

namespace sl {
namespace {

// Written in place of an entry that is a single blank, because reading trims values; LoadFromIni
// turns it back into " ".
const QString kBlankMark = QStringLiteral("?");
const QString kHistoryPrefix = QStringLiteral("History");

// Linear search comparing without case; -1 when the text is absent or the list is empty.
qsizetype IndexIgnoringCase(const QStringList& list, const QString& text) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Builds key names such as "History3" from prefix "History" and index 3.
QString Key(const QString& prefix, qsizetype index) { return prefix + QString::number(index); }

// Entries beyond the ones just written would come back on the next reading as if they
// were still part of the history; other entries of the section stay.
void DeleteStaleKeys(TUnicodeIniFile& ini, const QString& section, const QString& prefix, qsizetype count) {
  // ReadSection returns a copy, so deleting keys inside the loop does not disturb it. Example with
  // prefix "History" and count 2: "history2" and "History10" go, while "History1", "History" (no
  // digits, so the parse fails), "HistoryX" and "History+5" stay.
  for (const QString& name : ini.ReadSection(section)) {
    if (!name.startsWith(prefix, Qt::CaseInsensitive)) continue;
    bool ok = false;
    const QStringView digits = QStringView(name).mid(prefix.size());
    const qsizetype index = digits.toLongLong(&ok);
    if (ok && index >= count && !digits.startsWith(u'+') && !digits.startsWith(u'-')) ini.DeleteKey(section, name);
  }
}

}  // namespace

void ReadHistory(const TUnicodeIniFile& ini, const QString& section, QStringList& list, int maximum,
                 const THistoryKeys& keys) {
  // A missing section leaves the caller's list untouched, so defaults filled in beforehand
  // survive; an existing section replaces the list even when it yields nothing.
  if (!ini.SectionExists(section)) return;
  list.clear();
  // Every index below maximum is tried without stopping at a gap, so a missing key drops only that
  // entry; a repeat keeps its first, newer position.
  for (int i = 0; i < maximum; ++i) {
    QString value = ini.ReadString(section, Key(keys.prefix, i));
    if (keys.convertQuotes) value.replace(u'#', u'"');
    if (value.isEmpty() || IndexIgnoringCase(list, value) >= 0) continue;
    list.append(value);
  }
}

void ReadHistory(const QString& fileName, const QString& section, QStringList& list, int maximum,
                 const THistoryKeys& keys) {
  ReadHistory(TUnicodeIniFile::CreateForRead(fileName), section, list, maximum, keys);
}

void WriteHistory(TUnicodeIniFile& ini, const QString& section, const QStringList& list, int maximum, bool eraseSection,
                  const THistoryKeys& keys) {
  if (eraseSection) ini.EraseSection(section);
  // Example: maximum 50 with 3 entries writes keys 0..2; a negative maximum writes nothing.
  const qsizetype count = std::min<qsizetype>(std::max(maximum, 0), list.size());
  for (qsizetype i = 0; i < count; ++i) {
    QString value = list[i];
    if (keys.convertQuotes) value.replace(u'"', u'#');
    ini.WriteString(section, Key(keys.prefix, i), value);
  }
  // After an erase the section holds only the new keys, so stale keys need removing only when it
  // was kept.
  if (!eraseSection) DeleteStaleKeys(ini, section, keys.prefix, count);
}

void WriteHistory(const QString& fileName, const QString& section, const QStringList& list, int maximum,
                  bool eraseSection, const THistoryKeys& keys) {
  // CreateForWrite loads the existing file, so other sections survive; UpdateFile throws on
  // failure and marks the instance saved, so its destructor does not try again.
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName);
  WriteHistory(ini, section, list, maximum, eraseSection, keys);
  ini.UpdateFile();
}

void AddToHistory(QStringList& list, const QString& text, int maximum) {
  if (text.isEmpty()) return;
  const qsizetype found = IndexIgnoringCase(list, text);
  // An existing entry is taken out rather than counted, so the list does not shrink; e.g. [b, A]
  // plus "a" gives [a, b].
  if (found >= 0) {
    list.removeAt(found);
  } else {
    // A maximum below 1 would leave no room for the new entry at all.
    const qsizetype limit = std::max(maximum, 1);
    while (list.size() >= limit) list.removeLast();
  }
  list.prepend(text);
}

void THistoryList::SetMaxLen(int maxLen) {
  // Out-of-range values are ignored without a report, keeping the old limit.
  if (maxLen < 1 || maxLen > 100) return;
  m_maxLen = maxLen;
  Trim();
}

void THistoryList::Trim() {
  // Both lists lose their last items together, keeping their lengths equal.
  while (m_strings.size() > m_maxLen) {
    m_strings.removeLast();
    m_objects.removeLast();
  }
}

void THistoryList::AddString(const QString& text) { AddStringObject(text, QVariant()); }

void THistoryList::AddStringObject(const QString& text, const QVariant& object) {
  if (text.isEmpty()) return;
  // Removing before prepending means a re-added entry drops its old value and takes the new one.
  RemString(text);
  m_strings.prepend(text);
  m_objects.prepend(object);
  Trim();
}

void THistoryList::RemString(const QString& text) {
  const qsizetype index = IndexOf(text);
  if (index < 0) return;
  m_strings.removeAt(index);
  m_objects.removeAt(index);
}

void THistoryList::ClearAll() {
  m_strings.clear();
  m_objects.clear();
}

void THistoryList::AssignList(const QStringList& list) {
  ClearAll();
  // Every entry gets an empty QVariant as its value, and the order of list is kept.
  m_strings = list.mid(0, m_maxLen);
  m_objects.resize(m_strings.size());
}

qsizetype THistoryList::FindItem(const QString& text) const {
  for (qsizetype i = 0; i < m_strings.size(); ++i)
    if (m_strings[i].startsWith(text, Qt::CaseInsensitive)) return i;
  return -1;
}

qsizetype THistoryList::IndexOf(const QString& text) const { return IndexIgnoringCase(m_strings, text); }

void THistoryList::LoadFromIni(const TUnicodeIniFile& ini, const QString& section) {
  ClearAll();
  // Reads at most m_maxLen keys and skips empty ones, so gaps in the section leave no holes in the
  // list.
  for (int i = 0; i < m_maxLen; ++i) {
    QString value = ini.ReadString(section, Key(kHistoryPrefix, i));
    if (value == kBlankMark) value = QStringLiteral(" ");
    if (value.isEmpty()) continue;
    m_strings.append(value);
    m_objects.append(QVariant());
  }
}

void THistoryList::LoadFromIni(const QString& fileName, const QString& section) {
  LoadFromIni(TUnicodeIniFile::CreateForRead(fileName), section);
}

void THistoryList::SaveToIni(TUnicodeIniFile& ini, const QString& section, bool eraseSection) const {
  if (eraseSection) ini.EraseSection(section);
  for (qsizetype i = 0; i < m_strings.size(); ++i) {
    const QString& value = m_strings[i];
    // Only an entry of exactly one blank is replaced by the mark.
    ini.WriteString(section, Key(kHistoryPrefix, i), value == QStringLiteral(" ") ? kBlankMark : value);
  }
  if (!eraseSection) DeleteStaleKeys(ini, section, kHistoryPrefix, m_strings.size());
}

void THistoryList::SaveToIni(const QString& fileName, const QString& section, bool eraseSection) const {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName);
  SaveToIni(ini, section, eraseSection);
  ini.UpdateFile();
}

}  // namespace sl
