/*
 * Holds how a schedule record is encoded: backup-mode names and letters, day numbers counted from
 * a fixed date, the folder names of the steps, and the section and keys of each schedule in the
 * settings file. ReadSchedules and WriteSchedule map whole records, and WriteScheduleState writes
 * the three keys a run advances. InvalidScheduleKey names the first key whose value a run cannot
 * use.
 */
#include "rotaplan/Schedules.h"

#include "common/IniFileUtils.h"
#include "common/Translation.h"

#include <algorithm>

namespace rotaplan {
namespace {

const QString kKeyName = QStringLiteral("Name");
const QString kKeyTask = QStringLiteral("Task");
const QString kKeyCycles = QStringLiteral("Cycles");
const QString kKeySteps = QStringLiteral("Steps");
const QString kKeyFirstDay = QStringLiteral("FirstDay");
const QString kKeyDifferential = QStringLiteral("Differential");
const QString kKeyNextCycle = QStringLiteral("NextCycle");
const QString kKeyLastFull = QStringLiteral("LastFull");
const QString kKeyLastDay = QStringLiteral("LastDay");
const QString kKeySilent = QStringLiteral("Silent");

// This is day 0 of DayNumber: 1899-12-31 is day 1 and 1900-01-01 is day 2.
const QDate kDayZero(1899, 12, 30);

constexpr int kMaxCycles = 499;
constexpr int kMinSteps = 2;
constexpr int kMaxSteps = 999;
constexpr int kMaxTotalSteps = 999;
constexpr int kMaxWeeklyTotalSteps = 693;  // 99 weekly cycles
constexpr int kTwoDigitSteps = 99;

}  // namespace

QChar ModeLetter(TBackupMode mode) {
  switch (mode) {
    case bmFull: return u'F';
    case bmDifferential: return u'D';
    case bmIncremental: return u'I';
  }
  // Reached only for a value outside the enumeration, which then falls back to full.
  return u'F';
}

QString ModeValue(TBackupMode mode) {
  switch (mode) {
    case bmFull: return QStringLiteral("full");
    case bmDifferential: return QStringLiteral("differential");
    case bmIncremental: return QStringLiteral("incremental");
  }
  return QString();
}

QString ModeDisplayText(TBackupMode mode) {
  switch (mode) {
    case bmFull: return SL_TR("rotaplan", "Full");
    case bmDifferential: return SL_TR("rotaplan", "Differential");
    case bmIncremental: return SL_TR("rotaplan", "Incremental");
  }
  return QString();
}

int DayNumber(QDate date) { return static_cast<int>(kDayZero.daysTo(date)); }

QDate DateOfDayNumber(int dayNumber) { return kDayZero.addDays(dayNumber); }

QString WeekdayAbbreviation(int weekday) {
  static const char* const kNames[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
  // 1 is Monday and 7 is Sunday, as in Qt's weekday numbers; anything else gives an empty text.
  if (weekday < 1 || weekday > 7) return QString();
  return QString::fromLatin1(kNames[weekday - 1]);
}

QString WeeklyStepDir(int weekday, int cycle, TBackupMode mode) {
  // Weekday 3, cycle 2 and differential give "BuWe2D".
  return QStringLiteral("Bu") + WeekdayAbbreviation(weekday) + QString::number(cycle) + ModeLetter(mode);
}

QString StepDir(int step, int totalSteps, TBackupMode mode) {
  // Up to 99 total steps use two digits, more use three: step 5, full, gives "Bu05F" out of 14
  // steps and "Bu005F" out of 120.
  const int digits = totalSteps <= kTwoDigitSteps ? 2 : 3;
  return QStringLiteral("Bu") + QStringLiteral("%1").arg(step, digits, 10, QLatin1Char('0')) + ModeLetter(mode);
}

// Index 3 gives "Sched03"; from 100 on, the number simply grows.
QString SectionName(int index) { return QStringLiteral("Sched%1").arg(index, 2, 10, QLatin1Char('0')); }

TSchedTask ReadSchedule(const sl::TUnicodeIniFile& ini, const QString& section) {
  TSchedTask task;
  // A section without a name is named after itself; Active and Reset are not read from the file.
  task.SName = ini.ReadString(section, kKeyName, section);
  task.Task = ini.ReadString(section, kKeyTask);
  task.Cycles = ini.ReadInteger(section, kKeyCycles, 2);
  task.Steps = ini.ReadInteger(section, kKeySteps, TSchedTask::kWeeklySteps);
  task.FirstDay = ini.ReadInteger(section, kKeyFirstDay, 1);
  task.Diff = ini.ReadBool(section, kKeyDifferential, true);
  task.NextCyc = ini.ReadInteger(section, kKeyNextCycle, 0);
  task.LastFull = ini.ReadInteger(section, kKeyLastFull, 0);
  task.LastDay = ini.ReadInteger(section, kKeyLastDay, 0);
  task.Silent = ini.ReadBool(section, kKeySilent, false);
  return task;
}

void WriteSchedule(sl::TUnicodeIniFile& ini, const QString& section, const TSchedTask& task) {
  ini.WriteString(section, kKeyName, task.SName);
  ini.WriteString(section, kKeyTask, task.Task);
  ini.WriteInteger(section, kKeyCycles, task.Cycles);
  ini.WriteInteger(section, kKeySteps, task.Steps);
  ini.WriteInteger(section, kKeyFirstDay, task.FirstDay);
  ini.WriteBool(section, kKeyDifferential, task.Diff);
  WriteScheduleState(ini, section, task.NextCyc, task.LastFull, task.LastDay);
  ini.WriteBool(section, kKeySilent, task.Silent);
}

TSchedules ReadSchedules(const sl::TUnicodeIniFile& ini) {
  TSchedules schedules;
  // A hand-edited count far beyond the sections the file holds would only make up records
  // (or exhaust memory): no more are read than the file has sections.
  const int count = std::min<qsizetype>(ini.ReadInteger(kSectConfig, kKeyCount, 0), ini.ReadSections().size());
  // A count of zero or less leaves the list empty.
  for (int i = 0; i < count; ++i) schedules.push_back(ReadSchedule(ini, SectionName(i)));
  return schedules;
}

// Both WriteSchedule and a run's store use this, so they write the same three keys.
void WriteScheduleState(sl::TUnicodeIniFile& ini, const QString& section, int nextCyc, int lastFull, int lastDay) {
  ini.WriteInteger(section, kKeyNextCycle, nextCyc);
  ini.WriteInteger(section, kKeyLastFull, lastFull);
  ini.WriteInteger(section, kKeyLastDay, lastDay);
}

int FindSchedule(const TSchedules& schedules, const QString& name) {
  for (size_t i = 0; i < schedules.size(); ++i)
    if (schedules[i].SName.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

QString InvalidScheduleKey(const TSchedTask& task) {
  // The checks run in this order and the first failure names the key. Cycles 0 gives "Cycles" and
  // Steps 1 gives "Steps". A total over the limit is also blamed on "Cycles".
  if (task.Cycles < 1 || task.Cycles > kMaxCycles) return kKeyCycles;
  if (task.Steps < kMinSteps || task.Steps > kMaxSteps) return kKeySteps;
  const int total = task.TotalSteps();
  if (total > (task.Weekly() ? kMaxWeeklyTotalSteps : kMaxTotalSteps)) return kKeyCycles;
  if (task.Weekly() && (task.FirstDay < 1 || task.FirstDay > 7)) return kKeyFirstDay;
  if (task.NextCyc < 0 || task.NextCyc > total) return kKeyNextCycle;
  if (task.Weekly() && (task.LastFull < 0 || task.LastFull > total)) return kKeyLastFull;
  return QString();
}

}  // namespace rotaplan
