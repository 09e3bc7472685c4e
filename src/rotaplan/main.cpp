// rotaplan: alternating backup schedules. Started with a schedule's name (by a systemd
// timer, cron or a launcher) it starts the engine for the due step and ends; no display is
// needed. Where a display exists it only serves the message windows.
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ProgramMain.h"
#include "common/ui/Style.h"
#include "rotaplan/Headless.h"
#include "rotaplan/RotaplanCommandLine.h"

namespace {

int RunWindow(const QStringList& arguments) {
  sl::ApplyStyle(rotaplan::ParseCommandLine(arguments, QString()).Dark);
  sl::GuiUserMessages messages;
  return rotaplan::RunNamedSchedule(arguments, messages);
}

}  // namespace

int main(int argc, char** argv) {
  return sl::RunProgram(argc, argv, {QStringLiteral("rotaplan"), {}, rotaplan::RunHeadless, RunWindow});
}
