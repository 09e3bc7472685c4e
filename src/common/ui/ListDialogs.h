#pragma once
// Small modal dialogs that ask for one text, a character, an edited list or one of several
// actions. Each is made for one call; all follow the placement rule.
#include "common/UserMessages.h"
#include "common/ui/Placement.h"

#include <QDialog>
#include <QVariant>
#include <functional>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace sl {

class THistoryCombo;

// F11 in a dialog shows the focused control's tool tip as a hint.
void InstallHintKey(QDialog* dialog);

// OK and Cancel in the dialogs' own words. OK accepts the dialog, or calls onOk instead,
// which then decides; Cancel rejects it.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, std::function<void()> onOk = {},
                                  const QString& okCaption = QString());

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

// Picks entries of a list, optionally editing the list (add, change, remove, default,
// remove all, move).
class TSelectFromListDialog : public QDialog {
  Q_OBJECT
public:
  enum TOption {
    loPrompt = 1,       // a "Prompt" button (result 6)
    loEdit = 2,         // the "Edit items" group; double click edits instead of confirming
    loMove = 4,         // the "Move item" group
    loMultiSelect = 8,  // several entries; the text joins them with "|"
    loRemoveAll = 16,   // a "Remove all" button
    loNoConfirm = 32,   // no confirmation questions
  };
  using TCheck = std::function<bool(const QString&)>;
  using TConvert = std::function<QString(const QString&)>;

  explicit TSelectFromListDialog(QWidget* parent = nullptr);
  // Returns the dialog result (mrOk, mrCancel or mrYes for "Prompt"). On any result but
  // Cancel the entries go through convert, list receives the edited entries (with editing)
  // and text the selected entry (or the joined selection, or empty). defaultList is the
  // default entries as "|"-delimited text ("Default" restores them).
  int Execute(QPoint position, const QString& title, const TCheck& check, bool showCancel, QString& text,
              QStringList& list, const QString& defaultList = QString(), const TConvert& convert = {}, int columns = 1,
              int options = 0, const QString& hint = QString(), const QString& description = QString());

  QListWidget* List() const { return m_list; }
  // The actions of the buttons, also for tests.
  void AddEntry(const QString& text);
  void ChangeEntry(int row, const QString& text);
  void RemoveSelected();
  void RemoveAll();
  void RestoreDefault();

private:
  bool Confirm(QWidget* at, const QString& question);
  bool Accepted(const QString& text);

  QLabel* m_description;
  QLabel* m_hint;
  QListWidget* m_list;
  QPushButton* m_add;
  QPushButton* m_change;
  QPushButton* m_remove;
  QPushButton* m_default;
  QPushButton* m_removeAll;
  QPushButton* m_prompt;
  QPushButton* m_cancel;
  QWidget* m_editGroup;
  QWidget* m_moveGroup;
  TCheck m_check;
  QStringList m_defaults;
  int m_options = 0;
};

// A borderless pop-up list that closes when an entry is clicked or the focus goes.
class TListSelectDialog : public QWidget {
  Q_OBJECT
public:
  explicit TListSelectDialog(QWidget* parent = nullptr);

  void Assign(const QStringList& items, int index = -1);
  void Add(const QString& text);
  void AddItem(const QString& text, const QVariant& value);
  void AddList(const QStringList& items, const QString& prefix = QString());
  void Clear();
  void SetSorted(bool sorted);
  void SetBackground(const QColor& colour);
  void SetMinimumListWidth(int width) { m_minWidth = width; }
  // Sizes the list to its entries (longest text + 22, 17 px per entry + 6, at most
  // maxHeight) and shows it at position.
  void ShowList(QPoint position, int maxHeight);
  QListWidget* List() const { return m_list; }

Q_SIGNALS:
  // The chosen entry's value (its text when it has none).
  void Selected(const QVariant& value);

private:
  QListWidget* m_list;
  int m_minWidth = 80;
};

}  // namespace sl
