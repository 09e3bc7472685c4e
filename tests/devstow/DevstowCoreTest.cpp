// The core controller over a scripted device: scan and log, copy run, tasks, changes,
// settings and the desktop launcher.
#include "common/FileUtils.h"
#include "common/IniFileUtils.h"
#include "devices/FolderDeviceBackend.h"
#include "support/FakeDeviceBackend.h"
#include "support/FakePhone.h"
#include "devstow/DevstowCore.h"
#include "platform/Launchers.h"
#include "support/FakeClock.h"
#include "support/ScopedZone.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace devstow;
using Fake = sl::TFakeDeviceBackend;

namespace {

// Every fixture file gets this write time, and tests derive older or newer times from it with
// addSecs or addDays, so the overwrite and time filter cases depend on this single value.
const QDateTime kTime(QDate(2026, 5, 4), QTime(10, 0, 0));

// The phone with Internal\DCIM\Camera\2024\deep.jpg, Internal\DCIM\Camera\IMG_1.jpg,
// Internal\DCIM\notes.txt, the empty Internal\Empty and Card\card.txt.
struct PhoneFixture : sltest::FakePhone {
  // Tests put the replies in answers before a call that asks a question, and read what was asked
  // from shown afterwards.
  sltest::ScriptedUserMessages messages;
  // Settings and tasks go to fresh test folders. ProgramFile is the command that the desktop
  // shortcut test expects on the Exec line.
  TDevstowPaths paths;

  // Each call hangs a folder or file under an existing parent id with a new id and caption. The
  // contents give the sizes used later: "deep" is 4 bytes, "image one" 9, "some notes" 10 and
  // "card data" 9.
  PhoneFixture() {
    backend->AddFolder(*phone, "cam", "y24", "2024");
    backend->AddFile(*phone, "y24", "f1", "deep.jpg", "deep", kTime);
    backend->AddFile(*phone, "cam", "f2", "IMG_1.jpg", "image one", kTime);
    backend->AddFile(*phone, "dcim", "f3", "notes.txt", "some notes", kTime);
    backend->AddFolder(*phone, "s1", "empty", "Empty");
    backend->AddFile(*phone, "s2", "f4", "card.txt", "card data", kTime);
    paths.SettingsFolder = sltest::MakeFolder("settings");
    paths.TaskFolder = sltest::MakeFolder("tasks");
    paths.ProgramFile = "/usr/bin/devstow";
  }

  // Every copy run writes below this folder because Core sets it as the destination.
  QString Dest() const { return sltest::HomeFolder() + "/dest"; }

  // Each call builds a new core on the same backend, paths and scripted messages. A second core
  // therefore sees the tasks, settings and copies the first one wrote, which the reload tests
  // depend on.
  std::unique_ptr<TDevstowCore> Core() {
    auto core = std::make_unique<TDevstowCore>(messages, paths, backend);
    core->Config().Destination = Dest();
    return core;
  }
};

// indexOf returns qsizetype and -1 for a missing line, so callers compare against 0 to test
// presence.
int IndexOf(const QStringList& lines, const QString& line) { return int(lines.indexOf(line)); }

// Turns a backslash-separated device path such as Internal\DCIM into the object index that the
// selection and tree calls take.
int ObjectIndex(TDevstowCore& core, const QString& path) {
  return core.Session().Content()->GetObjectIndexByPath(path);
}

}  // namespace

// Loading the list writes the heading and two indented lines. Selecting then appends the scan
// lines to the same log.
TEST(DevstowCore, DeviceListSelectionAndScanLog) {
  PhoneFixture f;
  auto core = f.Core();
  core->Session().LoadDeviceList("Heading");
  EXPECT_EQ(core->Log().Lines(), (QStringList{"Heading", "  Loading device list", "    1 portable device found"}));
  ASSERT_TRUE(core->Session().SelectDevice(0));
  const QStringList& lines = core->Log().Lines();
  // mid(3) skips the three loading lines, which shows that SelectDevice appends to the log and
  // does not clear it.
  EXPECT_EQ(lines.mid(3), (QStringList{"  Selected: Phone", "  Reading the directory structure", "    11 objects found",
                                       "    4 directories found"}));
  // Both storages are selected, in device order.
  ASSERT_EQ(core->Session().Selection().size(), 2);
  EXPECT_EQ(core->Session().Tree().NodeCaption(core->Session().Selection()[0]), "Internal");
  EXPECT_EQ(core->Session().Tree().NodeCaption(core->Session().Selection()[1]), "Card");
  // The tree shows folders sorted, the file list the files of one folder.
  const int internal = core->Session().Selection()[0];
  // FolderChildren lists only subfolders, so Camera's files do not appear here and DCIM sorts
  // before Empty.
  QStringList captions;
  for (int child : core->Session().Tree().FolderChildren(internal))
    captions.append(core->Session().Tree().NodeCaption(child));
  EXPECT_EQ(captions, (QStringList{"DCIM", "Empty"}));
  // FileEntries holds only the direct files of a folder: notes.txt is listed, but not the Camera
  // files below it.
  const QList<TFileEntry> files = core->Session().Tree().FileEntries(ObjectIndex(*core, "Internal\\DCIM"));
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(files[0].Name, "notes.txt");
  // 10 is the byte length of "some notes".
  EXPECT_EQ(files[0].Size, 10);
  // A folder with no files gives an empty list, not an error.
  EXPECT_TRUE(core->Session().Tree().FileEntries(ObjectIndex(*core, "Internal\\Empty")).isEmpty());
}

