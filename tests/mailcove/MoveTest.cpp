// Moving a profile: the questions and dialogs, the refusals, the rename and the copy path
// with its faults, and "profiles.ini" afterwards, where only the profile's entries change.
#include "MailcoveFixtures.h"

#include "platform/ErrorCodes.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

using namespace mailcove;
using namespace mctest;
using sl::mrYes;

namespace {

// The profile "Work" lives in a section that is not at its list position: "Profile0"
// names a folder that does not exist.
const char kProfiles[] =
    "[General]\n"
    "StartWithLastProfile=1\n"
    "\n"
    "[Profile0]\n"
    "Name=Work\n"
    "IsRelative=1\n"
    "Path=Profiles/gone.work\n"
    "\n"
    "[Profile1]\n"
    "Name=Work\n"
    "IsRelative=1\n"
    "Path=Profiles/cd34.work\n"
    "\n"
    "[Profile2]\n"
    "Name=default-release\n"
    "IsRelative=1\n"
    "Path=Profiles/ab12.default-release\n"
    "Default=1\n"
    "\n"
    "[Install4F96D1932A9F858E]\n"
    "Default=Profiles/cd34.work\n"
    "Locked=1\n";

// Each test starts from a native Thunderbird folder holding kProfiles. Its installs.ini also has
// an "Other" section that no move may touch. The folder Profiles/gone.work is never created, so
// Profile0's "Work" entry names a missing folder.
class Move : public testing::Test {
protected:
  void SetUp() override {
    // Only the folders of Profile1 and Profile2 are made. Loading drops Profile0, and the core
    // started with "work" lands on Profile1, as the ASSERT in the first test checks.
    MakeThunderbird(NativeDir(), kProfiles, {"Profiles/cd34.work", "Profiles/ab12.default-release"},
                    "[4F96D1932A9F858E]\nDefault=Profiles/cd34.work\nLocked=1\n\n[Other]\nDefault=Profiles/x\n");
    profile = NativeDir() + "/Profiles/cd34.work";
    // A file one level deeper than the fixture's own files. Tests read it back at the target or at
    // the source to tell which side holds the data after a move.
    sltest::WriteFile(profile + "/ImapMail/a/INBOX", "mail");
    iniFile = NativeDir() + "/profiles.ini";
  }
  // Each call replaces the rig's core with a new one. The rig's scripted messages and dialogs,
  // with their recorded calls, carry over. ops replaces the file operations the move uses;
  // CrossDevice builds such a set.
  TMailcoveCore& Core(TFolderMoveOps ops = TFolderMoveOps::System()) { return rig.Create({"work"}, std::move(ops)); }

  // profiles.ini with the profile's new entries in place of the old ones.
  static QByteArray IniAfter(const QByteArray& newProfileLines, const QByteArray& installDefault) {
    QByteArray ini(kProfiles);
    // kProfiles holds this text once, in Profile1, because Profile0 names gone.work. For example,
    // newProfileLines "IsRelative=1\nPath=Profiles/moved\nDefault=1\n" turns that section into
    // Name=Work followed by those three lines.
    ini.replace("IsRelative=1\nPath=Profiles/cd34.work\n", newProfileLines);
    // Only the Install section has "Default=Profiles/cd34.work" followed by "Locked", so this
    // swaps the install default and nothing else.
    ini.replace("Default=Profiles/cd34.work\nLocked", QByteArray("Default=" + installDefault + "\nLocked"));
    return ini;
  }

