// sltool rotation plan: the dry-run calendar of an alternating schedule, one run a day and
// every start succeeding, from a stored schedule or from values given here.
#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "platform/Clock.h"
#include "rotaplan/DueSteps.h"
#include "rotaplan/RotaplanCore.h"
#include "sltool/Command.h"

#include <QFileInfo>

#include <optional>

namespace {

// These bounds are checked after parsing: --days must be from 1 to kMaxDays.
constexpr int kDefaultDays = 14;
constexpr int kMaxDays = 36600;

// Holds the parsed "plan" arguments. task carries the schedule values when they come from options.
// The two Given flags record that both required values were passed.
struct PlanRequest {
  QString ini;
  QString name;
  QDate from;
  int days = kDefaultDays;
  rotaplan::TSchedTask task;
  bool fromValues = false;  // --cycles/--steps given: no settings file
  bool cyclesGiven = false;
  bool stepsGiven = false;
};

// rotaplan's own settings file, without creating its folder.
QString DefaultIniFile() {
  // A settings folder that does not start with "/" is resolved again under the settings path.
  // False asks for no folder to be created.
  QString folder = sl::GetIniPath(sl::GetSettingsPath(QStringLiteral("Stowline6/"), false));
  if (!folder.startsWith(u'/')) folder = sl::GetSettingsPath(folder, false);
  return sl::IncludeTrailingDelimiter(folder) + rotaplan::kProgramName + QStringLiteral(".ini");
}

std::optional<int> Integer(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<QDate> Date(const QString& text) {
  const QDate date = QDate::fromString(text, Qt::ISODate);
  // Text that parses but is not exactly ten characters long is refused, so only YYYY-MM-DD passes.
  return date.isValid() && text.size() == 10 ? std::optional<QDate>(date) : std::nullopt;
}

// A day as a date or as a stored day number.
std::optional<int> DayValue(const QString& text) {
  // A date is tried first, then a plain number. "2024-12-30" becomes its day number; "45000" is
  // taken as a day number as it stands.
  if (const auto date = Date(text)) return rotaplan::DayNumber(*date);
  return Integer(text);
}

// The options with a whole number as their value.
int* NumberTarget(const QString& option, PlanRequest& request) {
  rotaplan::TSchedTask& task = request.task;
  if (option == QStringLiteral("--days")) return &request.days;
  if (option == QStringLiteral("--cycles")) return &task.Cycles;
  if (option == QStringLiteral("--steps")) return &task.Steps;
  if (option == QStringLiteral("--first-day")) return &task.FirstDay;
  if (option == QStringLiteral("--next-cycle")) return &task.NextCyc;
  if (option == QStringLiteral("--last-full")) return &task.LastFull;
  return nullptr;
}

// Takes the option at args[i] and its value; false with a message on a bad one.
bool TakeOption(const QStringList& args, qsizetype& i, PlanRequest& request) {
  const QString option = args[i];
  // --incremental counts as a value option, so combining it with a schedule NAME is refused.
  if (option == QStringLiteral("--incremental")) {
    request.task.Diff = false;
    request.fromValues = true;
    return true;
  }
  int* target = NumberTarget(option, request);
  const bool known = target || option == QStringLiteral("--ini") || option == QStringLiteral("--from") ||
                     option == QStringLiteral("--last-day");
  if (!known) {
    sltool::PrintError(QStringLiteral("sltool rotation: unknown option %1").arg(option));
    return false;
  }
  if (i + 1 >= args.size()) {
    sltool::PrintError(QStringLiteral("sltool rotation: %1 needs a value").arg(option));
    return false;
  }
  const QString value = args[++i];
  bool good = true;
  if (option == QStringLiteral("--ini")) {
    request.ini = value;
  } else if (option == QStringLiteral("--from")) {
    const auto date = Date(value);
    good = date.has_value();
    request.from = date.value_or(QDate());
  } else {
    const auto number = option == QStringLiteral("--last-day") ? DayValue(value) : Integer(value);
    good = number.has_value();
    // For --last-day, NumberTarget returned null, so the target is set here before the write.
    if (option == QStringLiteral("--last-day")) target = &request.task.LastDay;
    *target = number.value_or(0);
    // Every number option except --days selects the value form. --days works with a stored
    // schedule too.
    request.fromValues |= option != QStringLiteral("--days");
    request.cyclesGiven |= option == QStringLiteral("--cycles");
    request.stepsGiven |= option == QStringLiteral("--steps");
  }
  if (!good) sltool::PrintError(QStringLiteral("sltool rotation: bad value \"%1\" for %2").arg(value, option));
  return good;
}

// Parses the arguments after "plan"; false with a message (exit status 2).
bool ParsePlan(const QStringList& args, PlanRequest& request) {
  // Schedules built from values carry the name "plan".
  request.task.SName = QStringLiteral("plan");
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i].startsWith(QStringLiteral("--"))) {
      if (!TakeOption(args, i, request)) return false;
    } else if (request.name.isEmpty()) {
      request.name = args[i];
    } else {
      sltool::PrintError(QStringLiteral("sltool rotation: more than one schedule name"));
      return false;
    }
  }
  if (request.days < 1 || request.days > kMaxDays) {
    sltool::PrintError(QStringLiteral("sltool rotation: --days must be 1 to %1").arg(kMaxDays));
    return false;
  }
  // Two forms are accepted. One is a NAME with no value options. The other is no NAME and no
  // --ini, with both --cycles and --steps. For example, "--cycles 3" alone or "NAME --steps 2" is
  // refused.
  const bool named = !request.name.isEmpty();
  if (named && !request.fromValues) return true;
  if (!named && request.ini.isEmpty() && request.cyclesGiven && request.stepsGiven) return true;
  sltool::PrintError(QStringLiteral("sltool rotation: give a schedule NAME, or --cycles and --steps (not both)"));
  return false;
}

