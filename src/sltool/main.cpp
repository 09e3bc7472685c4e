// sltool: the command-line companion of the suite for scripts and administrators.
#include "sltool/Command.h"

#include "common/Errors.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace sltool {

// A function-local static is built on first use, so commands can register from static initializers
// in any file, whatever their order.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

// Always returns true; entries are kept in registration order.
bool RegisterCommand(Command command) {
  Registry().push_back(std::move(command));
  return true;
}

const std::vector<Command>& Commands() { return Registry(); }

// Lines are written as UTF-8 whatever the locale, each followed by a newline.
void Print(const QString& line) {
  const QByteArray bytes = line.toUtf8();
  fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
  fputc('\n', stdout);
}

void PrintError(const QString& line) {
  const QByteArray bytes = line.toUtf8();
  fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
  fputc('\n', stderr);
}

// Returns nullopt when stdin cannot be opened or is at end of input. One "\n" and then one "\r"
// are stripped, so "abc\r\n" gives "abc". A bare "\n" gives an empty string, not nullopt.
std::optional<QString> ReadInputLine() {
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) return std::nullopt;
  QByteArray line = input.readLine();
  if (line.isEmpty()) return std::nullopt;
  if (line.endsWith('\n')) line.chop(1);
  if (line.endsWith('\r')) line.chop(1);
  return QString::fromUtf8(line);
}

// Prints every usage line of the named command with the "usage: sltool " prefix. It returns 2 even
// for an unknown name, in which case it prints nothing.
int UsageError(const QString& commandName) {
  for (const Command& command : Commands())
    if (command.name == commandName) {
      for (const QString& line : command.usage.split(u'\n')) PrintError(QStringLiteral("usage: sltool ") + line);
      return 2;
    }
  return 2;
}

}  // namespace sltool

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QStringList arguments = QCoreApplication::arguments().mid(1);
  // With no arguments the sorted usage goes to stderr with status 2; with --help the same list is
  // printed with status 0. Only the copy is sorted, not the registry.
  if (arguments.isEmpty() || arguments.first() == QStringLiteral("--help")) {
    std::vector<sltool::Command> commands = sltool::Commands();
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    sltool::PrintError(QStringLiteral("usage:"));
    for (const sltool::Command& command : commands)
      for (const QString& line : command.usage.split(u'\n')) sltool::PrintError(QStringLiteral("  sltool ") + line);
    return arguments.isEmpty() ? 2 : 0;
  }
  // The first argument names the command and the rest go to it. When names repeat, the first one
  // registered wins.
  const QString name = arguments.takeFirst();
  for (const sltool::Command& command : sltool::Commands()) {
    if (command.name != name) continue;
    // Exceptions that escape a command are printed on stderr and give exit status 1.
    try {
      return command.run(arguments);
    } catch (const sl::ESlError& error) {
      sltool::PrintError(error.Message());
      return 1;
    } catch (const std::exception& error) {
      sltool::PrintError(QString::fromUtf8(error.what()));
      return 1;
    }
  }
  // An unknown command exits with 2, the same status as a usage error.
  sltool::PrintError(QStringLiteral("sltool: unknown command \"%1\" (sltool --help lists them)").arg(name));
  return 2;
}
