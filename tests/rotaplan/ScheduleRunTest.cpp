// One run of a schedule: the engine starts, the reports, and what is stored.
#include "RotaplanFixture.h"

#include "common/CommandLine.h"

#include <QDir>

using namespace rotaplantest;
using sltest::ScriptedUserMessages;

namespace {

// Runs one schedule per table case through the fixture's Check and compares what was started,
// reported and written back to the settings file. The clock, engine processes, event log, message
// boxes and standard error are fakes. Every case rewrites the schedule's keys and resets the fakes
// first, because one fixture object serves all cases of a test. A batch logon makes the run quiet:
// reports go to the event log, or to standard error when there is no log. In these cases RunStatus
// is 0 after a good run, 1 after a failed start, exit or state write, and 2 after an out-of-range
// setting.
class ScheduleRun : public RotaplanFixture {};

// One quiet run and what it must start, report, store and return. Outcomes are used one per engine
// start, in start order. In these cases {2, 0} yields the not-found start error, {0, 5} the report
// ExitCode = 5, and an empty deque lets every start succeed.
struct QuietCase {
  const char* name;
  QString keys;  // of the schedule's section
  QDate today;
  std::deque<Outcome> engine;
  QStringList starts;  // "mode dir"
  QStringList events;  // INI stands for the settings file
  QString stored;      // "NextCycle/LastFull/LastDay" afterwards
  int status;
};

TEST_F(ScheduleRun, QuietRunsTellTheEventLog) {
  // Two weekly cycles of seven steps, beginning on day 1, the Mo of the step folders.
  const QString weekly1 = "Cycles=2\nSteps=7\nFirstDay=1\n";
  // Step 8 opens cycle 2. LastDay 46089 is 2026-03-08, the day before the 2026-03-09 run, which is
  // day 46090.
  const QString secondMonday = weekly1 + "NextCycle=8\nLastFull=1\nLastDay=46089";
  const QString notFound = "The system cannot find the file specified. (0x00000002)";
  // Worked numbers: on the second Monday two full starts go into BuMo2F, reported as Full|8 and
  // Full|9, and 9/8/46090 is stored. If the regular start fails, the file keeps 8/1/46089. A
  // failed catch-up still lets the regular start store. 4 x 5 at NextCycle 20 runs Bu20D and wraps
  // to 1. A rejected setting writes nothing, so NextCycle 21 is read back as it was.
  const QuietCase cases[] = {
      {"weekly first day 3 begun on a Monday waits",
       "Cycles=2\nSteps=7\nFirstDay=3",
       kMonday,
       {},
       {},
       {"0x40000019 info Wednesday|Docs|/x/Docs.buj"},
       "0/0/0",
       0},
      {"weekly first day 3 begins on the Wednesday",
       "Cycles=2\nSteps=7\nFirstDay=3",
       QDate(2026, 3, 4),
       {},
       {"full BuWe1F"},
       {"0x40000017 info Docs|/x/Docs.buj|Full|2"},
       "2/1/46085",
       0},
      {"second Monday: catch-up and regular full backup",
       secondMonday,
       QDate(2026, 3, 9),
       {},
       {"full BuMo2F", "full BuMo2F"},
       {"0x40000017 info Docs|/x/Docs.buj|Full|8", "0x40000017 info Docs|/x/Docs.buj|Full|9"},
       "9/8/46090",
       0},
      {"third Monday: back to cycle 1 with both full backups",
       weekly1 + "NextCycle=1\nLastFull=8\nLastDay=46096",
       QDate(2026, 3, 16),
       {},
       {"full BuMo1F", "full BuMo1F"},
       {"0x40000017 info Docs|/x/Docs.buj|Full|1", "0x40000017 info Docs|/x/Docs.buj|Full|2"},
       "2/1/46097",
       0},
      {"4 x 5 after step 20",
       "Cycles=4\nSteps=5\nNextCycle=20",
       kMonday,
       {},
       {"differential Bu20D"},
       {"0x40000017 info Docs|/x/Docs.buj|Differential|1"},
       "1/0/46083",
       0},
      {"20 x 5 with three digits",
       "Cycles=20\nSteps=5\nDifferential=0\nNextCycle=100",
       kMonday,
       {},
       {"incremental Bu100I"},
       {"0x40000017 info Docs|/x/Docs.buj|Incremental|1"},
       "1/0/46083",
       0},
      {"a failed start stores nothing",
       "Cycles=4\nSteps=5\nNextCycle=3\nLastDay=46000",
       kMonday,
       {{2, 0}},
       {"differential Bu03D"},
       {"0xc0000015 error " + notFound + "|Docs|/x/Docs.buj"},
       "3/0/46000",
       1},
      {"a failed catch-up run is told and the run goes on",
       secondMonday,
       QDate(2026, 3, 9),
       {{0, 5}},
       {"full BuMo2F", "full BuMo2F"},
       {"0xc0000015 info ExitCode = 5|Docs|/x/Docs.buj", "0x40000017 info Docs|/x/Docs.buj|Full|9"},
       "9/8/46090",
       1},
      {"a catch-up that cannot start, then the regular start",
       secondMonday,
       QDate(2026, 3, 9),
       {{2, 0}},
       {"full BuMo2F", "full BuMo2F"},
       {"0xc0000015 error " + notFound + "|Docs|/x/Docs.buj", "0x40000017 info Docs|/x/Docs.buj|Full|9"},
       "9/8/46090",
       1},
      {"a failed regular start after the catch-up stores nothing",
       secondMonday,
       QDate(2026, 3, 9),
       {{0, 0}, {2, 0}},
       {"full BuMo2F", "full BuMo2F"},
       {"0x40000017 info Docs|/x/Docs.buj|Full|8", "0xc0000015 error " + notFound + "|Docs|/x/Docs.buj"},
       "8/1/46089",
       1},
      {"a second start on the same day",
       "Cycles=4\nSteps=5\nNextCycle=3\nLastDay=46083",
       kMonday,
       {},
       {},
       {"0x40000018 info Docs|/x/Docs.buj"},
       "3/0/46083",
       0},
      {"Steps 0 would divide by zero",
       "Cycles=2\nSteps=0",
       kMonday,
       {},
       {},
       {"0xc000001a error Docs|INI|Steps"},
       "0/0/0",
       2},
      {"FirstDay 8 has no day name",
       "Steps=7\nFirstDay=8",
       kMonday,
       {},
       {},
       {"0xc000001a error Docs|INI|FirstDay"},
       "0/0/0",
       2},
      {"NextCycle above the steps names no step",
       "Cycles=4\nSteps=5\nNextCycle=21",
       kMonday,
       {},
       {},
       {"0xc000001a error Docs|INI|NextCycle"},
       "21/0/0",
       2},
  };
  // A batch logon marks a run nobody watches, so no message may appear and each report must reach
  // the event log.
  system.isBatchLogon = true;
  for (const QuietCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.keys);
    clock.Set(QDateTime(c.today, QTime(9, 0)));
    // The fakes keep what the previous case recorded, so events, started processes and queued
    // outcomes are reset before each run.
    events.events.clear();
    processes.started.clear();
    processes.outcomes = c.engine;
    // Check returns true even for failed or rejected runs. The failure shows only in RunStatus,
    // the reports and the stored keys.
    EXPECT_TRUE(Check({"Docs"}));
    EXPECT_EQ(core->RunStatus(), c.status);
    EXPECT_EQ(processes.ModesAndDirs(), c.starts);
    QStringList expectedEvents = c.events;
    expectedEvents.replaceInStrings("INI", iniName);
    EXPECT_EQ(Events(), expectedEvents);
    EXPECT_EQ(StoredState(), c.stored);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
  }
}

