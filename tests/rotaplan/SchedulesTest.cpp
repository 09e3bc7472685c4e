// Schedule records, their sections, step folder names and the ranges a stored schedule
// must keep.
#include "rotaplan/Schedules.h"

#include "common/IniFileUtils.h"

#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace rotaplan;

namespace {

// Tests the helpers behind stored schedules: step folder and section names, day numbers, reading
// and writing one section, reading the whole list, and the range check that names the first bad
// key. IniFromText gives an ini object whose text is set directly, so each test controls every
// key.
sl::TUnicodeIniFile IniFromText(const QString& text) {
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(sltest::HomeFolder() + "/none.ini");
  ini.SetText(text);
  return ini;
}

// Weekly names join Bu, a two-letter weekday for day 1 to 7 starting at Monday, the unpadded cycle
// and the mode letter. Numbered names pad the step to the digits of the total, so step 14 of 100
// gives Bu014I and step 1 of 20 gives Bu01F.
TEST(StepDirs, WeeklyAndNumberedNames) {
  struct Case {
    QString dir, expected;
  } cases[] = {
      {WeeklyStepDir(1, 1, bmFull), "BuMo1F"},           {WeeklyStepDir(2, 1, bmDifferential), "BuTu1D"},
      {WeeklyStepDir(3, 2, bmFull), "BuWe2F"},           {WeeklyStepDir(4, 9, bmIncremental), "BuTh9I"},
      {WeeklyStepDir(5, 10, bmDifferential), "BuFr10D"}, {WeeklyStepDir(6, 1, bmIncremental), "BuSa1I"},
      {WeeklyStepDir(7, 12, bmIncremental), "BuSu12I"},  {StepDir(1, 20, bmFull), "Bu01F"},
      {StepDir(2, 99, bmDifferential), "Bu02D"},         {StepDir(99, 99, bmIncremental), "Bu99I"},
      {StepDir(14, 100, bmIncremental), "Bu014I"},       {StepDir(1, 100, bmFull), "Bu001F"},
      {StepDir(100, 100, bmIncremental), "Bu100I"},      {StepDir(999, 999, bmDifferential), "Bu999D"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.dir, c.expected);
  // Section numbers are padded to two digits and never cut, so 100 gives Sched100.
  EXPECT_EQ(SectionName(0), "Sched00");
  EXPECT_EQ(SectionName(7), "Sched07");
  EXPECT_EQ(SectionName(98), "Sched98");
  EXPECT_EQ(SectionName(100), "Sched100");
}

// Day 0 is 1899-12-30, so 1900-01-01 is day 2. Day 46083 is Monday 2026-03-02.
TEST(StepDirs, DayNumbersCountFromTheEndOf1899) {
  EXPECT_EQ(DayNumber(QDate(1899, 12, 30)), 0);
  EXPECT_EQ(DayNumber(QDate(1900, 1, 1)), 2);
  EXPECT_EQ(DayNumber(QDate(2026, 3, 2)), 46083);
  EXPECT_EQ(DateOfDayNumber(46083), QDate(2026, 3, 2));
}

TEST(ScheduleSections, DefaultsKeyOrderAndCountWithoutLimit) {
  // Missing keys take their defaults; the name defaults to the section's.
  const sl::TUnicodeIniFile partial = IniFromText("[Sched03]\nTask=/x/a.buj\nSilent=1\n");
  const TSchedTask read = ReadSchedule(partial, "Sched03");
  EXPECT_EQ(read.SName, "Sched03");
  EXPECT_EQ(read.Task, "/x/a.buj");
  EXPECT_EQ(std::tuple(read.Cycles, read.Steps, read.FirstDay, read.NextCyc, read.LastFull, read.LastDay),
            std::tuple(2, 7, 1, 0, 0, 0));
  EXPECT_TRUE(read.Diff);
  EXPECT_TRUE(read.Silent);

  TSchedTask task;
  task.SName = "Docs";
  task.Task = "/x/Docs.buj";
  task.Cycles = 4;
  task.Steps = 5;
  task.FirstDay = 0;
  task.NextCyc = 7;
  task.LastFull = 6;
  task.LastDay = 46083;
  task.Diff = false;
  task.Silent = true;
  task.Active = true;
  sl::TUnicodeIniFile ini = IniFromText("");
  // Keys are written in a fixed order with CR LF line ends, including FirstDay 0 and Differential
  // 0. Active is not written.
  WriteSchedule(ini, "Sched00", task);
  EXPECT_TRUE(
      ini.Text().contains("[Sched00]\r\nName=Docs\r\nTask=/x/Docs.buj\r\nCycles=4\r\nSteps=5\r\nFirstDay=0\r\n"
                          "Differential=0\r\nNextCycle=7\r\nLastFull=6\r\nLastDay=46083\r\nSilent=1\r\n"))
      << ini.Text().toStdString();
  const TSchedTask back = ReadSchedule(ini, "Sched00");
  // Active is not stored, so it reads back false although the task had it set.
  EXPECT_EQ(std::tuple(back.SName, back.Task, back.Cycles, back.Steps, back.FirstDay, back.NextCyc, back.LastFull,
                       back.LastDay, back.Diff, back.Silent, back.Active),
            std::tuple(task.SName, task.Task, 4, 5, 0, 7, 6, 46083, false, true, false));

  // "Count" is read without limit, even past the 99 that are ever written.
  QString text = "[Config]\nCount=101\n";
  for (int i = 0; i < 101; ++i) text += QString("[%1]\nName=S%2\n").arg(SectionName(i)).arg(i);
  const TSchedules schedules = ReadSchedules(IniFromText(text));
  ASSERT_EQ(schedules.size(), 101u);
  EXPECT_EQ(schedules[100].SName, "S100");
  // Lookup ignores case and returns -1 when no name matches.
  EXPECT_EQ(FindSchedule(schedules, "s57"), 57);
  EXPECT_EQ(FindSchedule(schedules, "S1000"), -1);

  // Missing sections take the defaults, but a count beyond the file's sections invents nothing.
  const TSchedules gaps = ReadSchedules(IniFromText("[Config]\nCount=3\n[Sched00]\nName=A\n"));
  // Count=3 with only Sched00 gives two records, the second defaulted to its section name.
  // Count=2000000000 gives the same two.
  ASSERT_EQ(gaps.size(), 2u);
  EXPECT_EQ(gaps[1].SName, "Sched01");
  EXPECT_EQ(ReadSchedules(IniFromText("[Config]\nCount=2000000000\n[Sched00]\nName=A\n")).size(), 2u);
}

// An empty key means the task is valid. With 7 steps the limit is 99 cycles (693 steps), FirstDay
// must be 1 to 7 and LastFull at most the total. Other step counts allow 999 steps in all and
// ignore FirstDay and LastFull. NextCycle must lie in 0 to the total, so 4 x 5 rejects 21 and -1.
// Steps of 0 and 1000 fail.
TEST(ScheduleSections, ValuesOutOfRangeNameTheirKey) {
  struct Case {
    int cycles, steps, firstDay, nextCyc, lastFull;
    QString key;
  } cases[] = {
      {2, 7, 1, 0, 0, ""},           {99, 7, 7, 693, 693, ""},  // 99 weekly cycles
      {199, 5, 0, 995, 0, ""},                                  // 999 steps in all
      {2, 5, 9, 3, -4, ""},  // other step counts use no weekday and no last full step
      {0, 5, 0, 0, 0, "Cycles"},     {500, 2, 0, 0, 0, "Cycles"},   {100, 7, 1, 0, 0, "Cycles"},  // 700 weekly steps
      {100, 10, 0, 0, 0, "Cycles"},                                                               // 1000 steps
      {2, 0, 1, 0, 0, "Steps"},  // would divide by zero
      {2, 1000, 1, 0, 0, "Steps"},   {2, 7, 0, 0, 0, "FirstDay"},   {2, 7, 8, 0, 0, "FirstDay"},
      {4, 5, 0, 21, 0, "NextCycle"}, {4, 5, 0, -1, 0, "NextCycle"}, {2, 7, 1, 3, 15, "LastFull"},
  };
  for (const Case& c : cases) {
    TSchedTask task;
    task.Cycles = c.cycles;
    task.Steps = c.steps;
    task.FirstDay = c.firstDay;
    task.NextCyc = c.nextCyc;
    task.LastFull = c.lastFull;
    EXPECT_EQ(InvalidScheduleKey(task), c.key) << c.cycles << "x" << c.steps << " " << c.firstDay << " " << c.nextCyc;
  }
}

}  // namespace
