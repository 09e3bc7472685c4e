// The rotaplan program as a systemd timer or cron starts it: no display, no terminal (setsid),
// the date set by faketime, the stand-in engine found through the registry, the events read
// from a socket standing in for the journal. 2026-03-02 is a Monday.
#include "common/IniFileUtils.h"

#include "support/JournalSocket.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

const QString kWeeklyTask = "/x/Docs.buj";
const QString kDailyTask = "/x/My Mail.buj";

// Counts days from 1899-12-30, the day numbers the settings file stores as LastDay; 2026-03-02
// gives 46083.
int DayNumber(QDate date) { return static_cast<int>(QDate(1899, 12, 30).daysTo(date)); }

// Capitalises the first letter only, so "differential" becomes "Differential" as the started-event
// strings show it.
QString ModeText(const QString& mode) { return mode.left(1).toUpper() + mode.mid(1); }

class RotaplanProgram : public testing::Test {
protected:
  void SetUp() override {
    iniName = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Stowline6/rotaplan.ini";
    record = HomeFolder() + "/record.jsonl";
    work = MakeFolder("work");
    WriteFile("etc/Stowline6/registry.ini", ("[Software\\Stowline6]\nProgram=" + StandInEnginePath() + "\n").toUtf8());
    // Without a bound socket no event could be read, so the test stops here rather than failing
    // later on empty event lists.
    ASSERT_TRUE(journal.Bound());
  }

  // weeklyState is pasted straight before "[Sched01]", so it must end with a newline; the default
  // starts Weekly with no run stored.
  void WriteSettings(const QString& weeklyState = "NextCycle=0\nLastFull=0\nLastDay=0\n") {
    // The config folder under XDG_CONFIG_HOME is created before the file is written into it.
    QDir().mkpath(QFileInfo(iniName).path());
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(iniName, true);
    ini.SetText(
        "[Unicode]\nEncoding=UTF-16LE\n[Config]\nTop=10\nLeft=20\nJobDir=/x/\nCount=2\n"
        "[Sched00]\nName=Weekly\nTask=" +
        kWeeklyTask + "\nCycles=2\nSteps=7\nFirstDay=3\nDifferential=1\n" + weeklyState +
        "[Sched01]\nName=Daily\nTask=" + kDailyTask +
        "\nCycles=2\nSteps=5\nFirstDay=0\nDifferential=0\n"
        "NextCycle=0\nLastFull=0\nLastDay=0\n"
        "[Extra]\nKeep=this\n");
    ini.UpdateFile();
  }

  // rotaplan on day at 09:00 in a session of its own, without a display.
  RunResult Run(QDate day, const QStringList& arguments, const QString& engineExit = "0") {
    // Starts from the caller's environment and removes every display and language override, so
    // rotaplan sees no display and falls back to LANG.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
      environment.remove(name);
    // A fixed locale and UTC keep the English day and message texts and the faked 09:00 identical
    // on every machine.
    environment.insert("LANG", "C.UTF-8");
    environment.insert("TZ", "UTC");
    // Only the wall-clock date is faked; the monotonic clock stays real for any timeouts.
    environment.insert("FAKETIME_DONT_FAKE_MONOTONIC", "1");
    // faketime preloads its library ahead of a sanitizer build's runtime.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    environment.insert("STOWLINE_STANDIN_RECORD", record);
    environment.insert("STOWLINE_STANDIN_EXIT", engineExit);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work);
    // setsid starts rotaplan in a new session with no controlling terminal, as a timer would, and
    // -w makes it wait and pass on the child's exit status.
    process.start(
        "setsid",
        QStringList{"-w", "faketime", day.toString(Qt::ISODate) + " 09:00:00", BinaryPath("rotaplan")} + arguments);
    RunResult result;
    // A run still going after 60 s leaves the result default-constructed, so the exit-code checks
    // fail instead of the test hanging.
    if (!process.waitForFinished(60000)) return result;
    // A crash or signal gives -1, which no expected status matches.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
  }

  // The engine's recorded runs once there are count of them: a regular start is not
  // waited for and may still be writing.
  QList<QJsonObject> Records(qsizetype count) const {
    // Engine starts after the awaited one may still be writing, so the file is re-read every 10 ms
    // for up to 20 s until count lines exist.
    QDeadlineTimer deadline(20000);
    QList<QByteArray> lines;
    do {
      lines = ReadFile(record).split('\n');
      // The trailing newline leaves an empty last element, which would otherwise count as a
      // record.
      lines.removeAll(QByteArray());
      if (lines.size() >= count) break;
      QThread::msleep(10);
    } while (!deadline.hasExpired());
    // After the deadline whatever lines exist are returned, so the caller's size check reports the
    // shortfall.
    QList<QJsonObject> records;
    for (const QByteArray& line : lines) records.append(QJsonDocument::fromJson(line).object());
    return records;
  }

  // "NextCycle/LastFull/LastDay" as stored for section.
  QString Stored(const QString& section) const {
    // -1 stands for a missing key, so "0/0/0" proves the keys were written and not merely absent.
    const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(iniName);
    return QString("%1/%2/%3")
        .arg(ini.ReadInteger(section, "NextCycle", -1))
        .arg(ini.ReadInteger(section, "LastFull", -1))
        .arg(ini.ReadInteger(section, "LastDay", -1));
  }

  QString iniName, record, work;
  JournalSocket journal{HomeFolder() + "/.runtime/journal.socket"};
};

