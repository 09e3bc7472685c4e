/*
 * Makes the program's texts: title and version with built-in fallbacks, the heading line,
 * durations and grouped counts, and the counted messages. It also parses the command line into
 * switches and one task file, and prepares names from a device for the destination: placeholder
 * expansion, replacing characters a file system rejects, and trimming to a byte limit.
 * EscapeControls is what the log uses to keep every line on one line.
 */
#include "devstow/DevstowTexts.h"

#include "BuildInfo.h"
#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "common/SlUtils.h"
#include "common/Translation.h"
#include "devstow/DevstowConfig.h"
#include "platform/Clock.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace devstow {

QString VersionNumber() {
  const QString version = sl::ProgramInfo().VersionInfo.Version;
  // An empty version in the program information falls back to the build's version text.
  return version.isEmpty() ? QStringLiteral(SL_VERSION_TEXT) : version;
}

QString ProgramTitle() {
  const QString name = sl::ProgramInfo().VersionInfo.InternalName;
  return name.isEmpty() ? kProgramName : name;
}

QString HeadingLine() { return ProgramTitle() + sl::BitnessText() + QStringLiteral(" (") + VersionNumber() + u')'; }

QString DurationText(qint64 seconds) {
  // Example: 3725 seconds gives "01:02:05"; hours do not wrap, so 360000 seconds gives
  // "100:00:00".
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QChar(u'0'))
      .arg((seconds / 60) % 60, 2, 10, QChar(u'0'))
      .arg(seconds % 60, 2, 10, QChar(u'0'));
}

TDevstowCommandLine ParseDevstowCommandLine(const QStringList& arguments, const QString& taskFolder) {
  TDevstowCommandLine result;
  for (const QString& argument : arguments) {
    QString param = argument;
    // Absolute POSIX paths begin with the switch sign too; switch names hold no "/" or ".".
    const bool path = argument.startsWith(u'/') && (argument.indexOf(u'/', 1) > 0 || argument.contains(u'.'));
    // Unknown switches are skipped; anything that is a path or no switch is taken as a task name.
    if (!path && sl::StripOptionPrefix(param)) {
      if (sl::IsOption(param, QStringLiteral("dark")))
        result.Dark = true;
      else if (sl::IsOption(param, QStringLiteral("close")))
        result.Close = true;
      else if (sl::IsOption(param, QStringLiteral("force")))
        result.Force = true;
      continue;
    }
    if (param.isEmpty()) continue;
    QString file = sl::ExpandPath(param);
    // Relative names are looked up in the task folder; a name without extension gets ".dbj", so
    // "phone" becomes "<task folder>/phone.dbj".
    if (QFileInfo(file).isRelative()) file = QDir(taskFolder).filePath(file);
    if (QFileInfo(file).suffix().isEmpty()) file += u'.' + kTaskExtension;
    // Each task argument replaces the one before, so the last one wins.
    result.TaskFile = QDir::cleanPath(file);
  }
  return result;
}

QString ExpandDestination(const QString& destination, const QString& deviceName) {
  QString text = destination;
  // Text without "%" holds no placeholder and is returned unchanged.
  if (!text.contains(u'%')) return text;
  text.replace(QStringLiteral("%device%"), deviceName, Qt::CaseInsensitive);
  // The date entries of the device table; each is expanded alone so that nothing else in
  // the text (such as a user's "%time%") changes.
  const QStringList& table = sl::PlaceHolderTable(sl::ptDevice);
  for (qsizetype i = 1; i < table.size(); ++i) {
    const QString& name = table[i];
    if (!text.contains(name, Qt::CaseInsensitive)) continue;
    text.replace(name, sl::ExpandDateTime(name, 0), Qt::CaseInsensitive);
  }
  return text;
}

