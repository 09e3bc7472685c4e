// Pictures of the planner's window for review, in both styles, written as PNG files below
// the build tree: three schedules (one started by a scheduled task, one weekly), the editor
// filled and the coming steps.
#include "WindowFixture.h"

#include "common/ui/Style.h"
#include "support/Screenshots.h"

#include <QPlainTextEdit>

using namespace rotaplantest;

namespace {

using RotaplanScreenshots = WindowFixture;

TEST_F(RotaplanScreenshots, MainWindow) {
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(iniName, true);
  ini.SetText("[Config]\nCount=3\n[Sched00]\nName=Documents\nTask=" + task +
              "\nCycles=4\nSteps=7\nFirstDay=5\nNextCycle=9\nLastFull=5\nLastDay=46082\nDifferential=1\n"
              "[Sched01]\nName=Photos\nTask=/home/u/Stowline/Photos.buj\nCycles=3\nSteps=10\nFirstDay=0\n"
              "[Sched02]\nName=Mail archive\nTask=/home/u/Stowline/Mail.buj\nCycles=2\nSteps=5\nFirstDay=0\n"
              "NextCycle=3\nLastDay=46080\nSilent=1\n");
  ini.UpdateFile();
  dialogs.tasks = {"Stowline-Schedule-Documents"};
  rotaplan::THauptForm& window = Open();
  window.show();
  ASSERT_EQ(Column(2), QStringList({"A", " ", " "}));
  EXPECT_FALSE(window.meComing->toPlainText().isEmpty());
  for (const bool dark : {false, true}) {
    sl::SetDarkStyle(dark);
    sltest::SaveScreenshot(&window, QString("rotaplan-main-%1.png").arg(dark ? "dark" : "light"));
  }
  sl::SetDarkStyle(false);
}

}  // namespace
