/*
 * Checks that the POSIX registry keeps each hive in an INI file, with each key path as a section.
 * Key paths and value names match regardless of case, and the local-machine hive is a file of its
 * own.
 */
#include "platform/Registry.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using platform::RegistryHive;
using namespace sltest;

namespace {

TEST(PosixRegistry, HivesAreIniFilesWithKeyPathsAsSections) {
  platform::Registry& registry = platform::registry();
  const QString key = QStringLiteral("Software\\Stowline6");
  EXPECT_FALSE(registry.ReadString(RegistryHive::CurrentUser, key, "IniPath").has_value());

  ASSERT_TRUE(registry.WriteString(RegistryHive::CurrentUser, key, "IniPath", "/data/set/"));
  ASSERT_TRUE(registry.WriteString(RegistryHive::CurrentUser, "Other\\Key", "V", "1"));
  ASSERT_TRUE(registry.WriteString(RegistryHive::CurrentUser, key, "Second", "2"));
  // iniPATH overwrites IniPath in place. The file keeps the first spelling, as well as the order
  // of the sections and of the values.
  ASSERT_TRUE(registry.WriteString(RegistryHive::CurrentUser, key, "iniPATH", "/x/"));
  EXPECT_EQ(registry.ReadString(RegistryHive::CurrentUser, "software\\STOWLINE6", "IniPath").value_or(""),
            QStringLiteral("/x/"));
  EXPECT_EQ(ReadFile(HomeFolder() + "/.config/Stowline6/registry.ini"),
            QByteArray("[Software\\Stowline6]\nIniPath=/x/\nSecond=2\n\n[Other\\Key]\nV=1\n"));

  // The local machine hive lives below STOWLINE_SYSCONFDIR and is separate.
  EXPECT_FALSE(registry.ReadString(RegistryHive::LocalMachine, key, "IniPath").has_value());
  // The path climbs out of .config so that the file lands in etc below the home folder. The blanks
  // around the value are trimmed when it is read.
  WriteFile(".config/../etc/Stowline6/registry.ini", "[Software\\Stowline6]\nProgram = /opt/stowline \n");
  EXPECT_EQ(registry.ReadString(RegistryHive::LocalMachine, key, "Program").value_or(""),
            QStringLiteral("/opt/stowline"));
}

}  // namespace
