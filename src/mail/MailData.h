#pragma once
// Mail settings shared by the task files, the mail dialogs and the mailer: plain records
// with their defaults. How they are stored is the business of the files that hold them.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace sl {

// How the connection to the SMTP server is secured; the values are stored in settings.
enum TSecTransfer : std::uint8_t {
  stNone = 0,      // plain connection
  stExplicit = 1,  // STARTTLS when the server offers it
  stRequired = 2,  // STARTTLS, fail when the server does not offer it
  stImplicit = 3,  // TLS from the first byte
};

// When a backup task sends its report ("SendMail" of a task file).
enum TMailMode : std::uint8_t {
  mmNone = 0,    // "Never"
  mmAlways = 1,  // "As specified in list of recipients"
  mmError = 2,   // "Only on errors"
};

// How the attached log is packed.
enum TZipMode : std::uint8_t {
  zmNo = 0,       // not packed
  zmYes = 1,      // plain zip
  zmEncrypt = 2,  // encrypted zip with CryptKey
};

// When the log is attached (TMailData::LogMode).
inline constexpr std::uint8_t kAttachLogNever = 0;
inline constexpr std::uint8_t kAttachLogAlways = 1;
inline constexpr std::uint8_t kAttachLogOnError = 2;

// Mail report settings of a backup task.
struct TMailData {
  QString SMTP;
  QString Username;
  QString Password;  // plain here; enciphered in files
  QString Sender;
  QString ReplyTo;
  QString Recipients;   // comma-separated, each with its state prefix (see TRecipientState)
  QString Subject;      // may hold placeholders
  QString Attachments;  // comma-separated file paths
  QString CryptKey;     // password of the encrypted zip
  int Port = 25;
  TSecTransfer SecureMode = stNone;
  std::uint8_t LogMode = kAttachLogNever;
  TZipMode ZipMode = zmNo;

  bool operator==(const TMailData&) const = default;
};

// What a recipient receives. In a recipient list the state is a prefix of the address:
// none for every mail, "#" for error mails only, "*" for no mail. The check list of the
// mail dialog shows them as checked, greyed and unchecked.
enum TRecipientState : std::uint8_t {
  rsAlways = 0,
  rsOnError = 1,
  rsNever = 2,
};

struct TRecipient {
  QString Address;
  TRecipientState State = rsAlways;

  bool operator==(const TRecipient&) const = default;
};

// "#a" gives {a, rsOnError}; blanks around the address are dropped.
TRecipient ParseRecipient(const QString& item);
QString RecipientText(const TRecipient& recipient);
// The items of a comma-separated list; empty items are skipped.
QList<TRecipient> ParseRecipients(const QString& list);
QString RecipientsText(const QList<TRecipient>& recipients);

// Hopstart's error mail. Its recipients are a plain comma-separated list without states.
struct TStarterMailData {
  QString SMTP;
  int Port = 25;
  TSecTransfer SecureMode = stNone;
  QString Sender;
  QString ReplyTo;
  QString Recipients;
  QString Username;
  QString Password;  // plain here; enciphered in files
  QString Subject;
  bool WriteLog = false;  // protocol log of the mailer
  bool Enabled = false;   // send the error mail

  bool operator==(const TStarterMailData&) const = default;
};

}  // namespace sl
