/*
 * Turns a task definition into systemd user units: a service that starts the task host with the
 * task path, plus a timer whose OnCalendar lines reproduce the time triggers. PlanTimer sorts the
 * enabled triggers: logon triggers become a start at logon or OnStartupSec, the resume event sets
 * a flag, and time triggers become calendar patterns through CalendarLines and DayPatterns. Any
 * trigger no pattern can express joins the exact set, whose single next run is written as a
 * one-time line. CheckActivatable is the gate before registration, refusing triggers and actions
 * this mapping cannot carry out. Unit names come from TaskUnitBaseName, and strings placed in unit
 * files go through the quoting helpers.
 */
#include "scheduler/TaskUnits.h"

#include "common/FileUtils.h"
#include "common/Translation.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

namespace sl {

namespace {

// systemd's unit-name escaping of one path: "/" becomes "-", bytes outside [A-Za-z0-9:_.]
// (and a leading ".") become \xNN.
QString EscapePath(const QString& path) {
  // Works on the UTF-8 bytes, so a non-ASCII character becomes several \xNN escapes, one per byte.
  const QByteArray bytes = path.toUtf8();
  QString escaped;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ':' ||
                       c == '_' || (c == '.' && i > 0);
    if (c == '/')
      escaped += u'-';
    else if (plain)
      escaped += QChar(c);
    else
      escaped += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
  }
  return escaped;
}

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

const char* const kDayAbbreviations[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

QString WeekdayList(std::uint32_t days) {
  QStringList names;
  // Monday first reads naturally; the order does not matter to systemd.
  for (int i = 1; i <= 7; ++i)
    if (days & (1u << (i % 7))) names.append(QString::fromLatin1(kDayAbbreviations[i % 7]));
  return names.join(u',');
}

QString MonthList(std::uint32_t months) {
  // When all twelve month bits are set, any month matches.
  if ((months & 0xFFFu) == 0xFFFu) return QStringLiteral("*");
  QStringList list;
  for (int month = 1; month <= 12; ++month)
    if (months & (1u << (month - 1))) list.append(TwoDigits(month));
  return list.join(u',');
}

// Day parts of the trigger's starts shifted by shift days (repetitions past midnight).
// Empty when the shifted days have no pattern.
QStringList DayPatterns(const TTriggerSchedule& schedule, int shift) {
  switch (schedule.Type) {
    // A one-time trigger keeps its start date, moved forward by the shift for repetitions that
    // pass midnight.
    case ttTime: return {schedule.Start.date().addDays(shift).toString(QStringLiteral("yyyy-MM-dd"))};
    case ttDaily: return {QStringLiteral("*-*-*")};
    case ttWeekly: {
      std::uint32_t days = schedule.DaysOfWeek & 0x7Fu;
      // Shifting by one day rotates the weekday bits left; e.g. Mon|Fri (bits 1 and 5) becomes
      // Tue|Sat, and a Saturday start moves to Sunday.
      if (shift) days = ((days << 1) | (days >> 6)) & 0x7Fu;  // Saturday wraps to Sunday
      return {WeekdayList(days) + QStringLiteral(" *-*-*")};
    }
    case ttMonthly: {
      // Monthly patterns cannot follow a shift into the next day, so an empty result makes
      // CalendarLines fall back to an exact run.
      if (shift) return {};
      QStringList patterns;
      const QString months = MonthList(schedule.MonthsOfYear);
      QStringList days;
      for (int day = 1; day <= 31; ++day)
        if (schedule.DaysOfMonth & (1u << (day - 1))) days.append(TwoDigits(day));
      if (!days.isEmpty()) patterns.append(QStringLiteral("*-%1-%2").arg(months, days.join(u',')));
      // Bit 31 adds "~01", the last day of each listed month.
      if (schedule.DaysOfMonth & 0x80000000u) patterns.append(QStringLiteral("*-%1~01").arg(months));
      return patterns;
    }
    case ttMonthlyDow: {
      if (shift) return {};
      QStringList patterns;
      const QString prefix =
          WeekdayList(schedule.DaysOfWeek) + QStringLiteral(" *-") + MonthList(schedule.MonthsOfYear);
      QStringList ranges;
      for (int week = 0; week < 4; ++week)
        if (schedule.WeeksOfMonth & (1u << week))
          ranges.append(TwoDigits(7 * week + 1) + QStringLiteral("..") + TwoDigits(7 * week + 7));
      if (!ranges.isEmpty()) patterns.append(prefix + u'-' + ranges.join(u','));
      // The last seven days: from the seventh day before the end onwards.
      if (schedule.WeeksOfMonth & 0x10u) patterns.append(prefix + QStringLiteral("~07/1"));
      return patterns;
    }
    default: return {};
  }
}

// A schedule needing more lines than this is handled as an exact run instead.
constexpr int kMaxCalendarLines = 96;

}  // namespace

QString TaskUnitBaseName(const QString& taskPath) {
  QString path = taskPath;
  path.replace(u'\\', u'/');
  while (path.startsWith(u'/')) path.remove(0, 1);
  QString escaped = EscapePath(path);
  // Unit names end at 255 characters; long paths keep a readable start and a hash.
  if (escaped.size() > 180) {
    qsizetype cut = 120;
    const qsizetype escape = escaped.lastIndexOf(u'\\', cut);
    if (escape >= 0 && escape > cut - 4) cut = escape;
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    escaped = escaped.left(cut) + u'-' + QString::fromLatin1(hash);
  }
  return kUnitPrefix + escaped;
}

QString UnitQuoted(const QString& argument) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    // A backslash or quote gets a backslash before it; % and $ are appended once here and again
    // after the branch, which doubles them.
    if (c == u'\\' || c == u'"')
      quoted += u'\\';
    else if (c == u'%' || c == u'$')
      quoted += c;  // doubled: "%%" and "$$" stand for themselves
    else if (c == u'\n' || c == u'\r' || c == u'\t') {
      // Line breaks and tabs become escape sequences so the argument stays on one line.
      quoted += c == u'\t' ? QStringLiteral("\\t") : c == u'\n' ? QStringLiteral("\\n") : QStringLiteral("\\r");
      continue;
    }
    quoted += c;
  }
  return quoted + u'"';
}

