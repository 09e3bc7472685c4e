// mailcove: backs up, restores and moves Thunderbird profiles through the backup engine.
// Without a display the unattended forms run; with one, /force shows its errors as
// dialogs and no window, and without it the main window opens.
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ProgramMain.h"
#include "common/ui/Style.h"
#include "mailcove/Headless.h"
#include "mailcove/MailcoveConfig.h"
#include "mailcove/ui/MainForm.h"

#include <QApplication>

namespace {

int RunWindow(const QStringList& arguments) {
  const mailcove::TMailcoveCommandLine line = mailcove::ParseMailcoveCommandLine(arguments);
  sl::ApplyStyle(line.Dark);
  if (line.Force && !line.Conflicting()) {
    sl::GuiUserMessages messages;
    return mailcove::RunUnattended(arguments, messages, false);
  }
  if (line.Unattended()) return mailcove::RunHeadless(arguments);
  mailcove::TMainForm form(arguments);
  if (!form.FormShow()) {
    form.close();  // writes the settings as a closed window does
    return mailcove::arNotRun;
  }
  form.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  return sl::RunProgram(argc, argv, {QStringLiteral("mailcove"), {}, mailcove::RunHeadless, RunWindow});
}
