/*
 * Maps TStarterSettings to and from an ini file: the window's place and last folders go in
 * "Config", the error mail in "Mail", and each group in its own numbered section. Reading trusts a
 * count in the file no further than the entries or sections the file holds, and falls back to
 * defaults for missing keys. Writing erases each section before filling it, writes groups at
 * contiguous indexes, then erases group sections beyond them. Passwords go out through
 * EncipherPassword and come back through DecryptString.
 */
#include "hopstart/StarterSettings.h"

#include "common/Crypt.h"
#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace hopstart {
namespace {

const QString kSectConfig = QStringLiteral("Config");
const QString kSectMail = QStringLiteral("Mail");
const QString kSectGlobal = QStringLiteral("Global");

const QString kKeyTop = QStringLiteral("Top");
const QString kKeyLeft = QStringLiteral("Left");
const QString kKeyHeight = QStringLiteral("Height");
const QString kKeyWidth = QStringLiteral("Width");
const QString kKeyLastTask = QStringLiteral("LastTask");
const QString kKeyLastDir = QStringLiteral("LastDir");
const QString kKeyTaskCount = QStringLiteral("TaskCount");

const QString kKeySmtp = QStringLiteral("SMTP");
const QString kKeyPort = QStringLiteral("Port");
const QString kKeyUsername = QStringLiteral("Username");
const QString kKeyPassword = QStringLiteral("Password");
const QString kKeySender = QStringLiteral("Sender");
const QString kKeyReplyTo = QStringLiteral("ReplyTo");
const QString kKeyRecipients = QStringLiteral("Recipients");
const QString kKeySubject = QStringLiteral("Subject");
const QString kKeyUseTls = QStringLiteral("UseTLS");
const QString kKeyEnabled = QStringLiteral("Enabled");

const QString kKeyDescription = QStringLiteral("Description");
const QString kKeyLogDirectory = QStringLiteral("LogDirectory");
const QString kKeyPasswordPrompt = QStringLiteral("PasswordPrompt");
const QString kKeyNoSplash = QStringLiteral("NoSplash");
const QString kKeyPlaySound = QStringLiteral("PlaySound");
const QString kKeyParallel = QStringLiteral("Parallel");
const QString kKeyRunAs = QStringLiteral("RunAs");
const QString kKeyStartDelay = QStringLiteral("StartDelay");
const QString kKeyWaitTime = QStringLiteral("WaitTime");
const QString kKeyStatusWindow = QStringLiteral("StatusWindow");
const QString kKeyCount = QStringLiteral("Count");

// Prefixed to a task-file entry whose task is kept but skipped; ReadGroup strips it again.
constexpr char16_t kUncheckedMark = u'#';

// Zero-padded to at least two digits: 3 gives "Task03", and 123 gives "Task123".
QString Indexed(const QString& prefix, int index) {
  return prefix + QStringLiteral("%1").arg(index, 2, 10, QChar(u'0'));
}

// Each field falls back to what mail already holds, so callers fill it with defaults first; the
// password is read without such a fallback.
void ReadMail(const sl::TUnicodeIniFile& ini, sl::TStarterMailData& mail) {
  mail.SMTP = ini.ReadString(kSectMail, kKeySmtp, mail.SMTP);
  mail.Port = ini.ReadInteger(kSectMail, kKeyPort, mail.Port);
  mail.Username = ini.ReadString(kSectMail, kKeyUsername, mail.Username);
  mail.Password = sl::DecryptString(ini.ReadString(kSectMail, kKeyPassword));
  mail.Sender = ini.ReadString(kSectMail, kKeySender, mail.Sender);
  mail.ReplyTo = ini.ReadString(kSectMail, kKeyReplyTo, mail.ReplyTo);
  mail.Recipients = ini.ReadString(kSectMail, kKeyRecipients, mail.Recipients);
  mail.Subject = ini.ReadString(kSectMail, kKeySubject, mail.Subject);
  // Out-of-range values are pinned to the ends: 7 becomes 3, and -1 becomes 0.
  mail.SecureMode = static_cast<sl::TSecTransfer>(std::clamp(ini.ReadInteger(kSectMail, kKeyUseTls, 0), 0, 3));
  // Without a server or a recipient no mail can go out.
  mail.Enabled = ini.ReadBool(kSectMail, kKeyEnabled, false) && !mail.SMTP.trimmed().isEmpty() &&
                 !mail.Recipients.trimmed().isEmpty();
}

void WriteMail(sl::TUnicodeIniFile& ini, const sl::TStarterMailData& mail) {
  // Erasing first drops any keys an older file holds that are no longer written.
  ini.EraseSection(kSectMail);
  ini.WriteString(kSectMail, kKeySmtp, mail.SMTP);
  ini.WriteInteger(kSectMail, kKeyPort, mail.Port);
  ini.WriteString(kSectMail, kKeyUsername, mail.Username);
  ini.WriteString(kSectMail, kKeyPassword, EncipherPassword(mail.Password));
  ini.WriteString(kSectMail, kKeySender, mail.Sender);
  ini.WriteString(kSectMail, kKeyReplyTo, mail.ReplyTo);
  ini.WriteString(kSectMail, kKeyRecipients, mail.Recipients);
  ini.WriteString(kSectMail, kKeySubject, mail.Subject);
  ini.WriteInteger(kSectMail, kKeyUseTls, mail.SecureMode);
  // Enabled is stored as held; ReadMail checks the server and recipients again when loading.
  ini.WriteBool(kSectMail, kKeyEnabled, mail.Enabled);
}

TTaskProperties ReadGroup(const sl::TUnicodeIniFile& ini, const QString& section, int index) {
  // A missing Description makes the section name, such as "Task03", the group name. The other
  // defaults match TTaskProperties::Reset, apart from PlaySound.
  TTaskProperties group(ini.ReadString(section, kKeyDescription, section));
  group.Index = index;
  group.AltLogDir = ini.ReadString(section, kKeyLogDirectory);
  group.User = ini.ReadString(section, kKeyUsername);
  group.Pwd = sl::DecryptString(ini.ReadString(section, kKeyPassword));
  group.PwdPrompt = ini.ReadBool(section, kKeyPasswordPrompt, true);
  group.NoSplash = ini.ReadBool(section, kKeyNoSplash, false);
  // Files written before the key existed played the sound.
  group.PlaySound = ini.ReadBool(section, kKeyPlaySound, true);
  group.ParProc = ini.ReadBool(section, kKeyParallel, false);
  group.RunAs = ini.ReadBool(section, kKeyRunAs, false);
  group.StartDelay = ini.ReadInteger(section, kKeyStartDelay, 0);
  group.Delay = ini.ReadInteger(section, kKeyWaitTime, 5);
  // Pinned to the range of TStatusMode, 0 to 4.
  group.Status = std::clamp(ini.ReadInteger(section, kKeyStatusWindow, swAutoClose), 0, 4);
  // Counts come from the file: never more than the entries it holds.
  const qsizetype count = std::min<qsizetype>(ini.ReadInteger(section, kKeyCount, 0), ini.ReadSection(section).size());
  for (int i = 0; i < count; ++i) {
    QString file = ini.ReadString(section, TaskFileKey(i));
    if (file.isEmpty()) continue;
    // Example: "#/backup/a.tsk" gives an unchecked entry for "/backup/a.tsk"; a lone "#" becomes
    // empty and is dropped by the file test.
    const bool checked = !file.startsWith(kUncheckedMark);
    if (!checked) file.remove(0, 1);
    // Entries are appended in key order, so dropped ones close the gap and the indexes shift on
    // the next write.
    if (QFileInfo(file).isFile()) group.AddTask(file, checked);
  }
  return group;
}

void WriteGroup(sl::TUnicodeIniFile& ini, const QString& section, const TTaskProperties& group) {
  ini.EraseSection(section);
  // An empty name is written as the section name, so it reads back as that name.
  ini.WriteString(section, kKeyDescription, group.Desc.isEmpty() ? section : group.Desc);
  ini.WriteString(section, kKeyLogDirectory, group.AltLogDir);
  ini.WriteString(section, kKeyUsername, group.User);
  ini.WriteString(section, kKeyPassword, EncipherPassword(group.Pwd));
  ini.WriteBool(section, kKeyPasswordPrompt, group.PwdPrompt);
  ini.WriteBool(section, kKeyNoSplash, group.NoSplash);
  ini.WriteBool(section, kKeyPlaySound, group.PlaySound);
  ini.WriteBool(section, kKeyParallel, group.ParProc);
  ini.WriteBool(section, kKeyRunAs, group.RunAs);
  ini.WriteInteger(section, kKeyStartDelay, group.StartDelay);
  ini.WriteInteger(section, kKeyWaitTime, group.Delay);
  ini.WriteInteger(section, kKeyStatusWindow, group.Status);
  ini.WriteInteger(section, kKeyCount, group.TaskCount());
  // Entries are renumbered from 0 and get the "#" mark when IsChecked is zero.
  for (int i = 0; i < group.TaskCount(); ++i) {
    const QString mark = group.IsChecked(i) ? QString() : QString(kUncheckedMark);
    ini.WriteString(section, TaskFileKey(i), mark + group.TaskFile(i));
  }
}

// Group sections at or beyond count: left over from groups deleted since the last save.
void EraseStaleGroups(sl::TUnicodeIniFile& ini, int count) {
  // A section counts only in the form GroupSection writes. "Task003" parses to 3 but differs from
  // "Task03", so it is erased even when 3 is below count; "task03" matches without regard to case
  // and stays.
  static const QRegularExpression groupSection(QStringLiteral("^Task(\\d{2,})$"),
                                               QRegularExpression::CaseInsensitiveOption);
  for (const QString& section : ini.ReadSections()) {
    const QRegularExpressionMatch match = groupSection.match(section);
    bool ok = false;
    // Sections that don't match the pattern, such as "Config" and "Mail", leave ok false and are
    // never erased.
    const int index = match.hasMatch() ? match.captured(1).toInt(&ok) : -1;
    if (ok && (index >= count || GroupSection(index).compare(section, Qt::CaseInsensitive) != 0))
      ini.EraseSection(section);
  }
}

QString VersionNumber() { return sl::ProgramInfo().VersionInfo.Version; }

}  // namespace