// Field order matters to callers that index: value(1) is PRIORITY, value(3) the event id, value(5)
// the first string; 6 and 3 are the syslog info and error priorities.
JournalFields Event(int priority, const QString& id, const QStringList& strings, const QString& message) {
  JournalFields fields{{"MESSAGE", message},
                       {"PRIORITY", QString::number(priority)},
                       {"SYSLOG_IDENTIFIER", "Stowline"},
                       {"STOWLINE_EVENT_ID", id},
                       {"STOWLINE_CATEGORY", "2"}};
  // Strings are numbered from 1: STOWLINE_STRING1, STOWLINE_STRING2 and so on.
  for (qsizetype i = 0; i < strings.size(); ++i) fields.append({QString("STOWLINE_STRING%1").arg(i + 1), strings[i]});
  return fields;
}

// One scheduled start of one or both schedules on a date; the states leave out LastDay unless they
// spell all three values.
struct DayRun {
  const char* date;
  QString weekly;  // "wait", "done", or the starts "mode dir shownStep", separated by ", "
  QString weeklyState;
  QString daily;  // empty: not run that day
  QString dailyState;
};

// Six weeks of the weekly schedule (first day Wednesday, 2 cycles) and two of the daily one
// (2 x 5 incremental); the weekends of the first week, the third Wednesday and the fifth
// Thursday are skipped; the second Tuesday runs twice.
const DayRun kDays[] = {
    {"2026-03-02", "wait", "0/0/0", "full Bu01F 2", "2/0"},
    {"2026-03-03", "wait", "0/0/0", "incremental Bu02I 3", "3/0"},
    {"2026-03-04", "full BuWe1F 2", "2/1", "incremental Bu03I 4", "4/0"},
    {"2026-03-05", "differential BuTh1D 3", "3/1", "incremental Bu04I 5", "5/0"},
    {"2026-03-06", "differential BuFr1D 4", "4/1", "incremental Bu05I 6", "6/0"},
    {"2026-03-09", "differential BuMo1D 5", "5/1", "full Bu06F 7", "7/0"},
    {"2026-03-10", "differential BuTu1D 6", "6/1", "incremental Bu07I 8", "8/0"},
    {"2026-03-10", "done", "6/1", "done", "8/0"},
    {"2026-03-11", "full BuWe1F 7", "7/6", "incremental Bu08I 9", "9/0"},
    {"2026-03-12", "differential BuTh1D 8", "8/6", "incremental Bu09I 10", "10/0"},
    {"2026-03-13", "full BuWe2F 8, differential BuFr2D 9", "9/8", "incremental Bu10I 1", "1/0"},
    {"2026-03-14", "differential BuSa2D 10", "10/8", "full Bu01F 2", "2/0"},
    {"2026-03-15", "differential BuSu2D 11", "11/8", "incremental Bu02I 3", "3/0"},
    {"2026-03-16", "differential BuMo2D 12", "12/8", "incremental Bu03I 4", "4/0"},
    {"2026-03-17", "differential BuTu2D 13", "13/8", "", ""},
    {"2026-03-19", "differential BuTh2D 14", "14/8", "", ""},
    {"2026-03-20", "differential BuFr2D 1", "1/8", "", ""},
    {"2026-03-21", "full BuWe1F 1, differential BuSa1D 2", "2/1", "", ""},
    {"2026-03-22", "differential BuSu1D 3", "3/1", "", ""},
    {"2026-03-23", "differential BuMo1D 4", "4/1", "", ""},
    {"2026-03-24", "differential BuTu1D 5", "5/1", "", ""},
    {"2026-03-25", "full BuWe1F 6", "6/5", "", ""},
    {"2026-03-26", "differential BuTh1D 7", "7/5", "", ""},
    {"2026-03-27", "differential BuFr1D 8", "8/5", "", ""},
    {"2026-03-28", "full BuWe2F 8, differential BuSa2D 9", "9/8", "", ""},
    {"2026-03-29", "differential BuSu2D 10", "10/8", "", ""},
    {"2026-03-30", "differential BuMo2D 11", "11/8", "", ""},
    {"2026-03-31", "differential BuTu2D 12", "12/8", "", ""},
    {"2026-04-01", "full BuWe2F 13", "13/12", "", ""},
    {"2026-04-03", "differential BuFr2D 14", "14/12", "", ""},
    {"2026-04-04", "differential BuSa2D 1", "1/12", "", ""},
    {"2026-04-05", "full BuWe1F 1, differential BuSu1D 2", "2/1", "", ""},
    {"2026-04-06", "differential BuMo1D 3", "3/1", "", ""},
    {"2026-04-07", "differential BuTu1D 4", "4/1", "", ""},
    {"2026-04-08", "full BuWe1F 5", "5/4", "", ""},
    {"2026-04-09", "differential BuTh1D 6", "6/4", "", ""},
    {"2026-04-10", "differential BuFr1D 7", "7/4", "", ""},
    {"2026-04-11", "differential BuSa1D 8", "8/4", "", ""},
    {"2026-04-12", "full BuWe2F 8, differential BuSu2D 9", "9/8", "", ""},
};

