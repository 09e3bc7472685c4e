/*
 * Tests the dialogs of ListDialogs. Each one runs modally while a ModalDriver callback works on
 * the open dialog through its accessors and then closes it. Messages installs a
 * ScriptedUserMessages for the test's lifetime, so warnings and questions are recorded, and
 * questions are answered from its answers list. The tests cover the history list editor, the
 * button layout of the select dialog, string input and the character table, select-from-list
 * editing with checks and confirmations, and the sizing and result of the list popup.
 */
#include "common/ui/ListDialogs.h"

#include "common/ui/GuiUserMessages.h"
#include "support/QtPrinters.h"
#include "support/ModalDriver.h"
#include "support/ScriptedUserMessages.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Messages {
  Messages() { sl::SetWindowMessages(&fake); }
  // Resets the sink to nullptr, so no later code reaches the fake after it is destroyed.
  ~Messages() { sl::SetWindowMessages(nullptr); }
  sltest::ScriptedUserMessages fake;
};

QStringList Rows(QListWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

TEST(EditHistListDialog, RenameMoveRemoveAndResult) {
  Messages messages;
  QStringList texts{"alpha", "beta", "gamma", "delta"};
  QList<QVariant> objects{1, 2, 3, 4};
  // Index 2 is in and out: on entry it selects "gamma", and on return it holds the new position of
  // that entry.
  int index = 2;
  sl::TEditHistListDialog dialog;
  sltest::ModalDriver driver([&](QDialog*) {
    QListWidget* list = dialog.List();
    EXPECT_EQ(list->currentRow(), 2);
    // Refused because row 1 already holds "beta". The warning goes to the fake instead of a real
    // dialog.
    EXPECT_FALSE(dialog.EditEntry(0, "beta"));  // the text of another entry
    EXPECT_EQ(messages.fake.Texts(), QStringList({"Item \"beta\" already exists!"}));
    EXPECT_TRUE(dialog.EditEntry(1, "beta"));  // its own text is fine
    EXPECT_TRUE(dialog.EditEntry(3, "omega"));

    // The top two selected do not move up; moving down they go as a block.
    list->clearSelection();
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    // Row 0 is selected, so the block cannot move up and nothing changes.
    dialog.MoveSelected(-1);
    EXPECT_EQ(Rows(list), QStringList({"alpha", "beta", "gamma", "omega"}));
    // Moving down, "gamma" passes above the block, and the selection follows to rows 1 and 2.
    dialog.MoveSelected(1);
    EXPECT_EQ(Rows(list), QStringList({"gamma", "alpha", "beta", "omega"}));
    EXPECT_TRUE(list->item(1)->isSelected() && list->item(2)->isSelected());
    dialog.MoveSelected(1);
    // The second move would push "beta" past the last row, so the whole block stays where it is.
    dialog.MoveSelected(1);  // the bottom holds the block
    EXPECT_EQ(Rows(list), QStringList({"gamma", "omega", "alpha", "beta"}));

    list->clearSelection();
    // Current row and selection both point at "gamma", which makes it the entry RemoveSelected
    // deletes.
    list->setCurrentRow(0);  // gamma
    list->item(0)->setSelected(true);
    dialog.RemoveSelected();
    EXPECT_EQ(Rows(list), QStringList({"omega", "alpha", "beta"}));
    dialog.accept();
  });
  ASSERT_TRUE(dialog.Execute(sl::kDefaultPos, "", "Entries:", index, false, texts, &objects));
  EXPECT_EQ(texts, QStringList({"omega", "alpha", "beta"}));
  // The values follow the reorder: omega kept delta's 4, and alpha and beta kept 1 and 2.
  EXPECT_EQ(objects, QList<QVariant>({4, 1, 2}));  // values travel with their entries
  EXPECT_EQ(index, -1);                            // "gamma", selected before, is gone
}

TEST(SelectDialog, RowsOfThreeOptionAndResult) {
  sl::TSelectDialog dialog;
  QList<int> rows;
  sltest::ModalDriver driver([&](QDialog*) {
    for (QPushButton* button : dialog.Buttons()) rows << button->y();
    rows << dialog.CancelButton()->y();
    EXPECT_EQ(dialog.CancelButton()->text(), "Leave");
    EXPECT_TRUE(dialog.Option()->isChecked());
    // The 3 in the argument 256 + 3 makes button 3 the default, and the 256 bit checks the option.
    EXPECT_TRUE(dialog.Buttons()[3]->hasFocus() || dialog.Buttons()[3]->isDefault());
    // The cancel button is rightmost in the last row, after the two remaining ones.
    EXPECT_LT(dialog.Buttons()[4]->x(), dialog.CancelButton()->x());
    dialog.Buttons()[4]->click();
  });
  const int result = dialog.Execute(sl::kDefaultPos, "", "Leave", 256 + 3, 0, "Remember", {"1", "2", "3", "4", "5"},
                                    sl::mtConfirm, "What now?");
  // The result combines the clicked button, 4, with 256 for the option, which was still checked.
  EXPECT_EQ(result, 4 + 256);
  ASSERT_EQ(rows.size(), 6);
  // Five buttons plus Cancel give 6 positions, laid out as two rows of three.
  EXPECT_TRUE(rows[0] == rows[1] && rows[1] == rows[2]);
  EXPECT_LT(rows[2], rows[3]);
  EXPECT_TRUE(rows[3] == rows[4] && rows[4] == rows[5]);
  // With an empty title, the window takes "Confirm" from the mtConfirm type.
  EXPECT_EQ(dialog.windowTitle(), "Confirm");

  sl::TSelectDialog cancelled;
  sltest::ModalDriver escape([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
  // Escape cancels, and the dialog returns -1.
  EXPECT_EQ(cancelled.Execute(sl::kDefaultPos, "Title", "", 0, 0, "", {"a"}, sl::mtHint, "x"), -1);
}

TEST(InputDialogs, StringAndCharacterTable) {
  sl::TInputStringDialog input;
  QString text = "old";
  sltest::ModalDriver driver([&](QDialog* d) {
    input.Edit()->setText("Group 7");
    // Return in the edit accepts the dialog, and the typed text is written back into text.
    QTest::keyClick(input.Edit(), Qt::Key_Return);
  });
  ASSERT_TRUE(input.Execute(sl::kDefaultPos, "Add new group", "Name:", text));
  EXPECT_EQ(text, "Group 7");
  EXPECT_EQ(input.windowTitle(), "Add new group");

  sl::TCharTableDialog table;
  sltest::ModalDriver pick([&](QDialog* d) {
    table.HexEdit()->clear();
    // The table reads the typed hex "4a" as code 0x4A, which is 74.
    QTest::keyClicks(table.HexEdit(), "4a");
    EXPECT_EQ(table.SelectedCode(), 0x4A);
    d->accept();
  });
  EXPECT_EQ(table.Execute(sl::kDefaultPos, ""), 0x4A);
}

}  // namespace

namespace {

TEST(SelectFromListDialog, EditingChecksConfirmationsAndResult) {
  Messages messages;
  sl::TSelectFromListDialog dialog;
  QStringList list{"alpha", "beta", "gamma"};
  QString text = "beta|gamma";
  using D = sl::TSelectFromListDialog;
  sltest::ModalDriver driver([&](QDialog*) {
    // "beta|gamma" preselects two rows, which multi-select mode allows.
    EXPECT_EQ(dialog.List()->selectedItems().size(), 2);
    // The check lambda refuses entries starting with a digit, so "9lives" only produces a message.
    dialog.AddEntry("9lives");  // refused by the check
    EXPECT_EQ(messages.fake.Texts().last(), "Invalid entry: \"9lives\"");
    dialog.AddEntry("delta");
    dialog.ChangeEntry(0, "Alpha");
    dialog.List()->clearSelection();
    dialog.List()->item(1)->setSelected(true);  // beta
    // The scripted answer mrNo declines the removal question, and 4 rows remain.
    messages.fake.answers = {sl::mrNo};
    dialog.RemoveSelected();  // asked, and declined
    EXPECT_EQ(messages.fake.Texts().last(), "Remove item: \"beta\"?");
    EXPECT_EQ(dialog.List()->count(), 4);
    messages.fake.answers = {sl::mrYes};
    dialog.RemoveSelected();
    EXPECT_EQ(dialog.List()->count(), 3);
    dialog.List()->item(0)->setSelected(true);
    dialog.List()->item(2)->setSelected(true);
    dialog.done(sl::mrOk);
  });
  // The list is "alpha", "beta", "gamma", plus "delta" added later. The transform upper-cases what
  // comes back, and the defaults "one|two" serve RestoreDefault.
  const int result = dialog.Execute(
      sl::kDefaultPos, "Groups", [](const QString& entry) { return !entry.front().isDigit(); }, true, text, list,
      "one|two", [](const QString& entry) { return entry.toUpper(); }, 1, D::loEdit | D::loMultiSelect, "", "Names:");
  EXPECT_EQ(result, sl::mrOk);
  // After removing "beta", the list returns transformed. "ALPHA" and "DELTA" were the rows
  // selected at close, so they form text.
  EXPECT_EQ(list, QStringList({"ALPHA", "GAMMA", "DELTA"}));
  EXPECT_EQ(text, "ALPHA|DELTA");

  // Default restores the given entries after the question; Cancel changes nothing.
  sl::TSelectFromListDialog second;
  QStringList kept{"x"};
  QString chosen = "x";
  sltest::ModalDriver restore([&](QDialog*) {
    messages.fake.answers = {sl::mrYes};
    // Answered yes, RestoreDefault replaces the rows with "one" and "two".
    second.RestoreDefault();
    EXPECT_EQ(second.List()->count(), 2);
    second.done(sl::mrCancel);
  });
  EXPECT_EQ(second.Execute(sl::kDefaultPos, "", {}, true, chosen, kept, "one|two", {}, 1, D::loEdit), sl::mrCancel);
  // Cancel leaves kept unchanged, even though the rows were reset inside the dialog.
  EXPECT_EQ(kept, QStringList({"x"}));
  EXPECT_EQ(messages.fake.Texts().last(), "Reset to default values?");
}

TEST(ListSelectDialog, SizedToItsEntriesAndReportsTheValue) {
  sl::TListSelectDialog popup;
  popup.AddItem("Short", 1);
  popup.AddItem("A considerably longer entry", 2);
  popup.AddList({"x", "y"}, "> ");
  // Shown at (10, 10) with 60 as the height limit.
  popup.ShowList({10, 10}, 60);
  const int widest = popup.List()->fontMetrics().horizontalAdvance("A considerably longer entry");
  // The width is the widest text plus 22.
  EXPECT_EQ(popup.width(), widest + 22);
  EXPECT_EQ(popup.height(), 60);  // 4 × 17 + 6 = 74, limited
  QVariant chosen;
  QObject::connect(&popup, &sl::TListSelectDialog::Selected, [&](const QVariant& value) { chosen = value; });
  const QRect second = popup.List()->visualItemRect(popup.List()->item(1));
  QTest::mouseClick(popup.List()->viewport(), Qt::LeftButton, {}, second.center());
  // Clicking row 1 emits its value 2 through Selected and hides the popup.
  EXPECT_EQ(chosen.toInt(), 2);
  EXPECT_FALSE(popup.isVisible());
}

}  // namespace
