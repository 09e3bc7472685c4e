#pragma once
// The configuration of one device backup (what the main window edits, the settings file
// keeps and a device task file stores), its defaults, both file formats and the time-slot
// test.
#include "common/TextFilter.h"
#include "devstow/DevstowKeys.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

namespace sl {
class TUnicodeIniFile;
}

namespace devstow {

// Overwrite policy ("Overwrite" radio group).
enum TOverwriteMode { omOlder = 0, omAll = 1, omNone = 2 };

// Time-slot modes, in the order of the combo box.
enum TTimeSlotMode {
  tmAll = 0,
  tmSince = 1,
  tmBefore = 2,
  tmPeriod = 3,
  tmTodayFrom = 4,
  tmNotOlder = 5,
  tmOlder = 6,
};

struct TTimePeriod {
  int Mode = tmAll;
  int Days = 7;  // 1 .. 9999
  QTime DayTime = QTime(6, 0);
  QDate Dat1;  // from-date
  QDate Dat2;  // to-date

  // The pickers keep the period ordered: a from-date after the to-date moves the to-date to
  // the day after it; a to-date before the from-date moves the from-date to it.
  void SetDateFrom(const QDate& date);
  void SetDateTo(const QDate& date);
};

enum TEditStatus { esNew, esChanged, esSaved };

inline constexpr int kMaxHistory = 15;

inline const QString kTaskExtension = QStringLiteral("dbj");

// "7z,ace,...,zipx" as a sorted list.
const QStringList& DefaultNoCompTypes();
// Sorted, without duplicates (compared without case), without dots and blanks.
QStringList NormalizedNoCompTypes(const QStringList& types);
// The stored form: the comma list, "#" for an empty list.
QString NoCompTypesText(const QStringList& types);

struct TDevstowConfig {
  QString Destination;  // may hold placeholders, stored unexpanded
  int Overwrite = omOlder;
  bool ArchBit = false;
  bool Compress = false;
  bool CompressAsZip = false;  // only meaningful with Compress
  QStringList NoCompTypes = DefaultNoCompTypes();
  sl::TTextFilter Filter{true, true};
  TTimePeriod TimeSlot;

  // Overwrite 0, no compression, filter off, all times; dates from today.
  void ResetToDefaults(const QDate& today);
  // Whether a file of this name is compressed (its extension not in the list).
  bool CompressFile(const QString& fileName) const;
};

// The filter as the main window shows it: "All files", "only %s" or "all except %s".
QString FilterDisplayText(const sl::TTextFilter& filter);

// Reading and writing the parts the settings file and the task file share. Values that
// cannot be read fall back to "everything" (filter off, time-slot mode 0).
void ReadFilter(const sl::TUnicodeIniFile& ini, sl::TTextFilter& filter);
void WriteFilter(sl::TUnicodeIniFile& ini, const sl::TTextFilter& filter);
void ReadTimeSlot(const sl::TUnicodeIniFile& ini, TTimePeriod& period);
void WriteTimeSlot(sl::TUnicodeIniFile& ini, const TTimePeriod& period);
// "Overwrite", "ArchBit", "Compress", "CompressAsZip" (only with compress), "NoCompTypes"
// ("#" empty; missing or empty keeps the list).
void ReadCopyOptions(const sl::TUnicodeIniFile& ini, TDevstowConfig& config);
void WriteCopyOptions(sl::TUnicodeIniFile& ini, const TDevstowConfig& config);
// The program's name and version, which the settings and the task files both carry.
void WriteProgramStamp(sl::TUnicodeIniFile& ini);

// Date and time texts of the time slot, in the user's locale formats.
QString DateText(const QDate& date);
QString DayTimeText(const QTime& time);
QDate ParseDateText(const QString& text);
QTime ParseDayTimeText(const QString& text);

// The device's local modification time as UTC, with the zone's offset at that instant
// (daylight saving included).
QDateTime DeviceTimeToUtc(const QDateTime& localTime);

// Whether a file whose time is utcTime passes the slot; today is the local date the
// folder walk took. Bounds are compared with the UTC clock reading, as the slot's dates
// and times are taken without a zone.
bool TimeSlotPasses(const TTimePeriod& period, const QDateTime& utcTime, const QDate& today);

}  // namespace devstow
