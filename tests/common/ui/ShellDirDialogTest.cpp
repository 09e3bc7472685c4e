/*
 * Exercises the folder picker against fake known folders made inside the test home: the history it
 * keeps and stores in an ini section, the root and selection chosen for various start paths, and
 * creating and deleting folders, with the scripted message fake supplying the user's choices. The
 * fixture installs both fakes before any dialog exists, so each dialog sees the documents and
 * desktop folders made for the test.
 */
#include "common/ui/ShellDirDialog.h"

#include "common/IniFileUtils.h"
#include "common/ui/GuiUserMessages.h"
#include "platform/ErrorCodes.h"
#include "platform/Files.h"
#include "support/QtPrinters.h"
#include "support/FakeKnownFolders.h"
#include "support/ModalDriver.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// The message fake is removed in the destructor, so no later test writes into it.
struct Fixture {
  Fixture() {
    sl::SetWindowMessages(&messages);
    known.documents = sltest::MakeFolder("Documents");
    known.desktop = sltest::MakeFolder("Desktop");
    known.profile = sltest::HomeFolder();
  }
  ~Fixture() { sl::SetWindowMessages(nullptr); }
  sltest::ScriptedUserMessages messages;
  sltest::FakeKnownFolders known;
};

TEST(ShellDirDialog, HistoryKeepsTheNewestFifteenAcrossRuns) {
  Fixture fixture;
  const QString ini = sltest::HomeFolder() + "/tool.ini";
  {
    sl::TShellDirDialog dialog;
    dialog.LoadFromIni(ini, "DirDialog");
    // Sixteen picks into a history of fifteen: the first pick, pick0, must be dropped.
    for (int i = 0; i < 16; ++i) {
      QString folder = sltest::MakeFolder(QString("pick%1").arg(i));
      // Confirm accepts with the folder currently selected; Execute then writes that folder back
      // into its argument.
      sltest::ModalDriver driver([&](QDialog*) { dialog.Confirm(); });
      ASSERT_TRUE(dialog.Execute("Select destination directory", folder));
      EXPECT_EQ(folder, sltest::HomeFolder() + QString("/pick%1/").arg(i));  // with a trailing delimiter
    }
    // The history lists the newest first, without the trailing delimiter that Execute adds to the
    // returned path.
    EXPECT_EQ(dialog.History().size(), 15);
    EXPECT_EQ(dialog.History().first(), sltest::HomeFolder() + "/pick15");
    EXPECT_FALSE(dialog.History().contains(sltest::HomeFolder() + "/pick0"));
  }
  // The dialog went out of scope above and its history is read back from the ini: History0 is the
  // newest, History14 the oldest kept, pick1.
  const sl::TUnicodeIniFile stored = sl::TUnicodeIniFile::CreateForRead(ini);
  EXPECT_EQ(stored.ReadString("DirDialog", "History0"), sltest::HomeFolder() + "/pick15");
  EXPECT_EQ(stored.ReadString("DirDialog", "History14"), sltest::HomeFolder() + "/pick1");
  EXPECT_FALSE(stored.ValueExists("DirDialog", "History15"));
  EXPECT_TRUE(stored.ValueExists("DirDialog", "DirWidth"));
  EXPECT_TRUE(stored.ValueExists("DirDialog", "Fileview"));
  // A new dialog loading the same section gets all fifteen entries back.
  sl::TShellDirDialog again;
  again.LoadFromIni(ini, "DirDialog");
  EXPECT_EQ(again.History().size(), 15);
}

TEST(ShellDirDialog, StartFolders) {
  Fixture fixture;
  sl::TShellDirDialog dialog;
  // A start folder that does not exist falls back to the Computer root with the documents folder
  // selected.
  dialog.NavigateTo(sltest::HomeFolder() + "/no/such/folder");
  EXPECT_EQ(dialog.Root(), sl::TShellDirDialog::rtComputer);
  EXPECT_EQ(dialog.SelectedFolder(), fixture.known.documents);

  // A path starting with two slashes is taken as a share and puts the dialog under the Network
  // root.
  dialog.NavigateTo("//server/share");
  EXPECT_EQ(dialog.Root(), sl::TShellDirDialog::rtNetwork);

  dialog.NavigateTo("");  // no folder and no default: the desktop, nothing selected
  EXPECT_EQ(dialog.Root(), sl::TShellDirDialog::rtDesktop);
  EXPECT_EQ(dialog.RootPath(), fixture.known.desktop);
  EXPECT_TRUE(dialog.SelectedFolder().isEmpty());

  const QString sub = sltest::MakeFolder("Documents/a/b");
  dialog.NavigateTo(sub);
  EXPECT_EQ(dialog.SelectedFolder(), sub);
  dialog.OneFolderUp();
  EXPECT_EQ(dialog.SelectedFolder(), fixture.known.documents + "/a");
  // Free space text is produced only for an existing path; a missing path gives an empty string.
  EXPECT_FALSE(sl::TShellDirDialog::FreeSpaceOf(sub).isEmpty());
  EXPECT_TRUE(sl::TShellDirDialog::FreeSpaceOf(sub).contains(" free of "));
  EXPECT_TRUE(sl::TShellDirDialog::FreeSpaceOf(sub + "/missing").isEmpty());

  // "Show files" widens the dialog by the file panel and narrows it again.
  const int narrow = dialog.width();
  dialog.ShowFiles(true);
  EXPECT_TRUE(dialog.FilesShown());
  EXPECT_GT(dialog.width(), narrow + 100);
  dialog.ShowFiles(false);
  EXPECT_FALSE(dialog.FilesShown());
  EXPECT_EQ(dialog.width(), narrow);
}