// Card now holds card.txt (9 bytes, kTime), b.bin (500 bytes, three days older) and A.bin (5
// bytes, two days newer).
TEST(DevstowCore, FileListSorting) {
  PhoneFixture f;
  f.backend->AddFile(*f.phone, "s2", "big", "b.bin", QByteArray(500, 'b'), kTime.addDays(-3));
  f.backend->AddFile(*f.phone, "s2", "small", "A.bin", QByteArray(5, 'a'), kTime.addDays(2));
  auto core = f.Core();
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  QList<TFileEntry> files = core->Session().Tree().FileEntries(ObjectIndex(*core, "Card"));
  const auto names = [&] {
    QStringList list;
    for (const TFileEntry& entry : files) list.append(entry.Name);
    return list;
  };
  // The first click on a new column sorts it descending, so size gives 500, 9, 5.
  int tag = fcName;
  tag = NextFileSort(tag, fcSize);
  SortFileEntries(files, tag);
  EXPECT_EQ(names(), (QStringList{"b.bin", "card.txt", "A.bin"})) << "largest first";
  // Clicking the same column again reverses it to ascending: 5, 9, 500.
  tag = NextFileSort(tag, fcSize);
  SortFileEntries(files, tag);
  EXPECT_EQ(names(), (QStringList{"A.bin", "card.txt", "b.bin"}));
  // Switching to date sorts descending again, which gives +2 days, kTime, then -3 days.
  tag = NextFileSort(tag, fcDate);
  SortFileEntries(files, tag);
  EXPECT_EQ(names(), (QStringList{"A.bin", "card.txt", "b.bin"})) << "newest first";
  // Back on name the order is ascending, and the tag returns to plain fcName, so no direction flag
  // is stored for that state.
  tag = NextFileSort(tag, fcName);
  SortFileEntries(files, tag);
  EXPECT_EQ(names(), (QStringList{"A.bin", "b.bin", "card.txt"}));
  EXPECT_EQ(tag, fcName);
}

// One folder on the card fails to enumerate, but the scan still finishes and keeps the other
// objects.
TEST(DevstowCore, UnreadableFolderIsLoggedAndTheRestShown) {
  PhoneFixture f;
  Fake::TFakeObject& locked = f.backend->AddFolder(*f.phone, "s2", "locked", "Locked");
  // The error code set here appears in the log line in hex as 0x80070005.
  locked.EnumError = sl::HResultFromWin32(5);
  auto core = f.Core();
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  EXPECT_TRUE(core->Session().TreeHasErrors());
  const QStringList& lines = core->Log().Lines();
  // Scan errors are grouped under one header line, with one indented line per failed object.
  const int header = IndexOf(lines, "* Errors occurred when reading the directory structure:");
  ASSERT_GE(header, 0);
  ASSERT_GT(lines.size(), header + 1);
  // The error line names the object id first and its caption in parentheses.
  EXPECT_TRUE(lines[header + 1].startsWith("    Object \"locked\" (Locked): ")) << lines[header + 1].toStdString();
  EXPECT_TRUE(lines[header + 1].endsWith("(0x80070005)"));
  // The sibling file next to the broken folder is still indexed.
  EXPECT_GE(ObjectIndex(*core, "Card\\card.txt"), 0);
}

