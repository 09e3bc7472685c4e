// sltool filter: tries a filename filter on names.
#include "common/TextFilter.h"
#include "sltool/Command.h"

namespace {

int RunFilter(const QStringList& args) {
  bool regular = false;
  bool caseSensitive = false;
  sl::TFilterMode mode = sl::fmInclude;
  qsizetype index = 0;
  // Options are read only up to the first argument without "--". A bare "--" ends them, so an
  // expression beginning with "--" can follow it.
  for (; index < args.size() && args[index].startsWith(QStringLiteral("--")); ++index) {
    const QString& option = args[index];
    if (option == QStringLiteral("--")) {
      ++index;
      break;
    }
    if (option == QStringLiteral("--regex"))
      regular = true;
    else if (option == QStringLiteral("--include"))
      mode = sl::fmInclude;
    else if (option == QStringLiteral("--exclude"))
      mode = sl::fmExclude;
    else if (option == QStringLiteral("--case"))
      caseSensitive = true;
    else
      return sltool::UsageError(QStringLiteral("filter"));
  }
  // An expression is required; the list of names after it may be empty.
  if (index >= args.size()) return sltool::UsageError(QStringLiteral("filter"));

  // Matching ignores case unless --case is given.
  sl::TTextFilter filter(true, !caseSensitive);
  filter.SetRegular(regular);
  filter.SetMode(mode);
  // A bad expression stops the run with status 2 before any name is tried.
  try {
    filter.SetFilter(args[index]);
  } catch (const sl::EFilterError& error) {
    sltool::PrintError(error.Message());
    return 2;
  }
  // Prints the filter as it was stored, so the line shows how the expression was taken.
  sltool::Print(QStringLiteral("filter: ") + filter.Filter());
  // A name that could not be tried is reported, never counted as passing or failing.
  int status = 0;
  for (++index; index < args.size(); ++index) {
    QString error;
    switch (filter.Verdict(args[index], &error)) {
      case sl::fvPass: sltool::Print(QStringLiteral("pass ") + args[index]); break;
      case sl::fvFail: sltool::Print(QStringLiteral("fail ") + args[index]); break;
      case sl::fvError:
        sltool::Print(QStringLiteral("error ") + args[index]);
        sltool::PrintError(QStringLiteral("sltool filter: ") + error);
        // Exit status 2 if any name errored. Names that pass or fail both leave it at 0.
        status = 2;
        break;
    }
  }
  return status;
}

}  // namespace

SLTOOL_COMMAND(filter, QStringLiteral("filter"),
               QStringLiteral("filter [--regex] [--include|--exclude] [--case] EXPR NAME..."), RunFilter);
