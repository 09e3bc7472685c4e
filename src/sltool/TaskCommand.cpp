// sltool task: backup task files as the mail tool reads them back.
#include "engine/Engine.h"
#include "common/InitProg.h"
#include "engine/TaskFiles.h"
#include "sltool/Command.h"

#include <QFileInfo>

namespace {

// Booleans print as "1" or "0".
QString Flag(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
// Secrets are never printed, only whether they are set or empty.
QString SetOrEmpty(const QString& secret) { return secret.isEmpty() ? QStringLiteral("empty") : QStringLiteral("set"); }

// The engine's log folder as a program of the family would find it, without creating the
// settings folder.
QString FamilyEngineLogFolder() {
  // The settings path is read with creation turned off. A result that is not absolute (does not
  // start with '/') is resolved once more against the settings path. The engine folders are then
  // read from the engine's ini file in that folder.
  QString settings = sl::GetIniPath(sl::GetSettingsPath(QStringLiteral("Stowline6/"), false));
  if (!settings.startsWith(u'/')) settings = sl::GetSettingsPath(settings, false);
  const sl::TEngineFolders folders =
      sl::ReadEngineFolders(sl::IncludeTrailingDelimiter(settings) + sl::EngineIniName());
  return sl::EngineLogFolder(folders, settings);
}

// Prints one Key=value line per field in a fixed order. It returns 1, printing nothing on stdout,
// when the file cannot be read as a mail backup task.
int ShowTask(const QString& fileName) {
  sl::TMailBackupOptions task;
  if (!sl::ReadMailBackupTask(fileName, task)) {
    sltool::PrintError(QStringLiteral("sltool task: \"%1\" not found").arg(fileName));
    return 1;
  }
  const sl::TMailData& mail = task.MailData;
  // Compress is the inverse of NoCompression. LogFile is LogChoice plus one, so a LogChoice of 0
  // prints LogFile=1.
  const QStringList lines = {
      QStringLiteral("Note=") + task.TaskNote,
      QStringLiteral("DriveId=") + task.DriveId,
      QStringLiteral("Compress=") + Flag(!task.NoCompression),
      QStringLiteral("SendMail=%1").arg(task.MailMode),
      QStringLiteral("Mail.SMTP=") + mail.SMTP,
      QStringLiteral("Mail.Port=%1").arg(mail.Port),
      QStringLiteral("Mail.Username=") + mail.Username,
      QStringLiteral("Mail.Password=") + SetOrEmpty(mail.Password),
      QStringLiteral("Mail.Sender=") + mail.Sender,
      QStringLiteral("Mail.ReplyTo=") + mail.ReplyTo,
      QStringLiteral("Mail.Recipients=") + mail.Recipients,
      QStringLiteral("Mail.Subject=") + mail.Subject,
      QStringLiteral("Mail.UseTLS=%1").arg(mail.SecureMode),
      QStringLiteral("Mail.AttachLog=%1").arg(mail.LogMode),
      QStringLiteral("Mail.AsZip=%1").arg(mail.ZipMode),
      QStringLiteral("Mail.Encrypt=") + SetOrEmpty(mail.CryptKey),
      QStringLiteral("Mail.Attachments=") + mail.Attachments,
      QStringLiteral("Encrypt=%1").arg(task.CryptMode),
      QStringLiteral("FixPassword=") + Flag(task.FixedPassword),
      QStringLiteral("Password=") + SetOrEmpty(task.CryptPwd),
      QStringLiteral("LogFile=%1").arg(task.LogChoice + 1),
      QStringLiteral("SyncMode=") + Flag(task.SyncMode),
      QStringLiteral("UseRecycler=") + Flag(task.UseRecycler),
      QStringLiteral("LogName=") + sl::GetTaskLogName(fileName, sl::TTaskLogRule{FamilyEngineLogFolder(), false}),
  };
  for (const QString& line : lines) sltool::Print(line);
  return 0;
}

int RunTask(const QStringList& args) {
  // Only the exact form "task show FILE" is accepted.
  if (args.size() == 2 && args[0] == QStringLiteral("show")) return ShowTask(args[1]);
  return sltool::UsageError(QStringLiteral("task"));
}

}  // namespace

SLTOOL_COMMAND(task, QStringLiteral("task"), QStringLiteral("task show FILE"), RunTask);
