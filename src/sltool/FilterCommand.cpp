// sltool filter: tries a filename filter on names.
#include "common/TextFilter.h"
#include "sltool/Command.h"

namespace {

int RunFilter(const QStringList& args) {
  bool regular = false;
  bool caseSensitive = false;
  sl::TFilterMode mode = sl::fmInclude;
  qsizetype index = 0;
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
  if (index >= args.size()) return sltool::UsageError(QStringLiteral("filter"));

  sl::TTextFilter filter(true, !caseSensitive);
  filter.SetRegular(regular);
  filter.SetMode(mode);
  try {
    filter.SetFilter(args[index]);
  } catch (const sl::EFilterError& error) {
    sltool::PrintError(error.Message());
    return 2;
  }
  sltool::Print(QStringLiteral("filter: ") + filter.Filter());
  for (++index; index < args.size(); ++index)
    sltool::Print((filter.MatchesFilter(args[index]) ? QStringLiteral("pass ") : QStringLiteral("fail ")) +
                  args[index]);
  return 0;
}

}  // namespace

SLTOOL_COMMAND(filter, QStringLiteral("filter"),
               QStringLiteral("filter [--regex] [--include|--exclude] [--case] EXPR NAME..."), RunFilter);
