/*
 * Parses arguments into TMailcoveCommandLine. Each prefixed argument is offered first to the
 * backup options and then to the others; each group is an else-if chain, so the first matching
 * name wins. Keyword values become enums through tables that follow the order of their keyword
 * lists. MailcoveSettingsFile works out where the settings file lies. ReadMailcoveSettings and
 * WriteMailcoveSettings move section "Config" between that file and TMailcoveSettings, keeping the
 * defaults in place of out-of-range numbers.
 */
#include "mailcove/MailcoveConfig.h"

#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "common/SlUtils.h"

#include <QDir>
#include <QFileInfo>

#include <climits>

namespace mailcove {
namespace {

const QString kConfig = QStringLiteral("Config");

int IntOption(const QString& value, int defaultValue) {
  const qint64 number = sl::OptionNumber(value, defaultValue);
  // A number outside the int range falls back to the default, so "/wait:99999999999" leaves a
  // delay of 5.
  return number < INT_MIN || number > INT_MAX ? defaultValue : int(number);
}

TDownMode DownMode(const QString& value) {
  // "lockdown" locks and shuts down; here it shuts down.
  static const TDownMode modes[] = {dmShutdown, dmShutdown, dmLogOff, dmRestart, dmPowerOff};
  const int index =
      sl::OptionKeyword(value, {QStringLiteral("shutdown"), QStringLiteral("lockdown"), QStringLiteral("logoff"),
                                QStringLiteral("restart"), QStringLiteral("poweroff")});
  // modes follows the keyword list index for index; an unknown word gives dmNone.
  return index < 0 ? dmNone : modes[index];
}

TSuspendMode SuspendMode(const QString& value) {
  const int index = sl::OptionKeyword(value, {QStringLiteral("standby"), QStringLiteral("hibernate")});
  // Index 0 is standby, 1 hibernate; anything unrecognised gives smNone.
  return index < 0 ? smNone : index == 0 ? smStandby : smHibernate;
}

int PromptMode(const QString& value) {
  static const int modes[] = {stWait, stQuiet, stError, stSilent};
  const int index = sl::OptionKeyword(
      value, {QStringLiteral("wait"), QStringLiteral("quiet"), QStringLiteral("error"), QStringLiteral("silent")});
  // stDelay has no keyword, so it is what any unknown value gives.
  return index < 0 ? stDelay : modes[index];
}

// The options of the backup; true when param was one of them.
bool BackupOption(QString param, TMailcoveCommandLine& line) {
  // param is taken by value because the branches store it after a successful test as the option's
  // value.
  if (sl::IsOption(param, QStringLiteral("force"))) {
    line.Force = true;
  } else if (sl::IsOptionWithValue(param, QStringLiteral("ini"))) {
    line.Ini = param;
  } else if (sl::IsOptionWithValue(param, QStringLiteral("taskdir"))) {
    line.TaskDir = param;
  } else if (sl::IsOptionWithValue(param, QStringLiteral("backupdir"))) {
    line.BuDir = param;
  } else if (sl::IsOptionWithValue(param, QStringLiteral("logmode"))) {
    line.LogMode = IntOption(param, 0);
  } else if (sl::IsOptionWithValue(param, QStringLiteral("logdir"))) {
    line.LogDir = param;
  } else if (sl::IsOption(param, QStringLiteral("dark"))) {
    line.Dark = true;
  } else if (sl::IsOptionWithValue(param, QStringLiteral("exclude"))) {
    line.ExcludedDirs = param;
  } else if (sl::IsOptionWithValue(param, QStringLiteral("end"))) {
    line.LogOffMode = DownMode(param);
  } else if (sl::IsOptionWithValue(param, QStringLiteral("suspend"))) {
    line.SuspendMode = SuspendMode(param);
  } else if (sl::IsOptionWithValue(param, QStringLiteral("wait"))) {
    line.WaitDelay = IntOption(param, 5);
  } else if (sl::IsOptionWithValue(param, QStringLiteral("prompt"))) {
    line.StatusPrompt = PromptMode(param);
  } else {
    // false hands the argument on to OtherOption.
    return false;
  }
  return true;
}

// The options of this platform and of the runs without a window.
void OtherOption(QString param, TMailcoveCommandLine& line) {
  if (sl::IsOptionWithValue(param, QStringLiteral("tbdir"))) {
    line.TbDir = param;
  } else if (sl::IsOption(param, QStringLiteral("restore"))) {
    line.Restore = true;
  } else if (sl::IsOptionWithValue(param, QStringLiteral("from"))) {
    line.From = param;
  } else if (sl::IsOptionWithValue(param, QStringLiteral("to"))) {
    line.To = param;
  } else if (sl::IsOption(param, QStringLiteral("clear"))) {
    line.Clear = true;
  } else if (sl::IsOption(param, QStringLiteral("adjust"))) {
    line.Adjust = true;
  } else if (sl::IsOptionWithValue(param, QStringLiteral("move"))) {
    // The flag is set even for an empty value; the headless run rejects a blank destination.
    line.Move = true;
    line.MoveTo = param;
  }
}

QString ProgramIniName() { return QString::fromLatin1(kProgramName) + QStringLiteral(".ini"); }

}  // namespace

TMailcoveCommandLine ParseMailcoveCommandLine(const QStringList& arguments) {
  TMailcoveCommandLine line;
  bool profileSeen = false;
  for (QString param : arguments) {
    // An argument without an option prefix is plain; only the first becomes Profile, and later
    // ones are dropped.
    if (!sl::StripOptionPrefix(param)) {
      if (!profileSeen) line.Profile = param;
      profileSeen = true;
      continue;
    }
    // Backup options are tried first, so an abbreviation fitting both groups selects the backup
    // option.
    if (!BackupOption(param, line)) OtherOption(param, line);
  }
  return line;
}

QString MailcoveSettingsFile(const QString& iniOption, const QString& settingsFolder, const QString& currentDir) {
  // Examples with settingsFolder "/s" and currentDir "/c": "" gives "/s/mailcove.ini", "/etc/mc"
  // gives "/etc/mc/mailcove.ini", "/etc/mc.conf" stands, "work" gives "/s/work.ini", "cfg/work"
  // gives "/c/cfg/work.ini".
  if (iniOption.trimmed().isEmpty()) return sl::IncludeTrailingDelimiter(settingsFolder) + ProgramIniName();
  const QString value = sl::ExpandPath(iniOption.trimmed());
  // Tested after expansion, so the expanded value of a placeholder decides whether there is an
  // extension.
  const bool noExtension = QFileInfo(value).suffix().isEmpty();
  if (value.startsWith(u'/'))
    return value.endsWith(u'/') || noExtension ? sl::IncludeTrailingDelimiter(value) + ProgramIniName() : value;
  if (!value.contains(u'/'))
    return sl::IncludeTrailingDelimiter(settingsFolder) + value + (noExtension ? QStringLiteral(".ini") : QString());
  const QString withExtension =
      value.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive) ? value : value + QStringLiteral(".ini");
  return QDir::cleanPath(QDir(currentDir).absoluteFilePath(withExtension));
}

