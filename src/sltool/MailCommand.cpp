// sltool mail: compose one plain UTF-8 message and send it (or only save it).
#include "mail/mMailer10.h"
#include "sltool/Command.h"
#include "platform/Environment.h"

#include <QFileInfo>
#include <QHash>

namespace {

const char* const kUsage =
    "mail --host H --port P [--tls none|explicit|required|implicit] [--cafile F] [--cert F --key F "
    "[--key-password-env VAR]] [--user U --password-env VAR] --from A --to B[,C] --subject S [--body TEXT] "
    "[--attach FILE]... [--log FILE] [--save FILE]";

QString ErrorTypeName(sl::TSendErrorType type) {
  switch (type) {
    case sl::seSmtp: return QStringLiteral("seSmtp");
    case sl::seFailedRecipient: return QStringLiteral("seFailedRecipient");
    case sl::seNoSecure: return QStringLiteral("seNoSecure");
    case sl::seUnknown:
    default: return QStringLiteral("seUnknown");
  }
}

int RunMail(const QStringList& args) {
  // Every option takes a value. Arguments are read in pairs, so an unknown word or a trailing
  // option without its value is a usage error.
  static const QStringList valued{
      "--host", "--port",         "--tls",  "--cafile", "--cert",    "--key",  "--key-password-env",
      "--user", "--password-env", "--from", "--to",     "--subject", "--body", "--attach",
      "--log",  "--save"};
  QHash<QString, QString> options;
  QStringList attachments;
  for (qsizetype i = 0; i < args.size(); i += 2) {
    if (!valued.contains(args[i]) || i + 1 >= args.size()) return sltool::UsageError(QStringLiteral("mail"));
    // --attach may repeat and collects every file. For other options given twice, insert keeps the
    // later value.
    if (args[i] == QStringLiteral("--attach"))
      attachments << args[i + 1];
    else
      options.insert(args[i], args[i + 1]);
  }
  // --save makes --host optional. --from and --to are required in both modes.
  const bool saveOnly = options.contains(QStringLiteral("--save"));
  if ((!saveOnly && !options.contains(QStringLiteral("--host"))) || !options.contains(QStringLiteral("--from")) ||
      !options.contains(QStringLiteral("--to")))
    return sltool::UsageError(QStringLiteral("mail"));

  static const QHash<QString, sl::TSecTransfer> modes{{QStringLiteral("none"), sl::stNone},
                                                      {QStringLiteral("explicit"), sl::stExplicit},
                                                      {QStringLiteral("required"), sl::stRequired},
                                                      {QStringLiteral("implicit"), sl::stImplicit}};
  // --tls defaults to "none" and --port to 25. A name outside the four modes is a usage error.
  const QString tls = options.value(QStringLiteral("--tls"), QStringLiteral("none"));
  if (!modes.contains(tls)) return sltool::UsageError(QStringLiteral("mail"));
  bool portOk = true;
  const uint port = options.value(QStringLiteral("--port"), QStringLiteral("25")).toUInt(&portOk);
  // 0 and values above 65535 are refused because the port is later cast to quint16.
  if (!portOk || port == 0 || port > 65535) return sltool::UsageError(QStringLiteral("mail"));

  // The certificate files may lie anywhere; absolute names ignore the folder. The mailer
  // passes over missing files, so a mistyped name is reported here instead.
  if (options.contains(QStringLiteral("--cert")) != options.contains(QStringLiteral("--key")))
    return sltool::UsageError(QStringLiteral("mail"));
  for (const char* option : {"--cafile", "--cert", "--key"}) {
    const QString name = options.value(QString::fromLatin1(option));
    if (!name.isEmpty() && !QFileInfo(name).isFile()) {
      // A named certificate file that is not a regular file stops the run with status 2 before any
      // mail is composed.
      sltool::PrintError(QStringLiteral("sltool mail: %1: file not found: %2").arg(QString::fromLatin1(option), name));
      return 2;
    }
  }
  // Relative names are resolved against the current folder. An unset option stays empty, so the
  // mailer is given no file.
  auto absolute = [&](const char* option) {
    const QString name = options.value(QString::fromLatin1(option));
    return name.isEmpty() ? name : QFileInfo(name).absoluteFilePath();
  };
  sl::TmMailer mailer(nullptr, QString(), absolute("--cafile"), absolute("--cert"), absolute("--key"),
                      platform::EnvironmentValue(options.value(QStringLiteral("--key-password-env"))));
  mailer.Host = options.value(QStringLiteral("--host"));
  mailer.Port = static_cast<quint16>(port);
  mailer.SecureTransfer = modes.value(tls);
  mailer.ContentType = sl::ctUtf8;
  mailer.UserId = options.value(QStringLiteral("--user"));
  // Password is set only when --password-env is given.
  if (options.contains(QStringLiteral("--password-env")))
    mailer.Password = platform::EnvironmentValue(options.value(QStringLiteral("--password-env")));
  mailer.From = sl::ParseAddress(options.value(QStringLiteral("--from")));
  mailer.Recipients = sl::ParseAddressList(options.value(QStringLiteral("--to")));
  mailer.Subject = options.value(QStringLiteral("--subject"));
  // The body text is split at each newline into the body's lines.
  if (options.contains(QStringLiteral("--body"))) mailer.Body = options.value(QStringLiteral("--body")).split(u'\n');
  mailer.Attachments.AttachedFiles = attachments;
  if (options.contains(QStringLiteral("--log"))) {
    mailer.Logname = options.value(QStringLiteral("--log"));
    mailer.WriteLogFile = true;
  }

  // Save-only mode returns before Send, so no connection is made.
  if (saveOnly) {
    if (mailer.SaveToFile(options.value(QStringLiteral("--save")))) return 0;
    sltool::PrintError(
        QStringLiteral("sltool mail: could not compose or save \"%1\"").arg(options.value(QStringLiteral("--save"))));
    return 1;
  }
  mailer.Send();
  // Each error goes to standard output as, for example, "seSmtp: <server text>". Any error makes
  // the exit status 1.
  for (const sl::TSendError& error : mailer.ErrorList())
    sltool::Print(ErrorTypeName(error.ErrType) + QStringLiteral(": ") + error.ErrMsg);
  return mailer.ErrorList().isEmpty() ? 0 : 1;
}

}  // namespace

SLTOOL_COMMAND(mail, QStringLiteral("mail"), QString::fromLatin1(kUsage), RunMail);