TEST_F(ScheduleRun, CommandLinesSessionsAndTheRestOfTheFile) {
  system.isBatchLogon = true;
  // Without a LastDay key the day reads as 0, and the run adds the key to the file.
  WriteSettings("Cycles=2\nSteps=7\nNextCycle=8\nLastFull=1");
  const QByteArray before = sltest::ReadFile(iniName);
  clock.Set(QDateTime(QDate(2026, 3, 9), QTime(23, 59)));
  // The upper-case name still finds Docs, so schedule names match without regard to case.
  ASSERT_TRUE(Check({"DOCS"}));
  ASSERT_EQ(processes.started.size(), 2);
  // With only a name on the command line, both starts end in /hide /logmode:1. The later call
  // shows a /logdir argument in their place.
  const QStringList tail = {"/startapp:rotaplan", "/mode:full", "/backupdir:BuMo2F", "/force", "/hide", "/logmode:1"};
  EXPECT_EQ(processes.started[0].arguments, QStringList({engine, "/x/Docs.buj"}) + tail);
  EXPECT_EQ(processes.started[1].arguments, QStringList({engine, "/x/Docs.buj"}) + tail);
  // The catch-up run is waited for; the regular start outlives rotaplan in a session of its own.
  EXPECT_FALSE(processes.started[0].newSession);
  EXPECT_TRUE(processes.started[1].newSession);

  // Only the three state keys changed; every other section and key stayed where it was.
  QString expected =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(before.constData() + 2), (before.size() - 2) / 2);
  // LastDay was missing, so it appears directly after LastFull. Any other change in the text fails
  // the comparison.
  expected.replace("NextCycle=8\r\nLastFull=1\r\n", "NextCycle=9\r\nLastFull=8\r\nLastDay=46090\r\n");
  const QByteArray after = sltest::ReadFile(iniName);
  EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(after.constData() + 2), (after.size() - 2) / 2),
            expected);
  // The record in memory advanced; its day stays as it was read.
  const rotaplan::TSchedTask& docs = core->Schedules()[1];
  EXPECT_EQ(std::tuple(docs.NextCyc, docs.LastFull, docs.LastDay), std::tuple(9, 8, 0));

  // A task path with a blank reaches the engine as one argument.
  WriteSettings("Cycles=4\nSteps=5");
  // Only the Task key of Sched01, the Docs section, is rewritten, to a path with a blank.
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(iniName);
  ini.WriteString("Sched01", "Task", "/x/my tasks/Docs.buj");
  ini.UpdateFile();
  processes.started.clear();
  ASSERT_TRUE(Check({"Docs", "/logdir:/a b"}));
  ASSERT_EQ(processes.started.size(), 1);
  // Without NextCycle the run is step 1 of 4 x 5 = 20, which needs two digits, hence Bu01F.
  EXPECT_EQ(processes.started[0].arguments, QStringList({engine, "/x/my tasks/Docs.buj", "/startapp:rotaplan",
                                                         "/mode:full", "/backupdir:Bu01F", "/force", "/logdir:/a b"}));
}