// Each run passes only the schedule name, yet the engine is expected to get "/force /hide
// /logmode:1", so rotaplan adds those itself.
TEST_F(RotaplanProgram, SixWeeksOfUnattendedRuns) {
  WriteSettings();
  const QStringList tail = {"/force", "/hide", "/logmode:1"};
  // The record file keeps growing over all runs, so this counts the engine starts expected so far,
  // and each run's own records are the last ones.
  qsizetype recorded = 0;
  // Day number of each schedule's last run that started the engine, indexed like schedules: 0
  // Weekly, 1 Daily; "0" until one has run.
  QString lastRunDay[2] = {"0", "0"};
  for (const DayRun& day : kDays) {
    const QDate date = QDate::fromString(day.date, Qt::ISODate);
    const struct {
      QString name, task, result, state, section;
    } schedules[] = {{"Weekly", kWeeklyTask, day.weekly, day.weeklyState, "Sched00"},
                     {"Daily", kDailyTask, day.daily, day.dailyState, "Sched01"}};
    for (int s = 0; s < 2; ++s) {
      const auto& schedule = schedules[s];
      // Daily is only listed for the first two weeks; an empty result means that schedule is not
      // started that day.
      if (schedule.result.isEmpty()) continue;
      SCOPED_TRACE(QString(day.date + (" " + schedule.name)).toStdString());
      const RunResult run = Run(date, {schedule.name});
      EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
      // An unattended run writes nothing to standard output.
      EXPECT_TRUE(run.out.isEmpty());

      QList<JournalFields> expectedEvents;
      QList<QStringList> expectedStarts;
      // Only Weekly ever waits, so the hard-coded "Wednesday" matches its FirstDay=3.
      if (schedule.result == "wait") {
        expectedEvents.append(Event(
            6, "0x40000019", {"Wednesday", schedule.name, schedule.task},
            "First full backup on next Wednesday, schedule: " + schedule.name + ", backup task: " + schedule.task));
      } else if (schedule.result == "done") {
        expectedEvents.append(
            Event(6, "0x40000018", {schedule.name, schedule.task},
                  "Backup already done for this day, schedule: " + schedule.name + ", backup task: " + schedule.task));
      } else {
        // A day with starts becomes the LastDay expected for this schedule, and a later "done" run
        // on the same day keeps it.
        lastRunDay[s] = QString::number(DayNumber(date));
        // Two starts in one run are a catch-up full followed by the day's regular step, expected
        // as events and records in that order.
        for (const QString& start : schedule.result.split(", ")) {
          const QStringList parts = start.split(' ');  // mode, dir, shown step
          // The expected engine command line: task file, caller tag, mode, backup folder, then the
          // options rotaplan adds.
          expectedStarts.append(
              QStringList{schedule.task, "/startapp:rotaplan", "/mode:" + parts[0], "/backupdir:" + parts[1]} + tail);
          const QStringList strings = {schedule.name, schedule.task, ModeText(parts[0]), parts[2]};
          expectedEvents.append(Event(6, "0x40000017", strings,
                                      "Backup started for schedule: " + schedule.name + ", backup task: " +
                                          schedule.task + ", mode: " + strings[2] + ", step: " + parts[2]));
        }
      }
      // The events of this run, field by field.
      QList<JournalFields> events;
      // Take returns only the datagrams since the previous Take, so each run's events are compared
      // on their own.
      for (const QByteArray& datagram : journal.Take()) events.append(ParseJournalDatagram(datagram));
      EXPECT_EQ(events, expectedEvents);

      // The engine's command lines, in this run's current folder.
      recorded += expectedStarts.size();
      const QList<QJsonObject> records = Records(recorded);
      ASSERT_EQ(records.size(), recorded);
      for (qsizetype i = 0; i < expectedStarts.size(); ++i) {
        // With recorded at 5 and two starts this run, this compares records 3 and 4.
        const QJsonObject& one = records[recorded - expectedStarts.size() + i];
        EXPECT_EQ(one["arguments"].toVariant().toStringList(), expectedStarts[i]);
        // The engine must be started in rotaplan's working folder.
        EXPECT_EQ(one["cwd"].toString(), work);
      }
      // "6/1" on the second 2026-03-10 run becomes "6/1/" plus the day number of the earlier
      // 2026-03-10 run; "0/0/0" is taken as it stands.
      const QString state = schedule.state.count('/') == 2 ? schedule.state : schedule.state + "/" + lastRunDay[s];
      EXPECT_EQ(Stored(schedule.section), state);
    }
  }
  // Everything else in the file is as it was.
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(iniName);
  // The runs only rewrote state keys: section order, the [Config] window and folder keys and
  // [Extra] survive unchanged.
  EXPECT_EQ(ini.ReadSections(), QStringList({"Unicode", "Config", "Sched00", "Sched01", "Extra"}));
  EXPECT_EQ(ini.ReadSectionValues("Config"), QStringList({"Top=10", "Left=20", "JobDir=/x/", "Count=2"}));
  // The final Weekly state is that of the last table row, 2026-04-12, "9/8".
  EXPECT_EQ(ini.ReadSectionValues("Sched00"),
            QStringList({"Name=Weekly", "Task=/x/Docs.buj", "Cycles=2", "Steps=7", "FirstDay=3", "Differential=1",
                         "NextCycle=9", "LastFull=8", "LastDay=" + QString::number(DayNumber(QDate(2026, 4, 12)))}));
  EXPECT_EQ(ini.ReadSectionValues("Extra"), QStringList{"Keep=this"});
}

