/*
 * Starts a program in one of two modes: without a display it builds a QCoreApplication and calls
 * RunHeadless, otherwise a QApplication and RunWindow. Both paths run the same start-up, locale
 * and version setup first.
 */
#include "common/ui/ProgramMain.h"

#include "BuildInfo.h"
#include "common/InitProg.h"
#include "common/LangUtils.h"
#include "platform/SystemInfo.h"

#include <QApplication>
#include <QCoreApplication>

namespace sl {
namespace {

void InitProgram(const TProgramDefinition& program) {
  StartUp(program.Name, program.ExtraDomains);
  SetLocaleFormats();
  QString fileDate, title;
  InitVersion(program.Name, QStringLiteral(" - Vers. 1.2"), QStringLiteral(SL_COPYRIGHT_TEXT), fileDate, title, 3);
}

}  // namespace

int RunProgram(int argc, char** argv, const TProgramDefinition& program) {
  if (!platform::systemInfo().HasDisplay()) {
    QCoreApplication app(argc, argv);
    InitProgram(program);
    // mid(1) drops the program name, so a bare call passes an empty list.
    return program.RunHeadless(app.arguments().mid(1));
  }
  QApplication app(argc, argv);
  InitProgram(program);
  return program.RunWindow(app.arguments().mid(1));
}

}  // namespace sl
