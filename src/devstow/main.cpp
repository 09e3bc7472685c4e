// devstow: copies files from portable devices. Without a display (systemd timer, cron) a
// task given with /force runs unattended and the exit status tells how it went.
#include "BuildInfo.h"
#include "common/InitProg.h"
#include "common/LangUtils.h"
#include "devstow/Headless.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  sl::StartUp(QStringLiteral("devstow"));
  sl::SetLocaleFormats();
  QString fileDate, title;
  sl::InitVersion(QStringLiteral("devstow"), QStringLiteral(" - Vers. 1.2"), QStringLiteral(SL_COPYRIGHT_TEXT),
                  fileDate, title, 3);
  const QStringList arguments = app.arguments().mid(1);
  if (!devstow::HasDisplay()) return devstow::RunHeadless(arguments);
  // With a display the main window (TMainForm, owning a TDevstowCore) belongs here; until
  // it is built, such a start runs the task the same way as without a display.
  return devstow::RunHeadless(arguments);
}