TMailcoveSettings ReadMailcoveSettings(const QString& fileName) {
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(fileName);
  TMailcoveSettings settings;
  // Top and Left are taken as read, with no range check.
  settings.Top = ini.ReadInteger(kConfig, QStringLiteral("Top"), settings.Top);
  settings.Left = ini.ReadInteger(kConfig, QStringLiteral("Left"), settings.Left);
  settings.BackupDirectory = ini.ReadString(kConfig, QStringLiteral("BackupDirectory"));
  settings.MailProfile = ini.ReadString(kConfig, QStringLiteral("MailProfile"));
  settings.BackupCalendar = ini.ReadBool(kConfig, QStringLiteral("BackupCalendar"), settings.BackupCalendar);
  const int wait = ini.ReadInteger(kConfig, QStringLiteral("WaitTime"), settings.WaitTime);
  // A stored WaitTime outside 1..99 keeps the default 5.
  if (wait >= 1 && wait <= 99) settings.WaitTime = wait;
  const int status = ini.ReadInteger(kConfig, QStringLiteral("StatusWindow"), settings.StatusWindow);
  // A StatusWindow outside stWait..stSilent keeps stDelay.
  if (status >= stWait && status <= stSilent) settings.StatusWindow = status;
  settings.ExcludedFiles = ini.ReadString(kConfig, QStringLiteral("ExcludedFiles"), settings.ExcludedFiles);
  settings.ExcludedTypes = ini.ReadString(kConfig, QStringLiteral("ExcludedTypes"), settings.ExcludedTypes);
  // Read without a default, so a missing key leaves it empty and the search runs.
  settings.ThunderbirdDir = ini.ReadString(kConfig, QStringLiteral("ThunderbirdDir"));
  return settings;
}

void WriteMailcoveSettings(const QString& fileName, const TMailcoveSettings& settings) {
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(fileName);
  ini.WriteProgramInfo(QStringLiteral("Program"), QString::fromLatin1(kProgramName));
  ini.WriteProgramInfo(QStringLiteral("Version"), sl::ProgramInfo().VersionInfo.Version);
  ini.WriteInteger(kConfig, QStringLiteral("Top"), settings.Top);
  ini.WriteInteger(kConfig, QStringLiteral("Left"), settings.Left);
  ini.WriteString(kConfig, QStringLiteral("BackupDirectory"), settings.BackupDirectory);
  ini.WriteString(kConfig, QStringLiteral("MailProfile"), settings.MailProfile);
  ini.WriteBool(kConfig, QStringLiteral("BackupCalendar"), settings.BackupCalendar);
  ini.WriteInteger(kConfig, QStringLiteral("WaitTime"), settings.WaitTime);
  ini.WriteInteger(kConfig, QStringLiteral("StatusWindow"), settings.StatusWindow);
  ini.WriteString(kConfig, QStringLiteral("ExcludedFiles"), settings.ExcludedFiles);
  ini.WriteString(kConfig, QStringLiteral("ExcludedTypes"), settings.ExcludedTypes);
  // Written only when chosen, so that the search keeps working for everybody else.
  if (!settings.ThunderbirdDir.isEmpty())
    ini.WriteString(kConfig, QStringLiteral("ThunderbirdDir"), settings.ThunderbirdDir);
  else
    ini.DeleteKey(kConfig, QStringLiteral("ThunderbirdDir"));
  ini.UpdateFile();
}

}  // namespace mailcove