QString UnitProgram(const QString& path) {
  for (const QChar c : path)
    if (c == u'"' || c == u'\'' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127)
      return QStringLiteral("/usr/bin/env ") + UnitQuoted(path);
  return u'"' + QString(path).replace(u'%', QStringLiteral("%%")) + u'"';
}

QString UnitText(const QString& text) {
  QString result = text;
  result.replace(u'%', QStringLiteral("%%"));
  result.replace(u'\n', u' ');
  result.replace(u'\r', u' ');
  return result;
}

QStringList CalendarLines(const TTriggerSchedule& schedule) {
  // Disabled triggers, triggers without a valid start and non-time triggers give no lines.
  if (!schedule.Enabled || !schedule.Start.isValid() || !IsTimeTrigger(schedule.Type)) return {};
  // Calendar patterns cannot count every n-th day or week, so such intervals are left to the exact
  // run.
  if (schedule.Type == ttDaily && schedule.DaysInterval > 1) return {};
  if (schedule.Type == ttWeekly && schedule.WeeksInterval > 1) return {};
  // Offsets of the repetitions after each start; indefinite or multi-day ones have no
  // fixed clock times.
  std::vector<std::int64_t> offsets{0};
  if (schedule.Interval > 0) {
    // Only repetitions with a duration of at most one day give fixed clock times.
    if (schedule.Duration <= 0 || schedule.Duration > 86400) return {};
    for (std::int64_t offset = schedule.Interval; offset < schedule.Duration; offset += schedule.Interval)
      offsets.push_back(offset);
  }
  // (day shift, hour, second) -> minutes
  std::map<std::tuple<int, int, int>, std::set<int>> groups;
  // For example, a 23:30 daily start repeating every 1800 s for 7200 s has offsets 0, 1800, 3600
  // and 5400. The clocks 84600, 86400, 88200 and 90000 form the groups (0,23,0){30}, (1,0,0){0,30}
  // and (1,1,0){0}. That gives "*-*-* 23:30:00", "*-*-* 00:00,30:00" and "*-*-* 01:00:00".
  const std::int64_t startSecond = schedule.Start.time().msecsSinceStartOfDay() / 1000;
  for (const std::int64_t offset : offsets) {
    const std::int64_t clock = startSecond + offset;
    const int shift = static_cast<int>(clock / 86400);
    const int second = static_cast<int>(clock % 86400);
    // Times that share a day shift, hour and second are merged into one line that lists their
    // minutes.
    groups[{shift, second / 3600, second % 60}].insert(second / 60 % 60);
  }
  QStringList lines;
  for (const auto& [key, minutes] : groups) {
    const auto& [shift, hour, second] = key;
    const QStringList days = DayPatterns(schedule, shift);
    // If any shifted group has no pattern, the whole schedule falls back to an exact run, so a
    // trigger is never covered only in part.
    if (days.isEmpty()) return {};
    QStringList minuteTexts;
    for (const int minute : minutes) minuteTexts.append(TwoDigits(minute));
    const QString time = TwoDigits(hour) + u':' + minuteTexts.join(u',') + u':' + TwoDigits(second);
    for (const QString& day : days) lines.append(day + u' ' + time);
  }
  if (lines.size() > kMaxCalendarLines) return {};
  return lines;
}

