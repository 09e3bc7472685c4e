// hopstart: runs groups of backup tasks with the engine as another account. Without a
// display (systemd timer, cron) "GROUP... /force" runs unattended; with one, the same run
// asks its questions in dialogs and shows no window, and without "force" the main window
// opens.
#include "common/UserMessages.h"
#include "common/ui/EventLoopIdle.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/ProgramMain.h"
#include "common/ui/Style.h"
#include "hopstart/ActionChoice.h"
#include "hopstart/Headless.h"
#include "hopstart/StarterCommandLine.h"
#include "hopstart/ui/MainForm.h"
#include "hopstart/ui/StarterSchedulerDialogs.h"

#include <QApplication>

namespace {

// The selection before an unattended run: buttons in rows of three and the check box.
class TGuiActionChoice final : public hopstart::TActionChoice {
public:
  int Choose(const QString& caption, const QString& text, const QStringList& buttons, const QString& checkText,
             bool& checked) override {
    sl::TSelectDialog dialog;
    const int result = dialog.Execute(sl::kDefaultPos, caption, QString(), checked ? 256 | 0xFF : 0xFF, 200, checkText,
                                      buttons, sl::mtConfirm, text);
    if (result < 0) return -1;
    checked = (result & 256) != 0;
    return result & 0xFF;
  }
};

int RunWindow(const QStringList& arguments) {
  const hopstart::TStarterCommandLine line = hopstart::ParseStarterCommandLine(arguments);
  sl::ApplyStyle(line.UseDarkMode);
  if (line.Force) {
    sl::GuiUserMessages messages;
    TGuiActionChoice choice;
    return hopstart::RunUnattended(arguments, messages, choice, true, sl::EventLoopIdle());
  }
  hopstart::TStarterSchedulerDialogs dialogs;
  hopstart::TMainForm form(arguments, nullptr, &dialogs);
  form.Core().CheckForce();  // says so when the engine is missing
  form.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  return sl::RunProgram(argc, argv, {QStringLiteral("hopstart"), {}, hopstart::RunHeadless, RunWindow});
}
