// The wizard's rules without a window: the action table, reading and building the
// arguments, the schedule written into triggers and read back, defaults, the task-name rule
// and what a refused registration returns.
#include "scheduler/TaskNames.h"
#include "scheduler/TaskSchedApi.h"
#include "scheduler/TaskWizard.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"
#include "support/FakeClock.h"
#include "support/FakeSystemInfo.h"
#include "support/FakeTaskActivation.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sl;

namespace {

// Now is fixed to a time with 42 seconds, so the loaded start in WizardLoad shows the seconds
// being dropped (10:17).
const QDateTime kNow(QDate(2030, 1, 3), QTime(10, 17, 42));

// For each action, the table gives a tag, a job extension, a task name, a data string, a display
// text and a task label. It also says whether the action runs the engine and whether it shows the
// program page.
TEST(SlActionTable, TagsExtensionsNamesAndTexts) {
  struct Case {
    TSlAction action;
    const char *tag, *extension, *task, *name, *data, *text, *label;
    bool engine, page;
  };
  // The backup task name comes from the first listed job, without folder or extension, so
  // "/jobs/Daily.buj,Other.buj" gives "Backup-Daily". Engine actions store only their tag as data,
  // while schedule, starter and the mail action store the full task name. The mail action shares
  // ".buj" but is not an engine action.
  const Case cases[] = {
      {paBackup, "Backup", ".buj", "/jobs/Daily.buj,Other.buj", "Backup-Daily", "Backup", "Backup",
       "Tasks (Backup):", true, true},
      {paRestore, "Restore", ".rsj", "Old files.rsj", "Restore-Old files", "Restore", "Restore",
       "Tasks (Restore):", true, true},
      {paCleanup, "Cleanup", ".cuj", "c.cuj", "Cleanup-c", "Cleanup", "Cleanup", "Tasks (Cleanup):", true, true},
      {paSchedule, "Schedule", "", "My Docs", "Schedule-My Docs", "Schedule-My Docs", "Alternating schedule",
       "Name of alternating schedule:", false, true},
      {paVerify, "Verify", ".vfj", "v.vfj", "Verify-v", "Verify", "Verify", "Tasks (Verify):", true, true},
      {paStarter, "Starter", "", "Night", "Starter-Night", "Starter-Night", "Start backups", "", false, false},
      {paMailcove, "Mailcove", ".buj", "Default", "Mailcove-Default", "Mailcove-Default", "Thunderbird mail backup",
       "Thunderbird mail profile:", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(SlActionTag(c.action), c.tag);
    EXPECT_EQ(SlActionExtension(c.action), c.extension);
    EXPECT_EQ(SlActionTaskName(c.action, c.task), c.name);
    EXPECT_EQ(SlActionData(c.action, c.task), c.data);
    EXPECT_EQ(SlActionText(c.action), c.text);
    EXPECT_EQ(SlActionTaskLabel(c.action), c.label);
    EXPECT_EQ(IsEngineAction(c.action), c.engine);
    EXPECT_EQ(ShowsProgramPage(c.action), c.page);
  }
  EXPECT_EQ(SlActionProgramName(paSchedule), "Rotaplan");
  EXPECT_EQ(SlActionProgramName(paMailcove), "Mailcove");
  EXPECT_EQ(SlActionProgramName(paStarter), "Hopstart");
  EXPECT_EQ(SlActionProgramName(paRestore), "Stowline");
}

TEST(WizardArguments, StoredArgumentsSelectTheirControls) {
  TWizardOptions o;
  TSlAction action = paBackup;
  // The job folder prefix is removed from "/jobs/A.buj". "/end:poweroff" reads as eeShutdown, and
  // the unknown "/x:1" is kept as a user option.
  ParseArguments("/jobs/A.buj /prompt:delay /wait:10 /end:poweroff /x:1", "/jobs/", o, action);
  EXPECT_EQ(o.Tasks, "A.buj");
  EXPECT_EQ(o.Prompt, peDelay);
  EXPECT_EQ(o.Wait, 10);
  EXPECT_EQ(o.EndAction, eeShutdown);
  EXPECT_EQ(o.UserOptions, "/x:1");
  EXPECT_EQ(action, paBackup);

  // Each case parses into default options, with the action starting as paBackup. The result is
  // compared with defaults changed only by the expect lambda.
  struct Case {
    const char* arguments;
    std::function<void(TWizardOptions&)> expect;  // changes from the defaults
    TSlAction action = paBackup;
  };
  // Some traced cases: a quoted job loses its quotes and the folder prefix, while a job in another
  // folder keeps its full path. "/wait" with no value stays a user option, and a non-numeric wait
  // gives 5. An unknown end value is ignored, so "/suspend:standby" decides. "/force
  // /startapp:scheduler /sched:x" leaves everything at its defaults. The switches "/clean",
  // "/restore", "/verify" and "/mode" choose the action.
  const Case cases[] = {
      {"\"/jobs/My Daily.buj\" /other/B.buj", [](TWizardOptions& e) { e.Tasks = "My Daily.buj,/other/B.buj"; }},
      {"/prompt:wait", [](TWizardOptions& e) { e.Prompt = peWait; }},
      {"/prompt:error /wait", [](TWizardOptions& e) { e.Prompt = peError, e.UserOptions = "/wait"; }},
      {"/prompt:quiet", [](TWizardOptions& e) { e.Prompt = peQuiet; }},
      {"/prompt:silent", [](TWizardOptions& e) { e.Prompt = peSilent; }},
      {"/quiet", [](TWizardOptions& e) { e.Prompt = peQuiet; }},
      {"/wait:x", [](TWizardOptions& e) { e.Wait = 5; }},
      {"/speed:slow", [](TWizardOptions& e) { e.Priority = prLow; }},
      {"/speed:fast", [](TWizardOptions& e) { e.Priority = prHigh; }},
      {"/ini:/etc/sl.ini /logmode:2", [](TWizardOptions& e) { e.IniFile = "/etc/sl.ini", e.LogMode = 2; }},
      {"/suspend:hibernate /erractions:9", [](TWizardOptions& e) { e.EndAction = eeHibernate, e.ActErr = 9; }},
      {"/end:logoff /parallel", [](TWizardOptions& e) { e.EndAction = eeLogoff, e.Parallel = true; }},
      {"/end:restart", [](TWizardOptions& e) { e.EndAction = eeRestart; }},
      {"/end:nonsense /suspend:standby", [](TWizardOptions& e) { e.EndAction = eeStandby; }},
      {"/force /startapp:scheduler /sched:x", [](TWizardOptions&) {}, paBackup},
      {"/clean", [](TWizardOptions&) {}, paCleanup},
      {"/restore", [](TWizardOptions&) {}, paRestore},
      {"/verify", [](TWizardOptions&) {}, paVerify},
      {"/mode", [](TWizardOptions&) {}, paSchedule},
      // A user-defined value with a blank stays one parameter.
      {"/delay:5 \"/label:two words\"", [](TWizardOptions& e) { e.UserOptions = "/delay:5 \"/label:two words\""; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    TWizardOptions parsed, expected;
    TSlAction parsedAction = paBackup;
    ParseArguments(c.arguments, "/jobs/", parsed, parsedAction);
    c.expect(expected);
    // Tasks and user options are streamed with the failure, because they are the fields most
    // likely to differ.
    EXPECT_EQ(parsed, expected) << parsed.Tasks.toStdString() << " | " << parsed.UserOptions.toStdString();
    EXPECT_EQ(parsedAction, c.action);
  }
  // "force" names the backup, except for the mail tool's own tasks.
  TWizardOptions mail;
  TSlAction mailAction = paMailcove;
  // "/force" does not switch the mail action to backup.
  ParseArguments("Default /force", "", mail, mailAction);
  EXPECT_EQ(mailAction, paMailcove);
}

// Options are built in a fixed order: the action's head, then hide, parallel, prompt, wait, error
// actions, speed, ini, log mode and end action. An ini path with a blank is quoted as a whole,
// including "/ini:".
TEST(WizardArguments, OptionsAreBuiltInTheirOrderPerAction) {
  TWizardOptions all;
  all.Hide = all.Parallel = true;
  all.Prompt = peError;
  all.Wait = 7;
  all.ActErr = 12;
  all.Priority = prLow;
  all.IniFile = "/home/a/my sl.ini";
  all.LogMode = 3;
  all.EndAction = eeRestart;
  const QString tail =
      " /hide /parallel /prompt:error /wait:7 /erractions:12 /speed:slow \"/ini:/home/a/my sl.ini\" /logmode:3 "
      "/end:restart";
  struct Case {
    TSlAction action;
    const char* head;
  };
  // Backup and mail share the force-and-startapp head, and the other engine actions get their own
  // switch. Schedule and starter get only a blank, which makes the double blank before "/hide".
  const Case cases[] = {{paBackup, " /force /startapp:scheduler"},
                        {paMailcove, " /force /startapp:scheduler"},
                        {paRestore, " /restore"},
                        {paCleanup, " /clean"},
                        {paVerify, " /verify"},
                        {paSchedule, " "},
                        {paStarter, " "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(SlActionTag(c.action).toStdString());
    EXPECT_EQ(BuildOptions(all, c.action, true), c.head + tail);
  }
  // The page shows them without "ini" and without the leading blank.
  EXPECT_EQ(DisplayedOptions(all, paSchedule),
            "/hide /parallel /prompt:error /wait:7 /erractions:12 /speed:slow /logmode:3 /end:restart");
  // The defaults: splash hidden, closing after 3 seconds; no wait for the other prompts.
  TWizardOptions defaults;
  // The defaults give hide, prompt delay and wait 3. Wait is written with the delay and error
  // prompts but not with the quiet, wait or silent prompts below, even though its value is still
  // 3.
  EXPECT_EQ(BuildOptions(defaults, paRestore, true), " /restore /hide /prompt:delay /wait:3");
  defaults.Prompt = peQuiet;
  defaults.Priority = prHigh;
  defaults.EndAction = eeStandby;
  // Standby and hibernate are written as "/suspend:". Logoff and shutdown are written as "/end:",
  // and shutdown as "shutdown", even though "poweroff" also reads as eeShutdown. prHigh is written
  // as "/speed:fast".
  EXPECT_EQ(BuildOptions(defaults, paVerify, false), " /verify /hide /prompt:quiet /speed:fast /suspend:standby");
  defaults.EndAction = eeHibernate;
  defaults.Prompt = peWait;
  EXPECT_EQ(BuildOptions(defaults, paCleanup, false), " /clean /hide /prompt:wait /speed:fast /suspend:hibernate");
  defaults.EndAction = eeLogoff;
  defaults.Prompt = peSilent;
  EXPECT_EQ(BuildOptions(defaults, paCleanup, false), " /clean /hide /prompt:silent /speed:fast /end:logoff");
  defaults.EndAction = eeShutdown;
  EXPECT_EQ(BuildOptions(defaults, paCleanup, false), " /clean /hide /prompt:silent /speed:fast /end:shutdown");
}

TEST(WizardArguments, BuiltOptionsReadBackToTheSameControls) {
  TWizardOptions o;
  o.Tasks = "A.buj,Two words.buj";
  o.Hide = true;
  o.Parallel = true;
  o.Prompt = peError;
  o.Wait = 12;
  o.ActErr = 3;
  o.Priority = prHigh;
  o.IniFile = "/my path/sl.ini";
  o.LogMode = 1;
  o.EndAction = eeHibernate;
  o.UserOptions = "/x:1 \"/y:a b\"";
  // Each job gets the folder prefix and is quoted if it contains a blank. Two blanks follow,
  // because the built options begin with one. User options come last, unchanged.
  const QString saved = SavedArguments(paBackup, "/jobs/", o);
  EXPECT_EQ(saved,
            "/jobs/A.buj \"/jobs/Two words.buj\"  /force /startapp:scheduler /hide /parallel /prompt:error /wait:12 "
            "/erractions:3 /speed:fast \"/ini:/my path/sl.ini\" /logmode:1 /suspend:hibernate /x:1 \"/y:a b\"");
  TWizardOptions read;
  TSlAction action = paRestore;
  // Starting from paRestore shows that the action, too, is recovered from the saved text.
  ParseArguments(saved, "/jobs/", read, action);
  EXPECT_EQ(read, o);
  EXPECT_EQ(action, paBackup);
}

TEST(WizardArguments, NewTasksAndSavedSchedulesQuoteNamesWithBlanks) {
  // A new schedule task: the name in double quotes, a blank and the caller's options.
  EXPECT_EQ(PreparedArguments(paSchedule, "/jobs/", "My Docs", " /hide /logmode:1"), "\"My Docs\"  /hide /logmode:1");
  // The mail and starter actions pass the caller's text through unchanged, and that text already
  // includes the task.
  EXPECT_EQ(PreparedArguments(paMailcove, "/jobs/", "Default", "Default /prompt:quiet"), "Default /prompt:quiet");
  EXPECT_EQ(PreparedArguments(paStarter, "/jobs/", "Night", "Night /force"), "Night /force");
  // Backup splits the list on commas and trims blanks. Relative names get the folder prefix, while
  // "/abs/C" stays as given and "My B.buj" is quoted.
  EXPECT_EQ(PreparedArguments(paBackup, "/jobs/", "A.buj, My B.buj,/abs/C,D.buj", "/o"),
            "/jobs/A.buj \"/jobs/My B.buj\" /abs/C /jobs/D.buj /o");
  // The other engine actions take the task as one name.
  EXPECT_EQ(PreparedArguments(paRestore, "/jobs/", "x,y.rsj", "/o"), "\"/jobs/x,y.rsj\" /o");

  // Saving writes the schedule name quoted, so that it stays one schedule.
  TWizardOptions o;
  o.Tasks = "My Docs";
  o.LogMode = 1;
  // A schedule name with a blank is saved quoted, so it reads back as one name.
  EXPECT_EQ(SavedArguments(paSchedule, "/jobs/", o), "\"My Docs\"  /hide /prompt:delay /wait:3 /logmode:1");
  o.Tasks = "Docs,Other";
  // With a comma list, only the first name, "Docs", is saved, and it is unquoted since it has no
  // blank.
  EXPECT_EQ(SavedArguments(paSchedule, "/jobs/", o), "Docs  /hide /prompt:delay /wait:3 /logmode:1");
}

TEST(WizardArguments, TasksMustBeGivenAndExist) {
  const QString jobs = sltest::MakeFolder("jobs") + "/";
  sltest::WriteFile("jobs/A.buj", "x");
  sltest::WriteFile("jobs/R.rsj", "x");
  // A list of only commas and blanks counts as no task. An empty schedule name is refused the same
  // way.
  EXPECT_EQ(CheckTasks(paBackup, jobs, " , "), "No tasks specified!");
  EXPECT_EQ(CheckTasks(paSchedule, jobs, ""), "No tasks specified!");
  // A name without an extension gets the action's extension, so "A" is checked as "A.buj". An
  // empty string means the check passed.
  EXPECT_EQ(CheckTasks(paBackup, jobs, "A.buj,A"), "");
  EXPECT_EQ(CheckTasks(paRestore, jobs, "R"), "");
  // The message gives the full path of the first missing file with the extension added. For
  // restore, "A" is looked up as "A.rsj".
  EXPECT_EQ(CheckTasks(paBackup, jobs, "A,B"), "File not found:\n" + jobs + "B.buj");
  EXPECT_EQ(CheckTasks(paRestore, jobs, "A"), "File not found:\n" + jobs + "A.rsj");
  // A schedule name is not a file and is not checked on disk.
  EXPECT_EQ(CheckTasks(paSchedule, jobs, "Not a file"), "");
}

TEST(TaskNames, ControlCharactersAndTheNineCharactersAreRefused) {
  EXPECT_EQ(InvalidNameCharsText(), "* ? < > : \" / \\ |");
  // A tab is refused as a control character, on top of the nine listed characters.
  for (const char* name : {"a*b", "a?", "<x", "x>", "Backup: daily", "say \"hi\"", "a/b", "a\\b", "a|b", "tab\there"})
    EXPECT_TRUE(HasInvalidNameChars(QString::fromUtf8(name))) << name;
  // Blanks, parentheses, non-ASCII letters and an empty name are all accepted.
  for (const char* name : {"Backup-Daily", "My Docs", "Schedule-Größe (2)", ""})
    EXPECT_FALSE(HasInvalidNameChars(QString::fromUtf8(name))) << name;
  EXPECT_EQ(InvalidNameMessage("a:b"), "\"a:b\" contains invalid characters (* ? < > : \" / \\ |)!");
}

TEST(WizardSchedule, WeekdaysAreMondayFirstOnThePageAndSundayFirstInTriggers) {
  const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0x01, 0x02}, {0x40, 0x01}, {0x09, 0x12},
                                                           {0x1F, 0x3E}, {0x7F, 0x7F}, {0x60, 0x41}};
  // The page puts Monday first (bit 0) and triggers put Sunday first. So 0x01 becomes 0x02, 0x40
  // (page Sunday) becomes 0x01, 0x60 (Saturday and Sunday) becomes 0x41, and all seven stay 0x7F.
  // Both directions are checked.
  for (const auto& [monday, sunday] : cases) {
    EXPECT_EQ(SundayFirstDays(monday), sunday) << monday;
    EXPECT_EQ(MondayFirstDays(sunday), monday) << sunday;
  }
  // An empty mask becomes Monday (1), and a non-empty mask is kept.
  EXPECT_EQ(KeepOneTicked(0), 1u);
  EXPECT_EQ(KeepOneTicked(0x20), 0x20u);
}

TEST(WizardSchedule, ResetGivesTheDefaultsOfANewSchedule) {
  TTaskWizard wizard;
  wizard.Options.ActErr = 5;
  wizard.Account.LoggedOnUser = false;
  wizard.Account.Password = "pw";
  wizard.Account.Highest = true;
  wizard.Schedule.Cycle = ceMonthly;
  // The reset also touches options and account. Error actions return to 0, the account returns to
  // the logged-on user without a password, and the highest run level is cleared.
  wizard.ResetSchedule(kNow);
  const TWizardSchedule& s = wizard.Schedule;
  EXPECT_EQ(s.Start, kNow);
  EXPECT_TRUE(s.Enabled);
  EXPECT_TRUE(s.EveryDay);
  EXPECT_EQ(s.DaysInterval, 2);
  EXPECT_EQ(s.WeeksInterval, 1);
  EXPECT_EQ(s.WeekDays, 1u);  // Monday only
  EXPECT_FALSE(s.ByWeekday);
  EXPECT_EQ(s.Months, 0xFFFu);
  EXPECT_FALSE(s.UseRandomDelay);
  EXPECT_EQ(s.RandomDelay, 30);
  EXPECT_TRUE(s.Activate);
  EXPECT_FALSE(s.UseDelay);
  EXPECT_EQ(s.Delay, 30);
  EXPECT_EQ(s.Query, kResumeEventQuery);
  TAdvancedSettings adv;
  adv.EndDate = kNow;
  // The advanced settings keep their defaults, except that the end date is set to the given now.
  EXPECT_EQ(s.AdvSet, adv);
  EXPECT_EQ(wizard.Options.ActErr, 0);
  EXPECT_TRUE(wizard.Account.LoggedOnUser);
  EXPECT_FALSE(wizard.Account.Highest);
  EXPECT_EQ(wizard.Account.Password, "");
}

// A connected service with fakes, and the wizard for a new task as Execute prepares one.
struct Fixture {
  // The clock is at kNow, so new definitions and Load see the same "now" that the tests pass.
  sltest::FakeClock clock{kNow};
  sltest::FakeSystemInfo system;
  sltest::FakeTaskActivation activation;
  std::unique_ptr<TWinTaskScheduler> scheduler;
  TTaskWizard wizard;

  Fixture() {
    // Save derives the program's path from this executable path, and one test moves it.
    system.executablePath = "/opt/sl/rotaplan";
    EXPECT_EQ(ConnectTaskScheduler(scheduler), 0);
  }
  // Prepares a task the way a new one is made: token logon for "host\\tester", one program action,
  // and arguments prepared for the action. It is then loaded at trigger 0. The task has no trigger
  // yet, so the wizard starts with trigger index -1.
  std::unique_ptr<TWinTask> NewTask(TSlAction action, const QString& task, const QString& options) {
    wizard.SetAction(action, "/jobs");
    auto definition = scheduler->NewTask();
    definition->SetUserId("host\\tester");
    definition->SetLogonType(ltToken);
    TWinTaskAction* program = definition->NewAction(taExec);
    program->SetApplicationPath("/opt/sl/rotaplan");
    program->SetArguments(PreparedArguments(action, wizard.Path, task, options));
    wizard.SetDefaults(kNow);
    QString message;
    EXPECT_TRUE(wizard.Load(*definition, 0, kNow, message));
    return definition;
  }
  // Save reports, through the out parameter, the index of the trigger it wrote. The reference
  // returned points into the task, so it is valid only while the task's triggers stay unchanged.
  TWinTaskTrigger& Saved(TWinTask& task, const QString& taskArgument = "My Docs") {
    int trigger = -1;
    QString message;
    EXPECT_TRUE(wizard.Save(task, taskArgument, system.executablePath, trigger, message));
    return *task.GetTrigger(trigger);
  }
};

TEST(WizardSave, ANewScheduleTaskForMyDocs) {
  Fixture f;
  auto task = f.NewTask(paSchedule, "My Docs", " /hide /logmode:1");
  EXPECT_EQ(f.wizard.Options.Tasks, "My Docs");
  EXPECT_EQ(f.wizard.Options.LogMode, 1);
  EXPECT_EQ(f.wizard.TriggerIndex, -1);
  // The displayed options now include the default prompt and wait as well as the log mode from the
  // arguments.
  EXPECT_EQ(f.wizard.DisplayedOptions(), "/hide /prompt:delay /wait:3 /logmode:1");
  f.wizard.Account.Description = "This task was created by Stowline";
  f.Saved(*task);
  EXPECT_EQ(task->UserData(), "Schedule-My Docs");
  // The arguments are rebuilt from the wizard's options: the quoted schedule name, two blanks,
  // then the options.
  EXPECT_EQ(task->GetAction(0)->Arguments(), "\"My Docs\"  /hide /prompt:delay /wait:3 /logmode:1");
  EXPECT_EQ(task->LogonType(), ltToken);
  // Registration with an empty password works for a token logon and returns the task's index in
  // the folder. The folder's error message is printed on failure.
  const int index = f.scheduler->TaskFolder()->RegisterTask(SlActionTaskName(paSchedule, "My Docs"), *task,
                                                            f.wizard.Account.UserName, "");
  ASSERT_GE(index, 0) << f.scheduler->TaskFolder()->ErrorMessage().toStdString();
  EXPECT_EQ(f.scheduler->TaskFolder()->GetTask(index)->TaskName(), "Schedule-My Docs");
}

TEST(WizardSave, EachCycleWritesItsTriggerTypeAndValues) {
  struct Case {
    const char* name;
    std::function<void(TWizardSchedule&)> setup;
    TWinTaskTriggerType type;
    std::function<void(const TWinTaskTrigger&)> check;
  };
  const QDateTime start(QDate(2030, 1, 7), QTime(7, 45));
  // Traced cases: page weekdays 0x09 (Monday and Thursday) are saved Sunday-first as 0x12, and an
  // empty weekday mask is saved as Monday, 0x02. With neither days nor months, the monthly trigger
  // gets day 1 and January. "By weekday" with no choices gives the first week and Monday. A logon
  // that is not activated has no start and names the task's user. A wake-up is saved as an event
  // trigger with the resume query and no delay.
  const Case cases[] = {
      {"every day", [](TWizardSchedule&) {}, ttDaily, [](const TWinTaskTrigger& t) { EXPECT_EQ(t.DaysInterval(), 1); }},
      {"every 3 days", [](TWizardSchedule& s) { s.EveryDay = false, s.DaysInterval = 3; }, ttDaily,
       [](const TWinTaskTrigger& t) { EXPECT_EQ(t.DaysInterval(), 3); }},
      {"weekly Monday and Thursday",
       [](TWizardSchedule& s) { s.Cycle = ceWeekly, s.WeeksInterval = 2, s.WeekDays = 0x09; }, ttWeekly,
       [](const TWinTaskTrigger& t) {
         EXPECT_EQ(t.WeeksInterval(), 2);
         EXPECT_EQ(t.DaysOfWeek(), 0x12u);
       }},
      {"weekly without a day", [](TWizardSchedule& s) { s.Cycle = ceWeekly, s.WeekDays = 0; }, ttWeekly,
       [](const TWinTaskTrigger& t) { EXPECT_EQ(t.DaysOfWeek(), 0x02u); }},
      {"monthly days", [](TWizardSchedule& s) { s.Cycle = ceMonthly, s.MonthDays = 0x80000001u, s.Months = 0x41; },
       ttMonthly,
       [](const TWinTaskTrigger& t) {
         EXPECT_EQ(t.DaysOfMonth(), 0x80000001u);
         EXPECT_TRUE(t.RunOnLastDayOfMonth());
         EXPECT_EQ(t.MonthsOfYear(), 0x41u);
       }},
      {"monthly without days or months", [](TWizardSchedule& s) { s.Cycle = ceMonthly, s.Months = 0; }, ttMonthly,
       [](const TWinTaskTrigger& t) {
         EXPECT_EQ(t.DaysOfMonth(), 1u);
         EXPECT_EQ(t.MonthsOfYear(), 1u);
       }},
      {"last Friday of January and July",
       [](TWizardSchedule& s) {
         s.Cycle = ceMonthly, s.ByWeekday = true, s.MonthWeeks = 0x10, s.MonthWeekDays = 0x10, s.Months = 0x41;
       },
       ttMonthlyDow,
       [](const TWinTaskTrigger& t) {
         EXPECT_EQ(t.WeeksOfMonth(), 0x10u);
         EXPECT_EQ(t.DaysOfWeek(), 0x20u);
         EXPECT_EQ(t.MonthsOfYear(), 0x41u);
       }},
      {"by weekday without choices", [](TWizardSchedule& s) { s.Cycle = ceMonthly, s.ByWeekday = true; }, ttMonthlyDow,
       [](const TWinTaskTrigger& t) {
         EXPECT_EQ(t.WeeksOfMonth(), 1u);
         EXPECT_EQ(t.DaysOfWeek(), 0x02u);
       }},
      {"one time with random delay",
       [](TWizardSchedule& s) { s.Cycle = ceOnce, s.UseRandomDelay = true, s.RandomDelay = 600; }, ttTime,
       [](const TWinTaskTrigger& t) { EXPECT_EQ(t.RandomDelay(), 600); }},
      {"one time without", [](TWizardSchedule& s) { s.Cycle = ceOnce; }, ttTime,
       [](const TWinTaskTrigger& t) { EXPECT_EQ(t.RandomDelay(), 0); }},
      {"logon, not activated",
       [](TWizardSchedule& s) { s.Cycle = ceLogon, s.Activate = false, s.UseDelay = true, s.Delay = 90; }, ttLogon,
       [](const TWinTaskTrigger& t) {
         EXPECT_FALSE(t.StartTime().isValid());
         EXPECT_EQ(t.Delay(), 90);
         EXPECT_EQ(t.LogonUserId(), "host\\tester");
       }},
      {"wake-up", [](TWizardSchedule& s) { s.Cycle = ceWakeUp; }, ttEvent,
       [&](const TWinTaskTrigger& t) {
         EXPECT_EQ(t.StartTime(), start);
         EXPECT_EQ(t.Delay(), 0);
         EXPECT_EQ(t.Subscription(), kResumeEventQuery);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    auto task = f.NewTask(paSchedule, "My Docs", "");
    // The extra 20 seconds must be dropped, because the saved start is compared with the whole
    // minute.
    f.wizard.Schedule.Start = start.addSecs(20);  // rounded to the minute
    c.setup(f.wizard.Schedule);
    const TWinTaskTrigger& trigger = f.Saved(*task);
    EXPECT_EQ(trigger.TriggerType(), c.type);
    // A logon trigger that is not activated has no start, so only the other types are checked for
    // one.
    if (c.type != ttLogon) {
      EXPECT_EQ(trigger.StartTime(), start);
    }
    EXPECT_TRUE(trigger.Enabled());
    c.check(trigger);
    // Read back, the page shows what was saved.
    TTaskWizard reread;
    reread.SetAction(paSchedule, "/jobs");
    reread.SetDefaults(kNow);
    QString message;
    ASSERT_TRUE(reread.Load(*task, 0, kNow, message)) << message.toStdString();
    EXPECT_EQ(CycleTriggerType(reread.Schedule), c.type);
    EXPECT_EQ(reread.TriggerIndex, 0);
    EXPECT_EQ(reread.Schedule.Cycle, f.wizard.Schedule.Cycle);
  }
}

TEST(WizardSave, ExpiryRepetitionAndLimit) {
  Fixture f;
  auto task = f.NewTask(paSchedule, "My Docs", "");
  const QDateTime start(QDate(2030, 2, 1), QTime(21, 30));
  TWizardSchedule& s = f.wizard.Schedule;
  s.Start = start;
  s.AdvSet.UseEndDate = true;
  s.AdvSet.EndDate = QDateTime(QDate(2030, 6, 30), QTime(23, 59));
  s.AdvSet.RepeatTask = true;
  s.AdvSet.MinutesInterval = 30;
  s.AdvSet.MinutesDuration = 120;
  s.AdvSet.StopEndDuration = true;
  s.AdvSet.UseLimit = true;
  s.AdvSet.MinutesLimit = 120;
  TWinTaskTrigger& t = f.Saved(*task);
  EXPECT_EQ(t.EndTime(), s.AdvSet.EndDate);
  // Minutes are stored as seconds: 30 becomes 1800 and 120 becomes 7200, for both the duration and
  // the limit.
  EXPECT_EQ(t.Interval(), 1800);
  EXPECT_EQ(t.Duration(), 7200);
  EXPECT_TRUE(t.StopAtDurationEnd());
  EXPECT_EQ(t.ExecutionTimeLimit(), 7200);

  // An expiry not after the start becomes the start plus a minute; unticked values go.
  s.AdvSet.EndDate = start.addSecs(-3600);
  s.AdvSet.RepeatTask = false;
  s.AdvSet.UseLimit = false;
  TWinTaskTrigger& again = f.Saved(*task);
  // The end was an hour before the start, so it becomes the start plus 60 seconds. Unticked
  // repetition and limit are cleared to zero.
  EXPECT_EQ(again.EndTime(), start.addSecs(60));
  EXPECT_EQ(again.Interval(), 0);
  EXPECT_EQ(again.Duration(), 0);
  EXPECT_FALSE(again.StopAtDurationEnd());
  EXPECT_EQ(again.ExecutionTimeLimit(), 0);
  s.AdvSet.UseEndDate = false;
  EXPECT_FALSE(f.Saved(*task).EndTime().isValid());
  // Repeated saves at the same trigger index edit that trigger, so the count stays 1.
  EXPECT_EQ(task->TriggerCount(), 1);
}

TEST(WizardSave, SettingsAccountAndProgramAction) {
  Fixture f;
  auto task = f.NewTask(paMailcove, "Default", "Default /prompt:quiet /hide");
  // The program moved: the action starts this program's copy.
  task->GetAction(0)->SetApplicationPath("/old place/mailcove");
  // The action's program becomes the file "mailcove" in the executable's new folder, whatever its
  // old location was.
  f.system.executablePath = "/opt/sl tools/rotaplan";
  f.wizard.Options.WorkDir = "/srv/back ups";
  TAdvancedSettings& adv = f.wizard.Schedule.AdvSet;
  adv.ReRun = true;
  adv.PowerOnly = false;
  adv.StopBattery = false;
  adv.WakeUp = true;
  adv.NetworkOnly = true;
  f.wizard.Account.LoggedOnUser = false;
  f.wizard.Account.Highest = true;
  f.wizard.Account.Description = "mail";
  f.Saved(*task, "Default");
  EXPECT_EQ(task->UserData(), "Mailcove-Default");
  EXPECT_EQ(task->Description(), "mail");
  // Choosing an account other than the logged-on user gives password logon.
  EXPECT_EQ(task->LogonType(), ltPassword);
  EXPECT_TRUE(task->HighestRunLevel());
  TWinTaskSettings& settings = task->Settings();
  EXPECT_TRUE(settings.RunIfMissed());
  EXPECT_FALSE(settings.DisallowOnBatteries());
  EXPECT_FALSE(settings.StopOnBatteries());
  EXPECT_TRUE(settings.WakeToRun());
  EXPECT_TRUE(settings.RunOnlyIfNetwork());
  const TWinTaskAction& action = *task->GetAction(0);
  EXPECT_EQ(action.ApplicationPath(), "/opt/sl tools/mailcove");
  // A working directory with a blank is stored quoted. Loading strips the quotes again, as the
  // reread check shows.
  EXPECT_EQ(action.WorkingDirectory(), "\"/srv/back ups\"");
  EXPECT_EQ(action.Arguments(), "Default /prompt:quiet /hide");  // written unchanged

  // Reopened, the page shows it again.
  TTaskWizard reread;
  reread.SetAction(paMailcove, "/jobs");
  reread.SetDefaults(kNow);
  QString message;
  ASSERT_TRUE(reread.Load(*task, 0, kNow, message));
  EXPECT_EQ(reread.Options.WorkDir, "/srv/back ups");
  EXPECT_EQ(reread.Schedule.AdvSet.ReRun, true);
  EXPECT_EQ(reread.Schedule.AdvSet.PowerOnly, false);
  EXPECT_EQ(reread.Schedule.AdvSet.NetworkOnly, true);
  EXPECT_FALSE(reread.Account.LoggedOnUser);
  EXPECT_TRUE(reread.Account.Highest);
  // A mail task chosen from the list keeps the profile it runs.
  EXPECT_EQ(SlActionData(paMailcove, "Other"), "Mailcove-Other");
  int trigger = -1;
  ASSERT_TRUE(reread.Save(*task, "Other", f.system.executablePath, trigger, message));
  // Saving with another profile name leaves the task's user data at the profile it already had.
  EXPECT_EQ(task->UserData(), "Mailcove-Default");
}

TEST(WizardSave, AnotherTypeReplacesTheEditedTrigger) {
  Fixture f;
  auto task = f.NewTask(paSchedule, "My Docs", "");
  f.Saved(*task);
  f.wizard.Schedule.Cycle = ceWeekly;
  int trigger = -1;
  QString message;
  // Index -1 makes Save append, so a second trigger appears at index 1.
  f.wizard.TriggerIndex = -1;
  ASSERT_TRUE(f.wizard.Save(*task, "My Docs", "/opt/sl/rotaplan", trigger, message));
  EXPECT_EQ(trigger, 1);  // a second trigger for a new schedule
  // Editing trigger 0 with a different cycle removes that trigger and appends one of the new type.
  // The weekly trigger then moves to index 0 and the one-time trigger ends up at 1.
  f.wizard.TriggerIndex = 0;
  f.wizard.Schedule.Cycle = ceOnce;
  ASSERT_TRUE(f.wizard.Save(*task, "My Docs", "/opt/sl/rotaplan", trigger, message));
  ASSERT_EQ(task->TriggerCount(), 2);
  EXPECT_EQ(task->GetTrigger(0)->TriggerType(), ttWeekly);
  EXPECT_EQ(task->GetTrigger(1)->TriggerType(), ttTime);
  EXPECT_EQ(trigger, 1);
}

TEST(WizardLoad, ExistingTriggerValuesAndTitle) {
  Fixture f;
  auto task = f.NewTask(paSchedule, "My Docs", "");
  task->SetDate(QDateTime(QDate(2029, 5, 1), QTime(9, 0)));
  // Trigger 0 is weekly and ends before now. Trigger 1 is an event trigger with no start and a
  // later end.
  TWinTaskTrigger* past = task->NewTrigger(ttWeekly);
  past->SetEndTime(QDateTime(QDate(2029, 12, 31), QTime(10, 0)));  // expired before now
  TWinTaskTrigger* future = task->NewTrigger(ttEvent);
  future->SetStartTime({});
  future->SetEndTime(QDateTime(QDate(2031, 4, 2), QTime(10, 0)));
  future->SetSubscription("<QueryList><Query/></QueryList>");
  future->SetDelay(120);
  QString message;
  ASSERT_TRUE(f.wizard.Load(*task, 0, kNow, message));
  // An end date before now clears the expiry tick, and the stored end is not shown.
  EXPECT_FALSE(f.wizard.Schedule.AdvSet.UseEndDate);
  EXPECT_EQ(f.wizard.Schedule.AdvSet.EndDate, QDateTime(QDate(2030, 5, 2), QTime(8, 59, 59)));
  ASSERT_TRUE(f.wizard.Load(*task, 1, kNow, message));
  const TWizardSchedule& s = f.wizard.Schedule;
  EXPECT_EQ(s.Cycle, ceWakeUp);
  EXPECT_TRUE(s.AdvSet.UseEndDate);
  // A future end is shown at the last second of its day.
  EXPECT_EQ(s.AdvSet.EndDate, QDateTime(QDate(2031, 4, 2), QTime(23, 59, 59)));
  // A trigger with no start loads as not activated, with the start set to now truncated to the
  // minute.
  EXPECT_FALSE(s.Activate);
  EXPECT_EQ(s.Start, QDateTime(kNow.date(), QTime(10, 17)));
  EXPECT_TRUE(s.UseDelay);
  EXPECT_EQ(s.Delay, 120);
  EXPECT_EQ(s.Query, "<QueryList><Query/></QueryList>");
  // -1 means a new trigger. Other indexes count from 1 with an English ordinal suffix, so 10
  // becomes "11th".
  EXPECT_EQ(TriggerTitle(-1), "New schedule");
  EXPECT_EQ(TriggerTitle(0), "1st Schedule");
  EXPECT_EQ(TriggerTitle(1), "2nd Schedule");
  EXPECT_EQ(TriggerTitle(2), "3rd Schedule");
  EXPECT_EQ(TriggerTitle(10), "11th Schedule");
}

TEST(WizardLoad, TriggersThePagesCannotShowAreNamed) {
  const std::pair<TWinTaskTriggerType, const char*> cases[] = {{ttLogon, "At log on"},
                                                               {ttBoot, "At startup"},
                                                               {ttIdle, "On idle"},
                                                               {ttRegistration, "On task creation/modification"},
                                                               {ttSessionStateChange, "On session state change"}};
  for (const auto& [type, text] : cases) {
    Fixture f;
    auto task = f.NewTask(paSchedule, "My Docs", "");
    // The empty user matters only to the logon trigger and makes it apply to any user. Each type
    // here must make Load fail with a message that names the type.
    task->NewTrigger(type)->SetLogonUserId("");  // a logon trigger of any user
    QString message;
    EXPECT_FALSE(f.wizard.Load(*task, 0, kNow, message));
    EXPECT_EQ(message, QString("The trigger mode \"%1\" is not supported by Stowline.\r\n"
                               "Please edit this task with sltool tasks export and import!")
                           .arg(text));
  }
}

TEST(WizardRegistration, LogonFailuresLetTheCallerAskAgain) {
  const std::pair<std::uint32_t, int> codes[] = {{0x8007052Eu, 4}, {0x80070534u, 4}, {0x80070057u, 4}, {0x8007052Du, 2},
                                                 {0x80070535u, 2}, {0x80070005u, 2}, {0x80070032u, 2}};
  // The first three codes map to 4 and the other four map to 2. The code is printed in hex on
  // failure.
  for (const auto& [code, result] : codes)
    EXPECT_EQ(RegistrationFailureResult(static_cast<TaskResult>(code)), result) << std::hex << code;

  // A wrong password for "As any user with password" is refused with 1326.
  Fixture f;
  auto task = f.NewTask(paSchedule, "My Docs", "");
  f.wizard.Account.LoggedOnUser = false;
  f.Saved(*task);
  TWinTaskFolder& folder = *f.scheduler->TaskFolder();
  // A wrong password leaves the task unregistered (-1), and the folder's error code maps to 4. The
  // right password then registers it at index 0.
  EXPECT_EQ(folder.RegisterTask("Schedule-My Docs", *task, "tester", "wrong"), -1);
  EXPECT_EQ(RegistrationFailureResult(folder.ErrorCode()), 4);
  EXPECT_EQ(folder.RegisterTask("Schedule-My Docs", *task, "tester", "secret"), 0);
}

}  // namespace
