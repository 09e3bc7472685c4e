/*
 * Parses command-line options, expands %NAME% environment references, finds and opens the HTML
 * help, and makes the dark-style decision. Option handling is split into steps that a caller
 * chains. StripOptionPrefix removes the leading "/" or "-". IsOption or IsOptionWithValue then
 * tests the name, and OptionKeyword or OptionNumber reads the value. ShowHelp relies on HelpFolder
 * to find the pages. The one-argument DarkStyleWanted gathers the configuration, desktop and
 * registry facts and hands them to the four-argument form, which holds the rules.
 */
#include "common/SlUtils.h"

#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "platform/Desktop.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QUrl>

namespace sl {

bool StripOptionPrefix(QString& param) {
  if (param.isEmpty() || (param[0] != u'/' && param[0] != u'-')) return false;
  param.remove(0, 1);
  return true;
}

bool IsOption(const QString& param, const QString& name) { return name.startsWith(param, Qt::CaseInsensitive); }

bool IsOptionWithValue(QString& param, const QString& name) {
  const qsizetype colon = param.indexOf(u':');
  // Only the first ":" splits, so "path:C:/x" tested against "path" leaves "C:/x". The name part
  // may be abbreviated like any option, so "e:logoff" passes for "end".
  if (colon < 0 || !IsOption(param.left(colon), name)) return false;
  param = param.mid(colon + 1);
  return true;
}

int OptionKeyword(const QString& value, const QStringList& keywords) {
  if (value.isEmpty()) return -1;
  for (int i = 0; i < keywords.size(); ++i)
    if (IsOption(value, keywords[i])) return i;
  return -1;
}

qint64 OptionNumber(const QString& value, qint64 defaultValue) {
  // section(' ', 0, 0) keeps the text before the first blank. So "15 min" gives 15, while " 15"
  // with a leading blank gives an empty number and therefore defaultValue.
  const QString number = value.section(u' ', 0, 0);
  bool ok = false;
  const qint64 result = number.toLongLong(&ok);
  return ok ? result : defaultValue;
}

QString ExpandEnvironment(const QString& text) {
  if (!text.contains(u'%')) return text;
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // An exact match is tried first; otherwise the first key that is equal ignoring case wins.
  auto lookUp = [&](const QString& name) {
    if (environment.contains(name)) return environment.value(name);
    for (const QString& key : environment.keys())
      if (key.compare(name, Qt::CaseInsensitive) == 0) return environment.value(key);
    return QString();
  };
  QString result;
  qsizetype i = 0;
  while (i < text.size()) {
    const qsizetype open = text.indexOf(u'%', i);
    const qsizetype close = open < 0 ? -1 : text.indexOf(u'%', open + 1);
    // When no pair is left, the rest of the text, including an unpaired "%", is copied as it is,
    // so "a%b" stays "a%b".
    if (close < 0) {
      result += text.mid(i);
      break;
    }
    result += text.mid(i, open - i);
    if (close == open + 1) {
      // Scanning resumes after this pair, so in "100%% %X%" the second sign is not paired with the
      // one before X.
      result += QStringLiteral("%%");  // no name between the signs
    } else {
      result += lookUp(text.mid(open + 1, close - open - 1));
    }
    // Scanning continues in text, not in result, so a variable value that holds "%" is never
    // expanded again.
    i = close + 1;
  }
  return result;
}

QString HelpFolder() {
  // Turns the translated help name "x.chm" into the folder name "x", matching the extension
  // case-insensitively.
  auto folderName = [](QString name) {
    if (name.endsWith(QStringLiteral(".chm"), Qt::CaseInsensitive)) name.chop(4);
    return name;
  };
  const QString prgPath = PrgPath();
  const QStringList bases = {prgPath, prgPath + QStringLiteral("../share/stowline6/")};
  const QStringList names = {folderName(UnitsTr("sle-help.chm")), QStringLiteral("sle-help")};
  // The program folder is tried before the share folder, and at each base the translated name is
  // tried before "sle-help". The first existing folder wins and is returned absolute with a
  // trailing "/".
  for (const QString& base : bases)
    for (const QString& name : names)
      if (!base.isEmpty() && !name.isEmpty() && QFileInfo(base + name).isDir())
        return QFileInfo(base + name).absoluteFilePath() + u'/';
  return QString();
}

void ShowHelp(const QString& topic, UserMessages& messages) {
  const QString folder = HelpFolder();
  bool opened = false;
  if (!folder.isEmpty()) {
    // Only the first "#" splits: "a.html#b" opens a.html with fragment b, and "#b" alone opens
    // index.html at b.
    const qsizetype hash = topic.indexOf(u'#');
    const QString page = hash < 0 ? topic : topic.left(hash);
    QUrl url = QUrl::fromLocalFile(folder + (page.isEmpty() ? QStringLiteral("index.html") : page));
    if (hash >= 0) url.setFragment(topic.mid(hash + 1));
    // The page must exist as a file. A missing page and a failed browser launch both end in the
    // error message below.
    opened = QFileInfo(url.toLocalFile()).isFile() && platform::desktop().OpenUrl(url);
  }
  if (!opened) messages.ErrorMsg(UnitsTr("Help is not available on this system!"));
}

bool IsProgramOnUsb() { return !PrgPath().isEmpty() && platform::systemInfo().IsOnUsbStorage(PrgPath()); }

bool DarkStyleWanted(bool darkOption, bool followDesktop, std::optional<bool> desktopPrefersDark,
                     const std::optional<QString>& appsUseLightTheme) {
  if (darkOption) return true;
  if (!followDesktop) return false;
  if (desktopPrefersDark) return *desktopPrefersDark;
  if (!appsUseLightTheme) return false;
  bool ok = false;
  // The value is trimmed and must parse as an integer: " 0" means dark, while "1" or non-numeric
  // text means light.
  const qint64 value = appsUseLightTheme->trimmed().toLongLong(&ok);
  return ok && value == 0;
}

bool DarkStyleWanted(bool darkOption) {
  if (darkOption) return true;
  // DarkMode defaults to false, so without that key only the dark option can choose the dark
  // style, and the desktop and registry are then not queried.
  const bool follow =
      ReadIniBool(ProgramInfo().ConfigFile, QStringLiteral("Config"), QStringLiteral("DarkMode"), false);
  if (!follow) return false;
  return DarkStyleWanted(false, true, platform::systemInfo().DesktopPrefersDark(),
                         platform::registry().ReadString(
                             platform::RegistryHive::CurrentUser,
                             QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
                             QStringLiteral("AppsUseLightTheme")));
}

}  // namespace sl