TEST(ShellDirDialog, CreateAndDeleteFolders) {
  Fixture fixture;
  sl::TShellDirDialog dialog;
  const QString base = sltest::MakeFolder("work");
  dialog.NavigateTo(base);
  // One call creates both levels, and the innermost new folder becomes the selection.
  ASSERT_TRUE(dialog.CreateSubfolder("x/y"));  // missing parents too
  EXPECT_EQ(dialog.SelectedFolder(), base + "/x/y");

  // "Definitely": a read-only file inside goes as well.
  const QString victim = sltest::MakeFolder("work/victim/sub");
  const QString file = sltest::WriteFile("work/victim/sub/readonly.txt", "x");
  sltest::WriteFile("work/victim/top.txt", "y");
  platform::ApplyFileAttributes(file, platform::kFileAttributeReadOnly);
  dialog.NavigateTo(base + "/victim");
  // Choice 0 deletes outright: victim and sub are the 2 directories, top.txt and the read-only
  // file the 2 files named in the message.
  fixture.messages.choices = {0};
  dialog.DeleteFolderClick();
  EXPECT_FALSE(QFileInfo::exists(base + "/victim"));
  EXPECT_EQ(fixture.messages.Texts().last(), "2 directories with 2 files deleted!");
  EXPECT_EQ(dialog.SelectedFolder(), base);  // moved one folder up first

  // Cancel does nothing.
  dialog.NavigateTo(base + "/x");
  // A choice of -1 cancels, so x and its subfolder y remain.
  fixture.messages.choices = {-1};
  dialog.DeleteFolderClick();
  EXPECT_TRUE(QFileInfo::exists(base + "/x/y"));

  // To the trash (the test's own data folder holds it).
  fixture.messages.choices = {1};
  dialog.DeleteFolderClick();
  EXPECT_FALSE(QFileInfo::exists(base + "/x"));
  EXPECT_EQ(fixture.messages.Texts().last(), base + "/x moved to Recycle Bin!");
  const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/x";
  EXPECT_TRUE(QFileInfo(trash).isDir()) << trash.toStdString();
  EXPECT_TRUE(trash.startsWith(sltest::HomeFolder()));
}

}  // namespace

namespace {

TEST(ShellDirDialog, AMissingDefaultFolderIsReportedAndLeavesTheHistory) {
  Fixture fixture;
  sl::TShellDirDialog dialog;
  QString folder = sltest::MakeFolder("gone");
  {
    sltest::ModalDriver driver([&](QDialog*) { dialog.Confirm(); });
    ASSERT_TRUE(dialog.Execute("Select", folder));
  }
  ASSERT_TRUE(dialog.History().contains(sltest::HomeFolder() + "/gone"));
  // The folder is removed behind the dialog's back after it has entered the history.
  QDir(sltest::HomeFolder() + "/gone").removeRecursively();
  QString start = fixture.known.documents;
  sltest::ModalDriver driver([&](QDialog* d) {
    // Going to a default folder that no longer exists reports it through the fake and drops it
    // from the history; the handler then rejects, so Execute returns false.
    dialog.GoToDefaultFolder();
    d->reject();
  });
  EXPECT_FALSE(dialog.Execute("Select", start, sltest::HomeFolder() + "/gone"));
  EXPECT_EQ(fixture.messages.Texts(), QStringList({"Directory not found:\n" + sltest::HomeFolder() + "/gone!"}));
  EXPECT_FALSE(dialog.History().contains(sltest::HomeFolder() + "/gone"));
}

}  // namespace
