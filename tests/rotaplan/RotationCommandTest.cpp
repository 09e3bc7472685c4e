// sltool rotation plan: the dry-run calendar from a stored schedule or from values.
#include "common/IniFileUtils.h"

#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace sltest;

namespace {

// sltool with the test environment; exit code, standard output and standard error come back in the
// RunResult.
RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

// One entry per printed calendar line, blank lines dropped.
QStringList Lines(const RunResult& run) { return QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts); }

// Weekly has no stored state; Daily is at step 9 with LastDay 46083, that is 2026-03-02; Broken
// has Steps=0 and no task.
QString WriteSchedules(const QString& fileName) {
  const QString path = HomeFolder() + "/" + fileName;
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(path, true);
  ini.SetText(
      "[Config]\nCount=3\n"
      "[Sched00]\nName=Weekly\nTask=/x/Docs.buj\nCycles=2\nSteps=7\nFirstDay=3\n"
      "[Sched01]\nName=Daily\nTask=/x/Mail.buj\nCycles=2\nSteps=5\nDifferential=0\nNextCycle=9\n"
      "LastDay=46083\n"
      "[Sched02]\nName=Broken\nSteps=0\n");
  ini.UpdateFile();
  return path;
}

TEST(SltoolRotation, CalendarOfStoredSchedules) {
  const QString ini = WriteSchedules("rota.ini");
  // The name is matched regardless of case; without --days fourteen days are printed, and
  // 2026-03-11 takes two lines, so fifteen lines in all.
  RunResult run = Sltool({"rotation", "plan", "--ini", ini, "WEEKLY", "--from", "2026-03-02"});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(Lines(run), QStringList({"2026-03-02 wait", "2026-03-03 wait", "2026-03-04 full BuWe1F 1",
                                     "2026-03-05 differential BuTh1D 2", "2026-03-06 differential BuFr1D 3",
                                     "2026-03-07 differential BuSa1D 4", "2026-03-08 differential BuSu1D 5",
                                     "2026-03-09 differential BuMo1D 6", "2026-03-10 differential BuTu1D 7",
                                     "2026-03-11 full BuWe2F 8 catch-up", "2026-03-11 full BuWe2F 8",
                                     "2026-03-12 differential BuTh2D 9", "2026-03-13 differential BuFr2D 10",
                                     "2026-03-14 differential BuSa2D 11", "2026-03-15 differential BuSu2D 12"}));
  // The stored state: already run on the first day, then on from step 9.
  run = Sltool({"rotation", "plan", "Daily", "--days", "4", "--ini", ini, "--from", "2026-03-02"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(Lines(run), QStringList({"2026-03-02 done", "2026-03-03 incremental Bu09I 9",
                                     "2026-03-04 incremental Bu10I 10", "2026-03-05 full Bu01F 1"}));

  // rotaplan's own settings file unless --ini names another.
  const QString own = qEnvironmentVariable("XDG_CONFIG_HOME") + "/Stowline6/rotaplan.ini";
  // Without --ini the file under XDG_CONFIG_HOME is read; it does not exist yet, which is status
  // 1, not a usage error.
  EXPECT_EQ(Sltool({"rotation", "plan", "daily"}).exitCode, 1);
  QDir().mkpath(QFileInfo(own).path());
  // After copying the written file there, the same lower-case name is found.
  QFile::copy(ini, own);
  run = Sltool({"rotation", "plan", "daily", "--from", "2026-03-03", "--days", "1"});
  EXPECT_EQ(Lines(run), QStringList{"2026-03-03 incremental Bu09I 9"});
}

TEST(SltoolRotation, CalendarFromValues) {
  struct Case {
    QStringList arguments;
    QStringList expected;
  } cases[] = {
      {{"--cycles", "2", "--steps", "7", "--first-day", "3", "--from", "2026-03-02", "--days", "4"},
       {"2026-03-02 wait", "2026-03-03 wait", "2026-03-04 full BuWe1F 1", "2026-03-05 differential BuTh1D 2"}},
      {{"--steps", "7", "--cycles", "2", "--next-cycle", "8", "--last-full", "1", "--last-day", "2026-03-09",
        "--incremental", "--from", "2026-03-09", "--days", "2"},
       {"2026-03-09 done", "2026-03-10 full BuMo2F 8 catch-up", "2026-03-10 incremental BuTu2I 8"}},
      {{"--cycles", "2", "--steps", "7", "--next-cycle", "8", "--last-full", "1", "--last-day", "46090", "--from",
        "2026-03-09", "--days", "1"},
       {"2026-03-09 done"}},
      {{"--cycles", "20", "--steps", "5", "--next-cycle", "100", "--from", "2026-03-02", "--days", "2"},
       {"2026-03-02 differential Bu100D 100", "2026-03-03 full Bu001F 1"}},
  };
  for (const Case& c : cases) {
    const RunResult run = Sltool(QStringList{"rotation", "plan"} + c.arguments);
    EXPECT_EQ(run.exitCode, 0) << c.arguments.join(' ').toStdString() << run.err.toStdString();
    EXPECT_EQ(Lines(run), c.expected) << c.arguments.join(' ').toStdString();
  }
}

TEST(SltoolRotation, TodayAndFourteenDaysByDefault) {
  // faketime preloads its library ahead of a sanitizer build's runtime.
  ScopedEnv asan("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") + ":verify_asan_link_order=0");
  const RunResult run = RunProgram(
      "faketime", {"2026-03-02 12:00:00", BinaryPath("sltool"), "rotation", "plan", "--cycles", "4", "--steps", "5"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QStringList lines = Lines(run);
  // No --from and no --days: today, 2026-03-02 under faketime, and thirteen more days.
  ASSERT_EQ(lines.size(), 14);
  // Without --first-day the first full runs on the first day; 4 x 5 leaves room for all fourteen
  // steps.
  EXPECT_EQ(lines.first(), "2026-03-02 full Bu01F 1");
  EXPECT_EQ(lines.last(), "2026-03-15 differential Bu14D 14");
}

// Any malformed request ends with 2, a named schedule or file that does not exist with 1; either
// way nothing goes to standard output and something to standard error.
TEST(SltoolRotation, BadRequestsExitTwoAndMissingOnesOne) {
  const QString ini = WriteSchedules("rota.ini");
  const QStringList values = {"--cycles", "2", "--steps", "7"};
  const struct {
    QStringList arguments;
    int status;
  } cases[] = {
      {{}, 2},
      {{"rotation"}, 2},
      {{"rotation", "calendar"}, 2},
      {{"rotation", "plan"}, 2},
      {{"rotation", "plan", "--cycles", "2"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--days", "0"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--days", "36601"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--days", "x"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--days"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--from", "2026-13-01"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--first-day", "8"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--next-cycle", "15"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--last-day", "yesterday"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--frob", "1"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"Weekly"}, 2},
      {QStringList{"rotation", "plan"} + values + QStringList{"--ini", ini}, 2},
      {{"rotation", "plan", "--cycles", "100", "--steps", "7"}, 2},
      {{"rotation", "plan", "--cycles", "200", "--steps", "5"}, 2},
      {{"rotation", "plan", "--cycles", "2", "--steps", "5", "--first-day", "9"}, 2},
      {{"rotation", "plan", "--ini", ini, "Broken"}, 2},
      {{"rotation", "plan", "--ini", ini, "Weekly", "Daily"}, 2},
      {{"rotation", "plan", "--ini", ini, "Nope"}, 1},
      {{"rotation", "plan", "--ini", HomeFolder() + "/none.ini", "Weekly"}, 1},
  };
  for (const auto& c : cases) {
    const RunResult run = Sltool(c.arguments);
    const std::string trace = c.arguments.join(' ').toStdString();
    EXPECT_EQ(run.exitCode, c.status) << trace;
    EXPECT_TRUE(run.out.isEmpty()) << trace;
    EXPECT_FALSE(run.err.isEmpty()) << trace;
  }
}

}  // namespace
