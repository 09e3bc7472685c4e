/*
 * Checks the history helpers: AddToHistory on a plain list, ReadHistory and WriteHistory against
 * an INI section through an open TUnicodeIniFile or a file path, and the THistoryList container
 * with its length limit, attached objects, lookups and INI load and save. Lists keep the newest
 * entry first, treat entries that differ only in case as one, and keep at most a given count. Each
 * test writes its INI data into the test home folder and compares exact section contents.
 */
#include "common/Histories.h"

#include "common/IniFileUtils.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sl;
using namespace sltest;

namespace {

// Each add puts the text first, removes an older entry equal to it ignoring case, and trims the
// list to the limit; a limit of 0 leaves only the new entry.
TEST(PlainHistory, AddKeepsNewestFirstWithoutCaseDuplicates) {
  QStringList list;
  for (const char* text : {"/a", "/b", "", "/c", "/B"}) AddToHistory(list, text, 3);
  // "/B" moved "/b" to the top with the new spelling; the empty text changed nothing.
  EXPECT_EQ(list, QStringList({"/B", "/c", "/a"}));
  // The list is full at three, so "/a" drops off the end.
  AddToHistory(list, "/d", 3);
  EXPECT_EQ(list, QStringList({"/d", "/B", "/c"}));
  AddToHistory(list, "/C", 3);
  EXPECT_EQ(list, QStringList({"/C", "/d", "/B"}));
  AddToHistory(list, "/e", 0);
  EXPECT_EQ(list, QStringList({"/e"}));
}

TEST(PlainHistory, ReadAndWriteSectionsWithQuotesAndLimits) {
  const QString path = WriteFile("h.ini",
                                 "[Mail]\nHistory0=a \"b\"\nOther=keep\n"
                                 "[Cmd]\nCmd0=run #x#\nCmd1=\nCmd2=RUN \"X\"\nCmd3=second\nCmd4=third\n");
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path);

  QStringList list{"untouched"};
  ReadHistory(ini, "Missing", list);
  EXPECT_EQ(list, QStringList({"untouched"}));

  // Empty values and case repeats are skipped; only prefix0 .. prefix(max-1) count.
  const THistoryKeys quoted{QStringLiteral("Cmd"), true};
  ReadHistory(ini, "cmd", list, 4, quoted);
  EXPECT_EQ(list, QStringList({"run \"x\"", "second"}));

  // A limit of 2 writes only the first two entries, and the quotes are stored back as '#'.
  WriteHistory(ini, "Cmd", {"say \"hi\"", "two", "three"}, 2, false, quoted);
  EXPECT_EQ(ini.ReadSectionValues("Cmd"), QStringList({"Cmd0=say #hi#", "Cmd1=two"}));

  // Without erasing, entries that are not history stay, stale history entries go.
  WriteHistory(ini, "Mail", {"x"}, 50, false);
  ini.WriteString("Mail", "History7", "stale");
  WriteHistory(ini, "Mail", {"y", "z"});
  EXPECT_EQ(ini.ReadSectionValues("Mail"), QStringList({"History0=y", "Other=keep", "History1=z"}));
  // Erasing empties the whole section first, so Other goes too.
  WriteHistory(ini, "Mail", {"w"}, 50, true);
  EXPECT_EQ(ini.ReadSectionValues("Mail"), QStringList({"History0=w"}));
}

TEST(PlainHistory, FileFormsRoundTripAndReportWriteErrors) {
  const QString path = HomeFolder() + "/sub.ini";
  WriteHistory(path, "Dirs", {"/one", "/two \"q\""}, 50, true, {QStringLiteral("History"), true});
  // FF FE is the UTF-16LE byte order mark.
  EXPECT_TRUE(ReadFile(path).startsWith("\xFF\xFE"));
  QStringList list;
  ReadHistory(path, "Dirs", list, 50, {QStringLiteral("History"), true});
  EXPECT_EQ(list, QStringList({"/one", "/two \"q\""}));
  // A folder that does not exist makes the path form throw EWriteError.
  EXPECT_THROW(WriteHistory(HomeFolder() + "/no/such/dir/x.ini", "Dirs", list), EWriteError);
}

