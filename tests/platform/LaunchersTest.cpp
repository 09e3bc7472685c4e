// Desktop launchers land in the desktop folder, executable, replacing an older one.
#include "platform/Launchers.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFileInfo>

TEST(PosixLaunchers, InstallWritesAnExecutableLauncher) {
  platform::Launchers& launchers = platform::launchers();
  const QString file = sltest::HomeFolder() + "/Schreibtisch/Sl-DevBu-a.desktop";
  EXPECT_FALSE(launchers.Exists(file));
  ASSERT_EQ(launchers.Install(file, "[Desktop Entry]\nName=old\n"), 0u);
  ASSERT_EQ(launchers.Install(file, "[Desktop Entry]\nName=new\n"), 0u);
  EXPECT_TRUE(launchers.Exists(file));
  EXPECT_EQ(sltest::ReadFile(file), "[Desktop Entry]\nName=new\n");
  EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::ExeOwner);
  // A folder that cannot be made gives an error code instead of a launcher.
  sltest::WriteFile("blocker", "x");
  EXPECT_NE(launchers.Install(sltest::HomeFolder() + "/blocker/b.desktop", "x"), 0u);
}