TEST(DevstowCore, CopyRunOrderFoldersAndCounts) {
  PhoneFixture f;
  auto core = f.Core();
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  // No file passes this filter, yet every visited folder is created.
  core->Config().Filter.SetMode(sl::fmInclude);
  core->Config().Filter.SetFilter("*.none");
  TCopyRunResult result = core->Copy().Run(true);
  EXPECT_EQ(result.Copied, 0);
  for (const char* folder : {"Internal/DCIM/Camera/2024", "Internal/Empty", "Card"})
    EXPECT_TRUE(QFileInfo(f.Dest() + "/" + folder).isDir()) << folder;

  // With the filter off, all four files are copied.
  core->Config().Filter.SetMode(sl::fmOff);
  result = core->Copy().Run(true);
  EXPECT_EQ(result.Copied, 4);
  EXPECT_EQ(result.Failed, 0);
  const QStringList& lines = core->Log().Lines();
  // Each run starts a fresh log, so its first line is the destination of the first storage,
  // Internal.
  EXPECT_EQ(lines.first(), "  Destination directory: " + f.Dest() + "/Internal");
  // The folders are walked depth first: the 2024 line comes before Camera and Camera before DCIM,
  // and each folder's files come right after its own line.
  const int deep = IndexOf(lines, "  Subdirectory: Internal\\DCIM\\Camera\\2024");
  const int camera = IndexOf(lines, "  Subdirectory: Internal\\DCIM\\Camera");
  const int dcim = IndexOf(lines, "  Subdirectory: Internal\\DCIM");
  const int notes = IndexOf(lines, "    + Copied: notes.txt");
  ASSERT_GE(deep, 0);
  EXPECT_EQ(lines[deep + 1], "    + Copied: deep.jpg");
  EXPECT_LT(deep, camera);
  EXPECT_LT(camera, dcim);
  EXPECT_EQ(notes, dcim + 1) << "a folder's files follow its own line, after its subfolders";
  // Each storage gets its own total: 3 for Internal (deep, IMG_1, notes). The single Card file
  // uses the singular "file".
  EXPECT_GE(IndexOf(lines, "  3 files copied"), 0);
  EXPECT_GE(IndexOf(lines, "  Destination directory: " + f.Dest() + "/Card"), 0);
  EXPECT_EQ(lines.last(), "  1 file copied");
  EXPECT_EQ(sltest::ReadFile(f.Dest() + "/Internal/DCIM/Camera/2024/deep.jpg"), "deep");
  // The copy keeps the device's write time, compared here in UTC.
  EXPECT_EQ(sl::GetFileLastWriteTime(f.Dest() + "/Card/card.txt"), kTime.toUTC());

  // A destination of blanks counts as none. The run fails once and logs only that line, and
  // nothing is written at the file system's root.
  core->Config().Destination = "  ";
  result = core->Copy().Run(true);
  EXPECT_EQ(result.Failed, 1) << "no copy into the file system's root";
  EXPECT_EQ(core->Log().Lines(), QStringList{"  *** No destination directory"});

  // With no selection the run does nothing, sets NothingSelected and logs one unindented message.
  core->Session().ClearSelection();
  result = core->Copy().Run(true);
  EXPECT_TRUE(result.NothingSelected);
  EXPECT_EQ(core->Log().Lines(), QStringList{"No directory selected"});
}

