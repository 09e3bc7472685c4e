#pragma once
// The one start of every program: program information, settings folder, language and
// version, then the window or, where no display exists (systemd timer, cron, ssh), the
// headless run. main() of a program is a single call:
//
//   int main(int argc, char** argv) {
//     return sl::RunProgram(argc, argv, {"devstow", {}, devstow::RunHeadless, RunWindow});
//   }
#include <QString>
#include <QStringList>

#include <functional>

namespace sl {

// Gets the command line without the program name; returns the exit status.
using TProgramRun = std::function<int(const QStringList& arguments)>;

struct TProgramDefinition {
  QString Name;              // "devstow": catalogue domain, settings and version texts
  QStringList ExtraDomains;  // catalogues besides the program's, "Units" and "dialogs"
  TProgramRun RunHeadless;   // called with a QCoreApplication in place
  TProgramRun RunWindow;     // called with a QApplication in place
};

int RunProgram(int argc, char** argv, const TProgramDefinition& program);

}  // namespace sl
