// devstow: copies files from portable devices. Without a display (systemd timer, cron) a
// task given with /force runs unattended and the exit status tells how it went; with one,
// the main window opens and runs it there after its one-second start.
#include "common/ui/ProgramMain.h"
#include "common/ui/Style.h"
#include "devstow/Headless.h"
#include "devstow/ui/MainForm.h"

#include <QApplication>

namespace {

int RunWindow(const QStringList& arguments) {
  devstow::TMainForm form(devstow::TDevstowPaths::FromProgramInfo(), arguments, sl::CreateDefaultDeviceBackend());
  sl::ApplyStyle(form.Core().CommandLine().Dark);
  form.show();
  const int result = QApplication::exec();
  const devstow::TDevstowCommandLine& line = form.Core().CommandLine();
  return line.Force && line.Close ? form.RunStatus() : result;
}

}  // namespace

int main(int argc, char** argv) {
  return sl::RunProgram(argc, argv, {QStringLiteral("devstow"), {}, devstow::RunHeadless, RunWindow});
}
