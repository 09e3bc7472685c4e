/*
 * Expands the "%name%" placeholders of texts and paths into dates, times, counters, user and
 * computer names, known folders and environment values. It also converts between plain paths and
 * volume paths of the form ":Label:/rest". PlaceHolderTable holds the placeholder names in a fixed
 * order, and the expansion functions look them up by position. ExpandVolume builds on
 * ExpandDateTime, and ExpandLogName builds on volume-path resolution. The volume functions list
 * the mounts afresh through VisibleVolumes on each call, and ResolveVolumePath may ask the user to
 * insert a medium and retry.
 */
#include "common/PlaceHolders.h"

#include "common/Translation.h"
#include "common/UserMessages.h"
#include "platform/Clock.h"
#include "platform/KnownFolders.h"
#include "platform/SystemInfo.h"
#include "platform/Volumes.h"
#include "platform/Environment.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <functional>
#include <optional>

namespace sl {
namespace {

constexpr QChar kDelimiter = u'/';

QStringList Table(std::initializer_list<const char*> names) {
  QStringList table;
  for (const char* name : names) table.append(QString::fromLatin1(name));
  return table;
}

// Built once on first use. The device table reuses its first twelve names and ExpandDateTime
// indexes it, so the order must stay as it is.
const QStringList& DateTable() {
  static const QStringList table = Table({"%date%", "%yaw%", "%dow%", "%ldow%", "%dnw%", "%day%", "%week%", "%dom%",
                                          "%wom%", "%month%", "%lmonth%", "%year%", "%user%", "%computer%"});
  return table;
}

// Replaces every occurrence of name, ignoring case; the value is worked out only when
// the name occurs.
void Replace(QString& text, const QString& name, const std::function<QString()>& value) {
  // The test and the replacement both ignore case, so "%DATE%" expands too. The value is computed
  // once and serves every occurrence.
  if (text.contains(name, Qt::CaseInsensitive)) text.replace(name, value(), Qt::CaseInsensitive);
}

// Zero-padded to width: 7 at width 2 gives "07", and wider numbers keep all their digits.
QString Padded(qint64 number, int width) { return QStringLiteral("%1").arg(number, width, 10, QChar(u'0')); }

QString WithoutDots(QString text) { return text.remove(u'.'); }

QString WithoutTrailingDelimiter(QString folder) {
  while (folder.size() > 1 && folder.endsWith(kDelimiter)) folder.chop(1);
  return folder;
}

// A folder placeholder whose folder this system does not have stays in place: an empty
// value would turn "%favorites%/x" into "/x".
void ReplaceFolder(QString& text, const QString& name, const std::function<QString()>& folder) {
  if (!text.contains(name, Qt::CaseInsensitive)) return;
  const QString value = WithoutTrailingDelimiter(folder());
  if (!value.isEmpty()) text.replace(name, value, Qt::CaseInsensitive);
}

QString UserName() { return platform::systemInfo().UserName(); }
QString ComputerName() { return platform::systemInfo().ComputerName(); }

// Week of the month in the ISO manner: weeks run Monday to Sunday and belong to the month
// that holds their Thursday.
int IsoWeekOfMonth(const QDate& date) {
  // dayOfWeek runs from 1 for Monday to 7, so adding 4 - dayOfWeek reaches that week's Thursday.
  // If that Thursday is the previous month's 28th, the result is (28-1)/7+1 = 4, a week of that
  // month.
  const QDate thursday = date.addDays(4 - date.dayOfWeek());
  return (thursday.day() - 1) / 7 + 1;
}

QString YearAndWeek(const QDate& date) {
  const int week = date.weekNumber();
  int year = date.year();
  // The first days of January may still lie in the last week of the year before.
  if (date.month() == 1 && week > 25) --year;
  return Padded(year, 4) + u'-' + Padded(week, 2);
}

QString YearAndMonth(const QDate& date) { return Padded(date.year(), 4) + u'-' + Padded(date.month(), 2); }

QString TimeText(const QTime& time) { return time.toString(QStringLiteral("HHmmss")); }

// The counter is padded to the cycle's digit count, so a cycle of 52 gives two digits.
int CounterWidth(int cycle) { return cycle < 10 ? 1 : cycle < 100 ? 2 : 3; }

bool IsDecimalNumber(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The first counter of one kind ("%d#", ...): its cycle between the head and the next "%".
void ExpandCounter(QString& text, const QString& head, int position) {
  const qsizetype start = text.indexOf(head, 0, Qt::CaseInsensitive);
  if (start < 0) return;
  const qsizetype close = text.indexOf(u'%', start + head.size());
  if (close < 0) return;
  const QString cycleText = text.mid(start + head.size(), close - start - head.size());
  // IsDecimalNumber first rejects the signs and blanks that toInt would accept.
  bool ok = IsDecimalNumber(cycleText);
  const int cycle = ok ? cycleText.toInt(&ok) : 0;
  // A cycle of 0 has no positions; it counts as invalid like any other non-number.
  const QString value = ok && cycle > 0 ? Padded((position - 1) % cycle + 1, CounterWidth(cycle)) : QString();
  // Example: "%d#7%" on day 10 of the year gives (10-1)%7+1 = 3. The whole token, cycle included,
  // is replaced wherever it occurs in that spelling. Invalid tokens such as "%d#?%" are removed.
  const QString token = text.mid(start, close - start + 1);
  text.replace(token, value, Qt::CaseInsensitive);
}

// The value of an environment variable, the way the system tables need it.
QString Environment(const char* name) { return platform::EnvironmentValue(QString::fromLatin1(name)); }

QString EnvironmentOr(const char* name, const std::function<QString()>& fallback) {
  const QString value = Environment(name);
  return value.isEmpty() ? fallback() : value;
}

QString ProgramFolder() {
  const QString executable = platform::systemInfo().ExecutablePath();
  return executable.isEmpty() ? QString() : QFileInfo(executable).absolutePath();
}

// The mounted volumes as they are visible: a later mount on the same point hides the
// earlier one.
QList<platform::MountedVolume> VisibleVolumes() {
  const QList<platform::MountedVolume> all = platform::volumes().MountedVolumes();
  QList<platform::MountedVolume> visible;
  QHash<QString, qsizetype> byMountPoint;
  for (const platform::MountedVolume& volume : all) {
    // Mount points are cleaned and lose their trailing "/", so "/mnt/a/" and "/mnt/a" count as one
    // point.
    platform::MountedVolume clean{WithoutTrailingDelimiter(QDir::cleanPath(volume.mountPoint)), volume.label};
    const auto found = byMountPoint.constFind(clean.mountPoint);
    if (found != byMountPoint.cend()) {
      // The later volume takes the earlier one's place, so the list keeps the order of first
      // appearance.
      visible[*found] = clean;
    } else {
      byMountPoint.insert(clean.mountPoint, visible.size());
      visible.append(clean);
    }
  }
  return visible;
}

// The volume with a label; the exact spelling wins over one that differs in case.
std::optional<platform::MountedVolume> FindVolume(const QString& label) {
  if (label.isEmpty()) return std::nullopt;
  const QList<platform::MountedVolume> volumes = VisibleVolumes();
  // Among volumes with equal labels, the first visible one wins.
  for (const platform::MountedVolume& volume : volumes)
    if (volume.label == label) return volume;
  for (const platform::MountedVolume& volume : volumes)
    if (volume.label.compare(label, Qt::CaseInsensitive) == 0) return volume;
  return std::nullopt;
}

std::optional<platform::MountedVolume> VolumeHolding(const QString& path) {
  if (!path.startsWith(kDelimiter)) return std::nullopt;
  const QString clean = QDir::cleanPath(path);
  std::optional<platform::MountedVolume> best;
  for (const platform::MountedVolume& volume : VisibleVolumes()) {
    const QString& mount = volume.mountPoint;
    // Comparing against the mount point plus "/" keeps "/mnt/ab" from counting as inside "/mnt/a".
    // "/" holds every absolute path, and the longest holding mount point wins.
    const bool holds = mount == QStringLiteral("/") || clean == mount || clean.startsWith(mount + kDelimiter);
    if (holds && (!best || mount.size() > best->mountPoint.size())) best = volume;
  }
  return best;
}

struct VolumeParts {
  QString label;
  QString rest;  // from the first delimiter on, or what follows the closing ":"
};

// ":Label:/rest" or ":Label/rest": the label runs to the next ":" before the first
// delimiter, else to that delimiter.
VolumeParts SplitVolumePath(const QString& path) {
  // Examples: ":Data:/x" and ":Data/x" both give label "Data" and rest "/x". ":a/b:c" gives "a"
  // and "/b:c", because its colon comes after the first delimiter.
  const QString body = path.mid(1);
  qsizetype delimiter = body.indexOf(kDelimiter);
  if (delimiter < 0) delimiter = body.size();
  const qsizetype colon = body.indexOf(u':');
  if (colon >= 0 && colon < delimiter) return {body.left(colon), body.mid(colon + 1)};
  return {body.left(delimiter), body.mid(delimiter)};
}

QString JoinPath(const QString& folder, const QString& rest) {
  // Exactly one "/" joins the parts: "/" and "/x" give "/x", while "/mnt/a" and "x" give
  // "/mnt/a/x".
  if (rest.isEmpty()) return folder;
  QString base = folder;
  if (base.endsWith(kDelimiter)) base.chop(1);
  if (rest.startsWith(kDelimiter)) return base + rest;
  return base + kDelimiter + rest;
}

}  // namespace

const QStringList& PlaceHolderTable(TPlaceHolderTable table) {
  static const QStringList time = Table({"%time%", "%hour%", "%minute%", "%d#?%", "%w#?%", "%m#?%", "%y#?%", "%v#?%",
                                         "%username%", "%computername%", "%volume%", "%mode%"});
  static const QStringList path =
      Table({"%perspath%", "%apppath%", "%profile%", "%desktop%", "%favorites%", "%progfiles%", "%progpath%",
             "%username%", "%computername%", "%user%", "%computer%"});
  static const QStringList system =
      Table({"%appdata%", "%localappdata%", "%allusersprofile%", "%public%", "%programfiles%", "%commonprogramfiles%",
             "%programfiles(x86)%", "%commonprogramfiles(x86)%", "%programdata%", "%userprofile%"});
  static const QStringList mail =
      Table({"%taskname%", "%username%", "%computername%", "%start%", "%end%", "%duration%", "%status%", "%computer%"});
  // The device table lacks "%user%" and "%computer%".
  static const QStringList device = QStringList{QStringLiteral("%device%")} + DateTable().mid(0, 12);
  static const QStringList external = Table({"%taskname%", "%dest%", "%zipname%", "%sysdir%", "%taskdir%", "%progpath%",
                                             "%username%", "%password%", "%logfile%", "%status%"});
  static const QStringList logName = Table({"%date%", "%time%", "%yaw%", "%yam%", "%year%", "%username%",
                                            "%computername%", "%dest%", "%drive%", "%volume%"});
  switch (table) {
    case ptDate: return DateTable();
    case ptTime: return time;
    case ptPath: return path;
    case ptSystem: return system;
    case ptMail: return mail;
    case ptDevice: return device;
    case ptExternal: return external;
    case ptLogName: return logName;
  }
  // Reached only for a value outside the enumeration.
  return DateTable();
}

QString ExpandDateTime(const QString& source, int counter) {
  QString text = source;
  if (!text.contains(u'%')) return text;
  // The moment is read once, so every placeholder in one text comes from the same time.
  const QDateTime now = platform::Now();
  const QDate date = now.date();
  const QLocale locale;

  const QStringList& dates = DateTable();
  Replace(text, dates[0], [&] { return date.toString(QStringLiteral("yyyy-MM-dd")); });
  Replace(text, dates[1], [&] { return YearAndWeek(date); });
  Replace(text, dates[2],
          [&] { return WithoutDots(locale.standaloneDayName(date.dayOfWeek(), QLocale::ShortFormat)); });
  Replace(text, dates[3], [&] { return WithoutDots(locale.standaloneDayName(date.dayOfWeek(), QLocale::LongFormat)); });
  Replace(text, dates[4], [&] { return QString::number(date.dayOfWeek()); });
  Replace(text, dates[5], [&] { return Padded(date.dayOfYear(), 3); });
  Replace(text, dates[6], [&] { return Padded(date.weekNumber(), 2); });
  Replace(text, dates[7], [&] { return Padded(date.day(), 2); });
  Replace(text, dates[8], [&] { return QString::number(IsoWeekOfMonth(date)); });
  Replace(text, dates[9], [&] { return Padded(date.month(), 2); });
  Replace(text, dates[10], [&] { return WithoutDots(locale.standaloneMonthName(date.month(), QLocale::LongFormat)); });
  Replace(text, dates[11], [&] { return Padded(date.year(), 4); });
  Replace(text, dates[12], UserName);
  Replace(text, dates[13], ComputerName);

  // With a counter of 0 or less, counter tokens that carry a cycle stay in the text; only the "?"
  // forms are removed below.
  if (counter > 0) {
    ExpandCounter(text, QStringLiteral("%d#"), date.dayOfYear());
    ExpandCounter(text, QStringLiteral("%w#"), date.weekNumber());
    ExpandCounter(text, QStringLiteral("%m#"), date.month());
    ExpandCounter(text, QStringLiteral("%y#"), date.year());
  }

  const QStringList& times = PlaceHolderTable(ptTime);
  Replace(text, times[0], [&] { return TimeText(now.time()); });
  Replace(text, times[1], [&] { return Padded(now.time().hour(), 2); });
  Replace(text, times[2], [&] { return Padded(now.time().minute(), 2); });
  // After the counters, the "?" templates, "%volume%" and "%mode%" are removed. ExpandVolume has
  // already replaced "%volume%" by the time it calls this.
  for (int i = 3; i <= 7; ++i) Replace(text, times[i], [] { return QString(); });
  Replace(text, times[8], UserName);
  Replace(text, times[9], ComputerName);
  Replace(text, times[10], [] { return QString(); });
  Replace(text, times[11], [] { return QString(); });
  return text;
}

QString ExpandPath(const QString& source) {
  QString text = source;
  if (!text.contains(u'%')) return text;
  platform::KnownFolders& folders = platform::knownFolders();

  const QStringList& paths = PlaceHolderTable(ptPath);
  // Folder placeholders this system cannot supply stay in the text. "%username%" and
  // "%computername%" take the names, while "%user%" and "%computer%" are removed from path texts.
  ReplaceFolder(text, paths[0], [&] { return folders.Documents(); });
  ReplaceFolder(text, paths[1], [&] { return folders.AppData(); });
  ReplaceFolder(text, paths[2], [&] { return folders.Profile(); });
  ReplaceFolder(text, paths[3], [&] { return folders.Desktop(); });
  ReplaceFolder(text, paths[4], [&] { return folders.Favorites(); });
  ReplaceFolder(text, paths[5], [&] { return folders.ProgramFiles(); });
  ReplaceFolder(text, paths[6], ProgramFolder);
  Replace(text, paths[7], UserName);
  Replace(text, paths[8], ComputerName);
  Replace(text, paths[9], [] { return QString(); });
  Replace(text, paths[10], [] { return QString(); });

  const QStringList& systems = PlaceHolderTable(ptSystem);
  // ALLUSERSPROFILE wins over the common application-data folder, for both "%allusersprofile%" and
  // "%programdata%".
  const auto common = [&] { return EnvironmentOr("ALLUSERSPROFILE", [&] { return folders.CommonAppData(); }); };
  ReplaceFolder(text, systems[0], [&] { return folders.AppData(); });
  ReplaceFolder(text, systems[1], [&] { return folders.LocalAppData(); });
  ReplaceFolder(text, systems[2], common);
  // This uses Replace rather than ReplaceFolder, so an unset PUBLIC removes the placeholder
  // instead of leaving it.
  Replace(text, systems[3], [] { return WithoutTrailingDelimiter(Environment("PUBLIC")); });
  ReplaceFolder(text, systems[4],
                [&] { return EnvironmentOr("ProgramW6432", [&] { return folders.ProgramFiles(); }); });
  ReplaceFolder(text, systems[5],
                [&] { return EnvironmentOr("CommonProgramW6432", [&] { return folders.CommonProgramFiles(); }); });
  // Without that variable, the 32-bit folder falls back to the plain program-files folder.
  ReplaceFolder(text, systems[6],
                [&] { return EnvironmentOr("ProgramFiles(x86)", [&] { return folders.ProgramFiles(); }); });
  ReplaceFolder(text, systems[7],
                [&] { return EnvironmentOr("CommonProgramFiles(x86)", [&] { return folders.CommonProgramFiles(); }); });
  ReplaceFolder(text, systems[8], common);
  ReplaceFolder(text, systems[9], [&] { return folders.Profile(); });
  return text;
}

namespace {

struct TEnvironmentToken {
  QString token;  // "%evar(NAME)%" as written
  QString value;
};

// The "%evar(NAME)%" tokens of text whose variable has a value. Tokens run from one "%" to
// the next; scanning goes on after the closing one.
std::vector<TEnvironmentToken> EnvironmentTokens(const QString& text) {
  std::vector<TEnvironmentToken> found;
  qsizetype open = text.indexOf(u'%');
  while (open >= 0) {
    // In "%a%evar(X)%" only "%a%" is examined, because its closing "%" does not also open the next
    // token.
    const qsizetype close = text.indexOf(u'%', open + 1);
    if (close < 0) break;
    const QString token = text.mid(open, close - open + 1);
    const QString inner = token.mid(1, token.size() - 2);
    const bool known = std::any_of(found.begin(), found.end(), [&](const TEnvironmentToken& t) {
      return t.token.compare(token, Qt::CaseInsensitive) == 0;
    });
    if (!known && inner.startsWith(QStringLiteral("evar"), Qt::CaseInsensitive)) {
      const qsizetype left = inner.indexOf(u'(');
      const qsizetype right = left < 0 ? -1 : inner.indexOf(u')', left + 1);
      // A missing ")" lets the name run to the end, so "%evar(X%" reads X. A token without "(" has
      // no name.
      const QString name = left < 0 ? QString() : inner.mid(left + 1, (right < 0 ? inner.size() : right) - left - 1);
      const QString value = name.isEmpty() ? QString() : platform::EnvironmentValue(name);
      // Variables without a value are not listed, so their tokens stay in the text. A token
      // already found in another case is listed only once.
      if (!value.isEmpty()) found.push_back({token, value});
    }
    open = text.indexOf(u'%', close + 1);
  }
  return found;
}

void CheckExpandedLength(const QString& text) {
  if (text.size() > kMaxExpandedLength)
    throw EExpansionError(UnitsTr("The expanded text is longer than %s characters")
                              .replace(QStringLiteral("%s"), QString::number(kMaxExpandedLength)));
}

}  // namespace

QString ExpandVolume(const QString& source, const QString& volumeName, int counter) {
  QString text = source;
  // The volume name goes in first, so "%evar(...)%" or date placeholders inside it are expanded as
  // well. Each stage checks the length, so an oversized result throws EExpansionError.
  text.replace(QStringLiteral("%volume%"), volumeName, Qt::CaseInsensitive);
  CheckExpandedLength(text);

  // Every occurrence of a token takes its variable's value in one pass over the text, so a
  // value is never read again as a token: "%evar(X)%" in the value of X stays as it is.
  const std::vector<TEnvironmentToken> tokens = EnvironmentTokens(text);
  if (!tokens.empty()) {
    QString expanded;
    qsizetype at = 0;
    while (at < text.size()) {
      // At each position the first listed token that matches, ignoring case, is taken; otherwise
      // one character is copied.
      const auto match = std::find_if(tokens.begin(), tokens.end(), [&](const TEnvironmentToken& t) {
        return QStringView(text).mid(at).startsWith(t.token, Qt::CaseInsensitive);
      });
      if (match == tokens.end()) {
        expanded += text[at++];
        continue;
      }
      expanded += match->value;
      at += match->token.size();
      // Checking after every substitution stops the length test as soon as the limit is passed,
      // before the rest of the text is expanded.
      CheckExpandedLength(expanded);
    }
    text = expanded;
  }
  // Date placeholders inside variable values are expanded here; only evar tokens are kept from a
  // second reading.
  text = ExpandDateTime(text, counter);
  CheckExpandedLength(text);
  return text;
}

QString ExpandLogName(const QString& source, const QString& destination) {
  QString text = source;
  if (!text.contains(u'%')) return text;
  const QDateTime now = platform::Now();
  const QStringList& names = PlaceHolderTable(ptLogName);
  Replace(text, names[0], [&] { return now.date().toString(QStringLiteral("yyyy-MM-dd")); });
  Replace(text, names[1], [&] { return TimeText(now.time()); });
  Replace(text, names[2], [&] { return YearAndWeek(now.date()); });
  Replace(text, names[3], [&] { return YearAndMonth(now.date()); });
  Replace(text, names[4], [&] { return Padded(now.date().year(), 4); });
  Replace(text, names[5], UserName);
  Replace(text, names[6], ComputerName);
  Replace(text, names[7], [&] { return destination; });
  Replace(text, names[8], [&] {
    // A volume path is resolved with no ask argument passed. If its volume is missing, "%drive%"
    // and "%volume%" become empty.
    if (!IsVolumePath(destination)) return DriveOf(destination);
    const TVolumePath resolved = ResolveVolumePath(destination);
    return resolved.status == vsResolved ? DriveOf(resolved.path) : QString();
  });
  Replace(text, names[9], [&] {
    if (!IsVolumePath(destination)) return VolumeLabelOf(destination);
    const TVolumePath resolved = ResolveVolumePath(destination);
    return resolved.status == vsResolved ? resolved.volumeName : QString();
  });
  return text;
}

bool IsVolumePath(const QString& path) { return path.startsWith(u':'); }

TVolumePath ResolveVolumePath(const QString& path, UserMessages* ask) {
  TVolumePath result;
  result.path = path;
  // An empty path is unresolved. A path not starting with ":" is returned unchanged, with the
  // status the structure starts with.
  if (path.isEmpty()) {
    result.status = vsUnresolved;
    return result;
  }
  if (!IsVolumePath(path)) return result;

  const VolumeParts parts = SplitVolumePath(path);
  std::optional<platform::MountedVolume> volume = FindVolume(parts.label);
  // Without ask the lookup runs once. With it, the user may retry until the volume appears or they
  // decline.
  while (!volume && ask) {
    const QString message =
        UnitsTr("Volume %s not found!\nPlease insert medium!").replace(QStringLiteral("%s"), u'"' + parts.label + u'"');
    if (!ask->RetryMsg(message)) break;
    volume = FindVolume(parts.label);
  }
  if (!volume) {
    result.status = vsUnresolved;
    return result;
  }
  result.status = vsResolved;
  // With Data mounted at "/media/usb", ":Data:/x" gives "/media/usb/x", and an empty rest gives
  // the mount point itself.
  result.path = JoinPath(volume->mountPoint, parts.rest);
  result.volumeName = volume->label;
  return result;
}

QString ResolvedVolumePath(const QString& path, UserMessages* ask) {
  const TVolumePath resolved = ResolveVolumePath(path, ask);
  // An unresolved path is returned as given, so callers always receive a path.
  return resolved.status == vsUnresolved ? path : resolved.path;
}

bool IsVolumePathResolvable(const QString& path, UserMessages* ask) {
  return ResolveVolumePath(path, ask).status != vsUnresolved;
}

QString MakeVolumePath(const QString& path, UserMessages* hint, QPoint position) {
  if (IsVolumePath(path)) return path;
  const std::optional<platform::MountedVolume> volume = VolumeHolding(path);
  if (volume && !volume->label.isEmpty()) {
    const QString clean = QDir::cleanPath(path);
    // Under the root mount the whole path is the rest. A path equal to its mount point gets "/" as
    // its rest: "/media/usb" labelled Data gives ":Data:/", and "/media/usb/x" gives ":Data:/x".
    QString rest = volume->mountPoint == QStringLiteral("/") ? clean : clean.mid(volume->mountPoint.size());
    if (rest.isEmpty()) rest = kDelimiter;
    return u':' + volume->label + u':' + rest;
  }
  // Without a label, the hint names the mount point, or the path when no volume holds it, and the
  // result is empty.
  if (hint) {
    TMsgRequest request;
    request.type = mtHint;
    request.text = UnitsTr("No volume name available for ") + (volume ? volume->mountPoint : path);
    request.x = position.x();
    request.y = position.y();
    hint->ShowMessage(request);
  }
  return {};
}

QString VolumeLabelOf(const QString& path) {
  const std::optional<platform::MountedVolume> volume = VolumeHolding(path);
  return volume ? volume->label : QString();
}

QString DriveOf(const QString& path) {
  const std::optional<platform::MountedVolume> volume = VolumeHolding(path);
  return volume ? volume->mountPoint : QString();
}

QString DriveFolderTemplate(const QString& languageCode) {
  return languageCode.startsWith(QStringLiteral("de"), Qt::CaseInsensitive) ? QStringLiteral("Lw?")
                                                                            : QStringLiteral("Drv?");
}

QString DriveFolderName(const QString& nameTemplate, const QString& path) {
  // A drive-letter path such as "c:/x" puts the upper-case letter in place of "?", or appends it
  // when the template has none, so "Drv?" gives "DrvC".
  if (path.size() >= 2 && path[1] == u':' && path[0].isLetter() && path[0].unicode() < 128) {
    const QString letter = path.left(1).toUpper();
    QString name = nameTemplate;
    return name.contains(u'?') ? name.replace(u'?', letter) : name + letter;
  }
  // For an absolute path other than a "//" network path, the template loses "?" and gains the
  // cleaned path: "/media/usb/" with "Drv?" gives "Drv/media/usb", and "/" gives "Drv". Any other
  // path is returned unchanged.
  if (path.startsWith(kDelimiter) && !path.startsWith(QStringLiteral("//"))) {
    QString name = nameTemplate;
    name.remove(u'?');
    const QString below = WithoutTrailingDelimiter(QDir::cleanPath(path));
    return below == QStringLiteral("/") ? name : name + below;
  }
  return path;
}

QString FixedPathPart(const QString& path) {
  if (!path.contains(u'%')) return path;
  QString fixed;
  // Components before the first one containing "%" are kept, each followed by "/".
  // "/data/%date%/x" gives "/data/", and a path whose first component has "%" gives an empty
  // string.
  const QStringList components = path.split(kDelimiter);
  for (const QString& component : components) {
    if (component.contains(u'%')) break;
    fixed += component + kDelimiter;
  }
  return fixed;
}

}  // namespace sl
