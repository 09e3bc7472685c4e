/*
 * Holds the defaults, the ini reading and writing, and the per-file checks of the copy settings:
 * uncompressed types, file filter and time slot. Each Read function checks what it finds and falls
 * back to a default or a neutral mode instead of keeping an out-of-range value; each Write
 * function stores the keys its counterpart reads. CompressFile and TimeSlotPasses apply the
 * settings to one file.
 */
#include "devstow/DevstowConfig.h"

#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "devstow/DevstowTexts.h"

#include <QTimeZone>

#include <algorithm>

namespace devstow {

const QStringList& DefaultNoCompTypes() {
  static const QStringList types =
      QStringLiteral(
          "7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,otp,ots,ott,"
          "pdf,png,pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx")
          .split(u',');
  return types;
}

// Trims, strips leading dots and drops empty entries and case-insensitive duplicates, keeping the
// first spelling: " .JPG", "jpg", "..png", "" give "JPG", "png", sorted without case.
QStringList NormalizedNoCompTypes(const QStringList& types) {
  QStringList result;
  for (QString type : types) {
    type = type.trimmed();
    while (type.startsWith(u'.')) type.remove(0, 1);
    if (type.isEmpty()) continue;
    const bool present = std::any_of(result.cbegin(), result.cend(), [&](const QString& known) {
      return known.compare(type, Qt::CaseInsensitive) == 0;
    });
    if (!present) result.append(type);
  }
  std::sort(result.begin(), result.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return result;
}

// "#" stands for an empty list, because ReadCopyOptions keeps the current list when the value is
// blank.
QString NoCompTypesText(const QStringList& types) { return types.isEmpty() ? QStringLiteral("#") : types.join(u','); }

// If the start passes the end, the end moves to the day after the start; SetDateTo instead pulls
// the start back to the new end, so the two bounds may end up equal.
void TTimePeriod::SetDateFrom(const QDate& date) {
  Dat1 = date;
  if (Dat2.isValid() && Dat1 > Dat2) Dat2 = Dat1.addDays(1);
}

void TTimePeriod::SetDateTo(const QDate& date) {
  Dat2 = date;
  if (Dat1.isValid() && Dat2 < Dat1) Dat1 = Dat2;
}

QString FilterDisplayText(const sl::TTextFilter& filter) {
  switch (filter.Mode()) {
    case sl::fmInclude: return SL_TR("devstow", "only %s").replace(QStringLiteral("%s"), filter.Filter());
    case sl::fmExclude: return SL_TR("devstow", "all except %s").replace(QStringLiteral("%s"), filter.Filter());
    default: return SL_TR("devstow", "All files");
  }
}

// ArchBit and NoCompTypes are left as they are. The slot becomes the twelve months up to today,
// with mode tmAll.
void TDevstowConfig::ResetToDefaults(const QDate& today) {
  Overwrite = omOlder;
  Compress = false;
  CompressAsZip = false;
  Filter.Reset();
  TimeSlot.Mode = tmAll;
  TimeSlot.Dat2 = today;
  TimeSlot.Dat1 = today.addMonths(-12);
  TimeSlot.DayTime = QTime(6, 0);
  TimeSlot.Days = 7;
}

bool TDevstowConfig::CompressFile(const QString& fileName) const {
  if (!Compress) return false;
  // The extension follows the last dot, so "a.tar.gz" is checked as "gz"; a name without a dot or
  // ending in one has an empty extension.
  const qsizetype dot = fileName.lastIndexOf(u'.');
  const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
  return !std::any_of(NoCompTypes.cbegin(), NoCompTypes.cend(),
                      [&](const QString& type) { return type.compare(extension, Qt::CaseInsensitive) == 0; });
}

void ReadFilter(const sl::TUnicodeIniFile& ini, sl::TTextFilter& filter) {
  filter.SetRegular(ini.ReadBool(kSectFilter, kKeyRegular, false));
  // A stored mode outside the known range turns the filter off, and a stored "*.*" becomes the
  // filter's own match-all text before it is compiled.
  const int mode = ini.ReadInteger(kSectFilter, kKeyFilterMode, sl::fmOff);
  filter.SetMode(mode >= sl::fmOff && mode <= sl::fmExclude ? sl::TFilterMode(mode) : sl::fmOff);
  QString text = ini.ReadString(kSectFilter, kKeyFilter, filter.MatchAll());
  if (text == QLatin1String("*.*")) text = filter.MatchAll();
  try {
    filter.SetFilter(text);
  } catch (const sl::EFilterError&) {
    // A stored filter that no longer compiles lets everything pass: excluding the safe
    // expression would exclude every file.
    filter.SetMode(sl::fmOff);
  }
  // A file filter keeps "*" as "*.*"; either way the mask lets everything through.
  if (!filter.Regular() && (filter.Filter() == QLatin1String("*") || filter.Filter() == QLatin1String("*.*")))
    filter.SetMode(sl::fmOff);
}

void WriteFilter(sl::TUnicodeIniFile& ini, const sl::TTextFilter& filter) {
  ini.WriteBool(kSectFilter, kKeyRegular, filter.Regular());
  ini.WriteInteger(kSectFilter, kKeyFilterMode, filter.Mode());
  ini.WriteString(kSectFilter, kKeyFilter, filter.Filter());
}

QString DateText(const QDate& date) { return date.toString(sl::ProgramInfo().LocaleFormats.DateFormat); }

QString DayTimeText(const QTime& time) { return time.toString(sl::ProgramInfo().LocaleFormats.LongTimeFormat); }

// The program's locale format is tried first, then ISO, so a date in ISO form also reads; anything
// else gives an invalid date.
QDate ParseDateText(const QString& text) {
  const QString trimmed = text.trimmed();
  QDate date = QDate::fromString(trimmed, sl::ProgramInfo().LocaleFormats.DateFormat);
  if (!date.isValid()) date = QDate::fromString(trimmed, Qt::ISODate);
  return date;
}

// The first format giving a valid time wins, from the program's long and short formats down to
// plain 24-hour forms.
QTime ParseDayTimeText(const QString& text) {
  const QString trimmed = text.trimmed();
  const sl::TLocaleFormats& formats = sl::ProgramInfo().LocaleFormats;
  for (const QString& format : {formats.LongTimeFormat, formats.ShortTimeFormat, formats.TimePickerFormat,
                                QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm")}) {
    const QTime time = QTime::fromString(trimmed, format);
    if (time.isValid()) return time;
  }
  return QTime();
}

void ReadTimeSlot(const sl::TUnicodeIniFile& ini, TTimePeriod& period) {
  const int days = ini.ReadInteger(kSectTimeSlot, kKeyDays, period.Days);
  // Clamped to 1..9999: 0 reads as 1, 20000 as 9999.
  period.Days = std::clamp(days, 1, 9999);
  const int mode = ini.ReadInteger(kSectTimeSlot, kKeyTimeMode, period.Mode);
  period.Mode = mode < tmAll || mode > tmOlder ? tmAll : mode;
  // One unreadable time or date switches the mode to tmAll, so a slot with a bad bound lets every
  // file pass; the parts that did parse are still kept, and empty values keep the current ones.
  bool failed = false;
  const QString dayTime = ini.ReadString(kSectTimeSlot, kKeyDayTime);
  if (!dayTime.isEmpty()) {
    const QTime time = ParseDayTimeText(dayTime);
    if (time.isValid())
      period.DayTime = time;
    else
      failed = true;
  }
  // Each key is paired with a pointer to its field, so one loop fills both bounds.
  for (const auto& [key, date] : {std::pair{kKeyDateFrom, &period.Dat1}, std::pair{kKeyDateTo, &period.Dat2}}) {
    const QString text = ini.ReadString(kSectTimeSlot, key);
    if (text.isEmpty()) continue;
    const QDate parsed = ParseDateText(text);
    if (parsed.isValid())
      *date = parsed;
    else
      failed = true;
  }
  if (failed) period.Mode = tmAll;
}

void WriteTimeSlot(sl::TUnicodeIniFile& ini, const TTimePeriod& period) {
  ini.WriteInteger(kSectTimeSlot, kKeyTimeMode, period.Mode);
  ini.WriteInteger(kSectTimeSlot, kKeyDays, period.Days);
  ini.WriteString(kSectTimeSlot, kKeyDayTime, DayTimeText(period.DayTime));
  ini.WriteString(kSectTimeSlot, kKeyDateFrom, DateText(period.Dat1));
  ini.WriteString(kSectTimeSlot, kKeyDateTo, DateText(period.Dat2));
}

void ReadCopyOptions(const sl::TUnicodeIniFile& ini, TDevstowConfig& config) {
  const int overwrite = ini.ReadInteger(kSectConfig, kKeyOverwrite, config.Overwrite);
  // An overwrite mode out of range reads as omOlder; zip can only read as on when compression is
  // on.
  config.Overwrite = overwrite < omOlder || overwrite > omNone ? omOlder : overwrite;
  config.ArchBit = ini.ReadBool(kSectConfig, kKeyArchBit, config.ArchBit);
  config.Compress = ini.ReadBool(kSectConfig, kKeyCompress, config.Compress);
  config.CompressAsZip = config.Compress && ini.ReadBool(kSectConfig, kKeyCompressAsZip, false);
  const QString types = ini.ReadString(kSectConfig, kKeyNoCompTypes).trimmed();
  // A blank value keeps the current list, "#" empties it, anything else is normalized.
  if (types == QLatin1String("#"))
    config.NoCompTypes.clear();
  else if (!types.isEmpty())
    config.NoCompTypes = NormalizedNoCompTypes(types.split(u','));
}

void WriteCopyOptions(sl::TUnicodeIniFile& ini, const TDevstowConfig& config) {
  ini.WriteInteger(kSectConfig, kKeyOverwrite, config.Overwrite);
  ini.WriteBool(kSectConfig, kKeyArchBit, config.ArchBit);
  ini.WriteBool(kSectConfig, kKeyCompress, config.Compress);
  ini.WriteBool(kSectConfig, kKeyCompressAsZip, config.Compress && config.CompressAsZip);
  ini.WriteString(kSectConfig, kKeyNoCompTypes, NoCompTypesText(config.NoCompTypes));
}

void WriteProgramStamp(sl::TUnicodeIniFile& ini) {
  ini.WriteProgramInfo(kKeyProgram, kProgramName);
  ini.WriteProgramInfo(kKeyVersion, VersionNumber());
}

QDateTime DeviceTimeToUtc(const QDateTime& localTime) {
  if (!localTime.isValid()) return localTime;
  return localTime.toUTC();
}

bool TimeSlotPasses(const TTimePeriod& period, const QDateTime& utcTime, const QDate& today) {
  // The slot's bounds carry no zone: compare them with the UTC clock reading of the file.
  const QDateTime t = utcTime.toUTC();
  const auto at = [](const QDate& date, const QTime& time = QTime(0, 0)) {
    return QDateTime(date, time, QTimeZone::utc());
  };
  // Bounds are midnights of the slot's dates in UTC, and a period includes its whole end day. For
  // tmNotOlder with Days 7 and today day 20, a file dated day 13 or later passes and tmOlder takes
  // the rest; tmAll and unknown modes pass everything.
  switch (period.Mode) {
    case tmSince: return at(period.Dat1) <= t;
    case tmBefore: return t < at(period.Dat2);
    case tmPeriod: return at(period.Dat1) <= t && t < at(period.Dat2.addDays(1));
    case tmTodayFrom: return at(today, period.DayTime) <= t;
    case tmNotOlder: return t.date() >= today.addDays(-period.Days);
    case tmOlder: return t.date() < today.addDays(-period.Days);
    default: return true;
  }
}

}  // namespace devstow
