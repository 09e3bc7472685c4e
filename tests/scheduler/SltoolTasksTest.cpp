// sltool tasks as scripts use it: output formats, exit statuses, the export read back by
// python3, and the service manager reached through a stand-in systemctl.
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

using namespace sltest;

namespace {

// Runs the sltool binary with "tasks" put in front of the given arguments, so each call reads like
// the command line a script would type. The optional input goes to RunProgram along with them.
RunResult Tasks(const QStringList& arguments, const QByteArray& input = {}) {
  return RunProgram(BinaryPath("sltool"), QStringList{"tasks"} + arguments, input);
}

// Decodes the captured output and error bytes as UTF-8, so they can be searched with contains and
// compared with QString literals.
QString Out(const RunResult& result) { return QString::fromUtf8(result.out); }
QString Err(const RunResult& result) { return QString::fromUtf8(result.err); }

// Task Scheduler XML with two calendar triggers: a fortnightly Monday and Thursday one, and one
// for the last Friday of January and July that repeats every 30 minutes for two hours. It also has
// an exec action whose command and arguments hold spaces and quotes, and a Maintenance deadline.
// The tests below check that each part survives import, list, show, next-run computation and
// export.
const QByteArray kTaskXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Task version="1.3" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo><Author>anna</Author><Description>Weekly backup</Description></RegistrationInfo>
  <Triggers>
    <CalendarTrigger>
      <StartBoundary>2030-01-07T07:45:00</StartBoundary>
      <ScheduleByWeek><WeeksInterval>2</WeeksInterval><DaysOfWeek><Monday/><Thursday/></DaysOfWeek></ScheduleByWeek>
    </CalendarTrigger>
    <CalendarTrigger>
      <StartBoundary>2030-01-01T21:30:00</StartBoundary>
      <Repetition><Interval>PT30M</Interval><Duration>PT2H</Duration></Repetition>
      <ScheduleByMonthDayOfWeek><Weeks><Week>Last</Week></Weeks><DaysOfWeek><Friday/></DaysOfWeek>
        <Months><January/><July/></Months></ScheduleByMonthDayOfWeek>
    </CalendarTrigger>
  </Triggers>
  <Settings>
    <StartWhenAvailable>true</StartWhenAvailable>
    <MultipleInstancesPolicy>Parallel</MultipleInstancesPolicy>
    <ExecutionTimeLimit>PT2H</ExecutionTimeLimit>
    <Maintenance><Deadline>P2D</Deadline></Maintenance>
  </Settings>
  <Actions Context="Author">
    <Exec><Command>"/opt/sl tools/rotaplan"</Command><Arguments>"My Docs" /hide</Arguments>
      <WorkingDirectory>/srv/backup</WorkingDirectory></Exec>
  </Actions>
  <Data>Schedule-My Docs</Data>
</Task>
)";

