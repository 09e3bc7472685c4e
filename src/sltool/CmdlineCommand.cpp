// sltool cmdline: shows how a command line is split into arguments for a new process.
#include "common/CommandLine.h"
#include "sltool/Command.h"

namespace {

int RunCmdline(const QStringList& args) {
  if (args.size() != 1) return sltool::UsageError(QStringLiteral("cmdline"));
  for (const QString& argument : sl::SplitCommandLine(args.first())) sltool::Print(argument);
  return 0;
}

}  // namespace

SLTOOL_COMMAND(cmdline, QStringLiteral("cmdline"), QStringLiteral("cmdline TEXT"), RunCmdline);
