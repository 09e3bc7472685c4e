// The options of the two shortcut dialogs without windows: what is read back into which
// control, what passes through, and the argument texts they build.
#include "scheduler/ShortcutOptions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sl;

namespace {

TEST(DesktopIconOptions, HideIsReadAndOtherOptionsPassThroughAtTheEnd) {
  TDesktopIconOptions o;
  o.Splash = false;
  // "/hide" sets Splash. An option Read does not know is kept in Opt with its leading blank.
  o.Read("/hide /logmode:1");
  EXPECT_TRUE(o.Splash);
  EXPECT_EQ(o.Opt, " /logmode:1");
  // Build writes the default "/prompt:delay" first and the kept options last.
  EXPECT_EQ(o.Build(), " /prompt:delay /hide /logmode:1");
}

TEST(DesktopIconOptions, EveryOptionItBuildsIsReadBack) {
  struct Case {
    const char* options;
    std::function<void(TDesktopIconOptions&)> expect;
  };
  const Case cases[] = {
      {"/prompt:silent", [](TDesktopIconOptions& e) { e.Status = isSilent, e.Splash = true; }},
      {"/prompt:quiet /parallel", [](TDesktopIconOptions& e) { e.Status = isQuiet, e.Parallel = true; }},
      {"/prompt:wait /noaction", [](TDesktopIconOptions& e) { e.Status = isWait, e.ActionChangeable = false; }},
      {"/prompt:error /end:hybrid /erractions:6",
       [](TDesktopIconOptions& e) { e.Status = isError, e.Action = iaHybrid, e.ActErr = 6; }},
      {"/end:lockdown", [](TDesktopIconOptions& e) { e.Action = iaLockdown; }},
      {"/end:logoff", [](TDesktopIconOptions& e) { e.Action = iaLogoff; }},
      {"/end:restart", [](TDesktopIconOptions& e) { e.Action = iaRestart; }},
      {"/end:shutdown", [](TDesktopIconOptions& e) { e.Action = iaShutdown; }},
      {"/suspend:standby", [](TDesktopIconOptions& e) { e.Action = iaStandby; }},
      {"/suspend:hibernate", [](TDesktopIconOptions& e) { e.Action = iaHibernate; }},
      // Values it does not know change nothing and are dropped.
      {"/end:poweroff /prompt:never /suspend:x", [](TDesktopIconOptions&) {}},
      // A kept option with a blank stays one.
      {"Task \"/label:two words\" -x", [](TDesktopIconOptions& e) { e.Opt = " \"/label:two words\" /x"; }},
  };
  // Each case pairs the options to read with the changes they must make to a default object.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TDesktopIconOptions read, expected;
    read.Read(c.options);
    c.expect(expected);
    EXPECT_EQ(read, expected) << read.Build().toStdString();
    TDesktopIconOptions again;
    // Rebuilding and rereading must give the same object back, so every option Build writes is one
    // Read understands.
    again.Read(read.Build());
    EXPECT_EQ(again, read) << "reopened with its own options";
  }
}

TEST(DesktopIconOptions, BuiltInOrder) {
  TDesktopIconOptions o;
  o.Status = isError;
  // ActionChangeable is false and Parallel is off, so "/noaction" is written after "/hide".
  o.ActionChangeable = false;
  o.Action = iaShutdown;
  o.ActErr = 17;
  o.Opt = " /logmode:1";
  EXPECT_EQ(o.Build(), " /prompt:error /hide /noaction /end:shutdown /erractions:17 /logmode:1");
  // Not changeable while parallel: "noaction" is not written.
  o.Parallel = true;
  // Turning Splash off drops "/hide". With Parallel on, "/parallel" takes the place where
  // "/noaction" was.
  o.Splash = false;
  EXPECT_EQ(o.Build(), " /prompt:error /parallel /end:shutdown /erractions:17 /logmode:1");
  EXPECT_EQ(IconActionText(iaLockdown), "Lock and shutdown");
  EXPECT_EQ(IconActionText(iaHybrid), "Hybrid shutdown");
}

