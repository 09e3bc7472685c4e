/*
 * Fills the suite's SMTP mailer from the starter's mail settings and a run log, then sends it.
 * ComposeErrorMail clears the extra headers and the body before adding to them, so one mailer can
 * carry several reports in turn. SendErrorMail turns the mailer's protocol log off again after
 * sending.
 */
#include "hopstart/ErrorMail.h"

#include "common/Translation.h"
#include "mail/MimeMessage.h"

namespace hopstart {
namespace {

const QString kDisplayName = QStringLiteral("Hopstart");

QString Tr(const char* text) { return SL_TR("hopstart", text); }

}  // namespace

QString ReportHeading(int errCount) {
  // The translated plural has "%u" replaced literally, so 3 gives "3 errors"; 0 takes the plural
  // too.
  const QString count =
      errCount == 1 ? Tr("1 error") : Tr("%u errors").replace(QStringLiteral("%u"), QString::number(errCount));
  return Tr("Hopstart error report") + QStringLiteral(" - ") + count + u':';
}

void ComposeErrorMail(sl::TmMailer& mailer, const TErrorReport& report) {
  const sl::TStarterMailData& mail = report.MailData;
  mailer.Subject = mail.Subject.isEmpty() ? Tr("Hopstart error report") : mail.Subject;
  mailer.Recipients = sl::ParseAddressList(mail.Recipients);
  mailer.Host = mail.SMTP;
  mailer.Port = static_cast<quint16>(mail.Port);
  mailer.UserId = mail.Username;
  mailer.Password = mail.Password;
  mailer.SecureTransfer = mail.SecureMode;
  mailer.HeloName = QStringLiteral("Stowline");
  mailer.ContentType = sl::ctUtf8;
  mailer.Logname = report.LogFolder + QStringLiteral("SlSmtp.log");
  mailer.WriteLogFile = mail.WriteLog;
  // A sender with "@" is an address and goes out under the display name. Otherwise it is a name,
  // and the trimmed ReplyTo becomes the From address, which can then be empty.
  if (mail.Sender.contains(u'@'))
    mailer.From = {kDisplayName, mail.Sender.trimmed()};
  else
    mailer.From = {mail.Sender, mail.ReplyTo.trimmed()};
  mailer.ClearExtraHeaders();
  mailer.AddExtraHeader(QStringLiteral("User-Agent"), report.UserAgent);
  // An empty address would make a malformed header line.
  if (!mailer.From.Address.isEmpty()) mailer.AddExtraHeader(QStringLiteral("Sender"), mailer.From.Address);
  // Reply-To is added only when ReplyTo is not blank after trimming.
  if (!mail.ReplyTo.trimmed().isEmpty()) mailer.AddExtraHeader(QStringLiteral("Reply-To"), mail.ReplyTo.trimmed());
  mailer.ClearBody();
  mailer.AddToBody(ReportHeading(report.ErrCount));
  // An empty line separates the heading from the log lines.
  mailer.AddToBody(QString());
  for (const QString& line : report.Lines) mailer.AddToBody(line);
}

sl::TSendErrors SendErrorMail(sl::TmMailer& mailer, const TErrorReport& report) {
  ComposeErrorMail(mailer, report);
  mailer.Send();
  // Reset after each send, so the next use of the mailer writes no protocol log unless the flag is
  // set again.
  mailer.WriteLogFile = false;
  return mailer.ErrorList();
}

}  // namespace hopstart
