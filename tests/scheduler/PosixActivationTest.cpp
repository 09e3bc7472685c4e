// The system side of the task service on this machine, where it needs no service manager.
#include "platform/ErrorCodes.h"
#include "platform/TaskActivation.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>

namespace {

TEST(PosixTaskActivation, UnitFilesAndTheirLinks) {
  platform::TaskActivation& activation = platform::taskActivation();
  // The unit folder is derived from XDG_CONFIG_HOME.
  EXPECT_EQ(activation.UnitFolder(), QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/systemd/user");
  ASSERT_EQ(activation.WriteUnit("a.timer", "[Timer]\n"), 0u);
  ASSERT_EQ(activation.EnableUnit("a.timer", "timers.target"), 0u);
  ASSERT_EQ(activation.EnableUnit("a.timer", "timers.target"), 0u) << "enabling twice is fine";
  const QString link = activation.UnitFolder() + "/timers.target.wants/a.timer";
  // Enabling a unit creates a symbolic link in the target's .wants folder that points at the unit
  // file.
  EXPECT_EQ(QFileInfo(link).symLinkTarget(), activation.UnitFolder() + "/a.timer");
  EXPECT_EQ(activation.ReadUnit("a.timer"), "[Timer]\n");
  // UnitNames returns the unit names that begin with the given prefix.
  EXPECT_EQ(activation.UnitNames("a."), QStringList({"a.timer"}));
  ASSERT_EQ(activation.RemoveUnit("a.timer"), 0u);
  EXPECT_FALSE(QFileInfo(link).isSymLink());
  // Removing the last linked unit also removes the emptied .wants folder.
  EXPECT_FALSE(QFileInfo::exists(activation.UnitFolder() + "/timers.target.wants"));
  // A missing unit reads as empty text.
  EXPECT_EQ(activation.ReadUnit("a.timer"), "");
  EXPECT_EQ(activation.RemoveUnit("a.timer"), 0u) << "a missing unit is no error";
}

TEST(PosixTaskActivation, AWrongPasswordIsALogonFailure) {
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(platform::taskActivation().CheckPassword("certainly not the password \x01"),
            std::uint32_t(platform::kErrorLogonFailure));
  // The refusal must come back within ten seconds.
  EXPECT_LT(timer.elapsed(), 10000);
}

TEST(PosixTaskActivation, NoManagerAnswersHere) {
  // The tests' runtime folder has no bus: the reply says nobody was reached, and why.
  const platform::ManagerReply reply = platform::taskActivation().Reload();
  EXPECT_FALSE(reply.reached);
  EXPECT_FALSE(reply.detail.isEmpty());
}

}  // namespace
