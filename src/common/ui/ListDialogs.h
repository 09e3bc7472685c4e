#pragma once
// Small modal dialogs that ask for one text, a character, an edited list or one of several
// actions. Each is made for one call; all follow the placement rule.
#include "common/UserMessages.h"
#include "common/ui/Placement.h"

#include <QDialog>
#include <QVariant>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace sl {

class THistoryCombo;

// F11 in a dialog shows the focused control's tool tip as a hint.
void InstallHintKey(QDialog* dialog);

class TInputStringDialog : public QDialog {
  Q_OBJECT
public:
  explicit TInputStringDialog(QWidget* parent = nullptr);
  bool Execute(QPoint position, const QString& title, const QString& description, QString& text,
               const QString& suffix = QString());
  QLineEdit* Edit() const { return m_edit; }

private:
  QLabel* m_description;
  QLineEdit* m_edit;
  QLabel* m_suffix;
};

class TInputTextDialog : public QDialog {
  Q_OBJECT
public:
  explicit TInputTextDialog(QWidget* parent = nullptr);
  // The history comes from (and goes back to) section of iniName when both are given.
  void SetHistoryFile(const QString& iniName, const QString& section);
  // proposals (when given) are offered in the list and receive the history after OK.
  bool Execute(QPoint position, const QString& title, const QString& description, QString& text,
               const QString& fontName = QString(), bool charTable = false, QStringList* proposals = nullptr);
  THistoryCombo* Combo() const { return m_combo; }

private:
  void CharTableClick();

  QLabel* m_description;
  THistoryCombo* m_combo;
  QPushButton* m_charTable;
  QString m_iniName, m_section;
};

class TCharTableDialog : public QDialog {
  Q_OBJECT
public:
  explicit TCharTableDialog(QWidget* parent = nullptr);
  // The chosen character code, 0 after Cancel.
  int Execute(QPoint position, const QString& fontName);
  int SelectedCode() const;
  void SelectCode(int code);
  QLineEdit* HexEdit() const { return m_hex; }

private:
  QTableWidget* m_grid;
  QLineEdit* m_hex;
  bool m_typing = false;  // the hex field moves the selection, not the other way round
};

// Edits a list of texts (each with an attached value): rename, remove, move.
class TEditHistListDialog : public QDialog {
  Q_OBJECT
public:
  explicit TEditHistListDialog(QWidget* parent = nullptr);
  // index: in the selected entry, out its position (editing allowed) or the new position
  // of the text selected before (-1 when it went). objects may be null.
  bool Execute(QPoint position, const QString& title, const QString& description, int& index, bool allowEdit,
               QStringList& texts, QList<QVariant>* objects = nullptr);

  QListWidget* List() const { return m_list; }
  // The actions of the buttons, also for tests.
  bool EditEntry(int row, const QString& newText);
  void RemoveSelected();
  void MoveSelected(int direction);  // -1 up, +1 down

private:
  void EditClick();

  QLabel* m_description;
  QListWidget* m_list;
  QPushButton* m_edit;
  QPushButton* m_remove;
};

// Buttons for a choice among actions, in rows of three, and a cancel button.
class TSelectDialog : public QDialog {
  Q_OBJECT
public:
  explicit TSelectDialog(QWidget* parent = nullptr);
  // The pressed button's index (+256 when the option box is ticked), -1 for cancel.
  // preselect: low byte the focused button, 256 ticks the option. type gives icon and
  // default title; mtHint stands for none.
  int Execute(QPoint position, const QString& title, const QString& cancelCaption, int preselect, int buttonWidth,
              const QString& optionText, const QStringList& buttons, TMsgType type, const QString& caption);
  QList<QPushButton*> Buttons() const { return m_buttons; }
  QPushButton* CancelButton() const { return m_cancel; }
  QCheckBox* Option() const { return m_option; }

private:
  QList<QPushButton*> m_buttons;
  QPushButton* m_cancel = nullptr;
  QCheckBox* m_option = nullptr;
};

}  // namespace sl
