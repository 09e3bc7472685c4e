// Hostile devices and failed copies: a destination inside the device, updates that fail,
// filters that cannot decide, missing folders, links out of the device, owner-only files and
// names that are not valid UTF-8 or too long.
#include "common/FileUtils.h"
#include "devices/FolderDeviceBackend.h"
#include "devstow/DevstowCore.h"
#include "platform/Files.h"
#include "support/FakePhone.h"
#include "support/QtPrinters.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <filesystem>
#include <fstream>

using namespace devstow;
using Fake = sl::TFakeDeviceBackend;

namespace {

const QDateTime kTime(QDate(2026, 5, 4), QTime(10, 0, 0));

QStringList LinesContaining(const TDevstowCore& core, const QString& text) {
  QStringList found;
  for (const QString& line : const_cast<TDevstowCore&>(core).Log().Lines())
    if (line.contains(text)) found.append(line);
  return found;
}

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A folder device "Kamera" with Karte/DCIM/a.txt and b.txt.
class FolderDeviceSafety : public testing::Test {
protected:
  void SetUp() override {
    device = sltest::MakeFolder("devices/Kamera");
    dcim = device + "/Karte/DCIM";
    sltest::WriteFile("devices/Kamera/Karte/DCIM/a.txt", "alpha");
    sltest::WriteFile("devices/Kamera/Karte/DCIM/b.txt", "beta");
    paths.SettingsFolder = sltest::MakeFolder("settings");
    paths.TaskFolder = sltest::MakeFolder("tasks");
    dest = sltest::HomeFolder() + "/dest";
  }

  // Opens the device anew (after the test changed its files) and selects Karte\DCIM.
  void Open() {
    core = std::make_unique<TDevstowCore>(messages, paths,
                                          std::make_shared<sl::TFolderDeviceBackend>(QStringList{device}));
    core->Session().LoadDeviceList();
    ASSERT_TRUE(core->Session().SelectDevice(0));
    core->Session().SelectPaths({"Karte\\DCIM"});
    core->Config().Destination = dest;
    core->Config().Overwrite = omAll;
  }

  // Writes a file whose name is given as raw bytes.
  static void WriteRaw(const QByteArray& path, const QByteArray& contents) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(contents.constData(), contents.size());
  }

  QString device, dcim, dest;
  sltest::ScriptedUserMessages messages;
  TDevstowPaths paths;
  std::unique_ptr<TDevstowCore> core;
};

}  // namespace

// A destination that is the device folder, lies inside it or reaches it through a link is
// refused before anything is opened; a neighbour whose name merely begins alike is not.
TEST_F(FolderDeviceSafety, DestinationInsideTheDeviceIsRefused) {
  const QString link = sltest::HomeFolder() + "/to-device";
  ASSERT_TRUE(QFile::link(device, link));
  struct Case {
    QString destination;
    bool refused;
  } cases[] = {
      {device, true},
      {device + "/Karte/backup", true},
      {device + "/%device%", true},
      {link + "/new/deeper", true},
      {device + "2/backup", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.toStdString());
    Open();
    core->Config().Destination = c.destination;
    const TCopyRunResult result = core->Copy().Run(true);
    EXPECT_EQ(sltest::ReadFile(dcim + "/a.txt"), "alpha");
    EXPECT_EQ(sltest::ReadFile(dcim + "/b.txt"), "beta");
    EXPECT_EQ(Entries(dcim), (QStringList{"a.txt", "b.txt"}));
    EXPECT_EQ(result.Failed, c.refused ? 1 : 0);
    EXPECT_EQ(result.Copied, c.refused ? 0 : 2);
    EXPECT_EQ(LinesContaining(*core, "lies inside the device folder").size(), c.refused ? 1u : 0u);
  }
  // A folder below the destination that is a link into the device counts the same.
  QDir(device + "2").removeRecursively();
  QDir().mkpath(dest);
  ASSERT_TRUE(QFile::link(device + "/Karte", dest + "/Karte"));
  Open();
  const TCopyRunResult result = core->Copy().Run(true);
  EXPECT_EQ(result.Failed, 1);
  EXPECT_EQ(result.Copied, 0);
  EXPECT_EQ(sltest::ReadFile(dcim + "/a.txt"), "alpha");
  EXPECT_EQ(Entries(dcim), (QStringList{"a.txt", "b.txt"}));
  EXPECT_EQ(LinesContaining(*core, "lies inside the device folder").size(), 1u);
}