// The stored schedule, or nothing with a message (exit status 1).
std::optional<rotaplan::TSchedTask> StoredSchedule(const PlanRequest& request) {
  // Without --ini, rotaplan's default settings file is read.
  const QString ini = request.ini.isEmpty() ? DefaultIniFile() : request.ini;
  if (!QFileInfo(ini).isFile()) {
    sltool::PrintError(QStringLiteral("sltool rotation: \"%1\" not found").arg(ini));
    return std::nullopt;
  }
  const rotaplan::TSchedules schedules = rotaplan::ReadSchedules(sl::TUnicodeIniFile::CreateForRead(ini));
  const int index = rotaplan::FindSchedule(schedules, request.name);
  if (index < 0) {
    sltool::PrintError(QStringLiteral("sltool rotation: schedule \"%1\" not found in \"%2\"").arg(request.name, ini));
    return std::nullopt;
  }
  return schedules[static_cast<size_t>(index)];
}

QString OptionOfKey(const QString& key) {
  if (key == QStringLiteral("Cycles")) return QStringLiteral("--cycles");
  if (key == QStringLiteral("Steps")) return QStringLiteral("--steps");
  if (key == QStringLiteral("FirstDay")) return QStringLiteral("--first-day");
  if (key == QStringLiteral("NextCycle")) return QStringLiteral("--next-cycle");
  return QStringLiteral("--last-full");
}

int Plan(const QStringList& args) {
  PlanRequest request;
  // The calendar starts today unless --from replaces this during parsing.
  request.from = platform::Today();
  if (!ParsePlan(args, request)) return 2;
  rotaplan::TSchedTask task = request.task;
  if (!request.fromValues) {
    const auto stored = StoredSchedule(request);
    if (!stored) return 1;
    task = *stored;
  }
  // Both forms are checked for range. The extra FirstDay check applies only to values given here.
  QString invalid = rotaplan::InvalidScheduleKey(task);
  // Other step counts use no weekday, but a given one must still name a day or none.
  if (invalid.isEmpty() && request.fromValues && (task.FirstDay < 0 || task.FirstDay > 7))
    invalid = QStringLiteral("FirstDay");
  if (!invalid.isEmpty()) {
    // In the value form the message names the option that set the key. For a stored schedule it
    // names the key in quotes.
    const QString where = request.fromValues ? OptionOfKey(invalid) : QStringLiteral("\"%1\"").arg(invalid);
    sltool::PrintError(QStringLiteral("sltool rotation: value of %1 out of range").arg(where));
    return 2;
  }
  for (const QString& line : rotaplan::PlanCalendar(task, request.from, request.days)) sltool::Print(line);
  return 0;
}

int RunRotation(const QStringList& args) {
  if (args.isEmpty() || args.first() != QStringLiteral("plan")) return sltool::UsageError(QStringLiteral("rotation"));
  return Plan(args.mid(1));
}

}  // namespace

SLTOOL_COMMAND(rotation, QStringLiteral("rotation"),
               QStringLiteral("rotation plan [--ini FILE] NAME [--from YYYY-MM-DD] [--days N]\n"
                              "rotation plan --cycles C --steps S [--first-day D] [--incremental] [--next-cycle N] "
                              "[--last-full N] [--last-day YYYY-MM-DD|DAYNUMBER] [--from YYYY-MM-DD] [--days N]"),
               RunRotation);
