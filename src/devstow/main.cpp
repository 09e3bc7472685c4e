// devstow: copies files from portable devices. Without a display (systemd timer, cron) a
// task given with /force runs unattended and the exit status tells how it went; with one,
// the main window opens and runs it there after its one-second start.
#include "BuildInfo.h"
#include "common/InitProg.h"
#include "common/LangUtils.h"
#include "common/ui/Style.h"
#include "devstow/Headless.h"
#include "devstow/ui/MainForm.h"

#include <QApplication>
#include <QCoreApplication>

namespace {

void InitProgram() {
  sl::StartUp(QStringLiteral("devstow"));
  sl::SetLocaleFormats();
  QString fileDate, title;
  sl::InitVersion(QStringLiteral("devstow"), QStringLiteral(" - Vers. 1.2"), QStringLiteral(SL_COPYRIGHT_TEXT),
                  fileDate, title, 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (!devstow::HasDisplay()) {
    QCoreApplication app(argc, argv);
    InitProgram();
    return devstow::RunHeadless(app.arguments().mid(1));
  }
  QApplication app(argc, argv);
  InitProgram();
  devstow::TMainForm form(devstow::TDevstowPaths::FromProgramInfo(), app.arguments().mid(1),
                          sl::CreateDefaultDeviceBackend());
  sl::ApplyStyle(form.Core().CommandLine().Dark);
  form.show();
  const int result = app.exec();
  const devstow::TDevstowCommandLine& line = form.Core().CommandLine();
  return line.Force && line.Close ? form.RunStatus() : result;
}
