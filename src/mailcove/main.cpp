// mailcove: backs up, restores and moves Thunderbird profiles through the backup engine.
// Without a display the unattended forms run; with one, /force shows its errors as
// dialogs.
#include "common/Translation.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ProgramMain.h"
#include "mailcove/Headless.h"
#include "mailcove/MailcoveConfig.h"

#include <cstdio>

namespace {

int RunWindow(const QStringList& arguments) {
  const mailcove::TMailcoveCommandLine line = mailcove::ParseMailcoveCommandLine(arguments);
  if (line.Force && !line.Conflicting()) {
    sl::GuiUserMessages messages;
    return mailcove::RunUnattended(arguments, messages, false);
  }
  if (line.Unattended()) return mailcove::RunHeadless(arguments);
  const QString text = QStringLiteral("mailcove: ") + SL_TR("mailcove", "The main window is not available yet.");
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  mailcove::PrintUsage();
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  return sl::RunProgram(argc, argv, {QStringLiteral("mailcove"), {}, mailcove::RunHeadless, RunWindow});
}
