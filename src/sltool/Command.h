#pragma once
// sltool's command groups register themselves here; main.cpp dispatches on the first
// argument. A command returns the process exit status.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace sltool {

struct Command {
  QString name;                                          // first argument, e.g. "ini"
  QString usage;                                         // one or more usage lines
  std::function<int(const QStringList& arguments)> run;  // arguments after the name
};

bool RegisterCommand(Command command);
const std::vector<Command>& Commands();

// Output in UTF-8: Print to standard output, PrintError to standard error.
void Print(const QString& line);
void PrintError(const QString& line);
// One line of standard input without its line end; nullopt when the input is empty. For
// secrets, which never belong on the command line (every user of the machine can read it).
std::optional<QString> ReadInputLine();
// Prints "usage: ..." for the command to standard error and returns 2.
int UsageError(const QString& commandName);

}  // namespace sltool

#define SLTOOL_COMMAND(id, ...) \
  static const bool sltool_registered_##id = ::sltool::RegisterCommand(::sltool::Command{__VA_ARGS__})
