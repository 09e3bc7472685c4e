/*
 * Turns hopstart's argument list into a TStarterCommandLine. Each argument is either an option,
 * which is stripped of its prefix and matched through a chain of keyword tests, or a group name.
 * Options only set fields, so a later option of the same kind overwrites an earlier one, and
 * fields that no option names keep the struct's defaults.
 */
#include "hopstart/StarterCommandLine.h"

#include "common/SlUtils.h"

namespace hopstart {
namespace {

// "end" values in the order they are tried: "lo" is lockdown before logoff.
const QStringList kEndKeywords = {QStringLiteral("shutdown"), QStringLiteral("lockdown"), QStringLiteral("logoff"),
                                  QStringLiteral("restart"), QStringLiteral("poweroff")};
const QStringList kSuspendKeywords = {QStringLiteral("standby"), QStringLiteral("hibernate")};

// The index that OptionKeyword gives follows kEndKeywords, so the cases must stay in that table's
// order; an unmatched value leaves the mode as it was. "lockdown" shuts down and also locks the
// screen, and a later "end" option does not clear that lock.
void ApplyEnd(const QString& value, TStarterCommandLine& line) {
  switch (sl::OptionKeyword(value, kEndKeywords)) {
    case 0: line.LogOffMode = dmShutdown; break;
    case 1:
      line.LogOffMode = dmShutdown;
      line.FLockScreen = true;
      break;
    case 2: line.LogOffMode = dmLogOff; break;
    case 3: line.LogOffMode = dmRestart; break;
    case 4: line.LogOffMode = dmPowerOff; break;
    default: break;
  }
}

void ApplySuspend(const QString& value, TStarterCommandLine& line) {
  switch (sl::OptionKeyword(value, kSuspendKeywords)) {
    case 0: line.SuspendMode = smStandby; break;
    case 1: line.SuspendMode = smHibernate; break;
    default: break;
  }
}

// The value of a "name:value" option when name fits.
bool ValueOf(const QString& option, const QString& name, QString& value) {
  // value is set before the test, so callers read it only when true comes back.
  value = option;
  return sl::IsOptionWithValue(value, name);
}

// One option without its prefix, tried against the keywords in the table's order.
void ApplyOption(const QString& option, TStarterCommandLine& line) {
  QString value;
  if (sl::IsOption(option, QStringLiteral("force"))) {
    line.Force = true;
  } else if (sl::IsOption(option, QStringLiteral("term"))) {
    line.TermProgs = true;
  } else if (ValueOf(option, QStringLiteral("logmode"), value)) {
    // "/logmode:0" turns the log off; any other number turns it on.
    line.WriteLog = sl::OptionNumber(value, 1) != 0;
  } else if (sl::IsOption(option, QStringLiteral("prompt"))) {
    line.ActPrompt = true;
  } else if (sl::IsOption(option, QStringLiteral("lockscreen"))) {
    line.FLockScreen = true;
  } else if (sl::IsOption(option, QStringLiteral("dark"))) {
    line.UseDarkMode = true;
  } else if (ValueOf(option, QStringLiteral("end"), value)) {
    ApplyEnd(value, line);
  } else if (ValueOf(option, QStringLiteral("suspend"), value)) {
    ApplySuspend(value, line);
  } else if (ValueOf(option, QStringLiteral("ini"), value)) {
    // A blank path leaves HasIni false, so ResolveStarterPaths falls back to the default settings
    // directory.
    line.IniPath = value.trimmed();
    line.HasIni = !line.IniPath.isEmpty();
  }
}

}  // namespace

TStarterCommandLine ParseStarterCommandLine(const QStringList& arguments) {
  TStarterCommandLine line;
  for (const QString& argument : arguments) {
    QString word = argument;
    // Blank words are skipped; group names are trimmed and kept in the order given, duplicates
    // included.
    if (sl::StripOptionPrefix(word))
      ApplyOption(word, line);
    else if (!word.trimmed().isEmpty())
      line.ConfigList.append(word.trimmed());
  }
  return line;
}

}  // namespace hopstart
