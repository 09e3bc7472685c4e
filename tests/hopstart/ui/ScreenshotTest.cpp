// Pictures of the Hopstart windows for review, in both styles, written as PNG files below
// the build tree: the main window on a parallel group with a delay, three tasks (one
// unticked) and a fixed password, and the application starter.
#include "WindowFixture.h"
#include "support/Screenshots.h"

#include "common/ui/HistoryCombo.h"
#include "common/ui/Style.h"
#include "hopstart/ui/AppDialog.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>

using namespace hopstart;
using namespace sltest;

namespace {

void Save(QWidget* widget, const QString& name) { sltest::SaveScreenshot(widget, name); }

using HopstartScreenshots = WindowFixture;

TEST_F(HopstartScreenshots, MainWindowAndApplicationStarter) {
  TTaskProperties& group = AddGroup("Daily backup", {"Documents", "Photos"}, "backup-operator");
  group.AddTask(Task("Mail archive"), false);
  group.ParProc = true;
  group.StartDelay = 30;
  group.Status = swAutoClose;
  group.AltLogDir = HomeFolder() + "/logs";
  AddGroup("Weekly", {"System"});
  TMainForm& window = Open();
  window.show();

  TAppDialog& starter = window.AppDialog();
  starter.Prepare("backup-operator");
  starter.edFileMgr->setText("/usr/bin/nautilus");
  starter.cbApp->SetText("\"/opt/Office Suite/bin/writer\" --norestore");
  starter.show();

  for (const bool dark : {false, true}) {
    sl::SetDarkStyle(dark);
    const QString style = dark ? "dark" : "light";
    Save(&window, "hopstart-main-" + style + ".png");
    Save(&starter, "hopstart-app-starter-" + style + ".png");
  }
  sl::SetDarkStyle(false);
  starter.close();
  for (const char* name : {"hopstart-main-light.png", "hopstart-main-dark.png", "hopstart-app-starter-light.png",
                           "hopstart-app-starter-dark.png"})
    EXPECT_TRUE(QFileInfo::exists(ShotFolder() + "/" + name)) << name;
}

}  // namespace
