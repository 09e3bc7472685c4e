/*
 * Runs real child processes through the platform process service and checks what it reports. It
 * covers exit codes, start errors for a missing program or working folder, ending by a signal,
 * zero timeouts, passing arguments without a shell, and whether the child leads a new session.
 * Each full wait allows 30 seconds, so a slow machine does not turn a pass into a timeout.
 */
#include "platform/ErrorCodes.h"
#include "platform/Processes.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

platform::ProcessExit WaitLong(qint64 pid) { return platform::processes().Wait(pid, 30000); }

TEST(PosixProcesses, ExitCodesAndStartErrors) {
  platform::Processes& processes = platform::processes();
  const platform::ProcessStart started = processes.Start({"sh", "-c", "exit 3"}, QString());
  ASSERT_EQ(started.error, 0u);
  const platform::ProcessExit ended = WaitLong(started.pid);
  EXPECT_TRUE(ended.ended);
  EXPECT_EQ(ended.exitCode, 3u);
  EXPECT_EQ(ended.error, 0u);

  EXPECT_EQ(processes.Start({HomeFolder() + "/missing-program"}, QString()).error, platform::kErrorFileNotFound);
  // A missing working folder gives its own error code, distinct from the one for a missing
  // program.
  EXPECT_EQ(processes.Start({"sh"}, HomeFolder() + "/no-such-dir").error, platform::kErrorDirectory);
}

TEST(PosixProcesses, ArgumentsArriveUnchangedInTheWorkingFolder) {
  const QString out = HomeFolder() + "/args.txt";
  const QString dir = MakeFolder("work dir");
  const platform::ProcessStart started = platform::processes().Start(
      {"sh", "-c", "pwd > \"$0\"; printf '%s\\n' \"$@\" >> \"$0\"", out, "a b", "$HOME", "*"}, dir);
  ASSERT_EQ(started.error, 0u);
  ASSERT_EQ(WaitLong(started.pid).exitCode, 0u);
  EXPECT_EQ(QString::fromUtf8(ReadFile(out)), dir + "\na b\n$HOME\n*\n");
}

TEST(PosixProcesses, TimeoutAndSignals) {
  platform::Processes& processes = platform::processes();
  const platform::ProcessStart started = processes.Start({"sh", "-c", "kill -TERM $$"}, QString());
  ASSERT_EQ(started.error, 0u);
  const platform::ProcessExit killed = WaitLong(started.pid);
  EXPECT_TRUE(killed.ended);
  // A child ended by a signal reports kErrorProcessAborted instead of an exit code.
  EXPECT_EQ(killed.error, platform::kErrorProcessAborted);

  const platform::ProcessStart sleeper = processes.Start({"sleep", "0.3"}, QString());
  // A zero timeout returns at once, while the 0.3 s sleep is still running.
  EXPECT_FALSE(processes.Wait(sleeper.pid, 0).ended);
  EXPECT_TRUE(WaitLong(sleeper.pid).ended);
}

TEST(PosixProcesses, NewSessionOnlyWhenAskedFor) {
  // The sixth field of /proc/PID/stat is the session; a session leader's is its own pid.
  const QString script = "read -r pid comm state ppid pgrp session rest < /proc/$$/stat; echo $pid $session > \"$0\"";
  for (const bool newSession : {false, true}) {
    SCOPED_TRACE(newSession);
    const QString out = HomeFolder() + "/session.txt";
    const platform::ProcessStart started =
        platform::processes().Start({"sh", "-c", script, out}, QString(), platform::StartOptions{newSession});
    ASSERT_EQ(started.error, 0u);
    ASSERT_EQ(WaitLong(started.pid).exitCode, 0u);
    const QStringList ids = QString::fromUtf8(ReadFile(out)).split(u' ');
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0].toLongLong(), started.pid);
    // The child's pid equals its session id only when it was started as a session leader. trimmed
    // drops the newline that echo appends after the second field.
    EXPECT_EQ(ids[0].trimmed() == ids[1].trimmed(), newSession);
  }
}

}  // namespace
