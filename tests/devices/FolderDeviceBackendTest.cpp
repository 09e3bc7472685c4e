/*
 * Tests the folder-backed device backend through TPortableDeviceManager. Folders named in
 * DEVSTOW_DEVICES become devices; with the variable unset, gvfs MTP mounts under the test home are
 * found instead. Each device's subfolders are its storages. The walk lists folders and files under
 * those storages, gives each file a content type from its extension, and addresses objects by
 * backslash paths that start with the storage name. sltest helpers create every folder and file
 * under the test environment's home, and each test builds its own tree.
 */
#include "devices/FolderDeviceBackend.h"

#include "devices/PortableDevices.h"
#include "platform/ErrorCodes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using namespace sl;

// ASSERT_ in a void helper only returns from the helper, so a failed open still lets the calling
// test go on.
void SetModified(const QString& path, const QDateTime& time) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Builds a device with two storage folders and one file per content type. It also adds a plain
// file in the device root, which is no storage, a folder link pointing back at its own storage and
// a link to the camera file.
QString MakePhone() {
  const QString root = sltest::MakeFolder("devices/Phone");
  sltest::WriteFile("devices/Phone/Internal storage/DCIM/Camera/IMG_0001.JPG", "image");
  sltest::WriteFile("devices/Phone/Internal storage/Music/song.mp3", "mp3");
  sltest::WriteFile("devices/Phone/Internal storage/Movies/clip.mp4", "video!");
  sltest::WriteFile("devices/Phone/Internal storage/Documents/report.pdf", "%PDF");
  sltest::WriteFile("devices/Phone/Internal storage/Documents/contacts.vcf", "BEGIN:VCARD");
  sltest::WriteFile("devices/Phone/Internal storage/Documents/data.xyz", "?");
  sltest::WriteFile("devices/Phone/SD card/notes.txt", "notes");
  sltest::WriteFile("devices/Phone/stray.txt", "not a storage");
  // A walk that followed this link would enter the same storage again without end; the test
  // expects the link to be left out.
  QFile::link(root + "/Internal storage", root + "/Internal storage/loop");
  QFile::link(root + "/Internal storage/DCIM/Camera/IMG_0001.JPG", root + "/Internal storage/link.jpg");
  return root;
}

TEST(FolderDeviceBackendTest, ConfiguredFoldersAreTheDevices) {
  const QString phone = sltest::MakeFolder("devices/Phone");
  const QString camera = sltest::MakeFolder("devices/Cam");
  // Entries are colon-separated. The missing folder is dropped, and the trailing slash on the
  // camera path is removed, since Devices(1) must equal the plain path and the friendly name is
  // its last part, "Cam".
  qputenv("DEVSTOW_DEVICES", QFile::encodeName(phone + ":" + sltest::HomeFolder() + "/missing:" + camera + "/"));
  TPortableDeviceManager manager(std::make_shared<TFolderDeviceBackend>());
  ASSERT_EQ(manager.DeviceCount(), 2);
  EXPECT_EQ(manager.Devices(0), phone);
  EXPECT_EQ(manager.Devices(1), camera);
  EXPECT_EQ(manager.FriendlyName(1), "Cam");
  EXPECT_EQ(manager.GetDevice(0)->Description(), "Device folder");

  // Set but empty: no folder devices at all, not the default list.
  qputenv("DEVSTOW_DEVICES", "");
  // Refresh rereads the variable; set but empty means an empty list, unlike unset, which falls
  // back to the default search.
  manager.Refresh();
  EXPECT_EQ(manager.DeviceCount(), 0);
}

TEST(FolderDeviceBackendTest, DefaultListFindsGvfsMtpMounts) {
  qunsetenv("DEVSTOW_DEVICES");
  qputenv("USER", "sltest-nobody");  // keeps the machine's own removable media out
  // Only the mtp:host entry becomes a device and the smb share is skipped; the friendly name is
  // the part after host= with underscores turned into spaces.
  const QString mount = sltest::MakeFolder(".runtime/gvfs/mtp:host=Google_Pixel_7_ABC123");
  sltest::MakeFolder(".runtime/gvfs/mtp:host=Google_Pixel_7_ABC123/Internal shared storage/DCIM");
  sltest::MakeFolder(".runtime/gvfs/smb-share:server=nas,share=photos");
  EXPECT_EQ(DeviceFolders(), QStringList{mount});

  TPortableDeviceManager manager(std::make_shared<TFolderDeviceBackend>());
  ASSERT_EQ(manager.DeviceCount(), 1);
  EXPECT_EQ(manager.FriendlyName(0), "Google Pixel 7 ABC123");
  TPortableDevice* device = manager.GetDevice(0);
  EXPECT_EQ(device->Description(), "MTP device (mounted)");
  EXPECT_EQ(device->Protocol(), "MTP");
  ASSERT_TRUE(device->Content()->Refresh());
  EXPECT_EQ(device->Content()->DeviceObject()->ObjectType(), otDevice);
  // Paths use backslashes and start at the storage's own name, with no device name in front.
  EXPECT_NE(device->Content()->GetObjectByPath("Internal shared storage\\DCIM"), nullptr);
}

