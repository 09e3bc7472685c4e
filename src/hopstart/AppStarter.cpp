/*
 * Loads, saves and checks the application starter's settings and turns its text into the command
 * to start. LoadFromIni has to come first, because it remembers the file and section that
 * SaveToIni writes to; without it, saving does nothing. The window position keys are optional: a
 * missing key stays std::nullopt and is not written back, so an absent position stays absent after
 * a save. Complete prompts for a password only when NeedsPassword finds none known or an account
 * other than the group's user.
 */
#include "hopstart/AppStarter.h"

#include "common/CommandLine.h"
#include "common/Histories.h"
#include "common/IniFileUtils.h"
#include "common/Translation.h"
#include "common/UserMessages.h"

#include <QFileInfo>

namespace hopstart {
namespace {

const QString kKeyFileManager = QStringLiteral("FileManager");
const QString kKeyApplication = QStringLiteral("Application");
const sl::THistoryKeys kHistoryKeys{QStringLiteral("App"), false};

QString Tr(const char* text) { return SL_TR("hopstart", text); }

// Tells a missing key apart from a stored 0, which ReadInteger with default 0 alone could not.
std::optional<int> ReadOptional(const sl::TUnicodeIniFile& ini, const QString& section, const QString& key) {
  if (!ini.ValueExists(section, key)) return std::nullopt;
  return ini.ReadInteger(section, key, 0);
}

void WriteOptional(sl::TUnicodeIniFile& ini, const QString& section, const QString& key,
                   const std::optional<int>& value) {
  // An empty optional writes nothing, and because the section was erased first, the key is then
  // absent from the file.
  if (value) ini.WriteInteger(section, key, *value);
}

}  // namespace

void TAppStarter::LoadFromIni(const QString& iniName, const QString& section) {
  m_iniName = iniName;
  m_section = section;
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(iniName);
  Top = ReadOptional(ini, section, QStringLiteral("Top"));
  Left = ReadOptional(ini, section, QStringLiteral("Left"));
  Height = ReadOptional(ini, section, QStringLiteral("Height"));
  Width = ReadOptional(ini, section, QStringLiteral("Width"));
  FileManager = ini.ReadString(section, kKeyFileManager);
  Application = ini.ReadString(section, kKeyApplication);
  sl::ReadHistory(ini, section, History, kMaxHistory, kHistoryKeys);
}

void TAppStarter::SaveToIni() const {
  if (m_iniName.isEmpty() || m_section.isEmpty()) return;
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(m_iniName);
  // The file also holds enciphered passwords of the groups.
  ini.SetPrivate(true);
  ini.EraseSection(m_section);  // no history entry of a longer list stays behind
  WriteOptional(ini, m_section, QStringLiteral("Top"), Top);
  WriteOptional(ini, m_section, QStringLiteral("Left"), Left);
  WriteOptional(ini, m_section, QStringLiteral("Height"), Height);
  WriteOptional(ini, m_section, QStringLiteral("Width"), Width);
  ini.WriteString(m_section, kKeyFileManager, FileManager);
  ini.WriteString(m_section, kKeyApplication, Application);
  sl::WriteHistory(ini, m_section, History, kMaxHistory, false, kHistoryKeys);
  ini.UpdateFile();
}

QString TAppStarter::CheckOk() const {
  if (Mode == amFileManager) {
    // In file manager mode the whole text must name an existing file, and nothing is split off as
    // arguments.
    return QFileInfo(FileManager).isFile() ? QString() : Tr("Please specify a file manager!");
  }
  // Only the first token of the trimmed text is checked: for a text such as tool -v, only tool
  // must be an existing file. A blank text gives an empty program and the message.
  const QString program = sl::SplitCommandLine(Application.trimmed()).value(0);
  return !program.isEmpty() && QFileInfo(program).isFile() ? QString() : Tr("Please specify an application!");
}

QStringList TAppStarter::Command() const {
  // A path with blanks is one program, never a program and its arguments.
  if (Mode == amFileManager) return {FileManager};
  return sl::SplitCommandLine(Application.trimmed());
}

void TAppStarter::ChooseApplication(const QString& path) {
  // The path is quoted when it has blanks, so that CheckOk and Command later split it off as one
  // token.
  Application = sl::QuoteIfBlank(path);
  sl::AddToHistory(History, Application, kMaxHistory);
}

void TAppStarter::RememberApplication() {
  const QString text = Application.trimmed();
  // Text that is only whitespace adds nothing, and the trimmed text, not the original, enters the
  // history.
  if (!text.isEmpty()) sl::AddToHistory(History, text, kMaxHistory);
}

QString TAppStarter::BrowseFolder(const QString& text, bool commandLine, const QString& progPath) {
  // With commandLine the first token is the program; otherwise the whole trimmed text is taken as
  // a path.
  const QString program = commandLine ? sl::SplitCommandLine(text.trimmed()).value(0) : text.trimmed();
  if (!program.isEmpty()) {
    const QString folder = QFileInfo(program).absolutePath();
    // A relative name or a folder that does not exist falls back to progPath, and so does an empty
    // text.
    if (QFileInfo(program).isAbsolute() && QFileInfo(folder).isDir()) return folder;
  }
  return progPath;
}

bool TAppStarter::NeedsPassword(const QString& password, const QString& groupUser, const QString& account) {
  // The account is compared without case: "Admin" against group user "admin", with a password
  // known, needs no prompt.
  return password.isEmpty() || account.compare(groupUser, Qt::CaseInsensitive) != 0;
}

bool TAppStarter::Complete(const QString& account, const QString& groupUser, QString& user, QString& password,
                           sl::UserMessages& messages) {
  if (NeedsPassword(password, groupUser, account)) {
    std::optional<QString> entered = messages.PasswordPrompt(Tr("Password for user: ") + account, QString());
    // A cancelled prompt returns false and leaves user and password as they were.
    if (!entered) return false;
    password = *entered;
  }
  // user is set only on success, after any prompt.
  user = account;
  return true;
}

}  // namespace hopstart
