// The folder move itself: the copy path keeps content, modes, times and links; faults stop
// it at once and leave the source whole.
#include "mailcove/FolderMove.h"
#include "platform/ErrorCodes.h"
#include "platform/Files.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace mailcove;

namespace {

// State of one entry as Snapshot records it; mode stays 0 for links, since Snapshot reads a mode
// only for entries that are not links.
struct Stamp {
  std::uint32_t mode = 0;
  std::uint64_t written = 0;
  QString link;
};

// Every entry below folder with its mode, write time (of a link: the link's) and link text.
QMap<QString, Stamp> Snapshot(const QString& folder) {
  QMap<QString, Stamp> entries;
  const QDir root(folder);
  // Folders are walked from a queue; a link to a folder is recorded but never queued, so its
  // target is not descended into.
  QList<QString> pending{folder};
  while (!pending.isEmpty()) {
    const QString current = pending.takeFirst();
    for (const QFileInfo& info :
         QDir(current).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
      Stamp stamp;
      platform::FileAttributeData data;
      platform::QueryFileAttributes(info.filePath(), false, data);
      stamp.written = data.lastWriteTime;
      if (info.isSymLink()) {
        platform::ReadSymbolicLink(info.filePath(), stamp.link);
      } else {
        platform::GetFileMode(info.filePath(), stamp.mode);
        if (info.isDir()) pending.append(info.filePath());
      }
      // Keys are paths relative to the folder, so snapshots of the source and of the target can be
      // compared directly.
      entries.insert(root.relativeFilePath(info.filePath()), stamp);
    }
  }
  return entries;
}

// Needed so EXPECT_EQ can compare two QMap<QString, Stamp> snapshots.
bool operator==(const Stamp& a, const Stamp& b) {
  return a.mode == b.mode && a.written == b.written && a.link == b.link;
}

// A profile with what matters: hidden files, an empty folder, a read-only folder, a
// dangling lock link, a link to a file, odd modes, times with sub-second parts.
QString MakeSource() {
  const QString source = sltest::MakeFolder("source");
  sltest::WriteFile("source/prefs.js", "prefs");
  sltest::WriteFile("source/.parentlock", "");
  sltest::WriteFile("source/Mail/Local Folders/Inbox", QByteArray(300000, 'm'));
  sltest::WriteFile("source/ro/inside.txt", "inside");
  QDir().mkpath(source + "/empty");
  // The link target is not a file in the profile, so this link dangles and the copy must recreate
  // the link itself, not copy a target.
  platform::CreateSymbolicLink("127.0.0.1:+4242", source + "/lock");
  platform::CreateSymbolicLink("prefs.js", source + "/prefs-link");
  platform::SetFileMode(source + "/prefs.js", 0640);
  // Each path below gets its own write time, the next one a fixed step later, so a time applied to
  // the wrong entry shows in the comparison.
  std::uint64_t time = 133000000001234567ULL;
  for (const QString& path :
       QStringList{source + "/prefs.js", source + "/Mail/Local Folders/Inbox", source + "/ro/inside.txt",
                   source + "/empty", source + "/Mail/Local Folders", source + "/Mail"}) {
    platform::SetFileTimes(path, nullptr, &time, &time, true);
    time += 98765432;
  }
  platform::SetFileTimes(source + "/lock", nullptr, &time, &time, false);
  // The folder is made read-only last, after inside.txt exists and the times are set.
  platform::SetFileMode(source + "/ro", 0555);
  return source;
}

// Every rename reports "not the same device", which forces the copy-then-remove path while all
// other operations stay real.
TFolderMoveOps CrossDevice() {
  TFolderMoveOps ops = TFolderMoveOps::System();
  ops.Rename = [](const QString&, const QString&) { return std::uint32_t(platform::kErrorNotSameDevice); };
  return ops;
}

TEST(FolderMove, CopyPathKeepsModesTimesAndLinks) {
  const QString source = MakeSource();
  const QMap<QString, Stamp> before = Snapshot(source);
  const QString target = sltest::MakeFolder("target");
  int idles = 0;
  // The second argument is an idle callback; with ten entries it must run at least ten times.
  const TFolderMoveResult result = TFolderMove(CrossDevice(), [&] { ++idles; }).Move(source, target);
  EXPECT_EQ(result.Outcome, TFolderMoveResult::moMoved);
  EXPECT_TRUE(result.Copied);
  EXPECT_FALSE(QFileInfo::exists(source));
  EXPECT_EQ(Snapshot(target), before);
  // The ten entries: prefs.js, .parentlock, Mail, Mail/Local Folders, its Inbox, ro,
  // ro/inside.txt, empty, lock and prefs-link.
  EXPECT_EQ(before.size(), 10);
  // Content is checked apart from the snapshot, which holds only modes, times and links.
  EXPECT_EQ(sltest::ReadFile(target + "/Mail/Local Folders/Inbox"), QByteArray(300000, 'm'));
  EXPECT_GE(idles, 10);
}

TEST(FolderMove, RenameWhenPossibleAndOtherRenameErrorsStop) {
  const QString source = MakeSource();
  const QString target = sltest::MakeFolder("target");
  const QMap<QString, Stamp> before = Snapshot(source);
  // With the real operations the rename succeeds, so nothing is copied and Copied stays false.
  TFolderMoveResult result = TFolderMove().Move(source, target);
  EXPECT_EQ(result.Outcome, TFolderMoveResult::moMoved);
  EXPECT_FALSE(result.Copied);
  EXPECT_EQ(Snapshot(target), before);

  TFolderMoveOps refusing = TFolderMoveOps::System();
  int copies = 0;
  // A rename error other than "not the same device" must end the move at once; CopyFile counts
  // calls and always returns 0, and the count must stay 0.
  refusing.Rename = [](const QString&, const QString&) { return std::uint32_t(platform::kErrorAccessDenied); };
  refusing.CopyFile = [&](const QString&, const QString&) { return std::uint32_t(++copies * 0); };
  const QString other = sltest::MakeFolder("other");
  result = TFolderMove(refusing).Move(target, other);
  EXPECT_EQ(result.Outcome, TFolderMoveResult::moFailed);
  EXPECT_EQ(result.Error, platform::kErrorAccessDenied);
  EXPECT_EQ(copies, 0);
  EXPECT_EQ(Snapshot(target), before);
}

TEST(FolderMove, FaultsStopAtTheFirstError) {
  // MakeSource has four regular files; failAt 0 to 3 makes the first through fourth CopyFile call
  // fail.
  for (int failAt = 0; failAt < 4; ++failAt) {
    const QString source = MakeSource();
    const QMap<QString, Stamp> before = Snapshot(source);
    const QString target = sltest::MakeFolder("target");
    TFolderMoveOps ops = CrossDevice();
    int copies = 0;
    // The real copy operation, kept so calls before the fault still copy.
    const auto copy = ops.CopyFile;
    QString lastTried;
    ops.CopyFile = [&](const QString& from, const QString& to) {
      lastTried = from;
      // copies is compared before it is raised, so with failAt 2 the third call is the one that
      // fails.
      return copies++ == failAt ? std::uint32_t(platform::kErrorWriteFault) : copy(from, to);
    };
    const TFolderMoveResult result = TFolderMove(ops).Move(source, target);
    EXPECT_EQ(result.Outcome, TFolderMoveResult::moFailed) << failAt;
    EXPECT_EQ(result.Error, platform::kErrorWriteFault);
    EXPECT_EQ(result.FailedPath, lastTried);
    EXPECT_EQ(copies, failAt + 1) << "nothing is tried after the fault";
    // The target is left empty, so whatever was copied before the fault is gone again.
    EXPECT_TRUE(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) << failAt;
    EXPECT_EQ(Snapshot(source), before) << failAt;
    // Write access is given back first, since entries in a read-only folder cannot be deleted and
    // removeRecursively would leave them.
    platform::SetFileMode(source + "/ro", 0755);
    QDir(source).removeRecursively();
    QDir(target).removeRecursively();
  }
}

TEST(FolderMove, FailedRemovalLeavesTheCompleteCopy) {
  const QString source = MakeSource();
  const QMap<QString, Stamp> before = Snapshot(source);
  const QString target = sltest::MakeFolder("target");
  TFolderMoveOps ops = CrossDevice();
  int removals = 0;
  // The fifth removal fails, after the copy is complete and partway through deleting the source.
  ops.Remove = [&](const QString& path) {
    return ++removals == 5 ? std::uint32_t(platform::kErrorSharingViolation) : platform::RemovePath(path);
  };
  const TFolderMoveResult result = TFolderMove(ops).Move(source, target);
  EXPECT_EQ(result.Outcome, TFolderMoveResult::moSourceLeftover);
  EXPECT_EQ(result.Error, platform::kErrorSharingViolation);
  EXPECT_TRUE(result.FailedPath.startsWith(source + "/"));
  // The failed path may be the dangling link, for which QFileInfo::exists is false because it
  // follows links.
  EXPECT_TRUE(QFileInfo::exists(result.FailedPath) || QFileInfo(result.FailedPath).isSymLink());
  EXPECT_EQ(removals, 5) << "removal stops at the first error";
  EXPECT_EQ(Snapshot(target), before);
}

}  // namespace
