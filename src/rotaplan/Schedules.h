#pragma once
// Alternating schedules: the record, its section in the settings file, the step modes and
// the names of the step folders.
#include <QDate>
#include <QString>
#include <vector>

namespace sl {
class TUnicodeIniFile;
}

namespace rotaplan {

// The settings file's section of the program and its keys.
inline const QString kSectConfig = QStringLiteral("Config");
inline const QString kKeyTop = QStringLiteral("Top");
inline const QString kKeyLeft = QStringLiteral("Left");
inline const QString kKeyJobDir = QStringLiteral("JobDir");
inline const QString kKeyCount = QStringLiteral("Count");

// One schedule: a backup task run in cycles of steps, the first step of each cycle full.
struct TSchedTask {
  QString SName;
  QString Task;
  int Cycles = 2;
  int Steps = 7;     // 7: the weekly variant
  int FirstDay = 1;  // weekly: weekday of the full backup, 1 = Monday
  int NextCyc = 0;   // step of the next run; 0: the rotation has not begun
  int LastFull = 0;  // weekly: step of the last full backup; 0: none yet
  int LastDay = 0;   // day of the last successful start (DayNumber); 0: never
  bool Diff = true;  // differential (else incremental) between the full backups
  bool Silent = false;
  bool Active = false;  // a scheduled task starts this schedule; never stored
  bool Reset = false;   // added or replaced in this session; never stored

  bool Weekly() const { return Steps == kWeeklySteps; }
  int TotalSteps() const { return Cycles * Steps; }

  static constexpr int kWeeklySteps = 7;
};

using TSchedules = std::vector<TSchedTask>;

enum TBackupMode { bmFull = 0, bmDifferential = 1, bmIncremental = 2 };

QChar ModeLetter(TBackupMode mode);         // "F", "D", "I"
QString ModeValue(TBackupMode mode);        // the engine's "full", "differential", "incremental"
QString ModeDisplayText(TBackupMode mode);  // translated "Full", ...

// Whole days since 30 December 1899, the stored form of a day.
int DayNumber(QDate date);
QDate DateOfDayNumber(int dayNumber);

// "Mo" ... "Su" for 1 = Monday ... 7 = Sunday; never translated.
QString WeekdayAbbreviation(int weekday);

// Folder of a weekly step: "Bu", the weekday's abbreviation, the cycle, the mode letter.
QString WeeklyStepDir(int weekday, int cycle, TBackupMode mode);
// Folder of any other step: "Bu", the step with two digits (three when the rotation has
// more than 99 steps), the mode letter.
QString StepDir(int step, int totalSteps, TBackupMode mode);

// "Sched" and the position with at least two digits.
QString SectionName(int index);

// The schedule of a section, with the defaults for missing keys (the name defaults to the
// section's name).
TSchedTask ReadSchedule(const sl::TUnicodeIniFile& ini, const QString& section);
void WriteSchedule(sl::TUnicodeIniFile& ini, const QString& section, const TSchedTask& task);
// "Config" "Count" schedules, even more than are ever written, but no more than the file
// has sections.
TSchedules ReadSchedules(const sl::TUnicodeIniFile& ini);
// The rotation state after a successful start: "NextCycle", "LastFull", "LastDay".
void WriteScheduleState(sl::TUnicodeIniFile& ini, const QString& section, int nextCyc, int lastFull, int lastDay);

// The position of the schedule named name (any case), or -1.
int FindSchedule(const TSchedules& schedules, const QString& name);

// The key of the first stored value out of its range (hand-edited files), or an empty
// text when the schedule can run: "Cycles" 1..499, "Steps" 2..999, at most 999 steps in
// all (693 weekly), "FirstDay" 1..7 when weekly, "NextCycle" and (weekly) "LastFull" 0 up
// to the number of steps.
QString InvalidScheduleKey(const TSchedTask& task);

}  // namespace rotaplan