TEST(DesktopIconOptions, TaskFieldAndAutomaticTasks) {
  // A single task name keeps its quotes and does not count as several.
  const TIconTaskField one = IconTaskField("\"My Docs\"");
  EXPECT_EQ(one.Text, "\"My Docs\"");
  EXPECT_FALSE(one.Several);
  // Several names, quoted or not, give a count as text and a hint with one unquoted name per line.
  const TIconTaskField three = IconTaskField("Daily \"My Docs\" Photos");
  EXPECT_EQ(three.Text, "3 selected tasks");
  EXPECT_EQ(three.Hint, "Daily\nMy Docs\nPhotos");
  EXPECT_TRUE(three.Several);

  // The entries are a header, an "All" entry, the comma-separated parts as given, and "None" at
  // the end.
  const QStringList entries = AutoTaskEntries("1: Weekly docs ,x:odd,0:Zero");
  EXPECT_EQ(entries,
            QStringList({"Automatic backups:", "0: All \"By request\"", "1: Weekly docs ", "x:odd", "0:Zero", "None"}));
  struct Case {
    int index;
    int number;
    const char* text;
    bool actionShown;
  };
  // Index -1, the header and the last entry choose no automatic task: Number is -1, the given
  // texts are kept, and the action option stays shown. Per these rows, "x:odd" gives number 1,
  // "0:Zero" names all backups, and trailing blanks are trimmed.
  const Case cases[] = {{-1, -1, "Task", true},
                        {0, -1, "Task", true},
                        {1, 0, "Automatic backups: All \"By request\"", false},
                        {2, 1, "Automatic backup 1: Weekly docs", false},
                        {3, 1, "Automatic backup 1: odd", false},
                        {4, 0, "Automatic backups:Zero", false},
                        {5, -1, "Task", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const TAutoTaskChoice choice = ChooseAutoTask(entries, c.index, "Task", "Desc");
    EXPECT_EQ(choice.Number, c.number);
    EXPECT_EQ(choice.TaskText, c.text);
    // When a number is chosen, the description becomes the task text.
    EXPECT_EQ(choice.Description, c.number < 0 ? QString("Desc") : QString(c.text));
    EXPECT_EQ(choice.ActionChangeableShown, c.actionShown);
  }
}

// Three groups, in the order Build writes them.
TShortcutOptions Groups() {
  TShortcutOptions o;
  o.Groups = QStringList{"Daily", "My Data", "Photos"};
  return o;
}

TEST(ShortcutOptions, GroupsActionAndTerminate) {
  TShortcutOptions o = Groups();
  o.Selected = {"My Data", "Daily"};
  o.Action = saShutdown;
  o.Term = true;
  // Groups come out in list order, not selection order. A group with a blank is quoted, and
  // "/force" always follows.
  EXPECT_EQ(o.Build(), "Daily \"My Data\" /force /end:shutdown /term");
  o.IniPath = "/home/a/hop.ini";
  // The INI path goes right after "/force".
  EXPECT_EQ(o.Build(), "Daily \"My Data\" /force /ini:/home/a/hop.ini /end:shutdown /term");

  struct Case {
    int action;
    const char* text;
  };
  const Case actions[] = {{saNone, ""},
                          {saPrompt, " /prompt"},
                          {saStandby, " /suspend:standby"},
                          {saHibernate, " /suspend:hibernate"},
                          {saLogoff, " /end:logoff /term"},
                          {saRestart, " /end:restart /term"}};
  for (const Case& c : actions) {
    TShortcutOptions a = Groups();
    a.Selected = {"Photos"};
    a.Action = c.action;
    a.Term = true;
    a.WriteLog = a.LockScreen = true;
    a.ActErr = 3;
    // Options come in this order: logmode, lockscreen, the action, then erractions. Even with Term
    // set, "/term" is written here only after logoff and restart.
    EXPECT_EQ(a.Build(), QString("Photos /force /logmode:1 /lockscreen%1 /erractions:3").arg(c.text));
    // TermEnabled is true only for the actions from saLogoff on, among those listed.
    EXPECT_EQ(TermEnabled(c.action), c.action >= saLogoff);
  }
}

TEST(ShortcutOptions, CommandLinesAreReadBack) {
  TShortcutOptions o = Groups();
  // Group names match without regard to case and unknown words are dropped. "/logmode" without a
  // value turns logging on, "/end:poweroff" reads as shutdown, and a non-number for erractions
  // leaves 0.
  o.Read("\"my data\" Unknown daily /force /ini:/h/x.ini /logmode /lockscreen /end:poweroff /term /erractions:x", true);
  EXPECT_EQ(o.Selected, QStringList({"My Data", "Daily"}));
  EXPECT_EQ(o.IniPath, "/h/x.ini");
  EXPECT_TRUE(o.WriteLog);
  EXPECT_TRUE(o.LockScreen);
  EXPECT_EQ(o.Action, saShutdown);
  EXPECT_TRUE(o.Term);
  EXPECT_EQ(o.ActErr, 0);
  // Rebuilding gives the groups their listed case and order and writes "/logmode:1".
  EXPECT_EQ(o.Build(), "Daily \"My Data\" /force /ini:/h/x.ini /logmode:1 /lockscreen /end:shutdown /term");

  struct Case {
    const char* line;
    bool showLock;
    std::function<void(const TShortcutOptions&)> check;
  };
  const Case cases[] = {
      {"Photos /lockscreen /logmode:0 /prompt", false,
       [](const TShortcutOptions& r) {
         // With showLock false, "/lockscreen" is ignored.
         EXPECT_FALSE(r.LockScreen);
         EXPECT_FALSE(r.WriteLog);
         EXPECT_EQ(r.Action, saPrompt);
       }},
      {"/suspend:hibernate /term /erractions:12", true,
       [](const TShortcutOptions& r) {
         EXPECT_EQ(r.Action, saHibernate);
         EXPECT_FALSE(r.Term);  // not offered for hibernate
         EXPECT_EQ(r.ActErr, 12);
       }},
      {"/end:logoff /logmode:x", true,
       [](const TShortcutOptions& r) {
         EXPECT_EQ(r.Action, saLogoff);
         // An unreadable logmode value such as "x" still turns logging on.
         EXPECT_TRUE(r.WriteLog);
       }},
      {"/end:restart /ini:", true,
       [](const TShortcutOptions& r) {
         EXPECT_EQ(r.Action, saRestart);
         // An empty "/ini:" leaves no path.
         EXPECT_EQ(r.IniPath, "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TShortcutOptions r = Groups();
    r.Read(c.line, c.showLock);
    c.check(r);
  }
}

TEST(ShortcutOptions, OkIsRefusedWithoutGroupOrWithABadName) {
  // With no group selected, the refusal comes before the name is looked at.
  EXPECT_EQ(CheckShortcut(0, true, "Night"), srNoGroup);
  EXPECT_EQ(CheckShortcut(1, true, ""), srNoName);
  EXPECT_EQ(CheckShortcut(1, true, "Night: all"), srInvalidName);
  // With the second argument false, a name with invalid characters passes.
  EXPECT_EQ(CheckShortcut(1, false, "Night: all"), srNone);
  EXPECT_EQ(CheckShortcut(2, true, "Night"), srNone);
  EXPECT_EQ(ShortcutRefusalText(srNoGroup, ""), "Please select at least one backup group!");
  EXPECT_EQ(ShortcutRefusalText(srNoName, ""), "Please specify a name for this task!");
  EXPECT_EQ(ShortcutRefusalText(srInvalidName, "Night: all"),
            "\"Night: all\" contains invalid characters (* ? < > : \" / \\ |)!");
}

}  // namespace
