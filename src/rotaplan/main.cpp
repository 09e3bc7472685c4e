// rotaplan: alternating backup schedules. Started with a schedule's name (by a systemd
// timer, cron or a launcher) it starts the engine for the due step and ends; no display is
// needed. Without a name, where a display exists, the window keeps the list of schedules.
#include "common/ui/ProgramMain.h"
#include "common/ui/Style.h"
#include "rotaplan/Headless.h"
#include "rotaplan/RotaplanCommandLine.h"
#include "rotaplan/ui/HauptForm.h"
#include "rotaplan/ui/PlannerSchedulerDialogs.h"

#include <QApplication>

namespace {

int RunWindow(const QStringList& arguments) {
  sl::ApplyStyle(rotaplan::ParseCommandLine(arguments, QString()).Dark);
  rotaplan::TPlannerSchedulerDialogs dialogs;
  rotaplan::THauptForm form(arguments, nullptr, &dialogs);
  if (form.CheckSchedule()) return form.Core().RunStatus();
  // Without the task service the window closes; runs by name above still work.
  if (!form.Prepare()) return rotaplan::rsNotRun;
  form.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  return sl::RunProgram(argc, argv, {QStringLiteral("rotaplan"), {}, rotaplan::RunHeadless, RunWindow});
}
