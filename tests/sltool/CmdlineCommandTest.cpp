#include "common/CommandLine.h"
#include "engine/Engine.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

// An engine command line as the programs build it comes apart into the intended arguments.
TEST(SltoolCmdline, EngineCommandLinesSplitIntoTheirParts) {
  const QString line = sl::QuoteIfBlank("/opt/Stow line/stowline") + u' ' +
                       sl::QuoteIfBlank("/home/a/my tasks/Mail.buj") + u' ' + sl::QuoteIfBlank("/home/a/t.buj") +
                       sl::OptionValueText("startapp", "mailcove") + sl::OptionValueText("prompt", "delay") +
                       sl::OptionValueText("wait", 5) + sl::OptionValueText("ini", "/home/a/Set \"x\"/Stowline.ini") +
                       sl::OptionText("force");
  const RunResult result = RunProgram(BinaryPath("sltool"), {"cmdline", line});
  ASSERT_EQ(result.exitCode, 0) << result.err.constData();
  EXPECT_EQ(QString::fromUtf8(result.out),
            "/opt/Stow line/stowline\n/home/a/my tasks/Mail.buj\n/home/a/t.buj\n/startapp:mailcove\n"
            "/prompt:delay\n/wait:5\n/ini:/home/a/Set \"x\"/Stowline.ini\n/force\n");
  EXPECT_NE(RunProgram(BinaryPath("sltool"), {"cmdline"}).exitCode, 0);

  // Doubled quotes stand for one quote, in the first argument as in the others.
  const RunResult doubled = RunProgram(BinaryPath("sltool"), {"cmdline", "\"a \"\"b\"\" c\" d"});
  ASSERT_EQ(doubled.exitCode, 0) << doubled.err.constData();
  EXPECT_EQ(QString::fromUtf8(doubled.out), "a \"b\" c\nd\n");
}

}  // namespace