// The clock is noon local on the same day as kTime, so every fixture file dates from today.
TEST(DevstowCore, TodayFromComparesTheDeviceTimeInUtc) {
  sltest::ScopedZone zone("Etc/GMT-2");  // two hours east of UTC
  sltest::FakeClock clock(QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
  PhoneFixture f;
  // 10:30 local in this zone is 08:30 UTC, the time the UTC comparison uses.
  f.backend->AddFile(*f.phone, "s2", "today", "today.txt", "t", QDateTime(QDate(2026, 5, 4), QTime(10, 30)));
  auto core = f.Core();
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  // Only Card is selected, so only today.txt and card.txt are candidates.
  core->Session().SetSelection({ObjectIndex(*core, "Card")});
  core->Config().TimeSlot.Mode = tmTodayFrom;
  core->Config().TimeSlot.DayTime = QTime(9, 0);
  EXPECT_EQ(core->Copy().Run(true).Copied, 0) << "10:30 local is 08:30 UTC";
  // 08:30 equals the file's UTC time and passes, so the bound is inclusive. card.txt at 10:00
  // local is 08:00 UTC and stays excluded.
  core->Config().TimeSlot.DayTime = QTime(8, 30);
  const TCopyRunResult result = core->Copy().Run(true);
  EXPECT_EQ(result.Copied, 1);
  EXPECT_TRUE(QFileInfo::exists(f.Dest() + "/Card/today.txt"));
  EXPECT_FALSE(QFileInfo::exists(f.Dest() + "/Card/card.txt")) << "an older day does not pass";
}

TEST(DevstowCore, ProgressTotalsAndCancel) {
  PhoneFixture f;
  // IMG_1 becomes 4 MiB read in 4096-byte blocks. pkSize must change with it, or the totals would
  // still report the old size.
  Fake::TFakeObject& big = f.phone->Objects["f2"];  // IMG_1.jpg, the second file of the walk
  big.Contents = QByteArray(4 << 20, 'i');
  big.Values[sl::pkSize] = quint64(big.Contents.size());
  big.BufferSize = 4096;
  auto core = f.Core();
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  // ChosenFiles sums the selected files without copying: 4 + 4194304 + 10 + 9 = 4194327 bytes over
  // 4 files.
  const TCopyRunTotals totals = core->Copy().ChosenFiles();
  EXPECT_EQ(totals.Files, 4);
  EXPECT_EQ(totals.Bytes, 4 + (4 << 20) + 10 + 9);

  QStringList started;
  qint64 bytesOfDeep = 0;
  // The callback asks for a cancel as soon as IMG_1.jpg starts, while that file is still being
  // copied.
  core->Copy().SetOnProgress([&](const TCopyProgressEvent& event) {
    if (event.Kind == TCopyProgressEvent::peStarted) started.append(event.Name);
    if (event.Kind == TCopyProgressEvent::peFinished && event.Name == "deep.jpg") bytesOfDeep = event.FileBytes;
    if (event.Kind == TCopyProgressEvent::peStarted && event.Name == "IMG_1.jpg") core->Copy().Cancel();
  });
  const TCopyRunResult result = core->Copy().Run(true);
  EXPECT_TRUE(result.Cancelled);
  // deep.jpg finished before the cancel. The interrupted IMG_1 counts as failed, and no partial
  // copy of it is left behind.
  EXPECT_EQ(result.Copied, 1);
  EXPECT_EQ(result.Failed, 1);
  // FileBytes on the finished event of deep.jpg is its full 4-byte size.
  EXPECT_EQ(bytesOfDeep, 4);
  EXPECT_EQ(started, (QStringList{"deep.jpg", "IMG_1.jpg"})) << "no file after the cancel";
  EXPECT_FALSE(QFileInfo::exists(f.Dest() + "/Internal/DCIM/Camera/IMG_1.jpg"));
  EXPECT_EQ(core->Log().Lines().last(), "  *** Backup cancelled");
  // Card is never reached, so its destination folder is never created.
  EXPECT_FALSE(QFileInfo::exists(f.Dest() + "/Card"));

  // An empty function removes the callback. The next run would show Cancelled only if the earlier
  // request were still pending.
  core->Copy().SetOnProgress({});
  EXPECT_FALSE(core->Copy().Run(true).Cancelled) << "a new run starts without the old request";
}

// card.txt on the device has write time kTime. Each case writes a local "old" copy with a chosen
// time and checks whether the run replaces it.
TEST(DevstowCore, OverwritePolicies) {
  PhoneFixture f;
  auto core = f.Core();
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  core->Session().SetSelection({ObjectIndex(*core, "Card")});
  const QString copy = f.Dest() + "/Card/card.txt";
  // This writes the same file as copy, and doing it once first creates the dest/Card folders.
  sltest::WriteFile("dest/Card/card.txt", "old");
  struct Case {
    int policy;
    QDateTime existing;
    bool copied;
  };
  // omOlder replaces only a strictly older copy, so equal time or one second newer is skipped.
  // omAll replaces even a newer copy, and omNone keeps even one that is 100 s older.
  const Case cases[] = {
      {omOlder, kTime, false},         {omOlder, kTime.addSecs(-1), true},   {omOlder, kTime.addSecs(1), false},
      {omAll, kTime.addSecs(1), true}, {omNone, kTime.addSecs(-100), false},
  };
  for (const Case& c : cases) {
    sltest::WriteFile("dest/Card/card.txt", "old");
    // SetFileWriteTime returns 0 on success.
    ASSERT_EQ(sl::SetFileWriteTime(copy, c.existing), 0u);
    core->Config().Overwrite = c.policy;
    core->Copy().Run(true);
    SCOPED_TRACE(c.policy);
    EXPECT_EQ(sltest::ReadFile(copy), c.copied ? QByteArray("card data") : QByteArray("old"));
    // In each run's fresh log the third line holds the card.txt result. A replaced file is logged
    // as Updated, not Copied.
    EXPECT_EQ(core->Log().Lines()[2], c.copied ? "    + Updated: card.txt" : "    - Skipped: card.txt");
  }
}

// Only DCIM is selected, so notes.txt and the Camera files are copied, including IMG_1.jpg.
TEST(DevstowCore, CompressedNamesAndNoCompressionList) {
  PhoneFixture f;
  auto core = f.Core();
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  core->Session().SetSelection({ObjectIndex(*core, "Internal\\DCIM")});
  // With gzip, files whose type is in the default no-compression list keep their plain name, as
  // jpg does here.
  core->Config().Compress = true;
  core->Copy().Run(true);
  EXPECT_TRUE(QFileInfo::exists(f.Dest() + "/Internal/DCIM/notes.txt.gz"));
  EXPECT_TRUE(QFileInfo::exists(f.Dest() + "/Internal/DCIM/Camera/IMG_1.jpg")) << "jpg is in the list";
  // With zip, every file gets a .zip archive, and listed types are stored inside it uncompressed.
  core->Config().CompressAsZip = true;
  core->Copy().Run(true);
  EXPECT_TRUE(QFileInfo::exists(f.Dest() + "/Internal/DCIM/notes.txt.zip"));
  EXPECT_TRUE(QFileInfo::exists(f.Dest() + "/Internal/DCIM/Camera/IMG_1.jpg.zip")) << "stored, still as zip";
  // Python's zipfile prints the first entry's name, compression method and content. Method 0 means
  // stored.
  const sltest::RunResult listing = sltest::RunPython(
      "import sys,zipfile\nz=zipfile.ZipFile(sys.argv[1])\ni=z.infolist()[0]\n"
      "print(i.filename, i.compress_type, z.read(i).decode())",
      {f.Dest() + "/Internal/DCIM/Camera/IMG_1.jpg.zip"});
  EXPECT_EQ(listing.out.trimmed(), "IMG_1.jpg 0 image one");
}

// notes.txt grows to 10000 bytes read in 1000-byte blocks, and the read fails once 3000 bytes are
// through. after.txt is added to the same folder to show that the run goes on.
TEST(DevstowCore, DeviceFailingMidCopyLeavesANamedPartialFile) {
  PhoneFixture f;
  Fake::TFakeObject& broken = f.phone->Objects["f3"];
  broken.Contents = QByteArray(10000, 'x');
  broken.Values[sl::pkSize] = quint64(10000);
  broken.BufferSize = 1000;
  broken.FailAfter = 3000;
  broken.ReadError = 31;
  f.backend->AddFile(*f.phone, "dcim", "f5", "after.txt", "after", kTime);
  auto core = f.Core();
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  core->Session().SetSelection({ObjectIndex(*core, "Internal\\DCIM")});
  const TCopyRunResult result = core->Copy().Run(true);
  EXPECT_EQ(result.Failed, 1);
  // IMG_1, deep and after.txt are copied, and notes.txt is the one failure.
  EXPECT_EQ(result.Copied, 3);
  const QStringList& lines = core->Log().Lines();
  // No "Copied" for the failed file; its error line names it.
  EXPECT_EQ(IndexOf(lines, "    + Copied: notes.txt"), -1);
  // The failure is one line with the file name and a system error text, whose exact wording the
  // pattern leaves open.
  const int error = int(lines.indexOf(QRegularExpression("^  \\*\\*\\* notes\\.txt: System error: .*")));
  ASSERT_GE(error, 0) << lines.join('\n').toStdString();
  const QString partial = f.Dest() + "/Internal/DCIM/notes.txt";
  // The error is followed by the path of the incomplete file, and the next file then follows
  // normally.
  EXPECT_EQ(lines[error + 1], "    Incomplete file: " + partial);
  EXPECT_EQ(lines[error + 2], "    + Copied: after.txt");
  // The partial file holds exactly the 3000 bytes read before the failure.
  EXPECT_EQ(QFileInfo(partial).size(), 3000);
  EXPECT_EQ(sltest::ReadFile(f.Dest() + "/Internal/DCIM/after.txt"), "after");
  // The next run replaces the partial file instead of taking it for up to date.
  broken.FailAfter = -1;
  core->Copy().Run(true);
  EXPECT_EQ(QFileInfo(partial).size(), 10000);
}

// Device names with "..", slashes and path parts must all map to names inside the destination
// folder.
TEST(DevstowCore, DeviceNamesNeverLeaveTheDestination) {
  PhoneFixture f;
  f.backend->AddFolder(*f.phone, "s2", "dots", "..");
  f.backend->AddFile(*f.phone, "dots", "evil", "../../escape.txt", "evil", kTime);
  f.backend->AddFile(*f.phone, "s2", "slash", "a/b.txt", "slash", kTime);
  auto core = f.Core();
  // The destination is one level down, so anything escaping it would show up in the listing of
  // Dest below.
  core->Config().Destination = f.Dest() + "/inner";
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  core->Session().SetSelection({ObjectIndex(*core, "Card")});
  core->Config().Compress = true;
  core->Config().CompressAsZip = true;
  const TCopyRunResult result = core->Copy().Run(true);
  // card.txt, the file under "..", and a/b.txt are all copied under renamed paths.
  EXPECT_EQ(result.Copied, 3);
  const QString card = f.Dest() + "/inner/Card";
  // The folder ".." becomes "__", and the slashes in the file name become underscores while its
  // dots stay.
  EXPECT_TRUE(QFileInfo::exists(card + "/__/.._.._escape.txt.zip"));
  EXPECT_TRUE(QFileInfo::exists(card + "/a_b.txt.zip"));
  // Only "inner" exists beside the destination, and nothing reached the home folder.
  QStringList outside = QDir(f.Dest()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  EXPECT_EQ(outside, QStringList{"inner"});
  EXPECT_FALSE(QFileInfo::exists(sltest::HomeFolder() + "/escape.txt"));
  // Each rename is logged with the device name and the name used on disk.
  EXPECT_GE(IndexOf(core->Log().Lines(), "    Renamed for the destination: \"a/b.txt\" -> \"a_b.txt\""), 0);
  EXPECT_GE(IndexOf(core->Log().Lines(), "    Renamed for the destination: \"..\" -> \"__\""), 0);
  // The name inside the zip is the safe one too.
  const sltest::RunResult names = sltest::RunPython(
      "import sys,zipfile\nprint(zipfile.ZipFile(sys.argv[1]).namelist()[0])", {card + "/a_b.txt.zip"});
  EXPECT_EQ(names.out.trimmed(), "a_b.txt");
}

// The task file is filled with stale entries first, to show which sections Save rewrites and which
// it keeps.
TEST(DevstowCore, TaskRoundTripKeepsPlaceholdersAndDeepFolders) {
  PhoneFixture f;
  const QString task = f.paths.TaskFolder + "/phone.dbj";
  {
    sl::TUnicodeIniFile old = sl::TUnicodeIniFile::CreateForWrite(task);
    old.WriteString("Global", "Stale", "1");
    old.WriteString("Config", "Stale", "1");
    old.WriteString("Engine", "Kept", "yes");
    old.UpdateFile();
  }
  {
    auto core = f.Core();
    core->Session().LoadDeviceList();
    core->Session().SelectDevice(0);
    // The placeholders are stored in the task as written, not expanded.
    core->Config().Destination = f.Dest() + "/%device%/%date%";
    core->Config().Overwrite = omAll;
    core->Config().Compress = true;
    core->Config().NoCompTypes.clear();
    core->Config().Filter.SetMode(sl::fmInclude);
    core->Config().Filter.SetFilter("*.jpg");
    core->Config().TimeSlot.Mode = tmNotOlder;
    core->Config().TimeSlot.Days = 30;
    core->Session().SetSelection({ObjectIndex(*core, "Internal\\DCIM\\Camera\\2024"), ObjectIndex(*core, "Card")});
    core->Tasks().Save(task);
    // Saving a task marks it as saved.
    EXPECT_EQ(core->Tasks().EditStatus(), esSaved);
  }
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(task);
  // Save drops the Global section and stale Config keys, but leaves unknown sections such as
  // Engine alone.
  EXPECT_FALSE(ini.SectionExists("Global"));
  EXPECT_FALSE(ini.ValueExists("Config", "Stale"));
  EXPECT_EQ(ini.ReadString("Engine", "Kept"), "yes");
  EXPECT_EQ(ini.ReadString("Config", "DeviceName"), "Phone");
  EXPECT_EQ(ini.ReadString("Config", "Destination"), f.Dest() + "/%device%/%date%");
  // An empty no-compression list is written as "#" and read back as empty.
  EXPECT_EQ(ini.ReadString("Config", "NoCompTypes"), "#");
  // The selected folders are stored in selection order under two-digit keys from Dir00, with their
  // count in DirCount.
  EXPECT_EQ(ini.ReadInteger("Config", "DirCount", 0), 2);
  EXPECT_EQ(ini.ReadString("Directories", "Dir00"), "Internal\\DCIM\\Camera\\2024");
  EXPECT_EQ(ini.ReadString("Directories", "Dir01"), "Card");
  EXPECT_EQ(ini.ReadString("FileFilter", "Filter"), "*.jpg");
  EXPECT_EQ(ini.ReadString("Unicode", "Program"), "devstow");

  auto core = f.Core();
  core->Session().LoadDeviceList();
  // The device list is loaded first, because Load picks the device by the stored DeviceName.
  ASSERT_TRUE(core->Tasks().Load(task));
  EXPECT_EQ(core->Tasks().EditStatus(), esSaved);
  EXPECT_EQ(core->Session().DeviceIndex(), 0);
  EXPECT_EQ(core->Config().Destination, f.Dest() + "/%device%/%date%");
  EXPECT_EQ(core->Config().Overwrite, omAll);
  EXPECT_TRUE(core->Config().NoCompTypes.isEmpty());
  EXPECT_EQ(core->Config().Filter.Mode(), sl::fmInclude);
  EXPECT_EQ(core->Config().TimeSlot.Days, 30);
  ASSERT_EQ(core->Session().Selection().size(), 2);
  EXPECT_EQ(core->Session().Content()->GetObject(core->Session().Selection()[0])->Path(),
            "Internal\\DCIM\\Camera\\2024");
  // The caption ends with the task's file name without its extension.
  EXPECT_EQ(core->Caption(), "devstow - Backup files from a portable device [phone]");
}

// The task names a device that the fake backend does not list.
TEST(DevstowCore, AbsentDeviceIsAskedForUntilNo) {
  PhoneFixture f;
  const QString task = f.paths.TaskFolder + "/other.dbj";
  {
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(task);
    ini.WriteString("Config", "DeviceName", "Camera");
    ini.UpdateFile();
  }
  auto core = f.Core();
  core->Session().LoadDeviceList();
  // Yes retries the search and asks again, and No gives up, so exactly two questions appear.
  f.messages.answers = {sl::mrYes, sl::mrNo};
  EXPECT_FALSE(core->Tasks().Load(task));
  ASSERT_EQ(f.messages.shown.size(), 2);
  EXPECT_EQ(f.messages.shown[0].text,
            "Portable device \"Camera\" is not ready!\nPlease connect it to the computer and activate the "
            "device!\nContinue?");
  // A failed load leaves no task name and the status at new.
  EXPECT_EQ(core->Tasks().TaskName(), "");
  EXPECT_EQ(core->Tasks().EditStatus(), esNew);
}

TEST(DevstowCore, ChangeStatusAndSaveQuestion) {
  PhoneFixture f;
  const QString task = f.paths.TaskFolder + "/phone.dbj";
  auto core = f.Core();
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  // Without a task, a change does not mark anything changed, and QuerySaveChanges allows going on
  // without asking.
  core->Tasks().ConfigChanged();
  EXPECT_EQ(core->Tasks().EditStatus(), esNew) << "changes count only with a task";
  EXPECT_TRUE(core->Tasks().QuerySaveChanges());
  core->Tasks().Save(task);
  core->Config().ArchBit = true;
  core->Tasks().ConfigChanged();
  EXPECT_EQ(core->Tasks().EditStatus(), esChanged);

  // Cancel stops the caller. No lets it go on and resets the status to saved without writing the
  // file. Yes writes the change.
  f.messages.answers = {sl::mrCancel};
  EXPECT_FALSE(core->Tasks().QuerySaveChanges());
  EXPECT_EQ(f.messages.shown.last().text, "Save changed task to \"" + task + "\"?");
  f.messages.answers = {sl::mrNo};
  EXPECT_TRUE(core->Tasks().QuerySaveChanges());
  EXPECT_EQ(core->Tasks().EditStatus(), esSaved);
  EXPECT_FALSE(sl::TUnicodeIniFile::CreateForRead(task).ReadBool("Config", "ArchBit", false));
  core->Tasks().ConfigChanged();
  f.messages.answers = {sl::mrYes};
  EXPECT_TRUE(core->Tasks().QuerySaveChanges());
  EXPECT_TRUE(sl::TUnicodeIniFile::CreateForRead(task).ReadBool("Config", "ArchBit", false));
}

// The fake clock fixes "today", which the defaults below are derived from.
TEST(DevstowCore, SettingsRoundTripAndDefaults) {
  PhoneFixture f;
  sltest::FakeClock clock(QDateTime(QDate(2026, 12, 12), QTime(12, 0)));
  {
    auto core = f.Core();
    // The default time slot runs from one year back (2025-12-12) to today (2026-12-12), with a day
    // time of 06:00.
    EXPECT_EQ(core->Config().TimeSlot.Dat1, QDate(2025, 12, 12));
    EXPECT_EQ(core->Config().TimeSlot.Dat2, QDate(2026, 12, 12));
    EXPECT_EQ(core->Config().TimeSlot.DayTime, QTime(6, 0));
    core->Settings().DestinationHistory() = {"/old/one", "/old/two"};
    core->Config().Destination = "/new/%device%";
    core->Config().Compress = true;
    core->Config().CompressAsZip = true;
    core->Config().ArchBit = true;
    core->Config().TimeSlot.Mode = tmTodayFrom;
    core->Config().TimeSlot.DayTime = QTime(7, 45);
    // The window keeps its position in the same file.
    core->Settings().Write([](sl::TUnicodeIniFile& own) { own.WriteInteger("Config", "Left", 40); });
  }
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(f.paths.SettingsFolder + "/devstow.ini");
  // The current destination becomes History0 and the old entries move down, so "/old/two" ends up
  // as History2.
  EXPECT_EQ(ini.ReadString("Destination", "History0"), "/new/%device%");
  EXPECT_EQ(ini.ReadString("Destination", "History2"), "/old/two");
  EXPECT_TRUE(ini.ReadBool("Config", "CompressAsZip", false));

  auto core = f.Core();
  int left = -1;
  // Read restores the configuration and passes the same file to the callback, where the stored
  // window value is read back.
  core->Settings().Read([&](const sl::TUnicodeIniFile& own) { left = own.ReadInteger("Config", "Left", -1); });
  EXPECT_EQ(core->Config().Destination, "/new/%device%");
  EXPECT_TRUE(core->Config().CompressAsZip);
  EXPECT_TRUE(core->Config().ArchBit);
  EXPECT_EQ(core->Config().TimeSlot.Mode, tmTodayFrom);
  EXPECT_EQ(core->Config().TimeSlot.DayTime, QTime(7, 45));
  EXPECT_EQ(left, 40);

  // ResetToDefaults asks first. No leaves the configuration untouched, and Yes restores defaults
  // such as no compression and time mode tmAll.
  f.messages.answers = {sl::mrNo};
  EXPECT_FALSE(core->ResetToDefaults());
  EXPECT_TRUE(core->Config().Compress);
  f.messages.answers = {sl::mrYes};
  EXPECT_TRUE(core->ResetToDefaults());
  EXPECT_FALSE(core->Config().Compress);
  EXPECT_EQ(core->Config().TimeSlot.Mode, tmAll);
  EXPECT_EQ(f.messages.shown.last().text, "Reset to default configuration?");
}

namespace {
// Registers itself as the global launcher interface while it exists and unregisters on
// destruction, so it must outlive every shortcut call. Installed files are kept in memory, keyed
// by full path.
class FakeLaunchers final : public platform::Launchers {
public:
  FakeLaunchers() { platform::SetLaunchers(this); }
  ~FakeLaunchers() override { platform::SetLaunchers(nullptr); }
  QString DesktopFolder() const override { return folder; }
  bool Exists(const QString& fileName) const override { return files.contains(fileName); }
  // A non-zero error makes Install fail without storing anything, which the shortcut test uses for
  // the error message.
  std::uint32_t Install(const QString& fileName, const QByteArray& content) override {
    if (error) return error;
    files[fileName] = content;
    return 0;
  }
  void NotifyDesktopChanged() override { ++notified; }
  QString folder = "/desk";
  QHash<QString, QByteArray> files;
  std::uint32_t error = 0;
  int notified = 0;
};
}  // namespace

// The shortcut is named after the task file without its extension, and the name contains a space
// that must reach the file name and the Exec line.
TEST(DevstowCore, DesktopShortcutOfTheTask) {
  PhoneFixture f;
  FakeLaunchers launchers;
  const QString task = f.paths.TaskFolder + "/my phone.dbj";
  auto core = f.Core();
  // Without a saved task there is nothing to launch, so no shortcut is made.
  EXPECT_FALSE(core->CreateDesktopShortcut()) << "no task, no shortcut";
  core->Session().LoadDeviceList();
  core->Session().SelectDevice(0);
  core->Tasks().Save(task);

  f.messages.answers = {sl::mrYes};
  ASSERT_TRUE(core->CreateDesktopShortcut());
  EXPECT_EQ(f.messages.shown.last().text,
            "Backup files from a portable device\nCreate desktop shortcut for \"my phone\"?");
  // The file name is the prefix, the task name and .desktop, placed in DesktopFolder.
  const QString file = "/desk/Sl-DevBu-my phone.desktop";
  ASSERT_TRUE(launchers.files.contains(file));
  const QString text = QString::fromUtf8(launchers.files[file]);
  // Exec starts the program with the quoted task path and /f. Path is the task folder.
  EXPECT_TRUE(text.contains("\nExec=/usr/bin/devstow \"" + task + "\" /f\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nPath=" + f.paths.TaskFolder + "\n"));
  EXPECT_TRUE(text.contains("\nComment=Device backup: my phone\n"));
  // The desktop is told about the change once, after a successful install.
  EXPECT_EQ(launchers.notified, 1);

  // The file now exists, so the call asks to replace it, and No leaves it unchanged.
  f.messages.answers = {sl::mrNo};
  EXPECT_FALSE(core->CreateDesktopShortcut());
  EXPECT_EQ(f.messages.shown.last().text,
            "Backup files from a portable device\nReplace existing desktop shortcut \"Sl-DevBu-my phone\"?");

  // A failing install is reported as an error message that begins with a fixed line, and the call
  // returns false.
  launchers.error = 5;
  f.messages.answers = {sl::mrYes};
  EXPECT_FALSE(core->CreateDesktopShortcut());
  EXPECT_TRUE(f.messages.shown.last().text.startsWith("Error creating desktop shortcut!\n"));
  EXPECT_EQ(f.messages.shown.last().type, sl::mtError);
}

// The device group shows only what the device reports: a mounted folder knows nothing of
// its power, an MTP device through libmtp knows its battery level.
TEST(DevstowCore, DeviceInformationShowsOnlyWhatIsReported) {
  // The folder backend takes each given folder as one device named after the folder. Its storage
  // is a subfolder.
  sltest::MakeFolder("phone/Internal storage/DCIM");
  auto folders = std::make_shared<sl::TFolderDeviceBackend>(QStringList{sltest::HomeFolder() + "/phone"});
  auto mtpLike = std::make_shared<Fake>();
  Fake::TFakeDevice& mtp = mtpLike->AddDevice("mtp:1", "Pixel");
  mtp.Manufacturer = "Google";
  mtp.Description = "Pixel 8";
  // Device properties live on the object with id DEVICE. Only the values set here are reported.
  mtp.Objects["DEVICE"].Values[sl::pkPowerLevel] = 80u;
  mtp.Objects["DEVICE"].Values[sl::pkFirmwareVersion] = QString("1.0");
  mtp.Objects["DEVICE"].Values[sl::pkDeviceType] = 3u;
  auto both = std::make_shared<Fake>();
  // A power level together with a source gives the source text with the level in parentheses.
  both->AddDevice("usb#cam", "Camera").Objects["DEVICE"].Values = {{sl::pkPowerLevel, 55u}, {sl::pkPowerSource, 0u}};
  auto sourceOnly = std::make_shared<Fake>();
  // A source without a level gives only the source text.
  sourceOnly->AddDevice("usb#player", "Player").Objects["DEVICE"].Values = {{sl::pkPowerSource, 1u}};
  struct {
    sl::TDeviceBackendPtr backend;
    QString name, manufacturer, description, power, type, firmware;
  } const cases[] = {
      {folders, "phone", "", "Device folder", "", "", ""},
      {mtpLike, "Pixel", "Google", "Pixel 8", "80%", "Phone", "1.0"},
      {both, "Camera", "", "", "Battery (55%)", "", ""},
      {sourceOnly, "Player", "", "", "External", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    sltest::ScriptedUserMessages messages;
    TDevstowPaths paths;
    paths.SettingsFolder = sltest::MakeFolder("settings");
    paths.TaskFolder = sltest::MakeFolder("tasks");
    TDevstowCore core(messages, paths, c.backend);
    core.Session().LoadDeviceList();
    ASSERT_TRUE(core.Session().SelectDevice(0));
    const TDeviceInfo info = core.Session().DeviceInfo();
    EXPECT_EQ(info.Name, c.name);
    EXPECT_EQ(info.Manufacturer, c.manufacturer);
    EXPECT_EQ(info.Description, c.description);
    EXPECT_EQ(info.Power, c.power);
    // The device type is checked only where a case expects one.
    if (!c.type.isEmpty()) {
      EXPECT_EQ(info.Type, c.type);
    }
    EXPECT_EQ(info.Firmware, c.firmware);
  }
}