TEST(SltoolTasks, ImportedTaskListedShownAndExported) {
  const QString file = WriteFile("weekly.xml", kTaskXml);
  // The task is imported under the slash path "Backups/Weekly", but the error text must name it
  // "\Backups\Weekly", so both spellings reach the same task. Exit status 3 means the task was
  // stored but could not be activated.
  const RunResult imported = Tasks({"import", file, "Backups/Weekly"});
  // No service manager runs here: stored, with the reason and the way to run without a session.
  EXPECT_EQ(imported.exitCode, 3) << Err(imported).toStdString();
  EXPECT_TRUE(Err(imported).contains("\\Backups\\Weekly")) << Err(imported).toStdString();
  EXPECT_TRUE(Err(imported).contains("loginctl enable-linger"));

  const RunResult listed = Tasks({"list", "/Backups"});
  EXPECT_EQ(listed.exitCode, 0);
  // One tab-separated line per task: name, state, next run, last run (empty, since the task never
  // ran) and the last result as eight hex digits.
  EXPECT_EQ(Out(listed), "Weekly\tReady\t2030-01-07T07:45:00\t\t0x00041303\n");

  const RunResult shown = Tasks({"show", "\\Backups\\Weekly"});
  EXPECT_EQ(shown.exitCode, 0);
  // Each expected line is searched for on its own, so neither the order of the show output nor any
  // extra lines are checked.
  for (const char* line :
       {"Name: Weekly\n", "Path: \\Backups\\Weekly\n", "State: Ready\n", "Description: Weekly backup\n",
        "Author: anna\n", "Data: Schedule-My Docs\n",
        "Action 1: Start a program: \"/opt/sl tools/rotaplan\" \"My Docs\" /hide (in /srv/backup)\n",
        "Trigger 1: At 07:45 every Monday, Thursday of every 2 weeks, starting 2030-01-07\n",
        "Trigger 2: Runs on the Last Friday, each January, July starting 2030-01-01 - After triggered, repeat every "
        "30 minutes for a duration of 2 hours\n",
        "Next run: 2030-01-07T07:45:00\n", "Last run: \n", "Last result: 0x00041303 The task has not yet run.\n",
        "Activation: systemd user units stowline-task-Backups-Weekly.service, stowline-task-Backups-Weekly.timer\n"})
    EXPECT_TRUE(Out(shown).contains(QString::fromUtf8(line))) << line << "\n" << Out(shown).toStdString();

  // From Sunday 2030-01-20, the fortnightly trigger counts from Monday 2030-01-07, so the weeks of
  // 01-21 qualify (Monday 21st and Thursday 24th). The last Friday of January 2030 is the 25th;
  // its 21:30 start repeats every 30 minutes. The two hours end at 23:30, which is left out,
  // giving four runs, and --count 6 stops the list there.
  const RunResult next = Tasks({"next", "Backups/Weekly", "--from", "2030-01-20T00:00:00", "--count", "6"});
  EXPECT_EQ(next.exitCode, 0);
  // Weeks 0, 2, 4 ... of the fortnightly trigger; the last Friday repeats four times.
  EXPECT_EQ(Out(next),
            "2030-01-21T07:45:00\n2030-01-24T07:45:00\n2030-01-25T21:30:00\n2030-01-25T22:00:00\n"
            "2030-01-25T22:30:00\n2030-01-25T23:00:00\n");

  const QString exported = HomeFolder() + "/exported.xml";
  ASSERT_EQ(Tasks({"export", "Backups/Weekly", exported}).exitCode, 0);
  // A file export must begin with the UTF-16 little-endian byte order mark FF FE and "<?xml" in
  // two-byte characters, unlike the UTF-8 export to standard output below.
  EXPECT_TRUE(ReadFile(exported).startsWith("\xFF\xFE<\0?\0x\0m\0l\0"));
  // Python's ElementTree reads the exported file apart from sltool's own parser and prints the
  // fields as one JSON object. Every findtext path uses the task namespace, so the export must
  // keep that namespace for any value to be found.
  const RunResult read = RunPython(R"(
import json, sys, xml.etree.ElementTree as ET
ns = {"t": "http://schemas.microsoft.com/windows/2004/02/mit/task"}
root = ET.parse(sys.argv[1]).getroot()
triggers = root.findall("t:Triggers/t:CalendarTrigger", ns)
exec_ = root.find("t:Actions/t:Exec", ns)
settings = root.find("t:Settings", ns)
print(json.dumps({
  "starts": [t.findtext("t:StartBoundary", namespaces=ns) for t in triggers],
  "weeks": triggers[0].findtext("t:ScheduleByWeek/t:WeeksInterval", namespaces=ns),
  "days": [d.tag.split("}")[1] for d in triggers[0].find("t:ScheduleByWeek/t:DaysOfWeek", ns)],
  "monthWeeks": [w.text for w in triggers[1].findall("t:ScheduleByMonthDayOfWeek/t:Weeks/t:Week", ns)],
  "months": [m.tag.split("}")[1] for m in triggers[1].find("t:ScheduleByMonthDayOfWeek/t:Months", ns)],
  "interval": triggers[1].findtext("t:Repetition/t:Interval", namespaces=ns),
  "command": exec_.findtext("t:Command", namespaces=ns),
  "arguments": exec_.findtext("t:Arguments", namespaces=ns),
  "workdir": exec_.findtext("t:WorkingDirectory", namespaces=ns),
  "data": root.findtext("t:Data", namespaces=ns),
  "policy": settings.findtext("t:MultipleInstancesPolicy", namespaces=ns),
  "missed": settings.findtext("t:StartWhenAvailable", namespaces=ns),
  "limit": settings.findtext("t:ExecutionTimeLimit", namespaces=ns),
  "unknown": settings.findtext("t:Maintenance/t:Deadline", namespaces=ns),
  "user": root.findtext("t:Principals/t:Principal/t:UserId", namespaces=ns),
}, sort_keys=True))
)",
                                   {exported});
  ASSERT_EQ(read.exitCode, 0) << read.err.constData();
  const QJsonObject values = QJsonDocument::fromJson(read.out).object();
  EXPECT_EQ(values["starts"].toVariant().toStringList(), QStringList({"2030-01-07T07:45:00", "2030-01-01T21:30:00"}));
  EXPECT_EQ(values["weeks"].toString(), "2");
  EXPECT_EQ(values["days"].toVariant().toStringList(), QStringList({"Monday", "Thursday"}));
  EXPECT_EQ(values["monthWeeks"].toVariant().toStringList(), QStringList({"Last"}));
  EXPECT_EQ(values["months"].toVariant().toStringList(), QStringList({"January", "July"}));
  EXPECT_EQ(values["interval"].toString(), "PT30M");
  EXPECT_EQ(values["command"].toString(), "\"/opt/sl tools/rotaplan\"");
  EXPECT_EQ(values["arguments"].toString(), "\"My Docs\" /hide");
  EXPECT_EQ(values["workdir"].toString(), "/srv/backup");
  EXPECT_EQ(values["data"].toString(), "Schedule-My Docs");
  EXPECT_EQ(values["policy"].toString(), "Parallel");
  EXPECT_EQ(values["missed"].toString(), "true");
  EXPECT_EQ(values["limit"].toString(), "PT2H");
  EXPECT_EQ(values["unknown"].toString(), "P2D");
  // The imported XML has no Principals element, so a UserId here must have been added by import or
  // export.
  EXPECT_FALSE(values["user"].toString().isEmpty()) << "the task runs as the user who imported it";

  // Without a file the export goes to standard output, as UTF-8.
  const RunResult printed = Tasks({"export", "Backups/Weekly"});
  EXPECT_EQ(printed.exitCode, 0);
  // The standard output export starts straight with the UTF-8 declaration, with no byte order mark
  // in front.
  EXPECT_TRUE(printed.out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Task"));

  const RunResult units = Tasks({"units", "Backups/Weekly"});
  EXPECT_EQ(units.exitCode, 0);
  // units prints the unit file paths one per line. Exactly two are expected, and both must exist
  // on disk.
  const QStringList paths = Out(units).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(paths.size(), 2);
  for (const QString& path : paths) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  // The second unit must carry Persistent=true, the systemd timer setting that matches
  // StartWhenAvailable true in the source XML.
  EXPECT_TRUE(ReadFile(paths[1]).contains("Persistent=true"));
}

