#include "rotaplan/RotaplanCommandLine.h"

#include "common/CommandLine.h"
#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "common/SlUtils.h"

#include <limits>

namespace rotaplan {

QString AltIniName(const QString& value, const QString& appPath) {
  QString name = sl::ExpandPath(value);
  // Only the file's own name counts: a dot in a folder name is no extension.
  const QString fileName = name.mid(name.lastIndexOf(u'/') + 1);
  if (!fileName.contains(u'.')) name += QStringLiteral(".ini");
  if (name.startsWith(u'/')) return name;
  return sl::IncludeTrailingDelimiter(appPath) + name;
}

TRotaplanCommandLine ParseCommandLine(const QStringList& arguments, const QString& appPath) {
  TRotaplanCommandLine line;
  for (const QString& argument : arguments) {
    QString option = argument;
    if (!sl::StripOptionPrefix(option)) {
      line.SchedName = argument;
      continue;
    }
    QString value = option;
    if (sl::IsOptionWithValue(value, QStringLiteral("ini"))) {
      line.IniName = AltIniName(value, appPath);
      continue;
    }
    value = option;
    if (sl::IsOptionWithValue(value, QStringLiteral("delay"))) {
      const qint64 seconds = sl::OptionNumber(value, kDefaultWait);
      line.Wait = seconds < 0 || seconds > std::numeric_limits<int>::max() ? kDefaultWait : static_cast<int>(seconds);
      continue;
    }
    if (sl::IsOption(option, QStringLiteral("interactive"))) {
      line.IntAct = true;
    } else if (sl::IsOption(option, QStringLiteral("dark"))) {
      line.Dark = true;
    } else {
      // Quoted when it holds a blank, so that the engine gets it as one argument.
      line.OtherOptions += u' ' + sl::QuoteIfBlank(argument);
    }
  }
  return line;
}

}  // namespace rotaplan