// MaxLen defaults to 15, and the values 0 and 101 leave it unchanged, while lowering it cuts the
// oldest entries. A case repeat replaces the old entry together with its object, and AssignList
// keeps only MaxLen entries and attaches no objects.
TEST(HistoryList, LimitsOrderAndObjects) {
  THistoryList history;
  EXPECT_EQ(history.MaxLen(), 15);
  for (int i = 0; i < 20; ++i) history.AddStringObject(QString::number(i), i);
  ASSERT_EQ(history.Count(), 15);
  EXPECT_EQ(history[0], "19");
  EXPECT_EQ(history.Object(0).toInt(), 19);

  history.SetMaxLen(0);
  history.SetMaxLen(101);
  EXPECT_EQ(history.MaxLen(), 15);
  history.SetMaxLen(3);
  EXPECT_EQ(history.Strings(), QStringList({"19", "18", "17"}));

  history.AddStringObject("Alpha", 1);
  history.AddStringObject("ALPHA", 2);
  EXPECT_EQ(history.Strings(), QStringList({"ALPHA", "19", "18"}));
  EXPECT_EQ(history.Object(0).toInt(), 2);
  EXPECT_EQ(history.Object(1).toInt(), 19);
  history.AddString("");
  EXPECT_EQ(history.Count(), 3);

  // FindItem matches a prefix ignoring case: "al" finds ALPHA at 0, "1" finds "19" at 1, and no
  // match returns -1.
  EXPECT_EQ(history.FindItem("al"), 0);
  EXPECT_EQ(history.FindItem("1"), 1);
  EXPECT_EQ(history.FindItem("x"), -1);
  history.RemString("alpha");
  EXPECT_EQ(history.Strings(), QStringList({"19", "18"}));
  history.AssignList({"a", "b", "c", "d"});
  EXPECT_EQ(history.Strings(), QStringList({"a", "b", "c"}));
  EXPECT_FALSE(history.Object(2).isValid());
  history.ClearAll();
  EXPECT_EQ(history.Count(), 0);
}

// A single blank is saved as "?" and read back as a blank. Saving replaces the old History keys,
// including History2, but keeps other keys such as Keep.
TEST(HistoryList, SingleBlankSurvivesSaveAndLoad) {
  const QString path = WriteFile("list.ini", "[Hist]\nHistory0=old0\nHistory1=old1\nHistory2=old2\nKeep=1\n");
  THistoryList history;
  history.AddString("last");
  history.AddString(" ");
  history.SaveToIni(path, "Hist");
  EXPECT_EQ(history.Strings(), QStringList({" ", "last"}));
  EXPECT_EQ(TUnicodeIniFile::CreateForRead(path).ReadSectionValues("Hist"),
            QStringList({"History0=?", "History1=last", "Keep=1"}));

  THistoryList loaded;
  loaded.AddString("replaced");
  // Loading replaces whatever the list held before.
  loaded.LoadFromIni(path, "Hist");
  EXPECT_EQ(loaded.Strings(), QStringList({" ", "last"}));

  // Only History0 .. History(MaxLen-1) are read, and empty values are skipped.
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(HomeFolder() + "/other.ini");
  ini.SetText("[H]\nHistory0=a\nHistory1=\nHistory2=c\nHistory3=d\n");
  loaded.SetMaxLen(3);
  loaded.LoadFromIni(ini, "H");
  EXPECT_EQ(loaded.Strings(), QStringList({"a", "c"}));
  // With erasing, the section is rewritten from the list alone, numbered from History0.
  loaded.SaveToIni(ini, "H", true);
  EXPECT_EQ(ini.ReadSectionValues("H"), QStringList({"History0=a", "History1=c"}));
}

}  // namespace
