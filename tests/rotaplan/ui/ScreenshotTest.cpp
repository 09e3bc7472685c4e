// Pictures of the planner's window for review, in both styles, written as PNG files below
// the build tree: three schedules (one started by a scheduled task, one weekly), the editor
// filled and the coming steps.
#include "WindowFixture.h"

#include "common/ui/Style.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QPixmap>
#include <QPlainTextEdit>

using namespace rotaplantest;

namespace {

QString ShotFolder() {
  const QString folder = QStringLiteral(SL_BIN_DIR) + "/../screenshots";
  QDir().mkpath(folder);
  return QDir::cleanPath(folder);
}

// Every child shows at least its minimum size: nothing is cut off at the window's size.
void ExpectNothingCut(QWidget* window) {
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (!child->isVisible() || child->sizeHint().isEmpty()) continue;
    if (qobject_cast<QAbstractScrollArea*>(child)) continue;  // lists scroll
    EXPECT_GE(child->width(), child->minimumSizeHint().width())
        << child->metaObject()->className() << " " << child->objectName().toStdString();
  }
}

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
    QApplication::processEvents();
    ExpectNothingCut(&window);
    const QPixmap picture = window.grab();
    ASSERT_FALSE(picture.isNull());
    const QString name = QString("rotaplan-main-%1.png").arg(dark ? "dark" : "light");
    ASSERT_TRUE(picture.save(ShotFolder() + "/" + name, "PNG")) << name.toStdString();
  }
  sl::SetDarkStyle(false);
}

}  // namespace
