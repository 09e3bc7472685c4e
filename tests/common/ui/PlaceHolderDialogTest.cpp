/*
 * Checks which placeholder text the placeholder dialog yields for a page group and an item index,
 * together with the caption of the page each choice lands on, counter values built into some
 * placeholders, and what Execute returns on accept and on reject.
 */
#include "common/ui/PlaceHolderDialog.h"

#include "common/ui/NumberEdit.h"
#include "support/QtPrinters.h"
#include "support/ModalDriver.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(PlaceHolderDialog, GroupsPagesAndChosenEntries) {
  sl::TPlaceHolderDialog dialog;
  struct Case {
    int group;
    int item;  // -1: keep the initial choice
    QString caption;
    QString chosen;
  };
  const Case cases[] = {
      {sl::pgDateTime, -1, "Date and time", "%date%"},
      {sl::pgDateTime, 11, "Date and time", "%year%"},
      {sl::pgPath, 6, "File path:", "%progpath%"},
      {sl::pgMail, 3, "Mail subject", "%start%"},
      {sl::pgExternalBefore, -1, "External programs before backup", "%taskname%"},  // starts on the second item
      {sl::pgExternalAfter, 10, "External programs after backup", "%status%"},
      {sl::pgLogFile, 9, "Log file", "%volume%"},
      {sl::pgOtherLogs, 6, "Other logs", "%computername%"},
      {sl::pgDevices, 0, "Portable devices", "%device%"},
      {sl::pgDevices, 12, "Portable devices", "%year%"},
  };
  // One dialog serves every row, with Prepare switching the group before each choice.
  for (const Case& c : cases) {
    dialog.Prepare(c.group);
    if (c.item >= 0) dialog.ChooseItem(c.item);
    EXPECT_EQ(dialog.PageCaption(), c.caption) << c.group;
    EXPECT_EQ(dialog.Chosen(), c.chosen) << c.group << "/" << c.item;
  }
}

TEST(PlaceHolderDialog, SwitchingItemsAndCounters) {
  sl::TPlaceHolderDialog dialog;
  dialog.Prepare(sl::pgDateTime);
  dialog.ChooseItem(12);  // "Other": the time page
  EXPECT_EQ(dialog.PageCaption(), "Time");
  EXPECT_EQ(dialog.Chosen(), "%time%");
  // The counter edit feeds its number into the week placeholder: 9 gives %w#9%, and 60 is capped
  // at 53.
  dialog.CounterEdit(1)->SetValue(9);
  dialog.ChooseItem(4);  // alternating weeks
  EXPECT_EQ(dialog.Chosen(), "%w#9%");
  dialog.CounterEdit(1)->SetValue(60);  // beyond 53 weeks
  EXPECT_EQ(dialog.Chosen(), "%w#53%");

  dialog.Prepare(sl::pgPath);
  // Item 9 switches to another page, so the following item 8 is indexed on that page.
  dialog.ChooseItem(9);  // other environment variables: the system page
  dialog.ChooseItem(8);
  EXPECT_EQ(dialog.Chosen(), "%programdata%");

  dialog.Prepare(sl::pgExternalAfter);
  dialog.ChooseItem(0);  // date and time
  EXPECT_EQ(dialog.PageCaption(), "Date and time");

  // The first Execute accepts and returns the mail group's initial choice; the second rejects and
  // returns an empty string.
  sltest::ModalDriver driver({[](QDialog* d) { d->accept(); }, [](QDialog* d) { d->reject(); }});
  EXPECT_EQ(dialog.Execute({-1, -1}, sl::pgMail, "Backup"), "%taskname%");
  EXPECT_EQ(dialog.Execute({-1, -1}, sl::pgMail), "");
}

}  // namespace
