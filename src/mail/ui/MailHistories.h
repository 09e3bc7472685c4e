#pragma once
// The input histories of the mail dialogs, kept in the engine's settings file: server
// names, user names, subjects and the address list that offers senders and recipients.
#include <QString>
#include <QStringList>

namespace sl {

inline constexpr int kMaxMailAddresses = 50;
inline constexpr int kMaxMailHistory = 15;

struct TMailHistories {
  QStringList Servers;    // section "SmtpServer", "History0" ...
  QStringList Users;      // "MailUser"
  QStringList Subjects;   // "Subjects"
  QStringList Addresses;  // "MailTo", "Address0" ... "Address49"
};

// The histories of iniName; empty lists when it or a section is missing.
TMailHistories ReadMailHistories(const QString& iniName);
// Writes the histories back, keeping everything else in the file; the subjects only when
// withSubjects is set. Throws EWriteError.
void WriteMailHistories(const QString& iniName, const TMailHistories& histories, bool withSubjects);
// What a dialog does on closing: writes them when it has a file and reports a failed write
// in a message window instead of throwing.
void SaveMailHistories(const QString& iniName, const TMailHistories& histories, bool withSubjects);

}  // namespace sl
