/*
 * Drives TFilterDialog: each test fills a sl::TTextFilter, opens the dialog, clicks its controls
 * from inside the modal loop, then checks what Execute wrote back to the filter and the ini file.
 * The Fixture routes user messages to a scripted recorder, so error boxes become recorded texts
 * instead of blocking. It also points the dialog at an ini in the test home folder, so the history
 * kept by one Run is seen by the next.
 */
#include "devstow/ui/FilterDialog.h"

#include "common/IniFileUtils.h"
#include "common/ui/GuiUserMessages.h"
#include "support/ModalDriver.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

using devstow::TFilterDialog;

namespace {

struct Fixture {
  Fixture() {
    // Installed globally; the destructor removes it again so no later code reaches this object
    // after the fixture is gone.
    sl::SetWindowMessages(&messages);
    ini = sltest::HomeFolder() + "/devstow.ini";
  }
  ~Fixture() { sl::SetWindowMessages(nullptr); }
  // Opens the dialog on filter and lets act work on it; the result of Execute.
  bool Run(sl::TTextFilter& filter, const std::function<void(TFilterDialog&)>& act) {
    TFilterDialog dialog(nullptr, ini);
    // The callback runs once the modal loop is open, so act works on the shown dialog and must
    // close it itself with OK or reject.
    sltest::ModalDriver driver([&](QDialog*) { act(dialog); });
    return dialog.Execute(sl::kDefaultPos, "Filter for filenames", "Backup files", filter, true, true);
  }
  sltest::ScriptedUserMessages messages;
  QString ini;
};

TEST(FilterDialog, AndOrAndRegularExpressionToggles) {
  Fixture f;
  sl::TTextFilter filter(true, true);
  filter.SetFilter("*.jpg|*.png");
  filter.SetMode(sl::fmInclude);
  ASSERT_TRUE(f.Run(filter, [](TFilterDialog& d) {
    EXPECT_TRUE(d.OrBtn->isChecked());
    EXPECT_TRUE(d.cbFilter->isEnabled());
    EXPECT_TRUE(d.rgEval->isVisible());
    // AND is kept as a leading '+' on the mask text; a second AND click adds no second '+', and OR
    // takes it away.
    d.AndBtn->click();
    EXPECT_EQ(d.cbFilter->currentText(), "+*.jpg|*.png");
    d.AndBtn->click();  // once is enough
    EXPECT_EQ(d.cbFilter->currentText(), "+*.jpg|*.png");
    d.OrBtn->click();
    EXPECT_EQ(d.cbFilter->currentText(), "*.jpg|*.png");

    d.cbFilter->setEditText("*");
    d.RegExpCB->click();  // "*" means everything, which is "." as an expression
    EXPECT_EQ(d.cbFilter->currentText(), ".");
    // With regular expressions on, the mask editor is disabled and the AND/OR group hidden;
    // turning them off turns "." back into "*".
    EXPECT_FALSE(d.btnEditMask->isEnabled());
    EXPECT_FALSE(d.rgEval->isVisible());
    d.RegExpCB->click();
    EXPECT_EQ(d.cbFilter->currentText(), "*");
    EXPECT_TRUE(d.btnEditMask->isEnabled());

    d.cbFilter->setEditText("IMG|DSC");
    d.AndBtn->click();
    d.OKBtn->click();
  }));
  // After OK the '+'-prefixed "IMG|DSC" reached the filter, still as masks and in include mode.
  EXPECT_EQ(filter.Mode(), sl::fmInclude);
  EXPECT_FALSE(filter.Regular());
  EXPECT_TRUE(filter.Filter().startsWith('+')) << filter.Filter().toStdString();

  // Next time the stored AND expression opens with "AND operation"; the history was kept.
  ASSERT_FALSE(f.Run(filter, [](TFilterDialog& d) {
    EXPECT_TRUE(d.AndBtn->isChecked());
    EXPECT_GE(d.History().Count(), 1);
    d.reject();
  }));
  // The ini's FileFilter section holds the accepted filter text as History0.
  const sl::TUnicodeIniFile stored = sl::TUnicodeIniFile::CreateForRead(f.ini);
  EXPECT_EQ(stored.ReadString("FileFilter", "History0"), filter.Filter());
}

TEST(FilterDialog, RejectedExpressionKeepsTheDialogOpen) {
  Fixture f;
  sl::TTextFilter filter(true, true);
  ASSERT_TRUE(f.Run(filter, [&](TFilterDialog& d) {
    EXPECT_FALSE(d.cbFilter->isEnabled());  // "All"
    // Include mode enables the mask field that "All" had disabled.
    d.IncMaskBtn->click();
    EXPECT_TRUE(d.cbFilter->isEnabled());
    // "[abc" is an unclosed set: OK records the mask hint through the scripted messages and the
    // dialog stays open.
    d.cbFilter->setEditText("[abc");
    d.OKBtn->click();
    EXPECT_TRUE(d.isVisible());
    ASSERT_EQ(f.messages.Texts().size(), 1);
    EXPECT_EQ(f.messages.Texts()[0], "Invalid filter mask!\nShould resemble * or [ab]*");

    // With regular expressions on, a bad expression gets a different hint text.
    d.RegExpCB->click();
    d.cbFilter->setEditText("(unclosed");
    d.OKBtn->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(f.messages.Texts().last(), "Invalid filter mask!\nShould resemble \\D or A+[bc].");

    // A valid expression closes the dialog and is stored with Regular() true.
    d.cbFilter->setEditText("^IMG_\\d+");
    d.OKBtn->click();
  }));
  EXPECT_TRUE(filter.Regular());
  EXPECT_EQ(filter.Mode(), sl::fmInclude);
  EXPECT_EQ(filter.Filter(), "^IMG_\\d+");
}

// "All" turns the mode off but keeps the old mask text in the filter, while the field shows "*".
TEST(FilterDialog, AllKeepsThePreviousMasks) {
  Fixture f;
  sl::TTextFilter filter(true, true);
  filter.SetFilter("*.txt");
  filter.SetMode(sl::fmExclude);
  ASSERT_TRUE(f.Run(filter, [](TFilterDialog& d) {
    d.NoMaskBtn->click();
    EXPECT_EQ(d.cbFilter->currentText(), "*");
    EXPECT_FALSE(d.RegExpCB->isChecked());
    d.OKBtn->click();
  }));
  EXPECT_EQ(filter.Mode(), sl::fmOff);
  EXPECT_FALSE(filter.Regular());
  EXPECT_EQ(filter.Filter(), "*.txt");
}

}  // namespace