TEST(FolderDeviceBackendTest, WalkShowsStoragesFoldersAndFilesWithTheirProperties) {
  const QString root = MakePhone();
  const QDateTime shot(QDate(2024, 3, 4), QTime(5, 6, 7));
  SetModified(root + "/Internal storage/DCIM/Camera/IMG_0001.JPG", shot);
  TPortableDeviceManager manager(std::make_shared<TFolderDeviceBackend>(QStringList{root}));
  TPortableDeviceContent* content = manager.GetDevice(0)->Content();
  ASSERT_TRUE(content->Refresh());

  // The two directories are the only storages, because stray.txt is a file. FolderCount 5 counts
  // DCIM, Camera, Music, Movies and Documents but not the two storages, and the loop link adds
  // nothing.
  ASSERT_EQ(content->RootCount(), 2);
  EXPECT_EQ(content->GetRootObject(0)->DisplayName(), "Internal storage");
  EXPECT_EQ(content->GetRootObject(1)->DisplayName(), "SD card");
  EXPECT_EQ(content->FolderCount(), 5);

  const struct {
    const char* path;
    TObjectType type;
    TContentType content;
    quint64 size;
  } cases[] = {
      {"Internal storage", otRoot, ctFunctionalObject, 0},
      {"Internal storage\\DCIM", otFolder, ctFolder, 0},
      {"Internal storage\\DCIM\\Camera\\IMG_0001.JPG", otFile, ctImage, 5},
      {"Internal storage\\link.jpg", otFile, ctImage, 5},
      {"Internal storage\\Music\\song.mp3", otFile, ctAudio, 3},
      {"Internal storage\\Movies\\clip.mp4", otFile, ctVideo, 6},
      {"Internal storage\\Documents\\report.pdf", otFile, ctDocument, 4},
      {"Internal storage\\Documents\\contacts.vcf", otFile, ctContact, 11},
      {"Internal storage\\Documents\\data.xyz", otFile, ctGenericFile, 1},
      {"SD card\\notes.txt", otFile, ctDocument, 5},
  };
  // Sizes are byte counts of the written text, so "BEGIN:VCARD" gives 11. The storage and folders
  // report 0, and link.jpg reports its target's 5 bytes.
  for (const auto& c : cases) {
    TPortableDeviceObject* object = content->GetObjectByPath(QString::fromUtf8(c.path));
    ASSERT_NE(object, nullptr) << c.path;
    EXPECT_EQ(object->Path(), c.path);
    EXPECT_EQ(object->ObjectType(), c.type) << c.path;
    EXPECT_EQ(object->ContentType(), c.content) << c.path;
    EXPECT_EQ(object->Size(), c.size) << c.path;
  }
  // The folder link and the file outside any storage cannot be reached by path.
  EXPECT_EQ(content->GetObjectByPath("Internal storage\\loop"), nullptr);
  EXPECT_EQ(content->GetObjectByPath("stray.txt"), nullptr);

  // Path lookup ignores case in every element.
  TPortableDeviceObject* image = content->GetObjectByPath("internal STORAGE\\dcim\\camera\\img_0001.jpg");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->LastWriteTime(), shot);
  TPortableDeviceObject::TFileInfo info;
  // Passing true opens a read stream, and its buffer size is the backend's fixed kBufferSize.
  ASSERT_EQ(image->ReadFileInfo(info, true), kResultOk);
  EXPECT_EQ(info.BufferSize, TFolderDeviceBackend::kBufferSize);
  char buffer[16];
  std::uint32_t error = 0;
  // The 16-byte buffer takes all 5 bytes in one read; the next read returns 0 for the end.
  EXPECT_EQ(info.Stream->Read(buffer, sizeof buffer, &error), 5);
  EXPECT_EQ(QByteArray(buffer, 5), "image");
  EXPECT_EQ(info.Stream->Read(buffer, sizeof buffer, &error), 0);
}

TEST(FolderDeviceBackendTest, FolderThatCannotBeListedIsRecordedAndTheWalkGoesOn) {
  const QString root = sltest::MakeFolder("devices/Phone");
  sltest::WriteFile("devices/Phone/Store/Gone/a.txt", "a");
  sltest::WriteFile("devices/Phone/Store/Kept/b.txt", "b");
  TPortableDeviceManager manager(std::make_shared<TFolderDeviceBackend>(QStringList{root}));
  TPortableDeviceContent* content = manager.GetDevice(0)->Content();
  // The folder disappears after its parent listed it, as a device unplugged halfway would.
  EXPECT_FALSE(content->Refresh([&](int, const QString& id) {
    if (id == "/Store/Gone") QDir(root + "/Store/Gone").removeRecursively();
  }));
  ASSERT_EQ(content->ErrorObjects().Count(), 1);
  EXPECT_EQ(content->ErrorObjects().ObjectId(0), "/Store/Gone");
  EXPECT_EQ(content->ErrorObjects().GetErrorCode(0), HResultFromWin32(platform::kErrorFileNotFound));
  EXPECT_NE(content->GetObjectByPath("Store\\Kept\\b.txt"), nullptr);

  std::unique_ptr<TDeviceConnection> connection;
  TFolderDeviceBackend backend(QStringList{root});
  // Opening a device root that does not exist returns path-not-found as an HResult and not
  // file-not-found.
  EXPECT_EQ(backend.Open(root + "/missing", &connection), HResultFromWin32(platform::kErrorPathNotFound));
}

}  // namespace