TEST(SltoolTasks, ExitStatuses) {
  const QString file = WriteFile("t.xml", kTaskXml);
  // Without a name the task is named after the file, "t" from t.xml. Status 3 again, because no
  // service manager answers.
  ASSERT_EQ(Tasks({"import", file}).exitCode, 3);
  // The stored copy is kept byte for byte, so the duplicate-name case can show that a refused
  // import leaves it untouched.
  const QString stored = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Stowline6/tasks/t.xml";
  const QByteArray before = ReadFile(stored);
  ASSERT_FALSE(before.isEmpty());
  // other.xml differs from the stored task only in its description, which makes the later
  // --replace visible through show.
  WriteFile("other.xml", QByteArray(kTaskXml).replace("Weekly backup", "Other"));
  struct Case {
    QStringList arguments;
    int status;
    const char* error;  // part of standard error
  };
  // The cases run in order over one shared store. Status 1 marks a failed request, 2 a usage
  // error, and 3 a change that was stored without reaching the service manager. Order matters: "T"
  // collides with the existing "t", so names match regardless of case. run fails only because
  // disable came first. The first delete succeeds with 3, and the second then finds nothing.
  const Case cases[] = {
      {{"import", HomeFolder() + "/other.xml", "T"}, 1, "\\T: The task \"\\t\" already exists."},
      {{"import", HomeFolder() + "/missing.xml", "X"}, 1, "cannot read"},
      {{"import", WriteFile("bad.xml", "<Task><Triggers>")}, 1, "The task XML is malformed."},
      {{"import", WriteFile("boot.xml",
                            "<Task><Triggers><BootTrigger/></Triggers><Actions><Exec><Command>/bin/true"
                            "</Command></Exec></Actions></Task>")},
       1,
       "\"At startup\" cannot be carried out"},
      {{"show", "Missing"}, 1, "\\Missing: no such task"},
      {{"list", "NoFolder"}, 1, "\\NoFolder: no such folder"},
      {{"next", "t", "--from", "2030-01-01 00:00"}, 2, "yyyy-MM-ddTHH:mm:ss"},
      {{"next", "t", "--count", "0"}, 2, "--count"},
      {{"list", "--all"}, 2, "usage: sltool tasks"},
      {{"frobnicate"}, 2, "usage: sltool tasks"},
      {{"stop", "t"}, 1, "the task is not running"},
      {{"host", "Missing"}, 1, "\\Missing"},
      {{"disable", "t"}, 3, "no service manager was reached"},
      {{"run", "t"}, 1, "the task is disabled"},
      {{"enable", "t"}, 3, "loginctl enable-linger"},
      {{"delete", "t"}, 3, ""},
      {{"delete", "t"}, 1, "no such task"},
  };
  for (const Case& c : cases) {
    const RunResult result = Tasks(c.arguments);
    EXPECT_EQ(result.exitCode, c.status) << c.arguments.join(' ').toStdString() << "\n" << result.err.constData();
    EXPECT_TRUE(Err(result).contains(QString::fromUtf8(c.error))) << c.arguments.join(' ').toStdString() << "\n"
                                                                  << result.err.constData();
    // Only the duplicate-name import compares the stored file with its earlier bytes.
    if (c.arguments.first() == "import" && c.status == 1 && c.arguments.value(2) == "T") {
      EXPECT_EQ(ReadFile(stored), before) << "an existing task stays as it was";
    }
  }
  // After the successful delete, the stored XML is gone as well.
  EXPECT_FALSE(QFileInfo::exists(stored));
  EXPECT_FALSE(QFileInfo::exists(HomeFolder() + "/.local/share/Stowline6/tasks/boot.xml"));
  // --replace lets the import under "T" overwrite the existing "t". show "t" then reports the new
  // description.
  ASSERT_EQ(Tasks({"import", HomeFolder() + "/other.xml", "T", "--replace"}).exitCode, 3);
  EXPECT_TRUE(Out(Tasks({"show", "t"})).contains("Description: Other\n"));
}