namespace {

// Trims the text, removes whitespace between tags and drops line breaks, so queries that differ
// only in layout compare equal.
QString Compact(const QString& text) {
  static const QRegularExpression between(QStringLiteral(">\\s+<"));
  QString compact = text.trimmed();
  compact.replace(between, QStringLiteral("><"));
  compact.remove(u'\r');
  compact.remove(u'\n');
  return compact;
}

}  // namespace

bool IsResumeQuery(const QString& subscription) {
  return Compact(subscription) == Compact(QString::fromLatin1(kResumeEventQuery));
}

bool IsResumeTrigger(const TWinTaskTrigger& trigger) {
  return trigger.TriggerType() == ttEvent && IsResumeQuery(trigger.Subscription());
}

namespace {

// Only the part after the last backslash is compared, without regard to case; an empty user id
// never matches.
bool IsUser(const QString& userId, const QString& userName) {
  return !userId.isEmpty() && userId.section(u'\\', -1).compare(userName, Qt::CaseInsensitive) == 0;
}

}  // namespace

TaskResult CheckActivatable(TWinTask& task, const QString& userName, QString& message) {
  // The first unsupported trigger ends the check. A logon trigger is named by its full
  // description, any other by its type.
  for (int i = 0; i < task.TriggerCount(); ++i) {
    const TWinTaskTrigger& trigger = *task.GetTrigger(i);
    const TWinTaskTriggerType type = trigger.TriggerType();
    const bool supported = IsTimeTrigger(type) || type == ttRegistration ||
                           (type == ttLogon && IsUser(trigger.LogonUserId(), userName)) ||
                           (type == ttEvent && IsResumeTrigger(trigger));
    if (supported) continue;
    const QString text = type == ttLogon ? trigger.TriggerString() : trigger.TriggerTypeAsString();
    message = SafeFormat(UnitsTr("The trigger \"%s\" cannot be carried out on this system."), {text});
    return kResultNotSupported;
  }
  // Only actions that start a program pass.
  for (int i = 0; i < task.ActionCount(); ++i) {
    const TWinTaskAction& action = *task.GetAction(i);
    if (action.ActionType() == taExec) continue;
    message =
        SafeFormat(UnitsTr("The action \"%s\" cannot be carried out on this system."), {action.ActionTypeAsString()});
    return kResultNotSupported;
  }
  return 0;
}

