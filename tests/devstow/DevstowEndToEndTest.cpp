// The copy run end to end over a device that is a mounted folder, as a phone appears
// through gvfs: two storages, nested folders, umlauts and Cyrillic names, an empty folder.
#include "common/FileUtils.h"
#include "devices/FolderDeviceBackend.h"
#include "devstow/DevstowCore.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace devstow;

namespace {

// One file to place under the mounted device folder, with the contents and local write time to
// check the copy against.
struct DeviceFile {
  QString path;  // below the device folder
  QByteArray contents;
  QDateTime modified;
};

class FolderDevice : public testing::Test {
protected:
  // Builds a two-storage device with non-ASCII names and one empty folder, then loads and selects
  // it, so every test starts with the tree already read.
  void SetUp() override {
    device = sltest::MakeFolder("devices/Handy");
    // A fixed seed gives the same random 300 KiB image on every run.
    QByteArray image(300 * 1024, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : image) c = char(random.bounded(256));
    files = {
        {"Interner Speicher/DCIM/Camera/IMG_0001.jpg", image, Local(2026, 5, 1, 10, 0, 0)},
        {"Interner Speicher/DCIM/Camera/Überblick.txt", QByteArray("Grüße\n").repeated(500),
         Local(2026, 5, 2, 8, 15, 30)},
        {"Interner Speicher/Documents/Отчёт.txt", QByteArray("отчёт ").repeated(100), Local(2025, 12, 31, 23, 59, 58)},
        {"SD-Karte/Music/Song.mp3", QByteArray("ID3").repeated(1000), Local(2024, 7, 7, 7, 7, 7)},
        {"SD-Karte/readme.md", "# readme\n", Local(2026, 1, 1, 0, 0, 1)},
    };
    for (const DeviceFile& file : files) {
      const QString path = device + "/" + file.path;
      QDir().mkpath(QFileInfo(path).absolutePath());
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(file.contents);
      out.close();
      // The write time is set after closing the file, so writing does not overwrite it.
      ASSERT_EQ(sl::SetFileWriteTime(path, file.modified), 0u);
    }
    // Leer has no files, so the copy must create it from the folder walk alone.
    QDir().mkpath(device + "/Interner Speicher/Documents/Leer");
    paths.SettingsFolder = sltest::MakeFolder("settings");
    paths.TaskFolder = sltest::MakeFolder("tasks");
    core = std::make_unique<TDevstowCore>(messages, paths,
                                          std::make_shared<sl::TFolderDeviceBackend>(QStringList{device}));
    core->Session().LoadDeviceList();
    ASSERT_EQ(core->Session().DeviceCount(), 1);
    ASSERT_TRUE(core->Session().SelectDevice(0));
  }

  // Builds a local time without a zone; the tests compare the copies in UTC.
  static QDateTime Local(int y, int mo, int d, int h, int mi, int s) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
  }

  // Lists every file and folder below root by relative path, sorted, so whole trees can be
  // compared at once.
  static QStringList Tree(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) entries.append(QDir(root).relativeFilePath(it.next()));
    entries.sort();
    return entries;
  }

  // Filters the current run's log, which each run replaces.
  QStringList LinesStartingWith(const QString& prefix) const {
    QStringList found;
    for (const QString& line : core->Log().Lines())
      if (line.startsWith(prefix)) found.append(line);
    return found;
  }

  QString device;
  QList<DeviceFile> files;
  sltest::ScriptedUserMessages messages;
  TDevstowPaths paths;
  std::unique_ptr<TDevstowCore> core;
};

}  // namespace

