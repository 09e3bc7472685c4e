// Task definitions through the object model: trigger descriptions, property rules, the XML
// form, and the mended comparisons.
#include "common/Translation.h"
#include "scheduler/TaskEncodings.h"
#include "scheduler/WinTask.h"
#include "support/FakeClock.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <functional>

using namespace sl;

namespace {

const QDateTime kStart(QDate(2025, 3, 1), QTime(8, 0));

// Builds a task over a fresh, empty definition held by a shared pointer. The user id "anna" is
// what a logon trigger names when no other user is set, as in "At logon of anna".
std::unique_ptr<TWinTask> NewTask() {
  auto task = std::make_unique<TWinTask>(std::make_shared<TTaskDefinition>());
  task->SetUserId("anna");
  return task;
}

// Each case makes a new task under the fake clock, adds a trigger of the given type, applies the
// setup lambda and compares the generated description. A new trigger's start defaults to the
// clock, so a case with no setup still says "starting at 08:00 on 2025-03-01".
TEST(WinTaskTrigger, DescriptionsPerType) {
  sltest::FakeClock clock(kStart);
  struct Case {
    TWinTaskTriggerType type;
    std::function<void(TWinTaskTrigger&)> setup;
    const char* expected;
  };
  const Case cases[] = {
      {ttEvent, [](TWinTaskTrigger& t) { t.SetStartTime({}); }, "On an event"},
      {ttEvent, [](TWinTaskTrigger&) {}, "On an event, starting at 08:00 on 2025-03-01"},
      {ttTime, [](TWinTaskTrigger& t) { t.SetStartTime(QDateTime(QDate(2025, 3, 1), QTime(14, 30))); },
       "At 14:30 on 2025-03-01"},
      {ttDaily, [](TWinTaskTrigger&) {}, "At 08:00 every day"},
      {ttDaily, [](TWinTaskTrigger& t) { t.SetDaysInterval(2); }, "At 08:00 every 2 days"},
      // Every repeating trigger says how it repeats, in exact units.
      {ttDaily,
       [](TWinTaskTrigger& t) {
         // 900 s and 3600 s are described in whole units, as "15 minutes" and "1 hour".
         t.SetInterval(900);
         t.SetDuration(3600);
       },
       "At 08:00 every day - After triggered, repeat every 15 minutes for a duration of 1 hour"},
      {ttDaily,
       [](TWinTaskTrigger& t) {
         t.SetDaysInterval(3);
         // 5400 s is described as "90 minutes", not as hours. With no duration set, the repetition
         // reads "indefinitely".
         t.SetInterval(5400);
       },
       "At 08:00 every 3 days - After triggered, repeat every 90 minutes indefinitely"},
      {ttWeekly, [](TWinTaskTrigger& t) { t.SetDaysOfWeek(0x41); },
       "At 08:00 every Sunday, Saturday of every week, starting 2025-03-01"},
      {ttWeekly,
       [](TWinTaskTrigger& t) {
         // Day masks in triggers put Sunday first, so bit 0 is Sunday. 0x41 (bits 0 and 6) is
         // Sunday and Saturday, and 0x12 (bits 1 and 4) is Monday and Thursday, as the expected
         // texts show.
         t.SetDaysOfWeek(0x12);
         t.SetWeeksInterval(2);
       },
       "At 08:00 every Monday, Thursday of every 2 weeks, starting 2025-03-01"},
      {ttMonthly,
       [](TWinTaskTrigger& t) {
         // Bit n of the days-of-month mask is day n+1, and the top bit is "Last". 0x80004001 sets
         // bits 0, 14 and 31, which gives "1, 15, Last". The month mask 0x041 sets bits 0 and 6,
         // which gives January and July.
         t.SetDaysOfMonth(0x80004001u);
         t.SetMonthsOfYear(0x041);
       },
       "At 08:00 on 1, 15, Last of January, July, starting 2025-03-01"},
      {ttMonthlyDow,
       [](TWinTaskTrigger& t) {
         // The week bit 0x10 (bit 4) is described as the "Last" week. The day bit 0x20 (bit 5) is
         // Friday, and month bit 0x001 is January.
         t.SetWeeksOfMonth(0x10);
         t.SetDaysOfWeek(0x20);
         t.SetMonthsOfYear(0x001);
       },
       "Runs on the Last Friday, each January starting 2025-03-01"},
      {ttIdle, [](TWinTaskTrigger&) {}, "When computer is idle"},
      {ttRegistration, [](TWinTaskTrigger&) {}, "When task is created or modified"},
      {ttBoot, [](TWinTaskTrigger& t) { t.SetStartTime({}); }, "At system startup"},
      {ttLogon, [](TWinTaskTrigger& t) { t.SetStartTime({}); }, "At logon of anna"},
      {ttLogon, [](TWinTaskTrigger& t) { t.SetLogonUserId(""); },
       "At logon of any user, starting at 08:00 on 2025-03-01"},
      {ttSessionStateChange, [](TWinTaskTrigger&) {}, "Unknown"},
  };
  // A fresh task per case keeps earlier triggers from changing the index or the user the
  // description names.
  for (const Case& c : cases) {
    auto task = NewTask();
    TWinTaskTrigger* trigger = task->NewTrigger(c.type);
    c.setup(*trigger);
    // The expected text goes into the failure message, so a failing row can be identified.
    EXPECT_EQ(trigger->TriggerString(), QString::fromLatin1(c.expected)) << c.expected;
  }
}

// German is activated for the "Units" domain before the description is built, so the units and
// phrases come out translated.
TEST(WinTaskTrigger, DescriptionsAreTranslated) {
  sl::BindDomain("Units");
  sl::ActivateLanguage("de");
  auto task = NewTask();
  TWinTaskTrigger& trigger = *task->NewTrigger(ttDaily);
  trigger.SetStartTime(kStart);
  trigger.SetDaysInterval(2);
  trigger.SetInterval(5400);
  trigger.SetDuration(3 * 3600);
  const QString text = trigger.TriggerString();
  // English is restored as soon as the text exists, before the check, so later tests describe
  // triggers in English.
  sl::ActivateLanguage("en");
  // 5400 s stays "90 Minuten" and 3 * 3600 s becomes "3 Stunden", the same unit choice as in
  // English.
  EXPECT_EQ(text, "Um 08:00 alle 2 Tage - Nach dem Auslösen alle 90 Minuten wiederholen, für eine Dauer von 3 Stunden");
}

// Setters refuse out-of-range masks and counts by keeping the previous value. Values that belong
// to other trigger types are neither stored nor written to the XML.
TEST(WinTaskTrigger, ValuesOutOfRangeOrTypeAreIgnored) {
  auto task = NewTask();
  TWinTaskTrigger& weekly = *task->NewTrigger(ttWeekly);
  weekly.SetDaysOfWeek(0x22);
  // Both 0 (no day) and 128 (bit 7, beyond the seven days) are refused, so the mask stays 0x22.
  for (const std::uint32_t bad : {0u, 128u}) weekly.SetDaysOfWeek(bad);
  EXPECT_EQ(weekly.DaysOfWeek(), 0x22u);
  weekly.SetWeeksInterval(3);
  // Zero and negative week intervals are ignored, so 3 remains.
  weekly.SetWeeksInterval(0);
  weekly.SetWeeksInterval(-1);
  EXPECT_EQ(weekly.WeeksInterval(), 3);
  // Values of other trigger types: read as nothing, written nowhere.
  weekly.SetDaysInterval(4);
  weekly.SetDaysOfMonth(1);
  weekly.SetRandomDelay(0);
  weekly.SetDelay(30);
  weekly.SetLogonUserId("bob");
  EXPECT_EQ(weekly.DaysInterval(), 0);
  EXPECT_EQ(weekly.DaysOfMonth(), 0u);
  EXPECT_EQ(weekly.Delay(), 0);
  EXPECT_EQ(weekly.LogonUserId(), "");
  // A delay of 30 was set, yet no element ending in "Delay>" may appear. This shows that neither a
  // delay nor a random delay reached a weekly trigger. The XML is printed if the check fails.
  EXPECT_FALSE(task->XmlText().contains("Delay>")) << task->XmlText().toStdString();

  TWinTaskTrigger& monthly = *task->NewTrigger(ttMonthly);
  monthly.SetDaysOfMonth(0x80000000u);  // "Last" alone is a valid set
  EXPECT_EQ(monthly.DaysOfMonth(), 0x80000000u);
  EXPECT_TRUE(monthly.RunOnLastDayOfMonth());
  // An empty day set is refused, so the mask stays "Last" only.
  monthly.SetDaysOfMonth(0);
  EXPECT_EQ(monthly.DaysOfMonth(), 0x80000000u);
  monthly.SetRunOnLastDayOfMonth(false);
  monthly.SetRunOnLastDayOfMonth(true);
  monthly.SetMonthsOfYear(0x800);
  // 0 and 4096 (bit 12, past the twelve months) are refused. The mask stays 0x800, bit 11,
  // December alone.
  for (const std::uint32_t bad : {0u, 4096u}) monthly.SetMonthsOfYear(bad);
  EXPECT_EQ(monthly.MonthsOfYear(), 0x800u);

  TWinTaskTrigger& byWeekday = *task->NewTrigger(ttMonthlyDow);
  byWeekday.SetWeeksOfMonth(0x03);
  // 32 (bit 5) is outside the five week bits and is refused, so the mask stays 0x03. The last-week
  // flag then adds bit 4, giving 0x13, and it is written as a Week element with "Last".
  for (const std::uint32_t bad : {0u, 32u}) byWeekday.SetWeeksOfMonth(bad);
  byWeekday.SetRunOnLastWeekOfMonth(true);
  EXPECT_EQ(byWeekday.WeeksOfMonth(), 0x13u);
  EXPECT_TRUE(task->XmlText().contains("<Week>Last</Week>"));
}

// Seconds are written as ISO 8601 durations: 900 becomes PT15M, 90000 (25 hours) becomes P1DT1H,
// and 86400 becomes P1D. The getters return the seconds as given.
TEST(WinTaskTrigger, RepetitionAndLimitsAreDurations) {
  auto task = NewTask();
  TWinTaskTrigger& trigger = *task->NewTrigger(ttDaily);
  trigger.SetInterval(900);
  trigger.SetDuration(90000);
  trigger.SetStopAtDurationEnd(true);
  trigger.SetExecutionTimeLimit(86400);
  const QString xml = task->XmlText();
  EXPECT_TRUE(xml.contains("<Interval>PT15M</Interval>"));
  EXPECT_TRUE(xml.contains("<Duration>P1DT1H</Duration>"));
  EXPECT_TRUE(xml.contains("<ExecutionTimeLimit>P1D</ExecutionTimeLimit>"));
  EXPECT_EQ(trigger.Duration(), 90000);
  EXPECT_TRUE(trigger.StopAtDurationEnd());
  // Zero clears a value; an empty repetition goes altogether.
  trigger.SetInterval(0);
  trigger.SetDuration(0);
  trigger.SetStopAtDurationEnd(false);
  trigger.SetExecutionTimeLimit(0);
  // Once the interval, duration and stop flag are all cleared, the whole Repetition element
  // disappears. A zero limit removes ExecutionTimeLimit from the trigger node rather than writing
  // a zero duration.
  EXPECT_FALSE(task->XmlText().contains("Repetition"));
  EXPECT_FALSE(trigger.TaskTrigger()->HasChild("ExecutionTimeLimit"));
}

TEST(WinTaskTrigger, ZoneOfTheStartIsKeptAsAFlag) {
  // The clock runs at UTC+2, while the stored start carries +01:00.
  sltest::FakeClock clock(QDateTime(QDate(2025, 7, 1), QTime(12, 0), QTimeZone(7200)));
  auto definition = TTaskDefinition::ParseText(
      "<Task xmlns='http://schemas.microsoft.com/windows/2004/02/mit/task'><Triggers><TimeTrigger>"
      "<StartBoundary>2025-01-05T08:00:00+01:00</StartBoundary></TimeTrigger></Triggers></Task>");
  TWinTask task(definition);
  TWinTaskTrigger& trigger = *task.GetTrigger(0);
  // An offset in StartBoundary sets the time-zone flag. The description still shows the stored
  // wall-clock time, 08:00.
  EXPECT_TRUE(trigger.UseTimeZone());
  EXPECT_EQ(trigger.TriggerString(), "At 08:00 on 2025-01-05");
  trigger.SetStartTime(trigger.StartTime());
  // Writing the start back keeps 08:00 but serialises it with the clock's +02:00 offset.
  EXPECT_TRUE(task.XmlText().contains("<StartBoundary>2025-01-05T08:00:00+02:00</StartBoundary>"));
  // With the flag cleared, boundaries are written without any offset.
  trigger.SetUseTimeZone(false);
  trigger.SetEndTime(QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
  EXPECT_TRUE(task.XmlText().contains("<EndBoundary>2025-02-01T00:00:00</EndBoundary>"));
}

TEST(WinTask, DeletingTriggersByIndex) {
  auto task = NewTask();
  task->NewTrigger(ttDaily);
  task->NewTrigger(ttWeekly);
  // DeleteTrigger answers true for indexes outside the list (5 and -1) but removes nothing, as the
  // count of 2 shows.
  EXPECT_TRUE(task->DeleteTrigger(5));
  EXPECT_TRUE(task->DeleteTrigger(-1));
  EXPECT_EQ(task->TriggerCount(), 2);
  // Deleting index 0 shifts the weekly trigger down to index 0.
  EXPECT_TRUE(task->DeleteTrigger(0));
  ASSERT_EQ(task->TriggerCount(), 1);
  EXPECT_EQ(task->GetTrigger(0)->TriggerType(), ttWeekly);
  // The count and type are checked again after Refresh, so the deletion must hold in the
  // definition, not only in the list of trigger wrappers.
  task->Refresh();
  ASSERT_EQ(task->TriggerCount(), 1);
  EXPECT_EQ(task->GetTrigger(0)->TriggerType(), ttWeekly);
}

// Index 0 is a message action, so program actions sit at 1, 2 and 3.
TEST(WinTask, ProgramActionsFoundByWholeFileName) {
  auto task = NewTask();
  task->NewAction(taMessage);
  auto addProgram = [&](const QString& path) { task->NewAction(taExec)->SetApplicationPath(path); };
  addProgram("/usr/bin/notrotaplan");
  // Quotes around a path that contains a blank are stripped when the path is stored, as the check
  // on action 2 shows.
  addProgram("\"/opt/my tools/Rotaplan\"");
  addProgram("/usr/bin/mailcove");
  EXPECT_EQ(task->SelectedAction(), 3) << "a new action is selected";
  EXPECT_EQ(task->GetAction(2)->ApplicationPath(), "/opt/my tools/Rotaplan");
  struct Case {
    const char* filter;
    int index;
  };
  // The filter must match, ignoring case, either the whole file name or a path tail that starts at
  // a separator. So "rotaplan" finds 2 but not "notrotaplan", and "tools/rotaplan" fails because a
  // blank precedes it. An empty filter gives the first program action, and every lookup also moves
  // the selection, to -1 when nothing matches.
  const Case cases[] = {{"rotaplan", 2},        {"otaplan", -1},
                        {"MAILCOVE", 3},        {"my tools/rotaplan", 2},
                        {"tools/rotaplan", -1}, {"/usr/bin/notrotaplan", 1},
                        {"hopstart", -1},       {"", 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(task->IndexOfApp(c.filter), c.index) << c.filter;
    EXPECT_EQ(task->SelectedAction(), c.index);
  }
  // The search starts at the given index and returns the first program action found. From 0 it
  // skips the message action to reach 1, from 2 it returns 2, and past the end it returns -1.
  EXPECT_EQ(task->IndexOfNextExecAction(0), 1);
  EXPECT_EQ(task->IndexOfNextExecAction(2), 2);
  EXPECT_EQ(task->IndexOfNextExecAction(4), -1);
  // Inside a quoted path, a doubled quote collapses to one.
  EXPECT_EQ(UnquotedPath("\"say \"\"hi\"\"\""), "say \"hi\"");
}

TEST(WinTask, SettingsAndPrincipal) {
  auto task = NewTask();
  TWinTaskSettings& settings = task->Settings();
  // A new definition carries the scheduler's defaults.
  EXPECT_TRUE(settings.AllowDemandStart());
  EXPECT_TRUE(settings.DisallowOnBatteries());
  EXPECT_EQ(settings.MultipleInstances(), miIgnoreNew);
  EXPECT_EQ(settings.ExecutionTimeLimit(), 72);
  // -1 means the element is absent. 0 is a real value, written as PT0S, and setting -1 again
  // removes the element.
  EXPECT_EQ(settings.DeleteExpiredTaskAfter(), -1);
  EXPECT_EQ(settings.Priority(), tpLower);
  settings.SetDeleteExpiredTaskAfter(0);
  EXPECT_TRUE(task->XmlText().contains("<DeleteExpiredTaskAfter>PT0S</DeleteExpiredTaskAfter>"));
  EXPECT_EQ(settings.DeleteExpiredTaskAfter(), 0);
  settings.SetDeleteExpiredTaskAfter(-1);
  EXPECT_FALSE(task->XmlText().contains("DeleteExpiredTaskAfter"));
  settings.SetMultipleInstances(miQueue);
  EXPECT_TRUE(task->XmlText().contains("<MultipleInstancesPolicy>Queue</MultipleInstancesPolicy>"));
  // The idle duration is read back as the 600 that was set.
  settings.IdleSettings().SetIdleDuration(600);
  EXPECT_EQ(settings.IdleSettings().IdleDuration(), 600);

  // Priorities: seven steps written as 10, 9, 7, 5, 3, 1, 0; read back by ranges.
  const int written[] = {10, 9, 7, 5, 3, 1, 0};
  // The loop indexes written[] by enumerator value, so tpIdle through tpTimeCritical must be 0 to
  // 6 in that order.
  for (int step = tpIdle; step <= tpTimeCritical; ++step) EXPECT_EQ(PriorityValue(TTaskPriority(step)), written[step]);
  // Stored values 0 to 10 map back by ranges. 0 gives time-critical, 1 highest, 2-3 higher, 4-6
  // normal, 7-8 lower, 9 lowest and 10 idle.
  const TTaskPriority read[] = {tpTimeCritical, tpHighest, tpHigher, tpHigher, tpNormal, tpNormal,
                                tpNormal,       tpLower,   tpLower,  tpLowest, tpIdle};
  for (int value = 0; value <= 10; ++value) EXPECT_EQ(PriorityFromValue(value), read[value]) << value;

  // Compatibility lives in the root's version attribute. tcWin7 writes "1.3", and an attribute
  // edited to "1.6" reads back as tcWin10.
  settings.SetCompatibility(tcWin7);
  EXPECT_EQ(task->Definition()->Root()->Attribute("version"), "1.3");
  task->Definition()->Root()->SetAttribute("version", "1.6");
  EXPECT_EQ(settings.Compatibility(), tcWin10);
  EXPECT_EQ(task->CompatibilityAsString(), "Windows 10");

  // Every logon type from ltNone to ltTokenPassword round-trips through the setter and the getter.
  for (int type = ltNone; type <= ltTokenPassword; ++type) {
    task->SetLogonType(TLogonType(type));
    EXPECT_EQ(task->LogonType(), TLogonType(type));
  }
  task->SetHighestRunLevel(true);
  EXPECT_TRUE(task->HighestRunLevel());
  EXPECT_TRUE(task->XmlText().contains("<RunLevel>HighestAvailable</RunLevel>"));
  // A new definition's principal id is "Author".
  EXPECT_EQ(task->Id(), "Author");
}

TEST(TaskDefinition, UnknownPartsSurviveChangesAndTheStoredForm) {
  const QString original =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
      "<Task version=\"1.4\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
      "<RegistrationInfo><Author>anna</Author><Source>elsewhere</Source></RegistrationInfo>"
      "<Triggers><CalendarTrigger id=\"t1\"><StartBoundary>2025-03-01T08:00:00</StartBoundary>"
      "<ScheduleByDay><DaysInterval>1</DaysInterval></ScheduleByDay><Future a=\"1\">x &amp; y</Future>"
      "</CalendarTrigger></Triggers>"
      "<Settings><MaintenanceSettings><Period>P1D</Period></MaintenanceSettings></Settings>"
      "<Actions Context=\"Author\"><Exec><Command>/bin/true</Command></Exec></Actions></Task>";
  // Elements and attributes that no wrapper knows, such as Source, Future and MaintenanceSettings,
  // must survive an edit and both stored encodings.
  TWinTask task(TTaskDefinition::ParseText(original));
  task.GetTrigger(0)->SetDaysInterval(2);
  task.SetDescription("Zeilen\nmit Ümlaut");
  // The stored form is UTF-16 LE with a byte-order mark; reading it back gives the same tree.
  const QByteArray stored = XmlUtf16(*task.Definition()->Root());
  // FF FE is the UTF-16 little-endian byte-order mark. It is followed by "<?" as two-byte units.
  ASSERT_TRUE(stored.startsWith("\xFF\xFE<\0?\0"));
  // Parse takes raw bytes, unlike ParseText, and accepts both UTF-16 and UTF-8, as the checks
  // below show.
  TWinTask reread(TTaskDefinition::Parse(stored));
  EXPECT_EQ(reread.XmlText(), task.XmlText());
  EXPECT_EQ(reread.GetTrigger(0)->Id(), "t1");
  EXPECT_EQ(reread.GetTrigger(0)->DaysInterval(), 2);
  EXPECT_EQ(reread.Description(), "Zeilen\nmit Ümlaut");
  const QString text = reread.XmlText();
  for (const char* kept : {"<Source>elsewhere</Source>", "<Future a=\"1\">x &amp; y</Future>", "<Period>P1D</Period>",
                           "<Actions Context=\"Author\">"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(kept))) << kept;
  // UTF-8 files import too, with or without their mark.
  EXPECT_EQ(TWinTask(TTaskDefinition::Parse(XmlUtf8(*task.Definition()->Root()))).XmlText(), task.XmlText());
  // EF BB BF is the UTF-8 byte-order mark. The same tree must result whether or not it is present.
  EXPECT_EQ(TWinTask(TTaskDefinition::Parse("\xEF\xBB\xBF" + XmlUtf8(*task.Definition()->Root()))).XmlText(),
            task.XmlText());
}

TEST(TaskDefinition, MalformedTextIsRefused) {
  // Empty text, unbalanced tags, a root other than Task and two roots must each throw with
  // kTaskMalformedXml. ADD_FAILURE flags any text that parses.
  for (const char* text : {"", "<Task><Triggers></Task>", "<Other/>", "<Task/><Task/>"}) {
    try {
      TTaskDefinition::ParseText(QString::fromLatin1(text));
      ADD_FAILURE() << text;
    } catch (const ETaskSchedulerError& error) {
      EXPECT_EQ(error.ErrorCode(), kTaskMalformedXml) << text;
    }
  }
  TWinTask task(std::make_shared<TTaskDefinition>());
  // Text that is not well-formed throws. Well-formed text replaces the definition, and its
  // triggers are read, here one boot trigger.
  EXPECT_THROW(task.SetXmlText("<Task"), ETaskSchedulerError);
  task.SetXmlText("<Task><Triggers><BootTrigger/></Triggers></Task>");
  ASSERT_EQ(task.TriggerCount(), 1);
  EXPECT_EQ(task.GetTrigger(0)->TriggerType(), ttBoot);
}

}  // namespace
