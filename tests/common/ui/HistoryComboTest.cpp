/*
 * Tests THistoryCombo both inside a form and through its ini storage. The first test checks the
 * capped, newest-first history with case-insensitive duplicates, when the field counts as a simple
 * edit, and that leaving the field adds the typed text. The second checks saving on destruction,
 * the "?" stored for a single blank, loading by file name, reading deferred until the combo shows,
 * and a missing file whose section is still remembered.
 */
#include "common/ui/HistoryCombo.h"

#include "common/IniFileUtils.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

TEST(HistoryCombo, EntriesCaseDropDownAndLeavingTheField) {
  QWidget form;
  auto* layout = new QVBoxLayout(&form);
  auto* combo = new sl::THistoryCombo(&form);
  auto* other = new QLineEdit(&form);
  layout->addWidget(combo);
  layout->addWidget(other);
  EXPECT_TRUE(combo->IsSimpleEdit());  // nothing to drop down yet

  combo->SetMaxItems(3);
  // With at most three items, the fourth add drops the oldest "/data/a". The newest entry always
  // comes first.
  for (const char* text : {"/data/a", "/data/b", "/data/c", "/data/d"}) combo->AddItem(text);
  EXPECT_EQ(combo->History().Strings(), QStringList({"/data/d", "/data/c", "/data/b"}));
  combo->AddItem("/DATA/B");  // same entry in another case: moves up with the new spelling
  EXPECT_EQ(combo->History().Strings(), QStringList({"/DATA/B", "/data/d", "/data/c"}));
  EXPECT_EQ(combo->count(), 3);
  EXPECT_FALSE(combo->IsSimpleEdit());
  // After the move, the order is /DATA/B, /data/d, /data/c, so /data/c sits at index 2.
  EXPECT_EQ(combo->FindItem("/data/c"), 2);
  // Read-only makes it a simple edit despite having entries. It is reset so the focus part below
  // can type.
  combo->SetReadOnly(true);
  EXPECT_TRUE(combo->IsSimpleEdit());
  combo->SetReadOnly(false);

  form.show();
  // The form must be the active window, or setFocus produces no focus-out when the focus moves to
  // other.
  QApplication::setActiveWindow(&form);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  combo->setFocus();
  QApplication::processEvents();
  combo->lineEdit()->setText("/new/place");
  other->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(combo->Modified());
  EXPECT_EQ(combo->History()[0], "/new/place");  // AutoUpdate added it
}

TEST(HistoryCombo, SavedWhenDestroyedAndLoadedByFileName) {
  const QString ini = sltest::HomeFolder() + "/combo.ini";
  {
    sl::THistoryCombo combo;
    combo.SetIniFile(ini, "Destination");
    combo.AddItem("/backup/one");
    combo.AddItem(" ");  // a single blank survives as "?"
    combo.AddItem("/backup/two");
  }
  const sl::TUnicodeIniFile stored = sl::TUnicodeIniFile::CreateForRead(ini);
  // The blank is the second-newest entry. Finding it under History1 shows keys numbered from 0 in
  // newest-first order.
  EXPECT_EQ(stored.ReadString("Destination", "History1"), "?");
  sl::THistoryCombo again;
  again.LoadFromIni(ini, "Destination");
  // Loading turns the stored "?" back into " ".
  EXPECT_EQ(again.History().Strings(), QStringList({"/backup/two", " ", "/backup/one"}));

  sl::THistoryCombo shown;  // file and section set before the form shows: read then
  shown.SetIniFile(ini, "Destination");
  EXPECT_EQ(shown.History().Count(), 0);
  shown.show();
  EXPECT_EQ(shown.History().Count(), 3);
  // Clearing file and section leaves this combo's destruction no ini file to write into.
  shown.SetIniFile(QString(), QString());

  sl::THistoryCombo missing;  // no file: nothing read, but remembered for saving
  missing.LoadFromIni(sltest::HomeFolder() + "/none.ini", "X");
  EXPECT_EQ(missing.History().Count(), 0);
  EXPECT_EQ(missing.IniSection(), "X");
}

}  // namespace
