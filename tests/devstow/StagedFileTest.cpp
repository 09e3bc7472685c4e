// A copy is staged beside its target and put in place in one step: nothing of it is seen
// under the target's name (or, for a new target, at all) before, an older copy stays whole
// until then, and a discarded copy leaves the folder as it was.
#include "common/FileUtils.h"
#include "devstow/StagedFile.h"
#include "platform/Files.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>

using namespace devstow;

namespace {

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

void WriteThrough(const TStagedFile& staged, const QByteArray& bytes) {
  std::uint32_t error = 0;
  const int handle = staged.WriterHandle(error);
  ASSERT_GE(handle, 0) << error;
  std::int64_t done = 0;
  ASSERT_EQ(platform::WriteFile(handle, bytes.constData(), bytes.size(), done), 0u);
  ASSERT_EQ(platform::CloseFile(handle), 0u);
}

const QDateTime kDeviceTime(QDate(2024, 2, 29), QTime(23, 59, 58), QTimeZone::utc());

}  // namespace

TEST(StagedFile, PutInPlaceOrDiscard) {
  struct Case {
    bool olderCopy, put;
  } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.olderCopy ? "over an older copy" : "new") + (c.put ? ", put" : ", discarded"));
    const QString folder = sltest::MakeFolder("staged");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString target = folder + "/photo.jpg";
    if (c.olderCopy) sltest::WriteFile("staged/photo.jpg", "old");
    const QStringList before = Entries(folder);
    {
      TStagedFile staged;
      ASSERT_EQ(staged.Create(target, c.olderCopy, 0666), 0u);
      WriteThrough(staged, "new contents");
      // Nothing of the new copy under the target's name yet.
      if (c.olderCopy) {
        EXPECT_EQ(sltest::ReadFile(target), "old");
      } else {
        EXPECT_EQ(Entries(folder), before);
      }
      if (c.put) {
        staged.SetWriteTime(sl::LocalDateTimeToFileTime(kDeviceTime));
        std::uint32_t timeError = 1;
        ASSERT_EQ(staged.PutInPlace(timeError), 0u);
        EXPECT_EQ(timeError, 0u);
        EXPECT_FALSE(staged.IsOpen());
      }
    }
    EXPECT_EQ(Entries(folder), c.put || c.olderCopy ? QStringList{"photo.jpg"} : QStringList{});
    if (c.put) {
      EXPECT_EQ(sltest::ReadFile(target), "new contents");
      EXPECT_EQ(sl::GetFileLastWriteTime(target), kDeviceTime);
    } else if (c.olderCopy) {
      EXPECT_EQ(sltest::ReadFile(target), "old");
    }
  }
}

// A file that takes the target's name while the copy runs is replaced, as an older copy is,
// and nothing else stays behind.
TEST(StagedFile, NameTakenMeanwhileIsReplaced) {
  const QString folder = sltest::MakeFolder("raced");
  const QString target = folder + "/clip.mp4";
  TStagedFile staged;
  ASSERT_EQ(staged.Create(target, false, 0600), 0u);
  WriteThrough(staged, "the copy");
  sltest::WriteFile("raced/clip.mp4", "came meanwhile");
  std::uint32_t timeError = 0;
  ASSERT_EQ(staged.PutInPlace(timeError), 0u);
  EXPECT_EQ(sltest::ReadFile(target), "the copy");
  EXPECT_EQ(Entries(folder), QStringList{"clip.mp4"});
  std::uint32_t mode = 0;
  ASSERT_EQ(platform::GetFileMode(target, mode), 0u);
  EXPECT_EQ(mode, 0600u);
}

// A folder that cannot take the file gives the system's error and leaves no handle open.
TEST(StagedFile, MissingFolderFails) {
  TStagedFile staged;
  EXPECT_NE(staged.Create(sltest::HomeFolder() + "/missing/file.txt", false, 0666), 0u);
  EXPECT_FALSE(staged.IsOpen());
  EXPECT_NE(staged.Create(sltest::HomeFolder() + "/missing/file.txt", true, 0666), 0u);
  EXPECT_FALSE(staged.IsOpen());
  std::uint32_t timeError = 0;
  EXPECT_NE(staged.PutInPlace(timeError), 0u);
}