// A filter that cannot decide (a regular expression past its limits) is an error for the
// file, not a silent "no match".
TEST_F(FolderDeviceSafety, FilterErrorFailsTheFile) {
  const QString name = "aaaaaaaaaaaaaaaaaaaaaaaaaaaac";
  sltest::WriteFile("devices/Kamera/Karte/DCIM/" + name, "x");
  for (const sl::TFilterMode mode : {sl::fmInclude, sl::fmExclude}) {
    Open();
    core->Config().Filter.SetRegular(true);
    core->Config().Filter.SetFilter("(a+)+b|c");
    core->Config().Filter.SetMode(mode);
    const TCopyRunResult result = core->Copy().Run(true);
    EXPECT_EQ(result.Failed, 1) << mode;
    const QStringList errors = LinesContaining(*core, "  *** ");
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith("  *** " + name + ": Filter error: ")) << errors[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(dest + "/Karte/DCIM/" + name));
  }
}

// Links that stay inside the device are followed (the copy holds the target's data); a link
// leading out is skipped and said so, whatever it points at.
TEST_F(FolderDeviceSafety, LinksLeavingTheDeviceAreSkipped) {
  const QString secret = sltest::WriteFile("elsewhere/secret.txt", "secret");
  QFile::setPermissions(secret, QFile::ReadOwner | QFile::WriteOwner);
  ASSERT_TRUE(QFile::link(secret, dcim + "/out.txt"));
  ASSERT_TRUE(QFile::link("../../Karte/DCIM/a.txt", dcim + "/in.txt"));
  ASSERT_TRUE(QFile::link("../DCIM/../../../../elsewhere/secret.txt", dcim + "/sneaky.txt"));
  Open();
  const TCopyRunResult result = core->Copy().Run(true);
  EXPECT_EQ(result.Copied, 3);
  EXPECT_EQ(result.Skipped, 2);
  EXPECT_EQ(result.Failed, 0);
  EXPECT_EQ(Entries(dest + "/Karte/DCIM"), (QStringList{"a.txt", "b.txt", "in.txt"}));
  EXPECT_EQ(sltest::ReadFile(dest + "/Karte/DCIM/in.txt"), "alpha");
  EXPECT_FALSE(QFileInfo(dest + "/Karte/DCIM/in.txt").isSymLink());
  EXPECT_EQ(LinesContaining(*core, "symbolic link leading out of the device folder"),
            (QStringList{"    - Skipped: out.txt (symbolic link leading out of the device folder)",
                         "    - Skipped: sneaky.txt (symbolic link leading out of the device folder)"}));
}

// An absolute link is followed where it stays inside the device, and skipped where it leads
// out, even when its path only passes through the device.
TEST_F(FolderDeviceSafety, AbsoluteLinksAreJudgedByWhereTheyLead) {
  const QString secret = sltest::WriteFile("elsewhere/secret.txt", "secret");
  ASSERT_TRUE(QFile::link(dcim + "/b.txt", dcim + "/absolute.txt"));
  ASSERT_TRUE(QFile::link(dcim + "/../../../../elsewhere/secret.txt", dcim + "/through.txt"));
  Open();
  const TCopyRunResult result = core->Copy().Run(true);
  EXPECT_EQ(result.Copied, 3);
  EXPECT_EQ(result.Skipped, 1);
  EXPECT_EQ(Entries(dest + "/Karte/DCIM"), (QStringList{"a.txt", "absolute.txt", "b.txt"}));
  EXPECT_EQ(sltest::ReadFile(dest + "/Karte/DCIM/absolute.txt"), "beta");
}