TEST_F(FolderDevice, GzipCopyThenUpToDateThenUpdated) {
  const QString dest = sltest::HomeFolder() + "/dest";
  // The upper-case placeholder expands to the device folder name, Handy.
  core->Config().Destination = dest + "/%DEVICE%";
  core->Config().Compress = true;
  TCopyRunResult result = core->Copy().Run(true);
  EXPECT_EQ(result.Copied, 5);
  EXPECT_EQ(result.Failed, 0);

  const QString root = dest + "/Handy";
  EXPECT_EQ(Tree(root), (QStringList{
                            "Interner Speicher",
                            "Interner Speicher/DCIM",
                            "Interner Speicher/DCIM/Camera",
                            "Interner Speicher/DCIM/Camera/IMG_0001.jpg",
                            "Interner Speicher/DCIM/Camera/Überblick.txt.gz",
                            "Interner Speicher/Documents",
                            "Interner Speicher/Documents/Leer",
                            "Interner Speicher/Documents/Отчёт.txt.gz",
                            "SD-Karte",
                            "SD-Karte/Music",
                            "SD-Karte/Music/Song.mp3",
                            "SD-Karte/readme.md.gz",
                        }));
  // Contents through a gzip reader nobody here wrote; times as on the device.
  for (const DeviceFile& file : files) {
    // jpg and mp3 are on the no-compression list, so they are copied plain. The others get .gz.
    const bool plain = file.path.endsWith(".jpg") || file.path.endsWith(".mp3");
    const QString copy = root + "/" + file.path + (plain ? "" : ".gz");
    // Python decompresses the .gz copies and compares every copy byte for byte with the device
    // file.
    const sltest::RunResult check = sltest::RunPython(
        "import sys,gzip\nd=open(sys.argv[1],'rb').read()\n"
        "d=d if sys.argv[3]=='plain' else gzip.decompress(d)\nprint(d==open(sys.argv[2],'rb').read())",
        {copy, device + "/" + file.path, plain ? "plain" : "gz"});
    EXPECT_EQ(check.out.trimmed(), "True") << copy.toStdString() << check.err.toStdString();
    EXPECT_EQ(sl::GetFileLastWriteTime(copy), file.modified.toUTC()) << copy.toStdString();
  }
  EXPECT_EQ(LinesStartingWith("    + Copied: ").size(), 5);
  EXPECT_TRUE(core->Log().Lines().contains("    + Copied: Überblick.txt"));
  EXPECT_TRUE(core->Log().Lines().contains("    + Copied: Отчёт.txt"));

  // A second run finds every copy up to date, and each storage logs its own "No files copied".
  result = core->Copy().Run(true);
  EXPECT_EQ(result.Copied, 0);
  EXPECT_EQ(result.Skipped, 5);
  EXPECT_EQ(LinesStartingWith("    - Skipped: ").size(), 5);
  EXPECT_EQ(LinesStartingWith("  No files copied").size(), 2);

  // One second newer on the device: only that file is copied again.
  ASSERT_EQ(sl::SetFileWriteTime(device + "/SD-Karte/readme.md", files[4].modified.addSecs(1)), 0u);
  // Selecting again re-reads the device, so the new write time of readme.md is seen.
  ASSERT_TRUE(core->Session().SelectDevice(0));
  result = core->Copy().Run(true);
  EXPECT_EQ(result.Copied, 1);
  EXPECT_EQ(LinesStartingWith("    + "), QStringList{"    + Updated: readme.md"});
  EXPECT_EQ(sl::GetFileLastWriteTime(root + "/SD-Karte/readme.md.gz"), files[4].modified.addSecs(1).toUTC());
}

TEST_F(FolderDevice, ZipCopyReadByPythonAndUnzip) {
  const QString dest = sltest::HomeFolder() + "/zipped";
  core->Config().Destination = dest;
  core->Config().Compress = true;
  core->Config().CompressAsZip = true;
  // Only DCIM is selected, so just the two Camera files are copied.
  core->Session().SetSelection({core->Session().Content()->GetObjectIndexByPath("Interner Speicher\\DCIM")});
  const TCopyRunResult result = core->Copy().Run(true);
  EXPECT_EQ(result.Copied, 2);
  const QString camera = dest + "/Interner Speicher/DCIM/Camera";
  EXPECT_EQ(Tree(dest + "/Interner Speicher/DCIM"),
            (QStringList{"Camera", "Camera/IMG_0001.jpg.zip", "Camera/Überblick.txt.zip"}));
  const sltest::RunResult check = sltest::RunPython(
      "import sys,zipfile\nfor a,s in zip(sys.argv[1::2],sys.argv[2::2]):\n"
      " z=zipfile.ZipFile(a); i=z.infolist()[0]\n"
      " print(i.filename, i.compress_type, z.read(i)==open(s,'rb').read())",
      {camera + "/IMG_0001.jpg.zip", device + "/" + files[0].path, camera + "/Überblick.txt.zip",
       device + "/" + files[1].path});
  // Methods are 0 (stored) for the listed jpg and 8 (deflated) for the text. The umlaut name is
  // stored intact.
  EXPECT_EQ(check.out, "IMG_0001.jpg 0 True\nÜberblick.txt 8 True\n") << check.err.toStdString();
  // unzip -t checks the archive's integrity and exits with 0 when it is sound.
  const sltest::RunResult unzip = sltest::RunProgram("unzip", {"-tq", camera + "/Überblick.txt.zip"});
  EXPECT_EQ(unzip.exitCode, 0) << unzip.out.toStdString();
}