// One visible run. Confirm prompts consume the answers in order. Each shown entry gives the type,
// text and timeout in seconds, where 0 keeps the message until closed.
struct MessageCase {
  const char* name;
  QString keys;
  QStringList arguments;
  std::deque<sl::TMsgResult> answers;
  std::deque<Outcome> engine;
  QList<ScriptedUserMessages::Shown> shown;
  QStringList starts;
  QString stored;
  int status;
};

TEST_F(ScheduleRun, RunsSomeoneCanSeeShowMessages) {
  const QString done = "Backup already done for this day!\nSchedule: Docs\nBackup task: /x/Docs.buj";
  const QString started = "Backup started for schedule: Docs\nBackup task: /x/Docs.buj\nMode: ";
  // /interactive and -i turn the done-today notice into a confirm without timeout. /delay:N sets
  // the timeout of information messages, which is 5 seconds without it. Yes at NextCycle 1 reruns
  // Bu20D, step 20 of 4 x 5, while the stored triple stays 1/0/46083. An engine exit status of 260
  // is shown as exit code 4.
  const MessageCase cases[] = {
      {"done today is a timed message",
       "Cycles=4\nSteps=5\nNextCycle=3\nLastDay=46083",
       {"Docs"},
       {},
       {},
       {{sl::mtInformation, done, 5}},
       {},
       "3/0/46083",
       0},
      {"run again? No",
       "Cycles=4\nSteps=5\nNextCycle=3\nLastDay=46083",
       {"Docs", "/interactive"},
       {sl::mrNo},
       {},
       {{sl::mtConfirm, done + "\nRun again?", 0}},
       {},
       "3/0/46083",
       0},
      {"run again? Yes at NextCycle 1 repeats the last step",
       "Cycles=4\nSteps=5\nNextCycle=1\nLastDay=46083",
       {"Docs", "-i", "/delay:7"},
       {sl::mrYes},
       {},
       {{sl::mtConfirm, done + "\nRun again?", 0}, {sl::mtInformation, started + "Differential / Step: 1", 7}},
       {"differential Bu20D"},
       "1/0/46083",
       0},
      {"waiting for the first weekday",
       "Cycles=2\nSteps=7\nFirstDay=3",
       {"Docs", "/delay:9"},
       {},
       {},
       {{sl::mtInformation, "First full backup on next \"Wednesday\"!\nSchedule: Docs\nBackup task: /x/Docs.buj", 9}},
       {},
       "0/0/0",
       0},
      {"the catch-up run's exit code stays until closed",
       "Cycles=2\nSteps=7\nNextCycle=8\nLastFull=1",
       {"Docs"},
       {},
       {{0, 260}},
       {{sl::mtError, "\"stowline\" returned exit code: 4\nSchedule: Docs\nBackup task: /x/Docs.buj", 0},
        {sl::mtInformation, started + "Full / Step: 9", 5}},
       {"full BuMo2F", "full BuMo2F"},
       "9/8/46083",
       1},
      {"a start error stays until closed",
       "Cycles=4\nSteps=5\nNextCycle=2",
       {"Docs"},
       {},
       {{2, 0}},
       {{sl::mtError,
         "Error The system cannot find the file specified. (0x00000002) on starting \"stowline\"!\n"
         "Schedule: Docs\nBackup task: /x/Docs.buj",
         0}},
       {"differential Bu02D"},
       "2/0/0",
       1},
      {"a silent schedule writes events instead",
       "Cycles=4\nSteps=5\nSilent=1",
       {"Docs"},
       {},
       {},
       {},
       {"full Bu01F"},
       "2/0/46083",
       0},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.keys);
    messages.shown.clear();
    messages.answers = c.answers;
    processes.started.clear();
    processes.outcomes = c.engine;
    events.events.clear();
    EXPECT_TRUE(Check(c.arguments));
    EXPECT_EQ(core->RunStatus(), c.status);
    // The size is asserted first, so the loop below never reads past the recorded messages.
    ASSERT_EQ(messages.shown.size(), c.shown.size());
    for (qsizetype i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(messages.shown[i].type, c.shown[i].type) << i;
      EXPECT_EQ(messages.shown[i].text, c.shown[i].text) << i;
      EXPECT_EQ(messages.shown[i].timeoutSeconds, c.shown[i].timeoutSeconds) << i;
    }
    EXPECT_EQ(processes.ModesAndDirs(), c.starts);
    EXPECT_EQ(StoredState(), c.stored);
    // Only the silent case expects no messages, and it alone must leave exactly one event.
    EXPECT_EQ(events.events.size(), c.shown.isEmpty() ? 1 : 0) << "events only for the silent schedule";
  }
}