namespace {

QString ServiceText(const QString& taskPath, TWinTask& task, const QString& hostProgram, bool atLogon) {
  QString text = QStringLiteral("# The task %1 of the Stowline task service. Written anew whenever the task changes.\n")
                     .arg(QString(taskPath).replace(u'\n', u' '));
  text += QStringLiteral("[Unit]\nDescription=Stowline task %1\n").arg(UnitText(taskPath));
  // The on-battery restriction becomes a systemd condition, so the service is skipped while off AC
  // power.
  if (task.Settings().DisallowOnBatteries()) text += QStringLiteral("ConditionACPower=true\n");
  text += QStringLiteral("\n[Service]\nType=exec\n");
  text += QStringLiteral("ExecStart=%1 tasks host %2\n").arg(UnitProgram(hostProgram), UnitQuoted(taskPath));
  // A program the action starts without waiting (the engine) keeps running afterwards.
  text += QStringLiteral("KillMode=process\n");
  // A logon trigger without delay makes the service itself start with the user's session.
  if (atLogon) text += QStringLiteral("\n[Install]\nWantedBy=default.target\n");
  return text;
}

struct TTimerPlan {
  QStringList Lines;
  // The smallest positive delay among the enabled logon triggers.
  std::int64_t LogonDelay = -1;  // OnStartupSec, -1: none
  // The largest random delay among the time triggers, since the timer has only one setting for it.
  std::int64_t RandomDelay = 0;
  QDateTime ExactRun;
  bool AtLogon = false;  // logon without delay: wanted by default.target
  bool Resume = false;
};

TTimerPlan PlanTimer(TWinTask& task, const QDateTime& now) {
  TTimerPlan plan;
  std::vector<TTriggerSchedule> exact;
  for (int i = 0; i < task.TriggerCount(); ++i) {
    const TWinTaskTrigger& trigger = *task.GetTrigger(i);
    if (!trigger.Enabled()) continue;
    const TWinTaskTriggerType type = trigger.TriggerType();
    if (type == ttLogon) {
      if (trigger.Delay() > 0)
        plan.LogonDelay = plan.LogonDelay < 0 ? trigger.Delay() : std::min(plan.LogonDelay, trigger.Delay());
      else
        plan.AtLogon = true;
      continue;
    }
    if (type == ttEvent) {
      plan.Resume = plan.Resume || IsResumeTrigger(trigger);
      continue;
    }
    if (!IsTimeTrigger(type)) continue;
    const TTriggerSchedule schedule = ScheduleOf(trigger);
    plan.RandomDelay = std::max(plan.RandomDelay, trigger.RandomDelay());
    const QStringList lines = CalendarLines(schedule);
    if (lines.isEmpty())
      exact.push_back(schedule);
    else
      plan.Lines += lines;
  }
  // A single next run covers all the time triggers that have no pattern; when there is one, it is
  // written as a one-time calendar line.
  plan.ExactRun = NextRun(exact, now);
  if (plan.ExactRun.isValid()) plan.Lines.append(plan.ExactRun.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
  plan.Lines.removeDuplicates();
  return plan;
}

QString TimerText(const QString& taskPath, TWinTask& task, const TTimerPlan& plan) {
  QString text = QStringLiteral("# The schedule of the task %1. Written anew whenever the task changes or starts.\n")
                     .arg(QString(taskPath).replace(u'\n', u' '));
  text += QStringLiteral("[Unit]\nDescription=Schedule of the Stowline task %1\n\n[Timer]\n").arg(UnitText(taskPath));
  for (const QString& line : plan.Lines) text += QStringLiteral("OnCalendar=") + line + u'\n';
  if (plan.LogonDelay >= 0) text += QStringLiteral("OnStartupSec=%1\n").arg(plan.LogonDelay);
  text += QStringLiteral("AccuracySec=1s\n");
  // Persistent catch-up needs calendar lines; a timer that only has OnStartupSec never gets it.
  if (task.Settings().RunIfMissed() && !plan.Lines.isEmpty()) text += QStringLiteral("Persistent=true\n");
  if (plan.RandomDelay > 0) text += QStringLiteral("RandomizedDelaySec=%1\n").arg(plan.RandomDelay);
  if (task.Settings().WakeToRun()) text += QStringLiteral("WakeSystem=true\n");
  text += QStringLiteral("\n[Install]\nWantedBy=timers.target\n");
  return text;
}

}  // namespace

TTaskUnits BuildTaskUnits(const QString& taskPath, TWinTask& task, const QDateTime& now, const QString& hostProgram) {
  TTaskUnits units;
  const QString base = TaskUnitBaseName(taskPath);
  const TTimerPlan plan = PlanTimer(task, now);
  units.ServiceName = base + QStringLiteral(".service");
  units.StartAtLogon = plan.AtLogon;
  units.Files.push_back({units.ServiceName, ServiceText(taskPath, task, hostProgram, plan.AtLogon).toUtf8()});
  // A timer is written only when there is a calendar line or a delayed logon start; otherwise the
  // service alone is written.
  if (!plan.Lines.isEmpty() || plan.LogonDelay >= 0) {
    units.TimerName = base + QStringLiteral(".timer");
    units.Files.push_back({units.TimerName, TimerText(taskPath, task, plan).toUtf8()});
  }
  units.ExactRun = plan.ExactRun;
  // The watcher is needed to start tasks on resume, or to re-arm an exact run once it has passed.
  units.NeedsWatcher = plan.Resume || plan.ExactRun.isValid();
  return units;
}

TUnitFile BuildWatcherUnit(const QString& hostProgram) {
  QString text =
      QStringLiteral("# Part of the Stowline task service: re-arms exact runs and starts tasks on resume.\n");
  text += QStringLiteral("[Unit]\nDescription=Stowline task service\n\n[Service]\nType=exec\n");
  text += QStringLiteral("ExecStart=%1 tasks watch\n").arg(UnitProgram(hostProgram));
  // The watcher restarts 30 s after a failure and starts with the user's session.
  text += QStringLiteral("Restart=on-failure\nRestartSec=30\n\n[Install]\nWantedBy=default.target\n");
  return {kWatcherUnit, text.toUtf8()};
}

}  // namespace sl
