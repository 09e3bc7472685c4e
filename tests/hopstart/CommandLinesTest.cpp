// hopstart's own command line and the engine command lines it builds.
#include "hopstart/EngineLines.h"
#include "hopstart/StarterCommandLine.h"

#include "common/CommandLine.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hopstart;

namespace {

// Switches one parsed line is expected to have. Every field defaults to off or to the none mode,
// so a case names only what it expects set, and the loop checks that all the other fields keep
// their defaults.
struct Switches {
  bool force = false, term = false, writeLog = false, prompt = false, lock = false, dark = false;
  TDownMode down = dmNone;
  TSuspendMode suspend = smNone;
};

// These cases expect each option to match without regard to case, by any prefix, after "/" or "-".
// Where a prefix fits several keywords, the one found first wins. "/l" gives lock and "/end:lo"
// gives lockdown, which also sets lock. An option with a value matches only keywords that take a
// value, so "/:x" lands on the log mode.
TEST(StarterCommandLine, OptionsInTableOrderWithAbbreviations) {
  struct Case {
    QStringList arguments;
    Switches expected;
  };
  // "/logmode:2" shows that any nonzero number turns logging on. "/end:" and "/end:sleep" expect
  // no mode, so an empty or unmatched value keeps the default. The last case expects an unknown
  // option to be skipped while the rest still apply, with /end and /suspend both kept.
  const Case cases[] = {
      {{"/f"}, {.force = true}},
      {{"/FoRcE"}, {.force = true}},
      {{"-t"}, {.term = true}},
      {{"/logmode:0"}, {}},
      {{"/logmode:2"}, {.writeLog = true}},
      {{"/logmode:"}, {.writeLog = true}},  // empty counts as 1
      {{"/log:junk"}, {.writeLog = true}},  // unreadable counts as 1
      {{"/:x"}, {.writeLog = true}},        // the first keyword with a value
      {{"/logmode"}, {}},                   // without a value it is nothing
      {{"/p"}, {.prompt = true}},
      {{"/l"}, {.lock = true}},
      {{"/d"}, {.dark = true}},
      {{"/end:lo"}, {.lock = true, .down = dmShutdown}},  // lockdown before logoff
      {{"/end:log"}, {.down = dmLogOff}},
      {{"/e:s"}, {.down = dmShutdown}},
      {{"/end:RESTART"}, {.down = dmRestart}},
      {{"/end:power"}, {.down = dmPowerOff}},
      {{"/end:"}, {}},
      {{"/end:sleep"}, {}},
      {{"/suspend:st"}, {.suspend = smStandby}},
      {{"/s:h"}, {.suspend = smHibernate}},
      {{"/unknown", "/f", "/end:restart", "/suspend:hib"}, {.force = true, .down = dmRestart, .suspend = smHibernate}},
  };
  for (const Case& c : cases) {
    // One loop checks every case, so the trace prints the arguments of the case that failed.
    SCOPED_TRACE(c.arguments.join(u' ').toStdString());
    const TStarterCommandLine line = ParseStarterCommandLine(c.arguments);
    EXPECT_EQ(line.Force, c.expected.force);
    EXPECT_EQ(line.TermProgs, c.expected.term);
    EXPECT_EQ(line.WriteLog, c.expected.writeLog);
    EXPECT_EQ(line.ActPrompt, c.expected.prompt);
    EXPECT_EQ(line.FLockScreen, c.expected.lock);
    EXPECT_EQ(line.UseDarkMode, c.expected.dark);
    EXPECT_EQ(line.LogOffMode, c.expected.down);
    EXPECT_EQ(line.SuspendMode, c.expected.suspend);
    // No case has a bare word, so every argument is an option and no group name is collected.
    EXPECT_TRUE(line.ConfigList.isEmpty());
  }
}

// Bare words become group names in the order given, each kept whole with its blanks and commas,
// while options between them are taken out. The /ini value is kept verbatim, trailing slash
// included. An empty /ini value leaves HasIni false.
TEST(StarterCommandLine, GroupNamesAndTheIniPath) {
  const TStarterCommandLine line =
      ParseStarterCommandLine({"Nightly", "/ini:/etc/sl dir/", "My Group", "/force", "Weekly, extra"});
  EXPECT_EQ(line.ConfigList, QStringList({"Nightly", "My Group", "Weekly, extra"}));
  EXPECT_EQ(line.FirstGroup(), "Nightly");
  EXPECT_TRUE(line.HasIni);
  EXPECT_EQ(line.IniPath, "/etc/sl dir/");
  EXPECT_FALSE(ParseStarterCommandLine({"/ini:"}).HasIni);
}

// Group "G" with the given status and delay and with sound on, so no optional switch appears in
// its base line unless a case sets one.
TTaskProperties Group(int status, int delay = 5) {
  TTaskProperties group("G");
  group.Status = status;
  group.Delay = delay;
  group.PlaySound = true;
  return group;
}

// The status sets the prompt mode: none gives quiet, auto-close gives delay, wait gives wait,
// show-on-error gives silent and wait-on-error gives error. /wait:<Delay> appears only for
// auto-close and wait-on-error. /ini appears only when a path is given, and /force /noaction
// always end the line.
TEST(EngineLines, BaseLineOptionsInOrder) {
  struct Case {
    TTaskProperties group;
    QString iniPath;
    QString expected;  // after the engine path
  };
  // Sets every optional switch at once to fix their relative order. The log directory holds a
  // blank, so the whole "/logdir:..." option is quoted, not just its value.
  TTaskProperties everything = Group(swWaitOnError, 5);
  everything.AltLogDir = "/var/log/my logs";
  everything.NoSplash = true;
  everything.PlaySound = false;
  everything.RunAs = true;
  const Case cases[] = {
      {Group(swNone), "", " /startapp:hopstart /prompt:quiet /force /noaction"},
      {Group(swAutoClose, 7), "", " /startapp:hopstart /prompt:delay /wait:7 /force /noaction"},
      {Group(swWait), "", " /startapp:hopstart /prompt:wait /force /noaction"},
      {Group(swShowOnError), "/home/u/set/", " /startapp:hopstart /prompt:silent /ini:/home/u/set/ /force /noaction"},
      {everything, "",
       " /startapp:hopstart /prompt:error \"/logdir:/var/log/my logs\" /hide /nosound /elevate /wait:5 /force "
       "/noaction"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BaseCommandLine("/opt/sl/stowline", c.group, c.iniPath), "/opt/sl/stowline" + c.expected);
  }
  // An engine path with a blank is quoted as one argument before the options.
  EXPECT_TRUE(BaseCommandLine("/opt/my sl/stowline", Group(swNone), "").startsWith("\"/opt/my sl/stowline\" "));
}

// Only tasks added as checked follow the base line, each quoted if it holds a blank. Splitting the
// line gives the paths back unchanged, and mid(2) drops "E" and "/force".
TEST(EngineLines, SequentialLineCarriesTheCheckedTasks) {
  TTaskProperties group = Group(swNone);
  group.AddTask("/t/one.buj", true);
  group.AddTask("/t/skipped.buj", false);
  group.AddTask("/t/with blank.buj", true);
  const QString line = SequentialCommandLine("E /force", group);
  EXPECT_EQ(line, "E /force /t/one.buj \"/t/with blank.buj\"");
  EXPECT_EQ(sl::SplitCommandLine(line).mid(2), QStringList({"/t/one.buj", "/t/with blank.buj"}));
}

// Each checked task gets its own line, with /xinst set to its 1-based place and one /delay option
// for each task before it. With StartDelay 10, the third task gets /delay:10 /delay:20, that is
// 10×1 and 10×2.
TEST(EngineLines, ParallelLinesAccumulateTheDelays) {
  TTaskProperties three = Group(swNone);
  three.StartDelay = 10;
  for (const char* name : {"a", "b", "c"}) three.AddTask(QStringLiteral("/t/") + name + ".buj", true);
  const QList<TParallelTask> lines = ParallelCommandLines("E", three);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].CommandLine, "E /xinst:1 /t/a.buj");
  EXPECT_EQ(lines[1].CommandLine, "E /delay:10 /xinst:2 /t/b.buj");
  EXPECT_EQ(lines[2].CommandLine, "E /delay:10 /delay:20 /xinst:3 /t/c.buj");

  // Places count unchecked tasks too. The only checked task is second, so it has Position 1
  // (0-based), /xinst:2 and one delay, though no engine starts before it.
  TTaskProperties second = Group(swNone);
  second.StartDelay = 10;
  second.AddTask("/t/off.buj", false);
  second.AddTask("/t/on.buj", true);
  const QList<TParallelTask> started = ParallelCommandLines("E", second);
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started[0].Position, 1);
  EXPECT_EQ(started[0].CommandLine, "E /delay:10 /xinst:2 /t/on.buj");

  three.StartDelay = 0;
  // With StartDelay 0, no /delay option is written at all.
  EXPECT_EQ(ParallelCommandLines("E", three)[2].CommandLine, "E /xinst:3 /t/c.buj");
}

TEST(EngineLines, EditLine) {
  // The edit line puts /logdir only when the directory is non-empty, then the task path, quoted if
  // it holds a blank, and /edit last.
  EXPECT_EQ(EditCommandLine("/opt/sl/stowline", "", "/t/a b.buj"),
            "/opt/sl/stowline /startapp:hopstart \"/t/a b.buj\" /edit");
  EXPECT_EQ(EditCommandLine("/opt/sl/stowline", "/logs", "/t/a.buj"),
            "/opt/sl/stowline /startapp:hopstart /logdir:/logs /t/a.buj /edit");
}

}  // namespace