// A linear search in which the first case-insensitive match wins: "daily" finds "Daily".
int TStarterSettings::IndexOf(const QString& name) const {
  for (int i = 0; i < Groups.size(); ++i)
    if (Groups[i].Desc.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// Does not look for an existing name. The constructor's Reset gives the new group its defaults,
// and Index is the old list size.
int TStarterSettings::AddGroup(const QString& name) {
  TTaskProperties group(name);
  group.Index = static_cast<int>(Groups.size());
  Groups.append(group);
  return group.Index;
}

QString GroupSection(int index) { return Indexed(QStringLiteral("Task"), index); }
QString TaskFileKey(int index) { return Indexed(QStringLiteral("TaskFile"), index); }

sl::TStarterMailData DefaultMailData() {
  sl::TStarterMailData mail;
  mail.Sender = QStringLiteral("Hopstart");
  mail.Subject = SL_TR("hopstart", "Hopstart error report");
  return mail;
}

QString EncipherPassword(const QString& password) {
  // The length is the larger of DefaultCipherLength and the password's size plus one, so a
  // password of that size or longer still fits whole.
  return sl::EncryptString(password, std::max(sl::DefaultCipherLength, static_cast<int>(password.size()) + 1));
}

void ReadStarterSettings(const sl::TUnicodeIniFile& ini, TStarterSettings& settings) {
  // Top and Left are set only when their key exists; otherwise they keep what settings held.
  // Height and Width are not read.
  if (ini.ValueExists(kSectConfig, kKeyTop)) settings.Top = ini.ReadInteger(kSectConfig, kKeyTop, 0);
  if (ini.ValueExists(kSectConfig, kKeyLeft)) settings.Left = ini.ReadInteger(kSectConfig, kKeyLeft, 0);
  settings.LastTask = ini.ReadString(kSectConfig, kKeyLastTask);
  const qsizetype slash = settings.LastTask.lastIndexOf(u'/');
  // Without a LastDir key, the folder of LastTask is used with its slash: "/a/b/x.tsk" gives
  // "/a/b/". With no slash, lastIndexOf gives -1 and the default is empty.
  settings.LastDir = ini.ReadString(kSectConfig, kKeyLastDir, settings.LastTask.left(slash + 1));
  // Mail starts from the defaults so that values from an earlier read do not carry over.
  settings.MailData = DefaultMailData();
  ReadMail(ini, settings.MailData);
  settings.Groups.clear();
  const qsizetype count =
      std::min<qsizetype>(ini.ReadInteger(kSectConfig, kKeyTaskCount, 0), ini.ReadSections().size());
  for (int i = 0; i < count; ++i) settings.Groups.append(ReadGroup(ini, GroupSection(i), i));
}

void WriteStarterSettings(sl::TUnicodeIniFile& ini, const TStarterSettings& settings, const QString& programName) {
  ini.EraseSection(kSectGlobal);
  ini.WriteProgramInfo(QStringLiteral("Program"), programName);
  ini.WriteProgramInfo(QStringLiteral("Version"), VersionNumber());
  // Top and Left are written only when set, so an unset place stays absent from the file.
  if (settings.Top) ini.WriteInteger(kSectConfig, kKeyTop, *settings.Top);
  if (settings.Left) ini.WriteInteger(kSectConfig, kKeyLeft, *settings.Left);
  ini.WriteInteger(kSectConfig, kKeyHeight, settings.Height);
  ini.WriteInteger(kSectConfig, kKeyWidth, settings.Width);
  ini.WriteString(kSectConfig, kKeyLastTask, settings.LastTask);
  ini.WriteString(kSectConfig, kKeyLastDir, settings.LastDir);
  WriteMail(ini, settings.MailData);
  const int count = static_cast<int>(settings.Groups.size());
  ini.WriteInteger(kSectConfig, kKeyTaskCount, count);
  for (int i = 0; i < count; ++i) WriteGroup(ini, GroupSection(i), settings.Groups[i]);
  // Runs after the groups are written, with their count, so only sections beyond the current list
  // or in another form are removed.
  EraseStaleGroups(ini, count);
}

TStarterSettings LoadStarterSettings(const QString& fileName) {
  TStarterSettings settings;
  // Reading starts from a fresh TStarterSettings, so Top and Left stay empty when the file lacks
  // them.
  ReadStarterSettings(sl::TUnicodeIniFile::CreateForRead(fileName), settings);
  return settings;
}

void SaveStarterSettings(const QString& fileName, const TStarterSettings& settings, const QString& programName) {
  // The folder is created first so that a settings directory that does not exist yet can take the
  // file; UpdateFile at the end writes the result.
  QDir().mkpath(QFileInfo(fileName).absolutePath());
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(fileName);
  ini.SetPrivate(true);
  WriteStarterSettings(ini, settings, programName);
  ini.UpdateFile();
}

}  // namespace hopstart