  QString profile, iniFile;
  CoreRig rig;
};

TEST_F(Move, BelowThunderbirdStaysRelativeAndOnlyTheProfilesEntriesChange) {
  TMailcoveCore& core = Core();
  // If the core had not picked Profile1's folder, the rest of the test would move the wrong data.
  ASSERT_EQ(core.State().MailDir, profile);
  const QString target = NativeDir() + "/Profiles/moved";
  // One Yes to the opening question and one folder for the directory dialog. A second question or
  // dialog would find an empty queue.
  rig.messages.answers = {mrYes};
  rig.dialogs.folders = {target};
  EXPECT_EQ(core.MoveProfile(), arDone);
  EXPECT_EQ(rig.messages.Texts(), QStringList({"Move mail data of the selected profile to a different location?",
                                               "Mail data successfully moved to:\n\"" + target + "\""}));
  // The dialog's arguments are the title, a start folder under Documents/Mail, and the Thunderbird
  // folder as the third (home) argument.
  EXPECT_EQ(rig.dialogs.directoryCalls[0],
            QStringList({"Select new mail folder", Home() + "/Documents/Mail", NativeDir()}));
  EXPECT_EQ(sltest::ReadFile(target + "/ImapMail/a/INBOX"), "mail");
  // The rename leaves the source path behind as an existing, empty folder.
  EXPECT_TRUE(QFileInfo(profile).isDir() && IsEmptyFolder(profile)) << "the old folder is there again, empty";
  // The expected Profile1 gains Default=1, while Profile2 keeps its own Default=1 line. The
  // install default becomes the new relative path.
  EXPECT_EQ(sltest::ReadFile(iniFile), IniAfter("IsRelative=1\nPath=Profiles/moved\nDefault=1\n", "Profiles/moved"));
  EXPECT_EQ(sltest::ReadFile(NativeDir() + "/installs.ini"),
            "[4F96D1932A9F858E]\nDefault=Profiles/moved\nLocked=1\n\n[Other]\nDefault=Profiles/x\n");
  EXPECT_EQ(core.State().MailDir, target);
  // Paths below the Thunderbird folder are shown with "<Thunderbird>" in place of that folder.
  EXPECT_EQ(core.MailDirText(), "<Thunderbird>/Profiles/moved");
  EXPECT_TRUE(core.Options().Changed);
}

TEST_F(Move, OutsideThunderbirdWithoutWindowNonAsciiInUtf8) {
  const QString target = Home() + "/Post/Mäil für Jürgen";
  TMailcoveCore& core = rig.Create({"work", "/move:" + target});
  // The windowless form: the target comes in the call, so no question or folder dialog is
  // scripted. The target lies outside the Thunderbird folder, so the entry becomes absolute with
  // IsRelative=0, and its path is written as UTF-8 bytes.
  EXPECT_EQ(core.MoveProfile({true, target}), arDone);
  EXPECT_EQ(sltest::ReadFile(iniFile),
            IniAfter("IsRelative=0\nPath=" + target.toUtf8() + "\nDefault=1\n", target.toUtf8()));
  TProfileList list;
  TTextEncoding encoding = teAnsi;
  // encoding starts as teAnsi, so reading teUtf8 back shows that LoadProfiles detected it from the
  // rewritten file.
  ASSERT_TRUE(LoadProfiles(NativeDir(), list, encoding));
  EXPECT_EQ(list.GetFullPath("Work"), target);
  EXPECT_EQ(encoding, teUtf8);
}

TEST_F(Move, RefusedTargets) {
  // "full" holds only a hidden file and still counts as not empty. "a-file" is a plain file, so no
  // folder can be created below it.
  const QString full = sltest::MakeFolder("full");
  sltest::WriteFile("full/.x", "x");
  sltest::WriteFile("a-file", "x");
  struct Case {
    QString target;
    QString message;
  };
  // The cases are the profile itself with a trailing slash, a folder inside the profile, a
  // non-empty folder, the Thunderbird folder, and a path below a file. Each one yields exactly one
  // message.
  const Case cases[] = {
      {profile + "/", "The source directory is the same as the destination directory:\n" + profile},
      {profile + "/Mail/new", "Cannot move mail data into the profile itself:\n\"" + profile + "/Mail/new\""},
      {full, "The selected directory \"" + full + "\" is not empty!"},
      {NativeDir(), "The selected directory \"" + NativeDir() + "\" is not empty!"},
      {Home() + "/a-file/x", "Could not create directory:\n\"" + Home() + "/a-file/x\""},
  };
  const QByteArray iniBefore = sltest::ReadFile(iniFile);
  for (const Case& c : cases) {
    // A fresh rig per case, so Texts() holds only that case's message.
    CoreRig local;
    TMailcoveCore& core = local.Create({"work"});
    EXPECT_EQ(core.MoveProfile({true, c.target}), arNotRun) << c.target.toStdString();
    EXPECT_EQ(local.messages.Texts(), QStringList{c.message});
  }
  // No refusal creates the target, changes profiles.ini or moves the mail.
  EXPECT_FALSE(QFileInfo::exists(profile + "/Mail/new"));
  EXPECT_EQ(sltest::ReadFile(iniFile), iniBefore);
  EXPECT_EQ(sltest::ReadFile(profile + "/ImapMail/a/INBOX"), "mail");
}

TEST_F(Move, CancelAndThunderbirdRunning) {
  TMailcoveCore& core = Core();
  // With no scripted answer the question counts as No, so the folder dialog is never opened.
  EXPECT_EQ(core.MoveProfile(), arNotRun);  // the question answered No
  EXPECT_TRUE(rig.dialogs.directoryCalls.isEmpty());

  rig.messages.answers = {mrYes};
  // Yes is given but the folder queue is empty, so the dialog cancels.
  EXPECT_EQ(core.MoveProfile(), arNotRun);  // the folder dialog cancelled
  EXPECT_FALSE(QFileInfo::exists(Home() + "/Documents/Mail")) << "the start folder made for the dialog goes again";

  // The fake registers itself as the process layer for its lifetime. With one queued answer, every
  // check reports Thunderbird running, because the last answer stays.
  FakeThunderbirdProcess thunderbird;
  thunderbird.running = {true};
  rig.messages.shown.clear();
  rig.messages.answers = {mrYes};
  // Button 0 is chosen in the close-Thunderbird prompt. The next check still reports Thunderbird
  // running, so the move gives up with the message checked below.
  rig.dialogs.choices = {{0, false}};
  EXPECT_EQ(core.MoveProfile(), arNotRun);
  EXPECT_EQ(rig.dialogs.choiceCalls.last()[1],
            "Please close the running Thunderbird application\nand then click \"Continue\" to move mail data!");
  EXPECT_EQ(rig.messages.Texts().last(), "Thunderbird is still running - cannot move mail data!");

  // The windowless form runs the same check and refuses before it creates the target folder.
  EXPECT_EQ(core.MoveProfile({true, Home() + "/target"}), arNotRun);
  EXPECT_EQ(rig.messages.Texts().last(), "Thunderbird is still running - cannot move mail data!");
  EXPECT_FALSE(QFileInfo::exists(Home() + "/target"));
  EXPECT_EQ(sltest::ReadFile(profile + "/ImapMail/a/INBOX"), "mail");
}

// The copy path between file systems, with a fault after a number of files.
TFolderMoveOps CrossDevice(int failCopyAfter, int failRemoveAfter) {
  TFolderMoveOps ops = TFolderMoveOps::System();
  // Rename always reports kErrorNotSameDevice, which sends every move onto the copy path.
  ops.Rename = [](const QString&, const QString&) { return std::uint32_t(platform::kErrorNotSameDevice); };
  // The counter lives in a shared_ptr, so every copy of the std::function shares one count.
  auto copies = std::make_shared<int>(0);
  // The system copy is taken before ops.CopyFile is replaced. Capturing ops.CopyFile inside the
  // new lambda would make it call itself.
  const auto copy = ops.CopyFile;
  ops.CopyFile = [=](const QString& from, const QString& to) {
    // The post-increment lets the first failCopyAfter copies through. With 2, calls 0 and 1 copy
    // and call 2 fails; -1 never fails.
    if (failCopyAfter >= 0 && (*copies)++ >= failCopyAfter) return std::uint32_t(platform::kErrorDiskFull);
    return copy(from, to);
  };
  auto removals = std::make_shared<int>(0);
  ops.Remove = [=](const QString& path) {
    // Removals count the same way. With 1, the first removal succeeds and the second is refused.
    if (failRemoveAfter >= 0 && (*removals)++ >= failRemoveAfter) return std::uint32_t(platform::kErrorAccessDenied);
    return platform::RemovePath(path);
  };
  return ops;
}

TEST_F(Move, CopyPathFaults) {
  const QString target = Home() + "/other-disk/work";
  const QByteArray iniBefore = sltest::ReadFile(iniFile);

  // The copy fails at the third file: the partial copy goes, source and profiles.ini stay.
  TMailcoveCore& failing = Core(CrossDevice(2, -1));
  // The third file copy fails, so the move reports arFailed with the disk-full text.
  EXPECT_EQ(failing.MoveProfile({true, target}), arFailed);
  EXPECT_EQ(rig.messages.Texts(), QStringList{"Error moving mail data from \"" + profile + "\"\nto \"" + target +
                                              "\"\nThere is not enough space on the disk. (0x00000070)"});
  EXPECT_FALSE(QFileInfo::exists(target)) << "the folder made for the move goes too";
  EXPECT_EQ(sltest::ReadFile(iniFile), iniBefore);
  EXPECT_EQ(sltest::ReadFile(profile + "/ImapMail/a/INBOX"), "mail");
  EXPECT_TRUE(QFileInfo(profile + "/prefs.js").isFile());

  // The copy is complete but the old folder cannot be removed: the copy is the profile now.
  CoreRig second;
  // Copying succeeds, but the second removal in the old folder is refused.
  TMailcoveCore& leftover = second.Create({"work"}, CrossDevice(-1, 1));
  EXPECT_EQ(leftover.MoveProfile({true, target}), arFailed);
  ASSERT_EQ(second.messages.Texts().size(), 1);
  const QString message = second.messages.Texts().first();
  // Only the start and end of the message are checked. The path that failed, after profile + "/",
  // depends on the order of removal.
  EXPECT_TRUE(message.startsWith("Mail data copied to:\n\"" + target +
                                 "\"\nbut the old folder could not be removed completely:\n\"" + profile + "\"\n\"" +
                                 profile + "/"))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith("\": Access is denied. (0x00000005)")) << message.toStdString();
  EXPECT_EQ(sltest::ReadFile(target + "/ImapMail/a/INBOX"), "mail");
  // profiles.ini already names the copy, although the move reports arFailed.
  EXPECT_EQ(sltest::ReadFile(iniFile),
            IniAfter("IsRelative=0\nPath=" + target.toUtf8() + "\nDefault=1\n", target.toUtf8()));
  EXPECT_TRUE(QFileInfo::exists(profile)) << "the leftovers stay where they were";

  // Without faults the copy path moves everything.
  const QString third = Home() + "/third";
  CoreRig clean;
  // This core reads the profiles.ini the second run wrote, so its source is target, not the
  // original profile.
  EXPECT_EQ(clean.Create({"work"}, CrossDevice(-1, -1)).MoveProfile({true, third}), arDone);
  EXPECT_EQ(sltest::ReadFile(third + "/ImapMail/a/INBOX"), "mail");
  // The full copy from target leaves target with nothing in it.
  EXPECT_TRUE(IsEmptyFolder(target));
}

}  // namespace
