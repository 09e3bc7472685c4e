#pragma once
// A combo box that remembers its recent entries in a settings-file section.
#include "common/Histories.h"

#include <QComboBox>

namespace sl {

class TUnicodeIniFile;

class THistoryCombo : public QComboBox {
  Q_OBJECT
public:
  explicit THistoryCombo(QWidget* parent = nullptr);
  // Saves the history when file and section are set.
  ~THistoryCombo() override;

  const THistoryList& History() const { return m_history; }
  int MaxItems() const { return m_history.MaxLen(); }
  void SetMaxItems(int maxItems);
  bool AutoUpdate() const { return m_autoUpdate; }
  void SetAutoUpdate(bool autoUpdate) { m_autoUpdate = autoUpdate; }
  bool EraseSection() const { return m_eraseSection; }
  void SetEraseSection(bool erase) { m_eraseSection = erase; }
  QString IniFileName() const { return m_iniFileName; }
  QString IniSection() const { return m_iniSection; }
  void SetIniFile(const QString& fileName, const QString& section);
  bool ReadOnly() const { return m_readOnly; }
  void SetReadOnly(bool readOnly);
  bool Modified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }
  // Drop-down arrow hidden: no entries, or read-only.
  bool IsSimpleEdit() const { return m_simple; }

  QString Text() const { return currentText(); }
  void SetText(const QString& text) { setEditText(text); }

  void AddItem(const QString& text);
  void AddItemObject(const QString& text, const QVariant& object);
  void DeleteItem(const QString& text);
  qsizetype FindItem(const QString& text) const { return m_history.FindItem(text); }
  void AssignList(const QStringList& list);
  // By file name: remembers file and section, reads only when the file exists.
  void LoadFromIni(const QString& fileName, const QString& section);
  void LoadFromIni(const TUnicodeIniFile& ini, const QString& section);
  void SaveToIni(TUnicodeIniFile& ini, const QString& section, bool eraseSection) const;

protected:
  // Without entries to choose there is no list to show.
  void showPopup() override;
  // Once the form is up, a history with file and section set is read.
  void showEvent(QShowEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  // Shows the list as the items, keeping the edit text.
  void ShowList();

  THistoryList m_history;
  bool m_autoUpdate = true;
  bool m_eraseSection = false;
  bool m_readOnly = false;
  bool m_modified = false;
  bool m_simple = false;
  bool m_loaded = false;
  QString m_iniFileName, m_iniSection, m_entered;
};

}  // namespace sl
