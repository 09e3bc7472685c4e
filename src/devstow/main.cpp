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
  // The main window takes over here when a display is present; until then every start
  // runs as an unattended one.
  return devstow::RunHeadless(app.arguments().mid(1));
}
