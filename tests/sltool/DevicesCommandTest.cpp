/*
 * Tests the sltool devices command, which lists the device folders named in the DEVSTOW_DEVICES
 * variable and prints the tree of one of them with type, size and modification time. File times
 * are set with utimensat so the expected tree text is fixed. A bad index exits 1 and a missing
 * argument exits 2.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

// Sets the modification time of a file or folder.
void Touch(const QString& path, const QDateTime& time) {
  // Sets both the access and the modification time to whole seconds; flag 0 follows symbolic
  // links.
  const timespec times[2] = {{time.toSecsSinceEpoch(), 0}, {time.toSecsSinceEpoch(), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Device folders come from DEVSTOW_DEVICES, which sltool inherits.
TEST(SltoolDevices, ListsDevicesAndPrintsTheTreeOfOne) {
  const QString camera = MakeFolder("dev/Camera");
  const QString phone = MakeFolder("dev/Phone");
  const QString image = WriteFile("dev/Phone/Card/DCIM/a.jpg", "12345");
  const QDateTime time(QDate(2024, 2, 3), QTime(4, 5, 6));
  Touch(image, time);
  Touch(phone + "/Card/DCIM", time);
  Touch(phone + "/Card", time);
  // A colon-separated list; positions in it become the indexes 0 and 1 that the listing prints.
  qputenv("DEVSTOW_DEVICES", QFile::encodeName(camera + ":" + phone));

  const RunResult list = Sltool({"devices"});
  ASSERT_EQ(list.exitCode, 0) << list.err.constData();
  EXPECT_EQ(list.out, "0\tCamera\t\tDevice folder\n1\tPhone\t\tDevice folder\n");

  const RunResult tree = Sltool({"devices", "tree", "1"});
  ASSERT_EQ(tree.exitCode, 0) << tree.err.constData();
  // The device object has no date of its own: it shows the current time.
  const QByteArray out = tree.out;
  ASSERT_TRUE(out.startsWith("Phone\tdevice\t0\t")) << out.constData();
  // Paths are printed relative to the device with backslash separators, and the times match the
  // local time the QDateTime above was built in.
  EXPECT_EQ(out.mid(out.indexOf('\n') + 1).toStdString(),
            "Card\tstorage\t0\t2024-02-03 04:05:06\n"
            "Card\\DCIM\tfolder\t0\t2024-02-03 04:05:06\n"
            "Card\\DCIM\\a.jpg\tfile\t5\t2024-02-03 04:05:06\n");
}

TEST(SltoolDevices, BadIndexAndUsage) {
  qputenv("DEVSTOW_DEVICES", QFile::encodeName(MakeFolder("dev/Only")));
  // Only one device exists, so index 3 is out of range and exits 1.
  const RunResult missing = Sltool({"devices", "tree", "3"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("no device with index \"3\""));
  const RunResult wrong = Sltool({"devices", "tree"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_TRUE(wrong.err.contains("usage: sltool devices"));
}

}  // namespace