QString SafeFileName(const QString& name, bool windowsRules) {
  // Empty, "." and ".." are replaced so that a name can never stand for the current or the parent
  // folder.
  if (name.isEmpty()) return QStringLiteral("_");
  if (name == QLatin1String(".")) return QStringLiteral("_");
  if (name == QLatin1String("..")) return QStringLiteral("__");
  static const QString windowsReserved = QStringLiteral("\\:*?\"<>|");
  QString safe = name;
  for (QChar& c : safe) {
    // "/" and NUL are replaced under any rules; Windows rules also replace control characters and
    // the reserved characters.
    if (c == u'/' || c == QChar(0))
      c = u'_';
    else if (windowsRules && (c.unicode() < 0x20 || windowsReserved.contains(c)))
      c = u'_';
  }
  // Under Windows rules a trailing dot or blank becomes "_".
  if (windowsRules && (safe.endsWith(u'.') || safe.endsWith(u' '))) safe[safe.size() - 1] = u'_';
  return safe;
}

QString FitFileName(const QString& name, const QString& suffix, int maxBytes) {
  // Lengths are measured in UTF-8 bytes. Example: "abcdefgh.jpg" with no suffix and maxBytes 10
  // keeps ".jpg", leaves room 6 and gives "abcdef.jpg".
  if ((name + suffix).toUtf8().size() <= maxBytes) return name + suffix;
  const qsizetype dot = name.lastIndexOf(u'.');
  // Only a short tail after the last dot counts as an extension worth keeping.
  const bool hasExtension = dot > 0 && name.size() - dot <= 16;
  QString stem = hasExtension ? name.left(dot) : name;
  const QString tail = (hasExtension ? name.mid(dot) : QString()) + suffix;
  const qsizetype room = maxBytes - tail.toUtf8().size();
  while (!stem.isEmpty() && stem.toUtf8().size() > room) {
    // Never leave half of a surrogate pair behind.
    stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
  }
  // When the tail alone fills maxBytes, the stem becomes "_" and the result can be longer than
  // maxBytes.
  if (stem.isEmpty()) stem = QStringLiteral("_");
  return stem + tail;
}

QString EscapeControls(const QString& text) {
  // C0 controls, DEL and the C1 range 0x80..0x9F count as controls.
  const auto isControl = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); };
  // Text without controls is returned as it is.
  if (std::none_of(text.begin(), text.end(), isControl)) return text;
  QString escaped;
  escaped.reserve(text.size() + 8);
  for (const QChar c : text) {
    if (!isControl(c))
      escaped += c;
    else if (c == u'\n')
      escaped += QStringLiteral("\\n");
    else if (c == u'\r')
      escaped += QStringLiteral("\\r");
    else if (c == u'\t')
      escaped += QStringLiteral("\\t");
    else
      escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
  }
  return escaped;
}

QString CountText(qint64 count) {
  const QString digits = QString::number(count < 0 ? -count : count);
  // Up to four digits are not grouped: 1234 stays "1234", while 12345 becomes "12,345" with a
  // comma separator.
  if (count <= 9999 && count >= -9999) return QString::number(count);
  QString separator = QLocale().groupSeparator();
  // A locale without a group separator gets a comma.
  if (separator.isEmpty()) separator = QStringLiteral(",");
  QString result;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit whose count of digits remaining, itself included, is a
    // multiple of three.
    if (i > 0 && (digits.size() - i) % 3 == 0) result += separator;
    result += digits[i];
  }
  return count < 0 ? u'-' + result : result;
}

namespace {
QString Fill(const QString& text, qint64 count) {
  QString result = text;
  // The translated text's "%u" becomes the grouped count.
  return result.replace(QStringLiteral("%u"), CountText(count));
}
}  // namespace

QString DeviceCountText(qint64 count) {
  // Zero and one have texts of their own; larger counts go through the "%u" form.
  if (count == 0) return SL_TR("devstow", "No portable device found");
  if (count == 1) return SL_TR("devstow", "1 portable device found");
  return Fill(SL_TR("devstow", "%u portable devices found"), count);
}

QString FileCountText(qint64 count) {
  if (count == 0) return SL_TR("devstow", "No files copied");
  if (count == 1) return SL_TR("devstow", "1 file copied");
  return Fill(SL_TR("devstow", "%u files copied"), count);
}

QString ObjectCountText(qint64 count) { return Fill(SL_TR("devstow", "%u objects found"), count); }

QString FolderCountText(qint64 count) { return Fill(SL_TR("devstow", "%u directories found"), count); }

}  // namespace devstow
