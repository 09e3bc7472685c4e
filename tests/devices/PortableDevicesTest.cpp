/*
 * Tests the device layer against the scriptable fake backend. The manager lists devices, keeps at
 * most one open, and raises EComError with the operation name, the call and the result text when
 * the backend fails. Content walks a device depth first into one flat indexed list: each object
 * keeps its parent index and level, folders that fail to list are recorded, and backslash paths
 * resolve without regard to case. Objects derive type, display name, size, times, file data and
 * streams from their properties, with defaults when these are missing or of the wrong type. The
 * later groups cover the composite backend, result texts and content type GUIDs.
 */
#include "devices/PortableDevices.h"

#include "support/FakePhone.h"
#include "platform/ErrorCodes.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTimeZone>

namespace {

using namespace sl;
using Fake = TFakeDeviceBackend;

// The Windows access-denied code in HResult form, shown in messages as 0x80070005.
const HResult kAccessDenied = HResultFromWin32(platform::kErrorAccessDenied);

// A phone with two storages, a folder that cannot be listed, a nameless file and a file
// of unknown kind:
//   Internal\DCIM\Camera\IMG_1.jpg
//   Card\Locked (fails)   Card\Music\<nameless audio>   Card\Music\song.mp3
struct PhoneFixture : sltest::FakePhone {
  // Adds objects to the FakePhone tree; the walk expected below shows that tree already holds
  // DEVICE, storages s1 "Internal" and s2 "Card", and folders dcim and cam under s1.
  PhoneFixture() {
    backend->AddFile(*phone, "cam", "o1", "IMG_1.jpg", "jpeg bytes",
                     QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    Fake::TFakeObject& locked = backend->AddFolder(*phone, "s2", "f4", "Locked");
    // Listing Locked fails, so its child o-hidden is never reached and must not appear in the
    // content.
    locked.EnumError = kAccessDenied;
    locked.Children.append("o-hidden");
    backend->AddFolder(*phone, "s2", "f3", "Music");
    // An audio object with no name, used to check the path made from its id.
    backend->AddObject(*phone, "f3", "o9", ctAudio);
    backend->AddFile(*phone, "f3", "o2", "song.mp3", "mp3");
  }
};

TEST(PortableDeviceManagerTest, NoDeviceGivesNoDevice) {
  TPortableDeviceManager manager(std::make_shared<Fake>());
  EXPECT_EQ(manager.DeviceCount(), 0);
  EXPECT_EQ(manager.GetDevice(0), nullptr);
  EXPECT_EQ(manager.GetDeviceByName(QStringLiteral("Phone")), nullptr);
  EXPECT_EQ(manager.SelectedDevice(), nullptr);
}

TEST(PortableDeviceManagerTest, UnreadableFriendlyNameIsListedAsUnknownDevice) {
  auto backend = std::make_shared<Fake>();
  backend->AddDevice("usb#a", "Camera");
  // The friendly name fails to read: the manager still lists the device under "<Unknown device>"
  // and keeps its id.
  backend->AddDevice("usb#b", "Player").NameError = kAccessDenied;
  TPortableDeviceManager manager(backend);
  ASSERT_EQ(manager.DeviceCount(), 2);
  EXPECT_EQ(manager.FriendlyName(0), "Camera");
  EXPECT_EQ(manager.FriendlyName(1), "<Unknown device>");
  EXPECT_EQ(manager.Devices(1), "usb#b");

  // The open device's own getter reports the failure with the operation's name.
  TPortableDevice* device = manager.GetDevice(1);
  ASSERT_NE(device, nullptr);
  try {
    // The opened device reads the name again and throws. The message has the form "Error calling:
    // <method>:<interface call> : <result text> (<code>)".
    device->DeviceName();
    FAIL() << "no error raised";
  } catch (const EComError& error) {
    EXPECT_EQ(error.ErrorCode(), kAccessDenied);
    EXPECT_EQ(error.Message(),
              "Error calling: TPortableDevice.GetDeviceName:IDeviceManager.GetDeviceFriendlyName : "
              "Access is denied. (0x80070005)");
  }
}

TEST(PortableDeviceManagerTest, FailuresRaiseWithOperationNameAndCode) {
  auto backend = std::make_shared<Fake>();
  // A code with no known text: the message shows "<Unknown error code>" followed by the hex value.
  backend->ListError = static_cast<HResult>(0x80042001u);
  // Constructing the manager lists devices at once, so a failing listing escapes from the
  // constructor.
  try {
    TPortableDeviceManager manager(backend);
    FAIL() << "no error raised";
  } catch (const EComError& error) {
    EXPECT_EQ(error.Message(),
              "Error calling: TPortableDeviceManager.Refresh:IDeviceManager.GetDevices: DeviceIDs : "
              "<Unknown error code> (0x80042001)");
  }

  backend->ListError = kResultOk;
  backend->AddDevice("usb#a", "Camera");
  // Opening Player fails; GetDeviceByName opens the device it finds, so the failure is raised
  // there.
  backend->AddDevice("usb#b", "Player").OpenError = kResultFail;
  TPortableDeviceManager manager(backend);
  ASSERT_NE(manager.GetDeviceByID("usb#a"), nullptr);
  try {
    manager.GetDeviceByName("Player");
    FAIL() << "no error raised";
  } catch (const EComError& error) {
    EXPECT_EQ(error.ErrorCode(), kResultFail);
    EXPECT_EQ(error.Message(),
              "Error calling: TPortableDevice.Create:IPortableDevice.Open : Unspecified error (0x80004005)");
  }
  // The device that was open before has been closed, and none is current.
  EXPECT_EQ(manager.SelectedDevice(), nullptr);
}

// Opening a second device closes the first, so CloseCount is 1 after the switch. Refresh closes
// the one left open and clears the selection. An unknown id gives null without an error.
TEST(PortableDeviceManagerTest, OneDeviceOpenAtATime) {
  PhoneFixture fixture;
  Fake::TFakeDevice& other = fixture.backend->AddDevice("usb#other", "Other");
  TPortableDeviceManager manager(fixture.backend);
  TPortableDevice* phone = manager.GetDeviceByName("Phone");
  ASSERT_NE(phone, nullptr);
  EXPECT_EQ(phone->DeviceID(), "usb#phone");
  EXPECT_EQ(manager.GetDeviceByID("usb#other")->DeviceID(), "usb#other");
  EXPECT_EQ(fixture.phone->CloseCount, 1);
  manager.Refresh();
  EXPECT_EQ(other.CloseCount, 1);
  EXPECT_EQ(manager.SelectedDevice(), nullptr);
  EXPECT_EQ(manager.GetDeviceByID("usb#missing"), nullptr);
}

TEST(PortableDeviceContentTest, WalksDepthFirstAndRecordsFailingFolders) {
  PhoneFixture fixture;
  TPortableDeviceManager manager(fixture.backend);
  TPortableDeviceContent* content = manager.GetDevice(0)->Content();
  // Nothing is listed before the first Refresh.
  EXPECT_EQ(content->ObjectCount(), 0);

  QStringList found;
  // The callback gets each object's final index in order from 0, which the check against
  // found.size() proves.
  EXPECT_FALSE(content->Refresh([&](int index, const QString& id) {
    EXPECT_EQ(index, found.size());
    found.append(id);
  }));
  // Depth first: DEVICE, then s1 with all its descendants, then s2. f4 is listed although its own
  // listing failed, and its children are never visited.
  EXPECT_EQ(found, QStringList({"DEVICE", "s1", "dcim", "cam", "o1", "s2", "f4", "f3", "o9", "o2"}));
  ASSERT_EQ(content->ObjectCount(), 10);

  // The failing folder is in the error list; the walk went on to the folder after it.
  ASSERT_EQ(content->ErrorObjects().Count(), 1);
  EXPECT_EQ(content->ErrorObjects().ObjectId(0), "f4");
  EXPECT_EQ(content->ErrorObjects().GetErrorCode(0), kAccessDenied);
  EXPECT_EQ(content->GetObjectByID("o-hidden"), nullptr);

  // Counts only dcim, cam, f4 and f3; the device and the two storages are not folders.
  EXPECT_EQ(content->FolderCount(), 4);
  EXPECT_EQ(content->RootCount(), 2);
  EXPECT_EQ(content->GetRootObject(1)->ObjectID(), "s2");
  // Searching from index 5 passes s2, f4 and f3 and finds o9 at 8, because an audio object is a
  // file. The device sits only at index 0, so a search from 1 gives -1.
  EXPECT_EQ(content->FindNextObject(otFile, 5), 8);
  EXPECT_EQ(content->FindNextObject(otDevice, 1), -1);
  // Checks every object after the device: its parent has a lower index, its level is one deeper,
  // and its path starts with its storage's display name.
  for (int i = 1; i < content->ObjectCount(); ++i) {
    TPortableDeviceObject* object = content->GetObject(i);
    TPortableDeviceObject* parent = content->GetObject(object->ParentIndex());
    ASSERT_NE(parent, nullptr);
    EXPECT_LT(parent->Index(), object->Index());
    EXPECT_EQ(object->Level(), parent->Level() + 1);
    TPortableDeviceObject* storage = object;
    while (storage->Level() > 1) storage = content->GetObject(storage->ParentIndex());
    const QString expected = storage->DisplayName() + (object == storage ? "" : "\\");
    EXPECT_TRUE(object->Path().startsWith(expected)) << object->Path().toStdString();
  }
  EXPECT_EQ(content->GetObjectByID("o1")->Path(), "Internal\\DCIM\\Camera\\IMG_1.jpg");
  // With no name, the path element is the object id plus ".data".
  EXPECT_EQ(content->GetObjectByID("o9")->Path(), "Card\\Music\\o9.data");
  EXPECT_EQ(content->DeviceObject()->Path(), "Phone");

  // A second walk replaces every object.
  fixture.phone->Objects["f4"].EnumError = kResultOk;
  fixture.phone->Objects["f4"].Children.clear();
  EXPECT_TRUE(content->Refresh());
  EXPECT_EQ(content->ObjectCount(), 10);
  EXPECT_TRUE(content->ErrorObjects().IsEmpty());
}

TEST(PortableDeviceContentTest, PathLookupIgnoresCaseAndRefusesColonsAndEmptyParts) {
  PhoneFixture fixture;
  // Names with colons exist, but a path with a colon is never looked up.
  fixture.backend->AddStorage(*fixture.phone, "s3", "C:");
  fixture.backend->AddFolder(*fixture.phone, "s3", "f5", "DCIM");
  fixture.backend->AddFolder(*fixture.phone, "s1", "f6", "DC:IM");
  TPortableDeviceManager manager(fixture.backend);
  TPortableDeviceContent* content = manager.GetDevice(0)->Content();
  content->Refresh();
  const struct {
    const char* path;
    const char* id;  // nullptr: nothing found
  } cases[] = {
      {"internal\\dcim\\CAMERA", "cam"},
      {"INTERNAL\\DCIM\\Camera\\img_1.JPG", "o1"},
      {"Card", "s2"},
      {"Card\\Music", "f3"},
      {"C:\\DCIM", nullptr},
      {"Internal\\DC:IM", nullptr},
      {"", nullptr},
      {"\\Internal", nullptr},
      {"Internal\\DCIM\\", nullptr},
      {"Internal\\Missing", nullptr},
      {"Phone", nullptr},
      {"Card\\Music\\o9.data", nullptr},  // later elements match object names only
  };
  for (const auto& c : cases) {
    TPortableDeviceObject* object = content->GetObjectByPath(QString::fromUtf8(c.path));
    if (c.id) {
      ASSERT_NE(object, nullptr) << c.path;
      EXPECT_EQ(object->ObjectID(), c.id) << c.path;
      // The index lookup must agree with the object lookup, and gives -1 for every path that finds
      // nothing.
      EXPECT_EQ(content->GetObjectIndexByPath(QString::fromUtf8(c.path)), object->Index());
    } else {
      EXPECT_EQ(object, nullptr) << c.path;
      EXPECT_EQ(content->GetObjectIndexByPath(QString::fromUtf8(c.path)), -1) << c.path;
    }
  }
}

// Per the cases: a storage with an empty name shows its id. A folder uses its original file name,
// else its id. A file prefers its original file name over pkName. An album is otUnknown even with
// a name.
TEST(PortableDeviceObjectTest, TypesAndDisplayNames) {
  auto backend = std::make_shared<Fake>();
  Fake::TFakeDevice& device = backend->AddDevice("usb#d", "Device");
  backend->AddStorage(device, "s1", "");
  backend->AddObject(device, "s1", "folder-orig", ctFolder).Values[pkOriginalFileName] = "Original";
  backend->AddObject(device, "s1", "folder-bare", ctFolder);
  Fake::TFakeObject& file = backend->AddObject(device, "s1", "file-both", ctDocument);
  file.Values[pkName] = "name";
  file.Values[pkOriginalFileName] = "report.pdf";
  backend->AddObject(device, "s1", "file-name", ctVideo).Values[pkName] = "clip";
  backend->AddObject(device, "s1", "album", ctAudioAlbum).Values[pkName] = "Album";
  backend->AddObject(device, "s1", "odd", ctUnknown);
  TPortableDeviceManager manager(backend);
  TPortableDeviceContent* content = manager.GetDevice(0)->Content();
  ASSERT_TRUE(content->Refresh());

  const struct {
    const char* id;
    TObjectType type;
    const char* displayName;
  } cases[] = {
      {"DEVICE", otDevice, "Device"},        {"s1", otRoot, "s1"},
      {"folder-orig", otFolder, "Original"}, {"folder-bare", otFolder, "folder-bare"},
      {"file-both", otFile, "report.pdf"},   {"file-name", otFile, "clip"},
      {"album", otUnknown, "Album"},         {"odd", otUnknown, "odd"},
  };
  for (const auto& c : cases) {
    TPortableDeviceObject* object = content->GetObjectByID(c.id);
    ASSERT_NE(object, nullptr) << c.id;
    EXPECT_EQ(object->ObjectType(), c.type) << c.id;
    EXPECT_EQ(object->DisplayName(), c.displayName) << c.id;
  }
  // The extension comes from the display name: "report.pdf" gives ".pdf" and "clip" gives nothing.
  EXPECT_EQ(content->GetObjectByID("file-both")->ObjectExtension(), ".pdf");
  EXPECT_EQ(content->GetObjectByID("file-name")->ObjectExtension(), "");
  EXPECT_EQ(content->GetObjectByID("s1")->Path(), "s1");
}

TEST(PortableDeviceObjectTest, MissingOrMistypedPropertiesGiveDefaults) {
  // Fixes the clock, so a missing or unusable date can be compared with the fallback time.
  sltest::FakeClock clock(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
  auto backend = std::make_shared<Fake>();
  Fake::TFakeDevice& device = backend->AddDevice("usb#d", "Device");
  backend->AddStorage(device, "s1", "Store");
  const QDateTime modified(QDate(2023, 7, 1), QTime(12, 0), Qt::UTC);
  backend->AddFile(device, "s1", "dated", "a.txt", "12345", modified);
  Fake::TFakeObject& wrong = backend->AddFile(device, "s1", "wrong", "b.txt", "x");
  wrong.Values[pkSize] = QStringLiteral("12");             // a text is no size
  wrong.Values[pkDateModified] = QStringLiteral("today");  // nor a date
  Fake::TFakeObject& failing = backend->AddFile(device, "s1", "failing", "c.txt", "x");
  failing.ValueErrors[pkDateModified] = kResultFail;
  failing.ValueErrors[pkSize] = kResultFail;
  failing.ValueErrors[pkContentType] = kResultFail;
  TPortableDeviceManager manager(backend);
  TPortableDeviceContent* content = manager.GetDevice(0)->Content();
  content->Refresh();

  TPortableDeviceObject* dated = content->GetObjectByID("dated");
  EXPECT_EQ(dated->Size(), 5u);
  EXPECT_EQ(dated->LastWriteTime(), modified);
  // The UTC time is returned as local time; QDateTime equality compares instants, so it still
  // equals the UTC value.
  EXPECT_EQ(dated->LastWriteTime().timeSpec(), Qt::LocalTime);
  TPortableDeviceObject* mistyped = content->GetObjectByID("wrong");
  EXPECT_EQ(mistyped->Size(), 0u);
  EXPECT_EQ(mistyped->LastWriteTime(), clock.Now());
  TPortableDeviceObject* broken = content->GetObjectByID("failing");
  EXPECT_EQ(broken->Size(), 0u);
  EXPECT_EQ(broken->LastWriteTime(), clock.Now());
  // A failed content type read gives otUnknown; the failed size and date give 0 and the clock
  // time, as a text size and date do.
  EXPECT_EQ(broken->ObjectType(), otUnknown);
}

TEST(PortableDeviceTest, DevicePropertiesAndTheirTexts) {
  auto backend = std::make_shared<Fake>();
  Fake::TFakeDevice& device = backend->AddDevice("usb#d", "Device");
  device.Manufacturer = "Maker";
  device.Description = "Pocket phone";
  auto& values = device.Objects["DEVICE"].Values;
  values[pkModel] = "P-1";
  values[pkFirmwareVersion] = "2.0";
  values[pkPowerLevel] = 87u;
  values[pkPowerSource] = 1u;
  values[pkDeviceType] = 3u;
  // A number where text is expected reads as not available, so the serial number is empty.
  values[pkSerialNumber] = 42u;  // wrong type: not available
  TPortableDeviceManager manager(backend);
  TPortableDevice* opened = manager.GetDevice(0);
  EXPECT_EQ(opened->Manufacturer(), "Maker");
  EXPECT_EQ(opened->Description(), "Pocket phone");
  EXPECT_EQ(opened->Model(), "P-1");
  EXPECT_EQ(opened->Firmware(), "2.0");
  EXPECT_EQ(opened->SerialNumber(), "");
  EXPECT_EQ(opened->Protocol(), "");
  EXPECT_EQ(opened->PowerLevel(), 87u);
  // Power source 1 reads "External" and device type 3 reads "Phone", as the table checks below
  // confirm.
  EXPECT_EQ(opened->PowerSourceAsString(), "External");
  EXPECT_EQ(opened->DeviceTypeAsString(), "Phone");

  const QStringList types = {
      "Generic", "Camera", "Media Player", "Phone", "Video", "Personal Information Manager", "Audio Recorder", ""};
  // Index 7 falls past the table and gives an empty text, as power source 2 does.
  for (int i = 0; i < types.size(); ++i) EXPECT_EQ(DeviceTypeText(i), types[i]);
  EXPECT_EQ(PowerSourceText(0), "Battery");
  EXPECT_EQ(PowerSourceText(2), "");
}

// Reads through a 3-byte buffer to force several reads: "jpeg bytes" comes back as reads of 3, 3,
// 3 and 1, then 0. A negative count marks failure by putting "<failed>" before the bytes read so
// far.
QByteArray ReadAll(TContentStream& stream, std::uint32_t* error) {
  QByteArray all;
  char buffer[3];
  for (;;) {
    const qint64 got = ReadCount(stream, buffer, sizeof buffer, error);
    if (got <= 0) return got < 0 ? QByteArray("<failed>") + all : all;
    all.append(buffer, got);
  }
}

TEST(PortableDeviceObjectTest, FileDataForFilesAndFolders) {
  PhoneFixture fixture;
  // The object's buffer size is passed through unchanged into the stream data.
  fixture.phone->Objects["o1"].BufferSize = 777;
  Fake::TFakeObject& song = fixture.phone->Objects["o2"];
  song.StreamError = HResultFromWin32(platform::kErrorSharingViolation);
  TPortableDeviceManager manager(fixture.backend);
  TPortableDeviceContent* content = manager.GetDevice(0)->Content();
  content->Refresh();

  TFileData data;
  // Stale values prove GetFileData clears the record before filling it.
  data.FileName = "stale";
  data.FullPath = "stale";
  ASSERT_EQ(content->GetObjectByID("o1")->GetFileData(data, true), kResultOk);
  EXPECT_TRUE(data.FullPath.isEmpty());  // the record was reset first
  EXPECT_EQ(data.FileName, "IMG_1.jpg");
  EXPECT_EQ(data.FileSize, 10);
  // 128 and 16 are the Windows normal-file and directory attribute values.
  EXPECT_EQ(data.FileAttr, 128u);
  ASSERT_TRUE(data.TimeStamps.Valid);
  QDateTime written;
  ASSERT_TRUE(FileTimeToUtcDateTime(data.TimeStamps.LastWriteTime, written));
  EXPECT_EQ(written, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
  // The fake gives only one date, and the creation time takes the same value.
  EXPECT_EQ(data.TimeStamps.CreationTime, data.TimeStamps.LastWriteTime);
  EXPECT_EQ(data.StreamData.BufferSize, 777u);
  ASSERT_TRUE(data.StreamData.FileStream);
  std::uint32_t error = 0;
  EXPECT_EQ(ReadAll(*data.StreamData.FileStream, &error), "jpeg bytes");

  ASSERT_EQ(content->GetObjectByID("dcim")->GetFileData(data, true), kResultOk);
  EXPECT_EQ(data.FileName, "DCIM");
  EXPECT_EQ(data.FileAttr, 16u);
  EXPECT_FALSE(data.StreamData.FileStream);

  // Without a stream nothing is opened; a failing stream is reported and leaves none.
  ASSERT_EQ(content->GetObjectByID("o2")->GetFileData(data, false), kResultOk);
  EXPECT_FALSE(data.StreamData.FileStream);
  // Asking for a stream on o2 returns the stream's error, yet the name is still filled in, and no
  // stream with buffer size 0 is left.
  EXPECT_EQ(content->GetObjectByID("o2")->GetFileData(data, true), song.StreamError);
  EXPECT_EQ(data.FileName, "song.mp3");
  EXPECT_FALSE(data.StreamData.FileStream);
  EXPECT_EQ(data.StreamData.BufferSize, 0u);

  TFileStreamData stream;
  // GetFileStream alone fills only the stream part.
  EXPECT_EQ(content->GetObjectByID("o1")->GetFileStream(stream), kResultOk);
  EXPECT_EQ(stream.BufferSize, 777u);
}

TEST(FakeDeviceBackendTest, StreamsFailOrEndEarlyAsScripted) {
  auto backend = std::make_shared<Fake>();
  Fake::TFakeDevice& device = backend->AddDevice("usb#d", "Device");
  backend->AddStorage(device, "s1", "Store");
  // FailAfter 4 gives 4 bytes, then a failure with a read fault. EndAfter 5 ends the stream after
  // 5 bytes although the reported size stays 8.
  backend->AddFile(device, "s1", "fails", "a.bin", "abcdefgh").FailAfter = 4;
  backend->AddFile(device, "s1", "short", "b.bin", "abcdefgh").EndAfter = 5;
  TPortableDeviceManager manager(backend);
  TPortableDeviceContent* content = manager.GetDevice(0)->Content();
  content->Refresh();
  TFileData data;
  ASSERT_EQ(content->GetObjectByID("fails")->GetFileData(data, true), kResultOk);
  std::uint32_t error = 0;
  // With 3-byte reads the failing stream yields "abc", then "d", then -1.
  EXPECT_EQ(ReadAll(*data.StreamData.FileStream, &error), "<failed>abcd");
  EXPECT_EQ(error, platform::kErrorReadFault);
  ASSERT_EQ(content->GetObjectByID("short")->GetFileData(data, true), kResultOk);
  EXPECT_EQ(data.FileSize, 8);
  EXPECT_EQ(ReadAll(*data.StreamData.FileStream, &error), "abcde");
}

TEST(PortableDeviceContentTest, SurvivesCyclesAndDeepTrees) {
  auto backend = std::make_shared<Fake>();
  Fake::TFakeDevice& device = backend->AddDevice("usb#d", "Device");
  backend->AddStorage(device, "s1", "Store");
  // a lists its own storage as a child; b and c name each other as parent.
  backend->AddFolder(device, "s1", "a", "A").Children.append("s1");
  backend->AddFolder(device, "s1", "b", "B").Values[pkParentID] = "c";
  backend->AddFolder(device, "s1", "c", "C");
  // A chain of folders far deeper than a recursive walk could go.
  constexpr int kDepth = 100000;
  QString parent = "c";
  for (int i = 0; i < kDepth; ++i) {
    const QString id = QStringLiteral("d%1").arg(i);
    backend->AddFolder(device, parent, id, id);
    parent = id;
  }
  device.Objects["c"].Values[pkParentID] = "b";
  TPortableDeviceManager manager(backend);
  TPortableDeviceContent* content = manager.GetDevice(0)->Content();
  EXPECT_TRUE(content->Refresh());
  // Device, s1, a, b and c plus the chain; nothing is listed twice despite the cycles.
  EXPECT_EQ(content->ObjectCount(), 5 + kDepth);
  // s1 keeps index 1 and is not added again as a child of a.
  EXPECT_EQ(content->GetObjectByID("s1")->Index(), 1);
  // c sits at level 2 and d0 at 3, so d99999 is at level 3 + 99999 = 2 + kDepth.
  EXPECT_EQ(content->GetObjectByID("d99999")->Level(), 2 + kDepth);
  EXPECT_FALSE(content->GetObjectByID("b")->Path().isEmpty());
}

TEST(DeviceResultTest, ResultTexts) {
  // Known codes give their text followed by the hex code; unknown codes give "<Unknown error
  // code>"; Win32 code 0 becomes success.
  EXPECT_EQ(ResultText(kResultFail), "Unspecified error (0x80004005)");
  EXPECT_EQ(ResultText(HResultFromWin32(platform::kErrorAccessDenied)), "Access is denied. (0x80070005)");
  EXPECT_EQ(ResultText(static_cast<HResult>(0x8007fff0u)), "<Unknown error code> (0x8007fff0)");
  EXPECT_EQ(HResultFromWin32(0), kResultOk);
}

}  // namespace

namespace {

using namespace sl;

// The broken backend's device is left out, and the other two are listed in backend order, so
// Player is index 1. Its description and its open count show the manager's calls reach the second
// backend.
TEST(CompositeDeviceBackendTest, ListsAllBackendsAndRoutesByDevice) {
  auto first = std::make_shared<TFakeDeviceBackend>();
  auto second = std::make_shared<TFakeDeviceBackend>();
  auto broken = std::make_shared<TFakeDeviceBackend>();
  first->AddDevice("a", "Camera");
  TFakeDeviceBackend::TFakeDevice& player = second->AddDevice("b", "Player");
  player.Description = "Music";
  broken->AddDevice("c", "Hidden");
  broken->ListError = kResultFail;
  TPortableDeviceManager manager(
      std::make_shared<TCompositeDeviceBackend>(std::vector<TDeviceBackendPtr>{first, broken, second}));
  ASSERT_EQ(manager.DeviceCount(), 2);
  EXPECT_EQ(manager.FriendlyName(1), "Player");
  EXPECT_EQ(manager.GetDevice(1)->Description(), "Music");
  EXPECT_EQ(player.OpenCount, 1);

  // Only when every backend fails is the listing a failure.
  TCompositeDeviceBackend onlyBroken({broken});
  QStringList ids;
  EXPECT_EQ(onlyBroken.GetDevices(&ids), kResultFail);
}

}  // namespace

namespace {

using namespace sl;

TEST(ContentTypesTest, GuidsMapBothWaysAndFileTypesAreTheListedOnes) {
  QSet<QUuid> seen;
  // Each content type from ctFunctionalObject to ctUnspecified has its own non-null GUID that maps
  // back to it. An unlisted or null GUID maps to ctUnknown.
  for (int i = ctFunctionalObject; i <= ctUnspecified; ++i) {
    const auto type = static_cast<TContentType>(i);
    const QUuid guid = ContentTypeGuid(type);
    EXPECT_FALSE(guid.isNull()) << i;
    EXPECT_FALSE(seen.contains(guid)) << i;
    seen.insert(guid);
    EXPECT_EQ(ContentTypeFromGuid(guid), type) << i;
  }
  EXPECT_EQ(ContentTypeGuid(ctGenericFile),
            QUuid::fromString(QStringLiteral("{0085E0A6-8D34-45D7-BC5C-447E59C73D48}")));
  EXPECT_EQ(ContentTypeFromGuid(QUuid::fromString(QStringLiteral("{80E170D2-1055-4A3E-B952-82CC4F8A8689}"))),
            ctUnknown);
  EXPECT_EQ(ContentTypeFromGuid(QUuid()), ctUnknown);

  const QSet<int> files = {
      ctImage, ctDocument, ctContact,     ctAudio,    ctVideo,          ctTelevision,      ctPlayList,  ctMemo,
      ctEmail, ctProgram,  ctGenericFile, ctCalendar, ctGenericMessage, ctTypeCertificate, ctMediaCast, ctUnspecified};
  // IsFileContentType is true for exactly the listed types and false for all others in the range.
  for (int i = ctUnknown; i <= ctUnspecified; ++i)
    EXPECT_EQ(IsFileContentType(static_cast<TContentType>(i)), files.contains(i)) << i;
}

}  // namespace
