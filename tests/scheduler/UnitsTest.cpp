// The systemd units of tasks: what they say, that systemd reads them as meant, and what
// cannot be carried out here.
#include "scheduler/TaskUnits.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"
#include "support/FakeTaskActivation.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

using namespace sl;

namespace {

// Fixed clock at noon on 2025-03-01, after that day's 08:00 start in Daily, so a daily trigger's
// next run falls on a later day.
const QDateTime kNow(QDate(2025, 3, 1), QTime(12, 0));

// A task for user "tester" that runs /bin/true and has no triggers. Each case adds its own.
std::unique_ptr<TWinTask> ProgramTask() {
  auto task = std::make_unique<TWinTask>(std::make_shared<TTaskDefinition>());
  task->SetUserId("tester");
  task->NewAction(taExec)->SetApplicationPath("/bin/true");
  return task;
}

// Adds a daily trigger starting 2025-03-01 08:00 and returns it, so callers can chain further
// setters.
TWinTaskTrigger& Daily(TWinTask& task) {
  TWinTaskTrigger& trigger = *task.NewTrigger(ttDaily);
  trigger.SetStartTime(QDateTime(QDate(2025, 3, 1), QTime(8, 0)));
  return trigger;
}

// Returns the content of the first unit whose name ends with the suffix, or an empty string. A
// missing unit then fails the contains checks instead of crashing.
QString UnitText(const TTaskUnits& units, const QString& suffix) {
  for (const TUnitFile& file : units.Files)
    if (file.Name.endsWith(suffix)) return QString::fromUtf8(file.Content);
  return QString();
}

// Writes the units into a folder of their own and lets systemd check them.
sltest::RunResult Verify(const std::vector<TUnitFile>& files) {
  // The static counter gives each call a new folder, so units from earlier calls, even in other
  // tests, are not verified again.
  static int counter = 0;
  const QString folder = sltest::MakeFolder(QStringLiteral("verify-%1").arg(++counter));
  QStringList paths;
  for (const TUnitFile& file : files) paths.append(sltest::WriteFile(folder + u'/' + file.Name, file.Content));
  // systemd-analyze --user verify runs with the folder as its working directory. Callers expect
  // exit status 0 and no output.
  return sltest::RunProgram("systemd-analyze", QStringList{"--user", "verify"} + paths, {}, folder);
}

TEST(TaskUnits, NamesAreSystemdsOwnEscaping) {
  for (const QString& path : {QStringLiteral("\\Backups\\Daily 50% $HOME it's"),
                              QStringLiteral("\\Ümlaut\\.hidden\\a-b"), QStringLiteral("\\plain")}) {
    // Drops the leading backslash and turns separators into slashes, giving the relative path that
    // systemd-escape --path takes. The unit base name must be "stowline-task-" plus that escaping.
    QString relative = path.mid(1);
    relative.replace(u'\\', u'/');
    const sltest::RunResult escaped = sltest::RunProgram("systemd-escape", {"--path", relative});
    ASSERT_EQ(escaped.exitCode, 0);
    EXPECT_EQ(TaskUnitBaseName(path), "stowline-task-" + QString::fromUtf8(escaped.out).trimmed())
        << path.toStdString();
  }
  const QString longName = TaskUnitBaseName("\\" + QString(300, u'x'));
  // The 8 added is the length of ".service". A 300-character path must be shortened below
  // systemd's 255-character limit, yet still differ from a path that ends in another letter.
  EXPECT_LT(longName.size() + 8, 256) << "unit names end at 255 characters";
  EXPECT_NE(longName, TaskUnitBaseName("\\" + QString(299, u'x') + u'y'));
}

TEST(TaskUnits, ExecStartQuotesByTheUnitFileRules) {
  auto task = ProgramTask();
  Daily(*task);
  const TTaskUnits units = BuildTaskUnits("\\Backups\\Daily 50% $HOME it's", *task, kNow, "/usr/bin/sltool");
  // Inside a unit file, % is doubled to %%, $ to $$, and each backslash inside quotes doubled, as
  // the task path here shows. The apostrophe stays as it is within the double quotes.
  EXPECT_TRUE(UnitText(units, ".service")
                  .contains("\nExecStart=\"/usr/bin/sltool\" tasks host \"\\\\Backups\\\\Daily 50%% $$HOME it's\"\n"))
      << UnitText(units, ".service").toStdString();
  // UnitQuoted wraps the text in double quotes and puts a backslash before each quote, backslash
  // and tab.
  EXPECT_EQ(UnitQuoted("a\"b\\c\td"), "\"a\\\"b\\\\c\\td\"");
}

TEST(TaskUnits, SystemdFindsTheHostThroughTheQuoting) {
  // The host program lies in a folder with characters that need quoting: systemd reports
  // a missing executable unless it reads the quoted path back unchanged.
  const QString folder = sltest::MakeFolder("Daily 50% $HOME it's");
  const QString host = folder + "/sltool";
  // A copy of /bin/true, so the host exists and is executable from this quoted folder.
  QFile::copy("/bin/true", host);
  QFile::setPermissions(host, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  auto task = ProgramTask();
  Daily(*task);
  const TTaskUnits units = BuildTaskUnits("\\Backups\\Daily 50% $HOME it's", *task, kNow, host);
  const sltest::RunResult checked = Verify(units.Files);
  EXPECT_EQ(checked.exitCode, 0) << checked.err.constData();
  EXPECT_EQ(checked.out + checked.err, "");
  // Quoted the way arguments are, the path no longer names the program.
  std::vector<TUnitFile> wrong = units.Files;
  QString text = QString::fromUtf8(wrong[0].Content);
  // The first unit gets the host path in UnitQuoted's form instead of UnitProgram's. verify must
  // then fail, so only UnitProgram's form is read back as the program.
  text.replace(UnitProgram(host), UnitQuoted(host));
  wrong[0].Content = text.toUtf8();
  EXPECT_NE(Verify(wrong).exitCode, 0);
  // A path systemd cannot take as a program runs through env.
  EXPECT_EQ(UnitProgram("/a \"b\"/sltool"), "/usr/bin/env \"/a \\\"b\\\"/sltool\"");
  EXPECT_EQ(UnitProgram("/opt/50% off/sltool"), "\"/opt/50%% off/sltool\"");
}

TEST(TaskUnits, EveryKindOfTaskPassesVerify) {
  // Seven trigger setups: plain daily; random delay with missed runs and waking; every three days;
  // logon; delayed logon; resume event; and a monthly one with repetition. All their files and the
  // watcher unit are verified in one run.
  const std::function<void(TWinTask&)> kinds[] = {
      [](TWinTask& t) { Daily(t); },
      [](TWinTask& t) {
        Daily(t).SetRandomDelay(30);
        t.Settings().SetRunIfMissed(true);
        t.Settings().SetWakeToRun(true);
      },
      [](TWinTask& t) { Daily(t).SetDaysInterval(3); },  // exact next run
      [](TWinTask& t) { t.NewTrigger(ttLogon)->SetLogonUserId("tester"); },
      [](TWinTask& t) {
        TWinTaskTrigger& logon = *t.NewTrigger(ttLogon);
        logon.SetLogonUserId("tester");
        logon.SetDelay(45);
      },
      [](TWinTask& t) { t.NewTrigger(ttEvent)->SetSubscription(QString::fromLatin1(kResumeEventQuery)); },
      [](TWinTask& t) {
        TWinTaskTrigger& monthly = *t.NewTrigger(ttMonthlyDow);
        monthly.SetStartTime(QDateTime(QDate(2025, 3, 1), QTime(21, 30)));
        monthly.SetWeeksOfMonth(0x11);
        monthly.SetDaysOfWeek(0x20);
        monthly.SetMonthsOfYear(0x041);
        monthly.SetInterval(1800);
        monthly.SetDuration(7200);
      },
  };
  std::vector<TUnitFile> files;
  int index = 0;
  for (const auto& kind : kinds) {
    auto task = ProgramTask();
    kind(*task);
    // Each kind gets its own path, \Kinds\Task 1 to 7, so their unit names do not clash in the
    // shared folder.
    const TTaskUnits units = BuildTaskUnits(QStringLiteral("\\Kinds\\Task %1").arg(++index), *task, kNow, "/bin/true");
    files.insert(files.end(), units.Files.begin(), units.Files.end());
  }
  files.push_back(BuildWatcherUnit("/bin/true"));
  // At least 12 files from seven tasks and the watcher, so several tasks must yield both a service
  // and a timer.
  EXPECT_GE(files.size(), 12u);
  const sltest::RunResult checked = Verify(files);
  EXPECT_EQ(checked.exitCode, 0) << checked.err.constData();
  EXPECT_EQ(checked.out + checked.err, "") << "verify is silent";
}

TEST(TaskUnits, SettingsOnlyWhenDue) {
  struct Case {
    const char* name;
    std::function<void(TWinTask&)> setup;
    QStringList present;
    QStringList absent;
  };
  // Each case names texts that must appear and texts that must not. Defaults require AC power and
  // KillMode=process, without Persistent, delay or wake. A logon of "HOST\tester" counts as this
  // user and gives WantedBy with no timer. A delayed logon uses OnStartupSec instead. A disabled
  // trigger gives no timer at all.
  const Case cases[] = {
      {"defaults",
       [](TWinTask& t) { Daily(t); },
       {"AccuracySec=1s", "ConditionACPower=true", "KillMode=process"},
       {"Persistent=", "RandomizedDelaySec=", "WakeSystem=", "OnStartupSec=", "WantedBy=default.target"}},
      {"missed starts, random delay, wake, batteries allowed",
       [](TWinTask& t) {
         Daily(t).SetRandomDelay(90);
         t.Settings().SetRunIfMissed(true);
         t.Settings().SetWakeToRun(true);
         t.Settings().SetDisallowOnBatteries(false);
       },
       {"Persistent=true", "RandomizedDelaySec=90", "WakeSystem=true"},
       {"ConditionACPower="}},
      {"logon of this user",
       [](TWinTask& t) { t.NewTrigger(ttLogon)->SetLogonUserId("HOST\\tester"); },
       {"WantedBy=default.target"},
       {"OnCalendar=", "[Timer]"}},
      {"logon after a delay",
       [](TWinTask& t) {
         TWinTaskTrigger& logon = *t.NewTrigger(ttLogon);
         logon.SetLogonUserId("tester");
         logon.SetDelay(120);
       },
       {"OnStartupSec=120"},
       {"WantedBy=default.target", "OnCalendar="}},
      {"disabled trigger", [](TWinTask& t) { Daily(t).SetEnabled(false); }, {}, {"[Timer]", "OnCalendar="}},
  };
  for (const Case& c : cases) {
    auto task = ProgramTask();
    c.setup(*task);
    const TTaskUnits units = BuildTaskUnits("\\T", *task, kNow, "/bin/true");
    QString all;
    // All files are joined, so a setting is found whichever unit carries it.
    for (const TUnitFile& file : units.Files) all += QString::fromUtf8(file.Content);
    for (const QString& text : c.present) EXPECT_TRUE(all.contains(text)) << c.name << ": " << text.toStdString();
    for (const QString& text : c.absent) EXPECT_FALSE(all.contains(text)) << c.name << ": " << text.toStdString();
  }
}

TEST(TaskUnits, ExactRunsAndTheWatcher) {
  auto task = ProgramTask();
  Daily(*task).SetDaysInterval(3);
  const TTaskUnits units = BuildTaskUnits("\\T", *task, kNow, "/bin/true");
  // Starting 03-01 08:00 every three days, with 08:00 already past at noon, the next run is 03-04
  // 08:00. It is written as one OnCalendar with the full date, which is why the watcher must
  // re-arm it.
  EXPECT_EQ(units.ExactRun, QDateTime(QDate(2025, 3, 4), QTime(8, 0)));
  EXPECT_TRUE(UnitText(units, ".timer").contains("\nOnCalendar=2025-03-04 08:00:00\n"));
  EXPECT_TRUE(units.NeedsWatcher) << "exact runs are re-armed after logon";
  auto resume = ProgramTask();
  resume->NewTrigger(ttEvent)->SetSubscription(
      QString::fromLatin1(kResumeEventQuery).replace("><", ">\r\n<"));  // as the query editor leaves it
  const TTaskUnits resumeUnits = BuildTaskUnits("\\R", *resume, kNow, "/bin/true");
  EXPECT_TRUE(resumeUnits.TimerName.isEmpty());
  EXPECT_TRUE(resumeUnits.NeedsWatcher);
}

TEST(TaskUnits, WhatCannotBeCarriedOutIsRefusedByName) {
  struct Case {
    std::function<void(TWinTask&)> setup;
    // An empty string means the task must be accepted. Otherwise the refusal message must contain
    // this text.
    const char* named;  // empty: accepted
  };
  const Case cases[] = {
      {[](TWinTask& t) { Daily(t); }, ""},
      {[](TWinTask& t) { t.NewTrigger(ttTime); }, ""},
      {[](TWinTask& t) { t.NewTrigger(ttRegistration); }, ""},
      {[](TWinTask& t) { t.NewTrigger(ttLogon)->SetLogonUserId("DOMAIN\\Tester"); }, ""},
      {[](TWinTask& t) { t.NewTrigger(ttEvent)->SetSubscription(QString::fromLatin1(kResumeEventQuery)); }, ""},
      {[](TWinTask& t) { t.NewTrigger(ttBoot); }, "\"At startup\""},
      {[](TWinTask& t) { t.NewTrigger(ttIdle); }, "\"On idle\""},
      {[](TWinTask& t) { t.NewTrigger(ttSessionStateChange); }, "\"On session state change\""},
      {[](TWinTask& t) { t.SetXmlText("<Task><Triggers><WnfStateChangeTrigger/></Triggers></Task>"); },
       "\"Custom trigger\""},
      {[](TWinTask& t) { t.NewTrigger(ttEvent)->SetSubscription("<QueryList/>"); }, "\"On an event\""},
      {[](TWinTask& t) { t.NewTrigger(ttLogon)->SetLogonUserId("bob"); }, "\"At logon of bob"},
      {[](TWinTask& t) { t.NewTrigger(ttLogon)->SetLogonUserId(""); }, "\"At logon of any user"},
      {[](TWinTask& t) { t.NewAction(taMail); }, "\"Send an email\""},
      {[](TWinTask& t) { t.NewAction(taMessage); }, "\"Display a message\""},
  };
  for (const Case& c : cases) {
    auto task = ProgramTask();
    c.setup(*task);
    QString message;
    // Checked for user "tester". The result is 0 when accepted, or kResultNotSupported with a
    // message quoting the trigger or action. "DOMAIN\Tester" is accepted despite the prefix and
    // case, while "bob" and an empty user are refused.
    const TaskResult result = CheckActivatable(*task, "tester", message);
    SCOPED_TRACE(message.toStdString());
    if (*c.named == 0) {
      EXPECT_EQ(result, 0) << message.toStdString();
    } else {
      EXPECT_EQ(result, kResultNotSupported) << c.named;
      EXPECT_TRUE(message.contains(QString::fromUtf8(c.named))) << message.toStdString();
    }
  }
}

}  // namespace
