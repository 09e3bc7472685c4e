// The window's core: list rows, the editor's checks, changes to the list, the state kept
// on closing, scheduled-task names and launchers.
#include "DesktopExec.h"
#include "RotaplanFixture.h"

#include "rotaplan/ScheduleEditor.h"

#include "support/FakeLaunchers.h"

namespace {

using namespace rotaplantest;
using rotaplan::TEditorValues;

// The task file really exists, so the editor's task check passes for Values.
class ScheduleEditor : public RotaplanFixture {
protected:
  void SetUp() override {
    RotaplanFixture::SetUp();
    task = sltest::WriteFile("Documents/Stowline/Docs.buj", "x");
  }
  // Fields in order: name, task, cycles, steps, first day 1, then the differential and silent
  // flags off.
  TEditorValues Values(const QString& name, int cycles = 2, int steps = 7) const {
    return {name, task, cycles, steps, 1, false, false};
  }
  QString task;
};

// TSchedTask defaults show here: Steps 7 and differential on, since weekly never sets them.
TEST(ScheduleRows, ColumnsOfTheList) {
  rotaplan::TSchedTask weekly;
  weekly.SName = "Docs";
  weekly.Task = "/x/y/Docs.buj";
  weekly.Cycles = 4;
  weekly.Active = true;
  weekly.FirstDay = 3;
  rotaplan::TSchedTask other = weekly;
  other.Steps = 10;
  other.FirstDay = 0;
  other.Diff = false;
  other.Active = false;
  const rotaplan::TScheduleRow a = rotaplan::ScheduleRow(weekly), b = rotaplan::ScheduleRow(other);
  EXPECT_EQ(QStringList({a.Name, a.Task, a.Active, a.Cycles, a.Steps, a.Start, a.Type}),
            QStringList({"Docs", "Docs.buj", "A", "4", "7", QLocale().dayName(3, QLocale::ShortFormat), "Diff"}));
  // An inactive schedule shows a blank, first day 0 shows no start day, and incremental is "Incr".
  EXPECT_EQ(QStringList({b.Active, b.Steps, b.Start, b.Type}), QStringList({" ", "10", "", "Incr"}));
}

TEST_F(ScheduleEditor, ChecksInOrderWithMessageAndFocus) {
  // The checks run in a fixed order and the first failing one sets message and focus: name, unique
  // name, task, total steps.
  rotaplan::TSchedules list{Values("Docs").Schedule(), Values("Mail").Schedule()};
  struct Case {
    TEditorValues values;
    int own;
    rotaplan::TEditorField focus;
    QString message;
  };
  const QString steps = "The total number of steps exceeds the maximum of %1!";
  // own is the row being edited: "mail" clashes with "Mail" unless own is 1, its own row; own 0
  // still clashes.
  const Case cases[] = {
      {Values(""), -1, rotaplan::efName, "Please specify a name for this schedule!"},
      {{"", "", 2, 7, 1, false, false}, -1, rotaplan::efName, "Please specify a name for this schedule!"},
      {Values("mail"), -1, rotaplan::efName, "Please select a unique name for this schedule!"},
      {Values("mail"), 0, rotaplan::efName, "Please select a unique name for this schedule!"},
      {Values("MAIL"), 1, rotaplan::efNone, ""},
      {{"New", task + ".gone", 99, 7, 1, false, false}, -1, rotaplan::efTask, "Please select a valid backup task!"},
      {{"New", "", 2, 7, 1, false, false}, -1, rotaplan::efTask, "Please select a valid backup task!"},
      {Values("New", 99, 7), -1, rotaplan::efNone, ""},
      {Values("New", 100, 7), -1, rotaplan::efCycles, steps.arg(693)},
      {Values("New", 99, 10), -1, rotaplan::efNone, ""},
      {Values("New", 100, 10), -1, rotaplan::efSteps, steps.arg(999)},
  };
  for (const Case& c : cases) {
    const rotaplan::TEditorCheck check = rotaplan::CheckEditor(list, c.values, c.own);
    EXPECT_EQ(check.Focus, c.focus) << c.values.Name.toStdString() << c.values.Cycles;
    EXPECT_EQ(check.Message, c.message) << c.values.Name.toStdString() << c.values.Cycles;
  }
}

TEST_F(ScheduleEditor, AddRefusesTheHundredthButReplaceStillWorks) {
  rotaplan::TSchedules list;
  // Add returns the index of the appended row.
  rotaplan::TScheduleEditing editing(list);
  for (int i = 0; i < 99; ++i) {
    const TEditorValues values = Values(QString("S%1").arg(i));
    ASSERT_TRUE(rotaplan::CheckEditor(list, values, -1).Ok()) << i;
    EXPECT_EQ(editing.Add(values), i);
  }
  // The hundredth add is refused, but checking with own 98 replaces a row and stays within 99.
  const rotaplan::TEditorCheck refused = rotaplan::CheckEditor(list, Values("S99"), -1);
  EXPECT_EQ(refused.Message, "At most 99 backup schedules can be kept!");
  EXPECT_TRUE(rotaplan::CheckEditor(list, Values("Other"), 98).Ok());
}

TEST_F(ScheduleEditor, AddAndReplaceStartTheRotationAfreshRemoveMovesTheSelection) {
  // Every row starts with a stored state that an edit must clear.
  rotaplan::TSchedules list(3);
  for (int i = 0; i < 3; ++i) {
    list[i].SName = QString("S%1").arg(i);
    list[i].NextCyc = 5;
    list[i].LastFull = 1;
    list[i].LastDay = 46000;
  }
  list[1].Active = true;
  rotaplan::TScheduleEditing editing(list);
  // Replace keeps the row's Active flag but zeroes NextCyc, LastFull and LastDay and sets Reset.
  EXPECT_EQ(editing.Replace(1, {"New", task, 3, 10, 0, true, true}), 1);
  const rotaplan::TSchedTask& changed = list[1];
  EXPECT_EQ(
      QList<int>({changed.Cycles, changed.Steps, changed.FirstDay, changed.NextCyc, changed.LastFull, changed.LastDay}),
      QList<int>({3, 10, 0, 0, 0, 0}));
  EXPECT_TRUE(changed.Diff && changed.Silent && changed.Reset && changed.Active);
  EXPECT_FALSE(list[0].Reset);
  EXPECT_EQ(editing.Add(Values("Added")), 3);
  EXPECT_TRUE(list[3].Reset);
  EXPECT_EQ(list[3].NextCyc, 0);

  // Remove returns the new selection: removing the last of four selects the new last, index 2.
  EXPECT_EQ(editing.Remove(3), 2);  // the last one: the new last is selected
  // Removing inside the list keeps the position, which now holds the former second row, "New".
  EXPECT_EQ(editing.Remove(0), 0);  // the same position
  EXPECT_EQ(list[0].SName, "New");
  EXPECT_EQ(editing.Remove(1), 0);
  // Removing the only row leaves nothing to select, -1.
  EXPECT_EQ(editing.Remove(0), -1);
}

TEST_F(ScheduleEditor, ClosingKeepsTheStateARunStoredMeanwhile) {
  // The settings text gets no trailing newline here because WriteSettings adds one.
  WriteSettings("Cycles=4\nSteps=5\nNextCycle=3\nLastDay=46000");
  Check({});
  rotaplan::TScheduleEditing editing(core->Schedules());
  // Index 0 is "Other", so its Reset flag makes the window's zeroed state win on saving.
  editing.Replace(0, Values("Other"));  // reset here: its state is the window's
  editing.Add(Values("Added"));
  // A scheduled run of Docs, and one of Other, store their state while the window is open.
  {
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(iniName);
    rotaplan::WriteScheduleState(ini, "Sched01", 4, 0, 46083);
    rotaplan::WriteScheduleState(ini, "Sched00", 2, 0, 46083);
    ini.UpdateFile();
  }
  // Saving keeps the state a run stored for unchanged Docs, 4/0/46083, while reset Other gets 0
  // and Added goes to Sched02 with Count 3.
  core->WriteSettings();
  EXPECT_EQ(StoredState(), "4/0/46083");
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(iniName);
  EXPECT_EQ(rotaplan::ReadSchedule(ini, "Sched00").NextCyc, 0);
  EXPECT_EQ(rotaplan::ReadSchedule(ini, "Sched02").SName, "Added");
  EXPECT_EQ(ini.ReadInteger("Config", "Count", 0), 3);
}

TEST(ScheduleTasks, ActiveNamesAndTaskNameCheck) {
  rotaplan::TSchedules list(3);
  list[0].SName = "Docs";
  list[1].SName = "Mail";
  list[2].SName = "Photos";
  // The "Stowline-Schedule-" prefix is stripped; other names pass unchanged.
  const QStringList active = rotaplan::ActiveScheduleNames({"Stowline-Schedule-docs", "Photos", "Other"});
  EXPECT_EQ(active, QStringList({"docs", "Photos", "Other"}));
  // "docs" still marks "Docs", and "Other", which is not in the list, is ignored.
  rotaplan::MarkActive(list, active);
  EXPECT_TRUE(list[0].Active && !list[1].Active && list[2].Active);

  const QString invalid = "\"%1\" contains invalid characters (* ? < > : \" / \\ |)!";
  // A tab counts as invalid as well, though the message lists only the printable characters.
  for (const QString name : {"a*b", "a?", "<", ">", "c:", "q\"", "x/y", "x\\y", "p|q", "tab\there"})
    EXPECT_EQ(rotaplan::InvalidTaskNameMessage(name), invalid.arg(name)) << name.toStdString();
  EXPECT_EQ(rotaplan::InvalidTaskNameMessage("My Docs.2"), "");
}

TEST(ScheduleLaunchers, NameStaysInTheDesktopFolder) {
  const std::pair<QString, QString> cases[] = {
      {"Docs", "SlSched-Docs"},
      {"My.Docs.x", "SlSched-My.Docs"},
      {"a/b\nc", "SlSched-a_b_c"},
      {"../../etc/passwd", "SlSched-.._."},
  };
  // Everything from the last dot on is dropped, then slashes and newlines become "_":
  // "../../etc/passwd" keeps "../." and gives "SlSched-.._.", with no folder separator left.
  for (const auto& [name, expected] : cases) EXPECT_EQ(rotaplan::LauncherName(name), expected) << name.toStdString();
}

TEST_F(ScheduleEditor, LauncherStartsTheScheduleWithOneArgumentPerPart) {
  sltest::FakeLaunchers launchers;
  // The option text is given as one string with quoting, the launcher name keeps the quotes of the
  // schedule name.
  rotaplan::TScheduleLauncher launcher{launchers.folder,
                                       rotaplan::LauncherName("My \"Docs\""),
                                       "/usr/bin/rotaplan",
                                       "My \"Docs\"",
                                       "/hide /logmode:1 \"/ini:/a b/r.ini\"",
                                       "Docs backup",
                                       "/home/u/Stowline",
                                       false};
  ASSERT_TRUE(rotaplan::CreateScheduleLauncher(launcher, messages));
  const QByteArray entry = launchers.files.value("/desk/SlSched-My \"Docs\".desktop");
  // Each quoted or unquoted part becomes one Exec argument, and "/interactive" is added at the
  // end.
  EXPECT_EQ(ExecArguments(entry), QStringList({"/usr/bin/rotaplan", "My \"Docs\"", "/hide", "/logmode:1",
                                               "/ini:/a b/r.ini", "/interactive"}));
  EXPECT_TRUE(entry.contains("\nPath=/home/u/Stowline\n"));
  // The desktop is notified once per launcher written.
  EXPECT_EQ(launchers.notified, 1);

  // An existing one is replaced only when the user agrees; a write error is shown.
  launcher.RunAs = true;
  // The launcher exists now, so the user is asked; "No" leaves the old file as it was.
  messages.answers = {sl::mrNo};
  EXPECT_FALSE(rotaplan::CreateScheduleLauncher(launcher, messages));
  EXPECT_EQ(launchers.files.value("/desk/SlSched-My \"Docs\".desktop"), entry);
  messages.answers = {sl::mrYes};
  ASSERT_TRUE(rotaplan::CreateScheduleLauncher(launcher, messages));
  // RunAs puts pkexec in front of the program.
  EXPECT_EQ(ExecArguments(launchers.files.value("/desk/SlSched-My \"Docs\".desktop")).mid(0, 2),
            QStringList({"pkexec", "/usr/bin/rotaplan"}));
  EXPECT_EQ(messages.Texts().last(), "Replace existing desktop shortcut: /desk/SlSched-My \"Docs\".desktop?");
  // A write error from the fake launchers makes the call fail and shows the error to the user.
  launchers.error = 5;
  launcher.Name = "SlSched-Other";
  EXPECT_FALSE(rotaplan::CreateScheduleLauncher(launcher, messages));
  EXPECT_TRUE(messages.Texts().last().startsWith("Error creating desktop shortcut!\n"));
}

TEST(ScheduleStates, NotBegunOrNextStepAndLastRun) {
  rotaplan::TSchedTask task;
  task.Cycles = 2;
  // NextCyc 0 means the rotation has not begun.
  EXPECT_EQ(rotaplan::ScheduleStateText(task), "Not begun");
  task.NextCyc = 9;
  task.LastDay = rotaplan::DayNumber(QDate(2027, 1, 17));
  // 14 is 2 cycles times the default 7 steps, and LastDay is shown as an ISO date.
  EXPECT_EQ(rotaplan::ScheduleStateText(task), "Next step 9 of 14, last run 2027-01-17");
}

}  // namespace
