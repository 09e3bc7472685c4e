// Shell operations on folders.
#include "platform/ErrorCodes.h"
#include "platform/FileSystem.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

namespace {

TEST(FileSystem, DeletingATreeKeepsTheFoldersOfALockedFile) {
  const QString root = sltest::MakeFolder("locked");
  sltest::MakeFolder("locked/inner");
  sltest::WriteFile("locked/inner/busy.db", "1");
  sltest::WriteFile("locked/inner/free.txt", "2");
  sltest::MakeFolder("locked/other");
  // The remover refuses busy.db with a sharing violation and deletes every other file, which is
  // what lets the tree stay only partly deleted.
  const platform::DeleteTreeResult result =
      platform::DeleteDirectoryTree(root, [](const QString& path) -> std::uint32_t {
        if (path.endsWith("busy.db")) return platform::kErrorSharingViolation;
        return QFile::remove(path) ? 0u : std::uint32_t(platform::kErrorAccessDenied);
      });
  // Only free.txt is deleted and only "other" goes; "inner" still holds busy.db, so neither it nor
  // the root can be removed, and at least the refused file is counted as a failure.
  EXPECT_EQ(result.files, 1);
  EXPECT_EQ(result.folders, 1);  // "other" went; "inner" and the root stay
  EXPECT_GE(result.failures, 1);
  EXPECT_TRUE(QFileInfo::exists(root + "/inner/busy.db"));
  EXPECT_FALSE(QFileInfo::exists(root + "/inner/free.txt"));
  EXPECT_FALSE(QFileInfo::exists(root + "/other"));
}

}  // namespace
