/*
 * A combo box whose items mirror a THistoryList. Every change to the list goes through ShowList,
 * which rebuilds the items and decides whether the drop-down is offered. The history is read from
 * the settings file the first time the widget is shown, or on LoadFromIni. It is written back from
 * the destructor, but only when both file and section are set.
 */
#include "common/ui/HistoryCombo.h"

#include "common/IniFileUtils.h"

#include <QFileInfo>
#include <QLineEdit>

namespace sl {

THistoryCombo::THistoryCombo(QWidget* parent) : QComboBox(parent) {
  m_simple = false;
  setEditable(true);
  // NoInsert stops Qt from adding typed text on its own, so entries only come in through AddItem.
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(15);
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(12);
  ShowList();
}

THistoryCombo::~THistoryCombo() {
  if (m_iniFileName.isEmpty() || m_iniSection.isEmpty()) return;
  try {
    m_history.SaveToIni(m_iniFileName, m_iniSection, m_eraseSection);
  } catch (const ESlError&) {
    // A history that cannot be kept is no reason to disturb closing a window.
  }
}

void THistoryCombo::SetMaxItems(int maxItems) {
  m_history.SetMaxLen(maxItems);
  ShowList();
}

void THistoryCombo::SetIniFile(const QString& fileName, const QString& section) {
  m_iniFileName = fileName;
  m_iniSection = section;
}

void THistoryCombo::SetReadOnly(bool readOnly) {
  m_readOnly = readOnly;
  if (lineEdit()) lineEdit()->setReadOnly(readOnly);
  ShowList();
}

void THistoryCombo::ShowList() {
  const QString text = currentText();
  // Signals stay blocked while the items are cleared and refilled, and the edit text that clear()
  // discards is put back.
  const QSignalBlocker block(this);
  clear();
  for (qsizetype i = 0; i < m_history.Count(); ++i) QComboBox::addItem(m_history[i], m_history.Object(i));
  setEditText(text);
  m_simple = m_history.Count() == 0 || m_readOnly;
}

void THistoryCombo::showPopup() {
  if (!m_simple) QComboBox::showPopup();
}

void THistoryCombo::AddItem(const QString& text) {
  if (text.isEmpty()) return;
  m_history.AddString(text);
  ShowList();
  setEditText(text);
}

void THistoryCombo::AddItemObject(const QString& text, const QVariant& object) {
  if (text.isEmpty()) return;
  m_history.AddStringObject(text, object);
  ShowList();
  setEditText(text);
}

void THistoryCombo::DeleteItem(const QString& text) {
  m_history.RemString(text);
  ShowList();
}

void THistoryCombo::AssignList(const QStringList& list) {
  m_history.AssignList(list);
  ShowList();
}

void THistoryCombo::showEvent(QShowEvent* event) {
  QComboBox::showEvent(event);
  if (m_loaded || m_iniFileName.isEmpty() || m_iniSection.isEmpty()) return;
  LoadFromIni(m_iniFileName, m_iniSection);
}

void THistoryCombo::LoadFromIni(const QString& fileName, const QString& section) {
  SetIniFile(fileName, section);
  // The history is marked as loaded even when the file does not exist yet. Then showEvent does not
  // try again, and the destructor still writes the section.
  m_loaded = true;
  if (!QFileInfo::exists(fileName)) return;
  m_history.LoadFromIni(fileName, section);
  ShowList();
}

void THistoryCombo::LoadFromIni(const TUnicodeIniFile& ini, const QString& section) {
  m_history.LoadFromIni(ini, section);
  ShowList();
}

void THistoryCombo::SaveToIni(TUnicodeIniFile& ini, const QString& section, bool eraseSection) const {
  m_history.SaveToIni(ini, section, eraseSection);
}

void THistoryCombo::focusInEvent(QFocusEvent* event) {
  // Once the text is modified, the text from the first focus stays the reference.
  if (!m_modified) m_entered = currentText();
  QComboBox::focusInEvent(event);
}

void THistoryCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  const QString text = currentText();
  // The comparison ignores case, so changing only the letter case does not count as a
  // modification.
  if (text.compare(m_entered, Qt::CaseInsensitive) != 0) m_modified = true;
  if (m_autoUpdate && !m_readOnly && !text.isEmpty()) AddItem(text);
}

}  // namespace sl
