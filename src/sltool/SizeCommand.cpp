// sltool size: byte counts as size texts and back. The decimal separator is always "."
// so that scripts get the same output in every locale.
#include "common/FileUtils.h"
#include "sltool/Command.h"

namespace {

// "format" takes its options first and then exactly one BYTES argument; "parse" takes exactly one
// TEXT argument. Any other shape is a usage error with exit status 2.
int RunSize(const QStringList& args) {
  const QString verb = args.value(0);
  if (verb == QStringLiteral("format")) {
    bool decimal = false;
    bool trim = false;
    qsizetype index = 1;
    // Options are read only before the number: the loop stops at the first argument that does not
    // start with "--".
    for (; index < args.size() && args[index].startsWith(QStringLiteral("--")); ++index) {
      if (args[index] == QStringLiteral("--decimal"))
        decimal = true;
      else if (args[index] == QStringLiteral("--trim"))
        trim = true;
      else
        return sltool::UsageError(QStringLiteral("size"));
    }
    bool ok = false;
    // Exactly one argument must follow the options, or ok stays false. For example, "format --trim
    // 1536" gives index 2 with size 3, so 1536 is parsed. A non-numeric value also leaves ok
    // false.
    const qint64 bytes = index + 1 == args.size() ? args[index].toLongLong(&ok) : 0;
    if (!ok) return sltool::UsageError(QStringLiteral("size"));
    sltool::Print(sl::FormatSize(bytes, decimal, trim, u'.'));
    return 0;
  }
  if (verb == QStringLiteral("parse") && args.size() == 2) {
    std::int64_t bytes = 0;
    // The parsed value is printed as a plain integer with no separators.
    if (!sl::ParseSize(args[1], bytes, u'.')) {
      sltool::PrintError(QStringLiteral("sltool size: \"%1\" is not a size").arg(args[1]));
      return 1;
    }
    sltool::Print(QString::number(bytes));
    return 0;
  }
  return sltool::UsageError(QStringLiteral("size"));
}

}  // namespace

SLTOOL_COMMAND(size, QStringLiteral("size"),
               QStringLiteral("size format [--decimal] [--trim] BYTES\n"
                              "size parse TEXT"),
               RunSize);
