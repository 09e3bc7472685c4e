#include "rotaplan/Headless.h"

#include "common/UserMessages.h"
#include "rotaplan/RotaplanCore.h"

namespace rotaplan {

int RunNamedSchedule(const QStringList& arguments, sl::UserMessages& messages) {
  TRotaplanCore core(messages, TRotaplanPaths::FromProgramInfo());
  core.ReadCommandLine(arguments);
  core.ReadSettings();
  const bool handled = core.CheckSchedule();
  if (core.CommandLine().SchedName.isEmpty()) {
    messages.ErrorMsg(UsageText());
    return rsNotRun;
  }
  // Not handled: the schedule or the settings file is missing and the window would open.
  return handled ? core.RunStatus() : rsNotRun;
}

int RunHeadless(const QStringList& arguments) {
  sl::HeadlessUserMessages messages(kProgramName);
  return RunNamedSchedule(arguments, messages);
}

}  // namespace rotaplan
