/*
 * The window-free logic of the mail dialogs: field checks that return the first failing field, the
 * default port of a secure mode, the test log path, setting up a TmMailer for the test mail and
 * turning its result into a report. PrepareTestMail clears the mailer's body, recipient lists,
 * attachments and extra headers before filling them, so one mailer can serve several tests.
 * TestMailOutcome takes the send's return value together with the mailer.
 */
#include "mail/ui/TestMail.h"

#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "engine/Engine.h"
#include "mail/mMailer10.h"
#include "platform/Clock.h"

#include <QLocale>

namespace sl {
namespace {

QString Tr(const char* text) { return SL_TR("mailcove", text); }

}  // namespace

TMailField CheckMailFields(const TMailFields& fields) {
  // Example: server "smtp.x", user "  " and two recipients give mfUser. A blank server is reported
  // before anything else.
  if (fields.Server.trimmed().isEmpty()) return mfServer;
  if (fields.User.trimmed().isEmpty()) return mfUser;
  if (fields.Recipients == 0) return mfRecipients;
  // One "@" in either field is enough, because PrepareTestMail uses a sender without one as the
  // display name and takes the reply address as the address.
  if (!fields.Sender.contains(u'@') && !fields.ReplyTo.contains(u'@')) return mfReply;
  return mfNone;
}

TMailField CheckStarterMailFields(const TMailFields& fields) {
  if (fields.Server.trimmed().isEmpty()) return mfServer;
  if (fields.Recipients == 0) return mfRecipients;
  return mfNone;
}

// Only the implicit mode moves to 465. None and both explicit modes use 25.
int PortForSecureMode(TSecTransfer mode) { return mode == stImplicit ? 465 : 25; }

QString TestMailLogFile() {
  const TProgramInfo& info = ProgramInfo();
  TEngineFolders folders;
  folders.ProtDir = info.EngineLogDir;
  // The file name is fixed, so every test mail uses the same log in the resolved folder.
  return EngineLogFolder(folders, info.SettingsPath) + QStringLiteral("SlSmtp.log");
}

void PrepareTestMail(TmMailer& mailer, const TTestMailSettings& settings, const QString& logFile) {
  const TFileVersionInfo& version = ProgramInfo().VersionInfo;
  mailer.ClearBody();
  mailer.AddToBody(Tr("This is a test mail from ") + version.InternalName + QStringLiteral(" (") + version.Version +
                   u')');
  const TLocaleFormats& formats = ProgramInfo().LocaleFormats;
  // The timestamp uses the program's date format and long time format, joined by a space.
  const QString now = QLocale().toString(platform::Now(), formats.DateFormat + u' ' + formats.LongTimeFormat);
  mailer.Subject = QStringLiteral("Stowline: ") + Tr("Mail delivery test on ") + now;
  mailer.Recipients.clear();
  mailer.CCList.clear();
  mailer.BCCList.clear();
  // Each recipient string is parsed into an address, and CC and BCC stay empty.
  for (const QString& recipient : settings.Recipients) mailer.Recipients << ParseAddress(recipient);
  mailer.Host = settings.Server.trimmed();
  mailer.Port = static_cast<quint16>(settings.Port);
  mailer.UserId = settings.User;
  mailer.Password = settings.Password;
  mailer.SecureTransfer = settings.SecureMode;
  mailer.HeloName = QStringLiteral("Stowline");
  mailer.Logname = logFile;
  mailer.WriteLogFile = true;
  const QString sender = settings.Sender.trimmed(), reply = settings.ReplyTo.trimmed();
  if (sender.contains(u'@'))
    mailer.From = {QStringLiteral("Stowline"), sender};
  else
    mailer.From = {sender, reply};
  mailer.Attachments.AttachedFiles.clear();
  mailer.ClearExtraHeaders();
  mailer.AddExtraHeader(QStringLiteral("User-Agent"), ProgramInfoLine(3));
  // An empty Sender or Reply-To is no valid header: it is left out.
  if (!mailer.From.Address.isEmpty()) mailer.AddExtraHeader(QStringLiteral("Sender"), mailer.From.Address);
  // Reply-To is added whenever a reply address is given, even when it is also the From address.
  if (!reply.isEmpty()) mailer.AddExtraHeader(QStringLiteral("Reply-To"), reply);
}

TTestMailOutcome TestMailOutcome(bool sent, const TmMailer& mailer) {
  TTestMailOutcome outcome;
  // A send that reported success still counts as failed when the mailer collected errors, such as
  // a refused recipient.
  outcome.Delivered = sent && mailer.ErrorList().isEmpty();
  if (!outcome.Delivered) {
    outcome.Text = SafeFormat(Tr("Error during mail delivery (SMTP: %s:%u)"), {mailer.Host, mailer.Port});
    for (const TSendError& error : mailer.ErrorList())
      outcome.Text += QStringLiteral("\n - ") + (error.ErrType == seFailedRecipient
                                                     ? SafeFormat(Tr("Could not deliver mail to %s!"), {error.ErrMsg})
                                                     : error.ErrMsg);
    return outcome;
  }
  QStringList addresses;
  for (const TMailAddress& recipient : mailer.Recipients) addresses << recipient.Address;
  outcome.Text = SafeFormat(Tr("Mail notifications were sent to: %s"), {addresses.join(QStringLiteral(", "))});
  // Every ": " becomes a colon and a line break, so the address list starts on its own line below
  // the heading.
  outcome.Text.replace(QStringLiteral(": "), QStringLiteral(":\n"));
  return outcome;
}

}  // namespace sl