// An owner-only source gives an owner-only copy, plain or compressed; others get the mode a
// new file gets.
TEST_F(FolderDeviceSafety, OwnerOnlySourcesStayOwnerOnly) {
  QFile::setPermissions(dcim + "/a.txt", QFile::ReadOwner | QFile::WriteOwner);
  QFile::setPermissions(dcim + "/b.txt", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  const QString probe = sltest::WriteFile("probe.txt", "");
  std::uint32_t newFileMode = 0;
  ASSERT_EQ(platform::GetFileMode(probe, newFileMode), 0u);
  struct Case {
    bool compress;
    QString suffix;
  } cases[] = {{false, ""}, {true, ".gz"}};
  for (const Case& c : cases) {
    Open();
    core->Config().Compress = c.compress;
    ASSERT_EQ(core->Copy().Run(true).Copied, 2);
    std::uint32_t mode = 0;
    ASSERT_EQ(platform::GetFileMode(dest + "/Karte/DCIM/a.txt" + c.suffix, mode), 0u);
    EXPECT_EQ(mode, 0600u) << c.compress;
    ASSERT_EQ(platform::GetFileMode(dest + "/Karte/DCIM/b.txt" + c.suffix, mode), 0u);
    EXPECT_EQ(mode, newFileMode) << c.compress;
  }
}

// Names the destination cannot keep as they are: bytes that are not UTF-8 (opened by their
// bytes, copied under a valid name) and names too long once ".gz" or ".zip" is added.
TEST_F(FolderDeviceSafety, NamesTheDestinationCannotKeep) {
  const QString longStem = QString(249, u'n');          // 249 + ".txt" = 253 bytes
  const QString umlautStem = "n" + QString(125, u'ü');  // 251 bytes + ".txt"
  struct Case {
    QByteArray deviceName;
    bool compress, zip;
    QString copyName;
    QString logLine;  // empty: none
  } cases[] = {
      {"bad\xff\xfe.txt", false, false, QString::fromUtf8("bad\xEF\xBF\xBD\xEF\xBF\xBD.txt"),
       QString::fromUtf8("Name is not valid UTF-8, invalid bytes replaced: \"bad\xEF\xBF\xBD\xEF\xBF\xBD.txt\"")},
      {longStem.toUtf8() + ".txt", true, false, QString(248, u'n') + ".txt.gz",
       "Name shortened for the destination: \"" + QString(248, u'n') + ".txt.gz\""},
      {longStem.toUtf8() + ".txt", true, true, QString(247, u'n') + ".txt.zip",
       "Name shortened for the destination: \"" + QString(247, u'n') + ".txt.zip\""},
      // A character is never cut in half: 248 bytes are left for the stem, 247 used.
      {umlautStem.toUtf8() + ".txt", true, false, "n" + QString(123, u'ü') + ".txt.gz",
       "Name shortened for the destination: \"n" + QString(123, u'ü') + ".txt.gz\""},
      {longStem.toUtf8() + ".txt", false, false, longStem + ".txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copyName.toStdString());
    // By bytes: Qt cannot name what is not valid UTF-8.
    std::filesystem::remove_all(QFile::encodeName(device + "/Karte").toStdString());
    QDir(dest).removeRecursively();
    QDir().mkpath(dcim);
    WriteRaw(QFile::encodeName(dcim) + "/" + c.deviceName, "contents");
    Open();
    core->Config().Compress = c.compress;
    core->Config().CompressAsZip = c.zip;
    const TCopyRunResult result = core->Copy().Run(true);
    EXPECT_EQ(result.Copied, 1);
    EXPECT_EQ(result.Failed, 0);
    EXPECT_EQ(Entries(dest + "/Karte/DCIM").join('|').toStdString(), c.copyName.toStdString());
    if (!c.compress) {
      EXPECT_EQ(sltest::ReadFile(dest + "/Karte/DCIM/" + c.copyName), "contents");
    }
    const QStringList notes = LinesContaining(*core, "Name ");
    EXPECT_EQ(notes.join('|').toStdString(), c.logLine.isEmpty() ? "" : QString("    " + c.logLine).toStdString());
  }
}

// Two names that differ only in their invalid bytes stay two files.
TEST_F(FolderDeviceSafety, InvalidNamesThatLookAlikeStayApart) {
  WriteRaw(QFile::encodeName(dcim) + "/x\xff.txt", "first");
  WriteRaw(QFile::encodeName(dcim) + "/x\xfe.txt", "second");
  Open();
  EXPECT_EQ(core->Copy().Run(true).Copied, 4);
  QStringList contents;
  for (const QString& name : Entries(dest + "/Karte/DCIM"))
    contents.append(QString::fromUtf8(sltest::ReadFile(dest + "/Karte/DCIM/" + name)));
  contents.sort();
  EXPECT_EQ(contents, (QStringList{"alpha", "beta", "first", "second"}));
}

// An update that fails leaves the older copy as it was (and no temporary file); only where
// there was none does the partial copy stay, dated 1980 so that the next run replaces it.
// Either way no "Copied" line, and the error line names the file.
TEST(DevstowSafety, FailedUpdateKeepsTheOlderCopy) {
  struct Case {
    bool olderCopy;
    bool compress, zip;
    QString target;
  } cases[] = {
      {true, false, false, "notes.txt"},
      {true, true, false, "notes.txt.gz"},
      {true, true, true, "notes.txt.zip"},
      {false, false, false, "notes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toStdString() + (c.olderCopy ? " over an older copy" : " new"));
    sltest::FakePhone phone;
    Fake::TFakeObject& notes = phone.backend->AddFile(*phone.phone, "dcim", "f1", "notes.txt", "", kTime);
    notes.Contents = QByteArray(100000, 'x');
    notes.Values[sl::pkSize] = quint64(100000);
    notes.BufferSize = 1000;
    notes.FailAfter = 30000;
    sltest::ScriptedUserMessages messages;
    TDevstowPaths paths;
    paths.SettingsFolder = sltest::MakeFolder("settings");
    TDevstowCore core(messages, paths, phone.backend);
    const QString folder = sltest::HomeFolder() + "/dest/Internal/DCIM";
    QDir(folder).removeRecursively();
    const QDateTime older(QDate(2025, 1, 1), QTime(12, 0), QTimeZone::utc());
    if (c.olderCopy) {
      sltest::WriteFile("dest/Internal/DCIM/" + c.target, "the good old copy");
      ASSERT_EQ(sl::SetFileWriteTime(folder + "/" + c.target, older), 0u);
    }
    core.Config().Destination = sltest::HomeFolder() + "/dest";
    core.Config().Overwrite = omAll;
    core.Config().Compress = c.compress;
    core.Config().CompressAsZip = c.zip;
    core.Session().LoadDeviceList();
    core.Session().SelectDevice(0);
    core.Session().SelectPaths({"Internal\\DCIM"});
    const TCopyRunResult result = core.Copy().Run(true);
    EXPECT_EQ(result.Failed, 1);
    EXPECT_EQ(Entries(folder), QStringList{c.target});
    const QString copy = folder + "/" + c.target;
    if (c.olderCopy) {
      EXPECT_EQ(sltest::ReadFile(copy), "the good old copy");
      EXPECT_EQ(sl::GetFileLastWriteTime(copy), older);
      EXPECT_TRUE(LinesContaining(core, "Incomplete file").isEmpty());
    } else {
      EXPECT_EQ(QFileInfo(copy).size(), 30000);
      EXPECT_EQ(sl::GetFileLastWriteTime(copy), QDateTime(QDate(1980, 1, 1), QTime(0, 0), QTimeZone::utc()));
    }
    EXPECT_TRUE(LinesContaining(core, "+ ").isEmpty());
    const QStringList errors = LinesContaining(core, "  *** ");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("  *** notes.txt: System error: ")) << errors[0].toStdString();
  }
}

// A successful update replaces the older copy in one step: no temporary file stays behind,
// and a read-only older copy does not stand in the way.
TEST(DevstowSafety, UpdateReplacesTheOlderCopy) {
  sltest::FakePhone phone;
  phone.backend->AddFile(*phone.phone, "dcim", "f1", "notes.txt", "new notes", kTime);
  sltest::ScriptedUserMessages messages;
  TDevstowPaths paths;
  paths.SettingsFolder = sltest::MakeFolder("settings");
  TDevstowCore core(messages, paths, phone.backend);
  const QString old = sltest::WriteFile("dest/Internal/DCIM/notes.txt", "old");
  QFile::setPermissions(old, QFile::ReadOwner);
  core.Config().Destination = sltest::HomeFolder() + "/dest";
  core.Config().Overwrite = omAll;
  core.Session().LoadDeviceList();
  core.Session().SelectDevice(0);
  core.Session().SelectPaths({"Internal\\DCIM"});
  const TCopyRunResult result = core.Copy().Run(true);
  EXPECT_EQ(result.Copied, 1);
  EXPECT_EQ(sltest::ReadFile(old), "new notes");
  EXPECT_EQ(Entries(QFileInfo(old).path()), QStringList{"notes.txt"});
  EXPECT_EQ(LinesContaining(core, "+ "), QStringList{"    + Updated: notes.txt"});
}

// The longest name plus a suffix, cut where the bytes allow.
TEST(DevstowSafety, FitFileName) {
  struct Case {
    QString name, suffix;
    int maxBytes;
    QString fitted;
  } cases[] = {
      {"short.txt", ".gz", 255, "short.txt.gz"},
      {"abcdefgh.txt", ".gz", 12, "abcde.txt.gz"},
      {"abcdefgh.txt", ".zip", 12, "abcd.txt.zip"},
      {"abcdefghijkl", ".gz", 8, "abcde.gz"},
      {"äöüß.txt", ".gz", 12, "äö.txt.gz"},
      {QString::fromUtf8("a\xF0\x9F\x98\x80.txt"), "", 8, "a.txt"},
      {"name.averyveryverylongextension", ".gz", 12, "name.aver.gz"},
  };
  for (const Case& c : cases) EXPECT_EQ(FitFileName(c.name, c.suffix, c.maxBytes), c.fitted) << c.name.toStdString();
}
