/*
 * Checks the sltool expand command, which replaces %...% placeholders using a fixed --now time, a
 * --counter value, a --volume name and environment variables. The expected outputs show that
 * placeholders it does not expand stay verbatim. They also cover a --path mode that expands only
 * folder placeholders, a 32768-character limit on the result, and exit 2 for bad arguments.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

TEST(SltoolExpand, DateTimeCountersPathAndVolume) {
  const struct {
    QStringList arguments;
    const char* out;
  } cases[] = {
      {{"expand", "--now", "2021-01-03T07:08:09", "%yaw%_%date%_%time%_%d#7%"}, "2020-53_2021-01-03_070809_%d#7%\n"},
      {{"expand", "--now", "2025-01-10T00:00:00", "--counter", "3", "%d#7%-%d#3%-%Y#100%"}, "3-%d#3%-025\n"},
      {{"expand", "--now", "2024-12-30T10:00:00", "--volume", "Stick", "%volume%/%evar(SL_EXPAND_TEST)%/%yaw%"},
       "Stick/from env/2024-01\n"},
  };
  qputenv("SL_EXPAND_TEST", "from env");
  // With 2021-01-03, %yaw% prints 2020-53, and with 2024-12-30 it prints 2024-01. With counter 3,
  // %d#7% becomes 3 while %d#3% stays as written; without a counter, %d#7% is kept.
  for (const auto& c : cases) {
    const RunResult result = Sltool(c.arguments);
    EXPECT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_EQ(result.out, QByteArray(c.out)) << c.arguments.join(u' ').toStdString();
  }
  // The folder expansion alone: the home is the test's own, %user% goes, the date stays.
  EXPECT_EQ(QString::fromUtf8(Sltool({"expand", "--path", "%profile%/x%user%/%date%"}).out),
            HomeFolder() + "/x/%date%\n");
  qunsetenv("SL_EXPAND_TEST");
}

TEST(SltoolExpand, AVariableNamingItselfEndsWithOneExpansionOrAnError) {
  const QByteArray self = "%evar(SL_EXPAND_SELF)%%evar(SL_EXPAND_SELF)%";
  qputenv("SL_EXPAND_SELF", self);
  // The variable's value holds its own placeholder twice. Expansion runs only once, so the output
  // is the value twice rather than a growing loop.
  const RunResult once = Sltool({"expand", "--volume", "V", QString::fromLatin1(self)});
  EXPECT_EQ(once.exitCode, 0);
  EXPECT_EQ(once.out, self + self + "\n");
  // 20000 characters expanded twice give 40000, beyond the 32768 limit: exit 1, with nothing on
  // standard output.
  qputenv("SL_EXPAND_SELF", QByteArray(20000, 'x'));
  const RunResult tooLong = Sltool({"expand", "--volume", "V", QString::fromLatin1(self)});
  EXPECT_EQ(tooLong.exitCode, 1);
  EXPECT_TRUE(tooLong.out.isEmpty());
  EXPECT_TRUE(tooLong.err.contains("longer than 32768")) << tooLong.err.constData();
  qunsetenv("SL_EXPAND_SELF");
}

TEST(SltoolExpand, RejectsBadArguments) {
  for (const QStringList& arguments :
       {QStringList{"expand"}, QStringList{"expand", "--now", "yesterday", "x"},
        QStringList{"expand", "--counter", "many", "x"}, QStringList{"expand", "a", "b"}}) {
    const RunResult result = Sltool(arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_FALSE(result.err.isEmpty());
  }
}

}  // namespace
