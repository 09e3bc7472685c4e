#pragma once
// The error report of an unattended run, sent through the suite's SMTP mailer.
#include "mail/MailData.h"
#include "mail/mMailer10.h"

#include <QString>
#include <QStringList>

namespace hopstart {

struct TErrorReport {
  sl::TStarterMailData MailData;
  QStringList Lines;  // the run log
  int ErrCount = 0;
  QString UserAgent;  // program and version
  QString LogFolder;  // where the mailer's protocol log "SlSmtp.log" goes
};

// The first body line: the report's title and the error count.
QString ReportHeading(int errCount);

// Puts the report into the mailer: subject (the default when empty), server and login,
// sender (an address alone goes out as "Hopstart"; a name takes ReplyTo as its address),
// the extra headers and the body.
void ComposeErrorMail(sl::TmMailer& mailer, const TErrorReport& report);

// Composes and sends. Returns the mailer's errors (empty when the mail went out).
sl::TSendErrors SendErrorMail(sl::TmMailer& mailer, const TErrorReport& report);

}  // namespace hopstart