TEST(SltoolTasks, AServiceManagerTakesTheUnits) {
  // A stand-in systemctl that answers like a running user manager and notes each call.
  const QString calls = HomeFolder() + "/calls";
  // The script appends all its arguments as one line to the calls file. It exits with echo's
  // status, so each systemctl call looks successful to sltool.
  const QString systemctl = WriteFile("systemctl", "#!/bin/sh\necho \"$*\" >> \"" + calls.toUtf8() + "\"\n");
  QFile::setPermissions(systemctl, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // STOWLINE_SYSTEMCTL makes sltool call this script instead of systemctl.
  ScopedEnv stand("STOWLINE_SYSTEMCTL", systemctl.toUtf8());
  const QString file = WriteFile("weekly.xml", kTaskXml);
  const RunResult imported = Tasks({"import", file, "Weekly"});
  // With systemctl answering, import returns 0 instead of the 3 seen when no manager is reached.
  EXPECT_EQ(imported.exitCode, 0) << imported.err.constData();
  // The fortnightly trigger has an exact next run, which the watcher re-arms after logon.
  EXPECT_EQ(QString::fromUtf8(ReadFile(calls)),
            "--user daemon-reload\n--user restart stowline-task-Weekly.timer\n--user restart stowline-tasks.service\n");
  // The calls file is removed between commands, so each check sees only the calls of one command.
  QFile::remove(calls);
  EXPECT_EQ(Tasks({"run", "Weekly"}).exitCode, 0);
  EXPECT_EQ(ReadFile(calls), "--user start stowline-task-Weekly.service\n");
  QFile::remove(calls);
  EXPECT_EQ(Tasks({"disable", "Weekly"}).exitCode, 0);
  EXPECT_EQ(ReadFile(calls), "--user stop stowline-task-Weekly.timer\n--user daemon-reload\n");
  // A disabled task is listed with an empty next run.
  EXPECT_EQ(Out(Tasks({"list"})), "Weekly\tDisabled\t\t\t0x00041303\n");
}

}  // namespace
