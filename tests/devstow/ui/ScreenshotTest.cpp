// Pictures of the windows for review: the main window in both styles, the filter dialog
// and the directory dialog, written as PNG files below the build tree.
#include "common/ui/GuiUserMessages.h"
#include "common/ui/HistoryCombo.h"
#include "common/ui/ShellDirDialog.h"
#include "common/ui/Style.h"
#include "support/FakeDeviceBackend.h"
#include "devstow/ui/FilterDialog.h"
#include "devstow/ui/MainForm.h"
#include "support/FakeKnownFolders.h"
#include "support/ModalDriver.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace devstow;
using Fake = sl::TFakeDeviceBackend;

namespace {

QString ShotFolder() {
  const QString folder = QStringLiteral(SL_BIN_DIR) + "/../screenshots";
  QDir().mkpath(folder);
  return QDir::cleanPath(folder);
}

void Save(QWidget* widget, const QString& name) {
  QApplication::processEvents();
  const QPixmap picture = widget->grab();
  ASSERT_FALSE(picture.isNull());
  EXPECT_GT(picture.width(), 200);
  ASSERT_TRUE(picture.save(ShotFolder() + "/" + name, "PNG")) << name.toStdString();
}

std::shared_ptr<Fake> Phone() {
  auto backend = std::make_shared<Fake>();
  Fake::TFakeDevice& phone = backend->AddDevice("usb#pixel", "Pixel 8");
  phone.Manufacturer = "Google";
  phone.Description = "Pixel 8";
  backend->AddStorage(phone, "s1", "Internal shared storage");
  backend->AddFolder(phone, "s1", "dcim", "DCIM");
  backend->AddFolder(phone, "dcim", "cam", "Camera");
  backend->AddFolder(phone, "s1", "docs", "Documents");
  backend->AddFolder(phone, "s1", "music", "Music");
  backend->AddFolder(phone, "s1", "dl", "Download");
  const QDateTime base(QDate(2026, 11, 28), QTime(10, 15));
  const char* names[] = {"IMG_20261128_101500.jpg", "IMG_20261129_174210.jpg", "PXL_20261130_083301.mp4",
                         "IMG_20261201_120005.jpg", "Screenshot_20261202.png", "notes.txt"};
  for (int i = 0; i < 6; ++i)
    backend->AddFile(phone, "cam", QString("f%1").arg(i), names[i], QByteArray(40000 * (i + 1) + 1234 * i, 'x'),
                     base.addSecs(i * 86000));
  backend->AddStorage(phone, "s2", "SD card");
  backend->AddFolder(phone, "s2", "backup", "Backups");
  return backend;
}

TEST(Screenshots, MainWindowFilterAndDirectoryDialogs) {
  sltest::ScriptedUserMessages messages;
  sl::SetWindowMessages(&messages);
  sltest::FakeKnownFolders known;
  known.documents = sltest::MakeFolder("Documents");
  known.desktop = sltest::MakeFolder("Desktop");
  known.profile = sltest::HomeFolder();
  sltest::MakeFolder("Documents/Backups/Phone");
  sltest::MakeFolder("Documents/Projects");
  sltest::WriteFile("Documents/Backups/readme.txt", "x");

  TDevstowPaths paths;
  paths.SettingsFolder = sltest::MakeFolder("settings");
  paths.TaskFolder = sltest::MakeFolder("tasks");
  paths.ProgramFile = "/usr/bin/devstow";
  {
    TMainForm form(paths, {}, Phone(), &messages);
    form.resize(1180, 780);
    form.show();
    form.RefreshDevices();
    form.DeviceClick(0);
    form.Core().Config().Filter.SetFilter("*.jpg|*.mp4");
    form.Core().Config().Filter.SetMode(sl::fmInclude);
    form.edDestDir->SetText(known.documents + "/Backups/%device%/%date%");
    form.Core().Config().TimeSlot.Mode = tmPeriod;
    form.Core().Config().Compress = true;
    form.ShowConfig();
    form.tvObjects->findItems("Internal shared storage", Qt::MatchExactly | Qt::MatchRecursive)
        .value(0)
        ->setExpanded(true);
    QTreeWidgetItem* dcim = form.tvObjects->findItems("DCIM", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(dcim, nullptr);
    dcim->setExpanded(true);
    form.ShowFiles(form.tvObjects->findItems("Camera", Qt::MatchExactly | Qt::MatchRecursive).value(0));
    Save(&form, "devstow-main-light.png");

    sl::SetDarkStyle(true);
    Save(&form, "devstow-main-dark.png");
    {
      TFilterDialog filter(&form, form.Core().Settings().File());
      sltest::ModalDriver driver([&](QDialog* d) {
        Save(d, "devstow-filter-dialog-dark.png");
        d->reject();
      });
      filter.Execute(sl::kDefaultPos, "Filter for filenames", "Backup files", form.Core().Config().Filter, true, true);
    }
    sl::SetDarkStyle(false);
    {
      TFilterDialog filter(&form, form.Core().Settings().File());
      sltest::ModalDriver driver([&](QDialog* d) {
        Save(d, "devstow-filter-dialog.png");
        d->reject();
      });
      filter.Execute(sl::kDefaultPos, "Filter for filenames", "Backup files", form.Core().Config().Filter, true, true);
    }
    {
      sl::TShellDirDialog dir(&form);
      QString folder = known.documents + "/Backups";
      sltest::ModalDriver driver([&](QDialog* d) {
        d->resize(760, 480);
        QTest::qWait(400);  // the folders are read in the background
        Save(d, "shared-directory-dialog.png");
        d->reject();
      });
      dir.Execute("Select destination directory", folder, known.documents);
    }
    form.Core().Config().Filter.SetMode(sl::fmOff);
  }
  sl::SetWindowMessages(nullptr);
  for (const char* name :
       {"devstow-main-light.png", "devstow-main-dark.png", "devstow-filter-dialog.png", "shared-directory-dialog.png"})
    EXPECT_TRUE(QFileInfo::exists(ShotFolder() + "/" + name)) << name;
}

}  // namespace