TEST_F(ScheduleRun, QuietWithoutEventLogOrWithAFailedWriteUsesStandardError) {
  system.isBatchLogon = true;
  // With no event log, the quiet report goes to standard error with the prefix rotaplan: and its
  // line breaks turned into spaces.
  events.available = false;
  WriteSettings("Cycles=2\nSteps=7\nFirstDay=1");
  ASSERT_TRUE(Check({"Docs"}));
  EXPECT_EQ(core->RunStatus(), 0);
  EXPECT_EQ(errors,
            QStringList{"rotaplan: Backup started for schedule: Docs Backup task: /x/Docs.buj Mode: Full / Step: 2"});
  // FirstDay=1 on the run's day begins the schedule: next step 2, last full step 1, day 46083.
  EXPECT_EQ(StoredState(), "2/1/46083");

  // The settings folder disappears while the engine starts: the state cannot be stored.
  const QString expectedError = "Error writing to \"" + iniName + "\"";
  for (const bool eventLog : {true, false}) {
    SCOPED_TRACE(eventLog);
    events.available = eventLog;
    events.events.clear();
    errors.clear();
    WriteSettings("Cycles=4\nSteps=5");
    // The hook runs during every engine start and stays set for the rest of the test, so the
    // folder also vanishes in the visible run below.
    processes.onStart = [this] { QDir(appPath).removeRecursively(); };
    ASSERT_TRUE(Check({"Docs"}));
    EXPECT_EQ(core->RunStatus(), 1);
    // With the log, the write error is both an event and a line on standard error.
    if (eventLog) {
      EXPECT_EQ(Events(), QStringList({"0x40000017 info Docs|/x/Docs.buj|Full|2",
                                       "0xc0000015 error " + expectedError + "|Docs|/x/Docs.buj"}));
      EXPECT_EQ(errors, QStringList{"rotaplan: " + expectedError});
    } else {
      EXPECT_EQ(errors.size(), 2);
      EXPECT_EQ(errors.value(1), "rotaplan: " + expectedError);
    }
    EXPECT_FALSE(QFile::exists(iniName));
    // Recreates the folder so that the next WriteSettings has a place to write.
    QDir().mkpath(appPath);
  }

  // Someone can see it: a plain message, nothing on standard error.
  system.isBatchLogon = false;
  errors.clear();
  WriteSettings("Cycles=4\nSteps=5");
  ASSERT_TRUE(Check({"Docs"}));
  EXPECT_EQ(core->RunStatus(), 1);
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_EQ(messages.shown[1].type, sl::mtError);
  EXPECT_EQ(messages.shown[1].text, expectedError);
  EXPECT_EQ(messages.shown[1].timeoutSeconds, 0);
  EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
