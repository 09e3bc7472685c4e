/*
 * Translates between option strings and the fields of the two shortcut dialogs' option structures,
 * and builds the texts and lists those dialogs show. Each Read starts from defaults, splits the
 * text with ArgumentTokens, strips the option sign and tests names one after another. Each Build
 * writes the fields back in a fixed order. Desktop-icon options without a field of their own are
 * kept verbatim in Opt and appended after the built ones, while unknown options on the group
 * command line are dropped. The remaining helpers turn task lists, automatic-task entries and
 * refusal reasons into text.
 */
#include "scheduler/ShortcutOptions.h"

#include "common/CommandLine.h"
#include "common/FileUtils.h"
#include "common/SlUtils.h"
#include "common/Translation.h"
#include "engine/Engine.h"
#include "scheduler/TaskNames.h"
#include "scheduler/WizardOptions.h"

namespace sl {

namespace {

// An option kept as given; quoted again when its value holds a blank, so that it stays one.
QString KeptOption(const QString& option) { return u' ' + QuoteIfBlank(u'/' + option); }

// Returns true for any end, suspend or prompt option, even one with an unknown keyword, so that
// option is consumed and not kept in Opt. An unknown keyword leaves the field as it was.
bool ReadIconValueOption(const QString& option, TDesktopIconOptions& o) {
  QString v = option;
  if (IsOptionWithValue(v, QStringLiteral("end"))) {
    // Follows the keyword list below index by index, so both must change together.
    static const int actions[] = {iaLogoff, iaRestart, iaShutdown, iaLockdown, iaHybrid};
    const int k = OptionKeyword(v, {QStringLiteral("logoff"), QStringLiteral("restart"), QStringLiteral("shutdown"),
                                    QStringLiteral("lockdown"), QStringLiteral("hybrid")});
    if (k >= 0) o.Action = actions[k];
  } else if (v = option; IsOptionWithValue(v, QStringLiteral("suspend"))) {
    const int k = OptionKeyword(v, {QStringLiteral("standby"), QStringLiteral("hibernate")});
    if (k >= 0) o.Action = k == 0 ? iaStandby : iaHibernate;
  } else if (v = option; IsOptionWithValue(v, QStringLiteral("prompt"))) {
    // Ordered like its keyword list, not like TIconStatus, e.g. keyword delay (index 3) maps to
    // isDelay.
    static const int states[] = {isQuiet, isWait, isError, isDelay, isSilent};
    const int k = OptionKeyword(v, {QStringLiteral("quiet"), QStringLiteral("wait"), QStringLiteral("error"),
                                    QStringLiteral("delay"), QStringLiteral("silent")});
    if (k >= 0) o.Status = states[k];
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Opt is cleared along with everything else, so options from an earlier Read do not pile up.
void TDesktopIconOptions::Read(const QString& options) {
  *this = TDesktopIconOptions();
  for (const QString& token : ArgumentTokens(options)) {
    QString option = token;
    // Tokens without an option sign are ignored.
    if (!StripOptionSign(option)) continue;
    if (ReadIconValueOption(option, *this)) continue;
    // A separate copy for the value test, so option still holds the whole option if it ends up
    // kept in Opt.
    QString value = option;
    if (IsOption(option, QStringLiteral("hide")))
      Splash = true;
    else if (IsOption(option, QStringLiteral("parallel")))
      Parallel = true;
    else if (IsOption(option, QStringLiteral("noaction")))
      ActionChangeable = false;
    else if (IsOptionWithValue(value, QStringLiteral("erractions")))
      ActErr = static_cast<int>(OptionNumber(value, 0));
    else
      Opt += KeptOption(option);
  }
}

QString TDesktopIconOptions::Build() const {
  // Listed in TIconStatus order so that Status indexes it directly; a Status outside 0..4 is
  // written as delay.
  static const char* const prompts[] = {"quiet", "delay", "wait", "error", "silent"};
  QString s =
      OptionValueText(QStringLiteral("prompt"), QLatin1String(prompts[Status >= 0 && Status <= 4 ? Status : 1]));
  if (Parallel) s += OptionText(QStringLiteral("parallel"));
  if (Splash) s += OptionText(QStringLiteral("hide"));
  // noaction is written only without parallel, so reading the result back turns ActionChangeable
  // true whenever Parallel is set.
  if (!ActionChangeable && !Parallel) s += OptionText(QStringLiteral("noaction"));
  switch (Action) {
    case iaStandby: s += OptionValueText(QStringLiteral("suspend"), QStringLiteral("standby")); break;
    case iaHibernate: s += OptionValueText(QStringLiteral("suspend"), QStringLiteral("hibernate")); break;
    case iaLogoff: s += OptionValueText(QStringLiteral("end"), QStringLiteral("logoff")); break;
    case iaRestart: s += OptionValueText(QStringLiteral("end"), QStringLiteral("restart")); break;
    case iaShutdown: s += OptionValueText(QStringLiteral("end"), QStringLiteral("shutdown")); break;
    case iaLockdown: s += OptionValueText(QStringLiteral("end"), QStringLiteral("lockdown")); break;
    case iaHybrid: s += OptionValueText(QStringLiteral("end"), QStringLiteral("hybrid")); break;
    default: break;
  }
  // A zero or negative ActErr writes nothing, which Read takes back as 0.
  if (ActErr > 0) s += OptionValueText(QStringLiteral("erractions"), ActErr);
  // Options kept by Read come last, each already carrying its leading blank.
  return s + Opt;
}

QString IconActionText(int action) {
  switch (action) {
    case iaStandby: return UnitsTr("Standby");
    case iaHibernate: return UnitsTr("Hibernate");
    case iaLogoff: return UnitsTr("Logoff");
    case iaRestart: return UnitsTr("Restart");
    case iaShutdown: return UnitsTr("Shutdown");
    case iaLockdown: return UnitsTr("Lock and shutdown");
    case iaHybrid: return UnitsTr("Hybrid shutdown");
    default: return UnitsTr("None");
  }
}

TIconTaskField IconTaskField(const QString& tasks) {
  const QStringList names = ArgumentTokens(tasks);
  // Zero or one token keeps the text unchanged, with no hint.
  if (names.size() <= 1) return {tasks, QString(), false};
  return {SafeFormat(UnitsTr("%u selected tasks"), {names.size()}), names.join(u'\n'), true};
}

QStringList AutoTaskEntries(const QString& autoTasks) {
  QStringList entries{UnitsTr("Automatic backups") + u':', QStringLiteral("0: ") + UnitsTr("All \"By request\"")};
  // Empty and blank-only parts are skipped, but kept entries are not trimmed.
  for (const QString& entry : autoTasks.split(u',', Qt::SkipEmptyParts))
    if (!entry.trimmed().isEmpty()) entries.append(entry);
  entries.append(UnitsTr("None"));
  return entries;
}

TAutoTaskChoice ChooseAutoTask(const QStringList& entries, int index, const QString& task, const QString& description) {
  // The heading (index 0), the final None entry and any index out of range give Number -1 with the
  // dialog's own task and description.
  if (index <= 0 || index >= entries.size() - 1) return {-1, task, description, true};
  const QString entry = entries[index];
  const qsizetype colon = entry.indexOf(u':');
  bool ok = false;
  // Entry 3:Weekly gives Number 3 and the text "Automatic backup 3: Weekly". An entry without a
  // colon, or with a non-number before it, counts as number 1.
  const int number = colon < 0 ? 0 : entry.left(colon).trimmed().toInt(&ok);
  const QString rest = colon < 0 ? entry : entry.mid(colon + 1);
  TAutoTaskChoice choice;
  choice.Number = ok ? number : 1;
  // Number 0, the all-on-request entry, keeps rest untrimmed after the heading and colon, so its
  // leading blank stays.
  if (choice.Number != 0)
    choice.TaskText = SafeFormat(UnitsTr("Automatic backup %u: "), {choice.Number}) + rest.trimmed();
  else
    choice.TaskText = UnitsTr("Automatic backups") + u':' + rest;
  choice.Description = choice.TaskText;
  choice.ActionChangeableShown = false;
  return choice;
}

bool TermEnabled(int action) { return action == saLogoff || action == saShutdown || action == saRestart; }

void TShortcutOptions::Read(const QString& commandLine, bool showLock) {
  // Groups is left as it is; only the choice and the options are reset.
  Selected.clear();
  Action = saNone;
  Term = WriteLog = LockScreen = false;
  IniPath.clear();
  ActErr = 0;
  for (const QString& token : ArgumentTokens(commandLine)) {
    QString option = token;
    if (!StripOptionSign(option)) {
      // A token that is not an option selects the group it names, compared without case and stored
      // in the list's spelling. Duplicates and unknown names are ignored.
      for (const QString& group : Groups)
        if (group.compare(token, Qt::CaseInsensitive) == 0 && !Selected.contains(group)) Selected.append(group);
      continue;
    }
    QString v = option;
    if (IsOption(option, QStringLiteral("prompt"))) {
      Action = saPrompt;
    } else if (IsOptionWithValue(v, QStringLiteral("suspend"))) {
      const int k = OptionKeyword(v, {QStringLiteral("standby"), QStringLiteral("hibernate")});
      if (k >= 0) Action = k == 0 ? saStandby : saHibernate;
    } else if (v = option; IsOptionWithValue(v, QStringLiteral("end"))) {
      // poweroff and shutdown both give saShutdown; the table follows the keyword list index by
      // index.
      static const int actions[] = {saLogoff, saRestart, saShutdown, saShutdown};
      const int k = OptionKeyword(v, {QStringLiteral("logoff"), QStringLiteral("restart"), QStringLiteral("poweroff"),
                                      QStringLiteral("shutdown")});
      if (k >= 0) Action = actions[k];
    } else if (v = option; IsOptionWithValue(v, QStringLiteral("erractions"))) {
      ActErr = static_cast<int>(OptionNumber(v, 0));
    } else if (IsOption(option, QStringLiteral("term"))) {
      Term = true;
    } else if (IsOption(option, QStringLiteral("lockscreen"))) {
      // Without showLock the option is read but leaves LockScreen false.
      LockScreen = showLock;
    } else if (v = option; IsOptionWithValue(v, QStringLiteral("ini"))) {
      // An empty ini value leaves IniPath empty.
      if (!v.isEmpty()) IniPath = v;
    } else if (v = option; IsOptionWithValue(v, QStringLiteral("logmode"))) {
      // A logmode value of 0 turns logging off, and any other number turns it on.
      WriteLog = OptionNumber(v, 1) != 0;
    } else if (IsOption(option, QStringLiteral("logmode"))) {
      WriteLog = true;
    }
  }
  // Term survives only for logoff, shutdown and restart, whatever order the options came in.
  if (!TermEnabled(Action)) Term = false;
}

QString TShortcutOptions::Build() const {
  QString s;
  // Groups are written in the order of Groups, not of Selected, and matched without case.
  for (const QString& group : Groups)
    if (Selected.contains(group, Qt::CaseInsensitive)) s += QuoteIfBlank(group) + u' ';
  // /force is always written, even when no group is selected.
  s += QStringLiteral("/force");
  if (!IniPath.isEmpty()) s += OptionValueText(QStringLiteral("ini"), IniPath);
  if (WriteLog) s += OptionValueText(QStringLiteral("logmode"), 1);
  if (LockScreen) s += OptionText(QStringLiteral("lockscreen"));
  switch (Action) {
    case saPrompt: s += OptionText(QStringLiteral("prompt")); break;
    // The keyword is appended after a colon to the bare option text.
    case saStandby: s += OptionText(QStringLiteral("suspend")) + QStringLiteral(":standby"); break;
    case saHibernate: s += OptionText(QStringLiteral("suspend")) + QStringLiteral(":hibernate"); break;
    case saLogoff: s += OptionText(QStringLiteral("end")) + QStringLiteral(":logoff"); break;
    case saShutdown: s += OptionText(QStringLiteral("end")) + QStringLiteral(":shutdown"); break;
    case saRestart: s += OptionText(QStringLiteral("end")) + QStringLiteral(":restart"); break;
    default: break;
  }
  // Guarded again, so a Term set directly on the structure is not written for other actions.
  if (TermEnabled(Action) && Term) s += OptionText(QStringLiteral("term"));
  if (ActErr > 0) s += OptionValueText(QStringLiteral("erractions"), ActErr);
  return s;
}

TShortcutRefusal CheckShortcut(int selectedGroups, bool nameShown, const QString& name) {
  // The group check comes first, so a missing group is reported even when the name is also wrong.
  if (selectedGroups <= 0) return srNoGroup;
  if (!nameShown) return srNone;
  if (name.isEmpty()) return srNoName;
  if (HasInvalidNameChars(name)) return srInvalidName;
  return srNone;
}

QString ShortcutRefusalText(TShortcutRefusal refusal, const QString& name) {
  switch (refusal) {
    case srNoGroup: return UnitsTr("Please select at least one backup group!");
    case srNoName: return UnitsTr("Please specify a name for this task!");
    case srInvalidName: return InvalidNameMessage(name);
    // srNone, and any value outside the enum, gives an empty text.
    case srNone: break;
  }
  return QString();
}

}  // namespace sl
