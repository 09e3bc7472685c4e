/*
 * Runs hopstart without a window. RunHeadless accepts only a "force" run and otherwise exits with
 * kExitNoDisplay. RunUnattended builds a core, starts it up, copies each new run-log line to
 * standard output and returns the core's exit status once CheckForce has run.
 */
#include "hopstart/Headless.h"

#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "hopstart/ActionChoice.h"
#include "hopstart/HopstartCore.h"

#include <cstdio>

namespace hopstart {

QString BaseName() { return sl::PrgName().isEmpty() ? QStringLiteral("hopstart") : sl::PrgName(); }

int RunUnattended(const QStringList& arguments, sl::UserMessages& messages, TActionChoice& choice, bool canAsk,
                  const sl::TIdle& idle) {
  THopstartCore core(messages, choice, BaseName());
  core.SetIdle(idle);
  // Where nobody can answer, a cancelled password question must count as an error, so that the
  // error mail reports it.
  core.SetCancelCountsAsError(!canAsk);
  core.StartUp(arguments);
  // Set after StartUp and before CheckForce, so every line of the run itself reaches standard
  // output as it is added.
  core.RunLog().SetObserver([](const QString& line) {
    std::fputs((line + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
  });
  core.CheckForce();
  return core.RunStatus();
}

int RunHeadless(const QStringList& arguments) {
  sl::HeadlessUserMessages messages(BaseName());
  // The command line is parsed here only to test "force"; the core parses it again in StartUp.
  if (!ParseStarterCommandLine(arguments).Force) {
    messages.ErrorMsg(
        SL_TR("hopstart", "Without a display only an unattended run can start: hopstart GROUP... /force"));
    return kExitNoDisplay;
  }
  THeadlessActionChoice choice(messages);
  // canAsk is false and idle stays empty, since there is no display to keep alive.
  return RunUnattended(arguments, messages, choice, false);
}

}  // namespace hopstart
