/*
 * Reads and writes the four mail histories in the settings file, one section per list. An empty
 * file name makes every function here do nothing, so the histories then live only in memory.
 * SaveMailHistories wraps the writer and turns an ESlError into an error message.
 */
#include "mail/ui/MailHistories.h"

#include "common/Histories.h"
#include "common/Errors.h"
#include "common/IniFileUtils.h"
#include "common/ui/GuiUserMessages.h"

namespace sl {
namespace {

const QString kSectServers = QStringLiteral("SmtpServer");
const QString kSectUsers = QStringLiteral("MailUser");
const QString kSectSubjects = QStringLiteral("Subjects");
const QString kSectAddresses = QStringLiteral("MailTo");
// Only the address section uses these keys; the other sections use the history functions'
// defaults.
const THistoryKeys kAddressKeys{QStringLiteral("Address"), false};

}  // namespace

TMailHistories ReadMailHistories(const QString& iniName) {
  TMailHistories histories;
  // No file: all four lists stay empty.
  if (iniName.isEmpty()) return histories;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
  ReadHistory(ini, kSectServers, histories.Servers, kMaxMailHistory);
  ReadHistory(ini, kSectUsers, histories.Users, kMaxMailHistory);
  ReadHistory(ini, kSectSubjects, histories.Subjects, kMaxMailHistory);
  ReadHistory(ini, kSectAddresses, histories.Addresses, kMaxMailAddresses, kAddressKeys);
  return histories;
}

void WriteMailHistories(const QString& iniName, const TMailHistories& histories, bool withSubjects) {
  if (iniName.isEmpty()) return;
  // Every section is written into one file object and committed together by UpdateFile at the end.
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(iniName);
  WriteHistory(ini, kSectServers, histories.Servers, kMaxMailHistory, true);
  WriteHistory(ini, kSectUsers, histories.Users, kMaxMailHistory, true);
  if (withSubjects) WriteHistory(ini, kSectSubjects, histories.Subjects, kMaxMailHistory, true);
  WriteHistory(ini, kSectAddresses, histories.Addresses, kMaxMailAddresses, true, kAddressKeys);
  ini.UpdateFile();
}

void SaveMailHistories(const QString& iniName, const TMailHistories& histories, bool withSubjects) {
  if (iniName.isEmpty()) return;
  try {
    WriteMailHistories(iniName, histories, withSubjects);
  } catch (const ESlError& error) {
    WindowMessages().ErrorMsg(error.Message());
  }
}

}  // namespace sl
