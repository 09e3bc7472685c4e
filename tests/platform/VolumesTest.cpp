/*
 * Checks the parsing of a mountinfo file into mount points with labels. Each line gives one
 * volume, in file order. A label comes from the by-label folder of links when a link leads to the
 * mount's source device. A missing mountinfo gives no volumes, and the running system must list a
 * root mount.
 */
#include "platform/Volumes.h"
#include "platform/posix/PosixVolumes.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace sltest;

namespace {

TEST(PosixVolumes, MountTableWithLabelsFromLinks) {
  const QString devices = MakeFolder("dev");
  WriteFile("dev/sdb1", "");
  WriteFile("dev/sdc1", "");
  const QString byLabel = MakeFolder("by-label");
  // udev escapes the blank in the link name; the mount table escapes it in octal.
  ASSERT_TRUE(QFile::link(devices + "/sdb1", byLabel + "/MY\\x20STICK"));
  ASSERT_TRUE(QFile::link(devices + "/sdc1", byLabel + "/Data"));
  // A dangling link to a device that does not exist must be ignored without breaking the other
  // lookups.
  ASSERT_TRUE(QFile::link(devices + "/gone", byLabel + "/Dangling"));
  // A real device node is matched by its device number, whatever the mount calls its source.
  ASSERT_TRUE(QFile::link("/dev/null", byLabel + "/NodeLabel"));
  const QByteArray root = QFile::encodeName(HomeFolder());
  // Mount sources point into the home folder, so they match the device files that the links lead
  // to.
  const QString mountInfo = WriteFile("mountinfo",
                                      "22 1 0:21 / /proc rw,relatime - proc proc rw\n"
                                      "30 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                                      "41 30 8:17 / /media/anna/MY\\040STICK rw,nosuid shared:7 master:3 - vfat " +
                                          root +
                                          "/dev/sdb1 rw\n"
                                          "42 30 8:17 /photos /srv/photos rw - vfat " +
                                          root +
                                          "/dev/sdb1 rw\n"
                                          "43 30 8:33 / /mnt/data rw - ext4 " +
                                          root +
                                          "/dev/sdc1 rw\n"
                                          "44 30 0:50 / /mnt/share rw - nfs4 server:/export rw\n"
                                          "45 30 1:3 / /mnt/node rw - ext4 /dev/mapper/other rw\n");

  const QList<platform::MountedVolume> volumes = platform::posix::ReadMountedVolumes(mountInfo, byLabel);
  QStringList seen;
  for (const platform::MountedVolume& volume : volumes) seen.append(volume.mountPoint + u'=' + volume.label);
  // The octal \040 in the mount point is decoded to a blank. /srv/photos, whose mount root is
  // /photos rather than /, gets no label even though its source is the labelled device. /mnt/node
  // gets NodeLabel through its device number 1:3, the number of /dev/null.
  EXPECT_EQ(seen, QStringList({"/proc=", "/=", "/media/anna/MY STICK=MY STICK", "/srv/photos=", "/mnt/data=Data",
                               "/mnt/share=", "/mnt/node=NodeLabel"}));
  EXPECT_TRUE(platform::posix::ReadMountedVolumes(HomeFolder() + "/none", byLabel).isEmpty());
}

TEST(PosixVolumes, RunningSystemHasARootMount) {
  bool hasRoot = false;
  for (const platform::MountedVolume& volume : platform::volumes().MountedVolumes())
    hasRoot = hasRoot || volume.mountPoint == QStringLiteral("/");
  EXPECT_TRUE(hasRoot);
}

}  // namespace
