#pragma once
// What the mail dialogs decide without a window: the order in which their fields are
// checked, the port of a secure mode, and the test mail with its outcome.
#include "mail/MailData.h"

#include <QString>
#include <QStringList>

namespace sl {

class TmMailer;

inline constexpr int kMaxMailAttachments = 10;

// The field a check failed on, in the order they are checked.
enum TMailField { mfNone, mfServer, mfUser, mfRecipients, mfReply };

struct TMailFields {
  QString Server;
  QString User;
  int Recipients = 0;
  QString Sender;
  QString ReplyTo;
};

// Server, user name, a recipient, and an "@" in the sender or the reply address.
TMailField CheckMailFields(const TMailFields& fields);
// Hopstart's dialog asks only for a server and a recipient.
TMailField CheckStarterMailFields(const TMailFields& fields);

// The port that goes with a newly chosen secure mode.
int PortForSecureMode(TSecTransfer mode);

struct TTestMailSettings {
  QString Server;
  int Port = 25;
  QString User;
  QString Password;
  TSecTransfer SecureMode = stNone;
  QString Sender;
  QString ReplyTo;
  QStringList Recipients;  // every address of the list, whatever its state
};

// The protocol log of a test mail: "SlSmtp.log" in the engine's log folder.
QString TestMailLogFile();

// Sets the mailer up for the test mail. A sender without "@" is the display name, with the
// reply address as the address. Headers without a value are left out.
void PrepareTestMail(TmMailer& mailer, const TTestMailSettings& settings, const QString& logFile);

struct TTestMailOutcome {
  bool Delivered = false;
  QString Text;
};
// The result text of a send: the errors of the mailer, or the recipients it went to.
TTestMailOutcome TestMailOutcome(bool sent, const TmMailer& mailer);

}  // namespace sl