// The settings say step 8 was due, so the Friday run first does a catch-up full and then step 9.
TEST_F(RotaplanProgram, FailuresGiveExitStatusAndErrorEvents) {
  // The catch-up run ends with an error: told, and the regular step still starts.
  WriteSettings("NextCycle=8\nLastFull=1\nLastDay=0\n");
  // The lower-case name still finds "Weekly", and the engine exits 3 on every start.
  RunResult run = Run(QDate(2026, 3, 6), {"weekly"}, "3");
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  QList<JournalFields> events;
  for (const QByteArray& datagram : journal.Take()) events.append(ParseJournalDatagram(datagram));
  // Only one error event: the catch-up start is waited for and its status reported, while the
  // regular start is not waited for.
  EXPECT_EQ(events, (QList<JournalFields>{
                        Event(6, "0xC0000015", {"ExitCode = 3", "Weekly", kWeeklyTask},
                              "Stowline ended with an error, ExitCode = 3, schedule: Weekly, backup task: /x/Docs.buj"),
                        Event(6, "0x40000017", {"Weekly", kWeeklyTask, "Differential", "9"},
                              "Backup started for schedule: Weekly, backup task: /x/Docs.buj, mode: Differential, "
                              "step: 9")}));
  // Both starts did reach the engine, though rotaplan already ended with status 1.
  EXPECT_EQ(Records(2).size(), 2);
  EXPECT_EQ(Stored("Sched00"), "9/8/" + QString::number(DayNumber(QDate(2026, 3, 6))));

  // A schedule that is not in the list.
  run = Run(QDate(2026, 3, 6), {"Nope", "/prompt:quiet"});
  EXPECT_EQ(run.exitCode, 2);
  events.clear();
  for (const QByteArray& datagram : journal.Take()) events.append(ParseJournalDatagram(datagram));
  EXPECT_EQ(events, QList<JournalFields>{Event(3, "0xC000001A", {"Nope", iniName},
                                               "Schedule not run: \"Nope\", settings file: " + iniName)});

  // No engine: both errors are told and nothing is stored.
  WriteFile("etc/Stowline6/registry.ini", "[Software\\Stowline6]\nProgram=/nowhere/stowline\n");
  run = Run(QDate(2026, 3, 9), {"Daily"});
  EXPECT_EQ(run.exitCode, 1);
  events.clear();
  for (const QByteArray& datagram : journal.Take()) events.append(ParseJournalDatagram(datagram));
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0], Event(3, "0xC0000016", {}, "stowline not found on this system"));
  // The second event is the engine-ended error, here at priority 3, not 6 as after an engine exit
  // code.
  EXPECT_EQ(events[1].value(3).second, "0xC0000015");
  EXPECT_EQ(events[1].value(1).second, "3");
  // Daily never ran in this test, so its state is still the initial one.
  EXPECT_EQ(Stored("Sched01"), "0/0/0");
}

TEST_F(RotaplanProgram, WithoutNameOrSettingsNothingRuns) {
  // Without a display and without a name: the usage on standard error, whatever the terminal.
  RunResult run = RunProgram(BinaryPath("rotaplan"), {});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(run.err.contains("rotaplan: Without a window only a named schedule can run: rotaplan NAME [options]"))
      << run.err.toStdString();
  // Discarded so the next Take only holds the second run's events.
  journal.Take();  // a batch run has told it there too

  // WriteSettings was never called, so the settings file does not exist.
  run = Run(QDate(2026, 3, 9), {"Weekly"});
  EXPECT_EQ(run.exitCode, 2);
  const QList<QByteArray> datagrams = journal.Take();
  ASSERT_EQ(datagrams.size(), 1);
  // value(5) is STOWLINE_STRING1, which must be the requested name.
  EXPECT_EQ(ParseJournalDatagram(datagrams[0]).value(5).second, "Weekly");
  // No record file means the engine was never started.
  EXPECT_FALSE(QFile::exists(record));
}

}  // namespace
