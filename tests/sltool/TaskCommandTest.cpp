/*
 * Tests the sltool task show command against a mail backup task written with
 * sl::WriteMailBackupTask. show prints the task's settings as Name=value lines. Passwords appear
 * as set or empty rather than as their text, and the log file name is built from the engine's log
 * folder. A missing task file exits 1 with its name in the error; wrong arguments exit 2 with
 * usage text.
 */
#include "common/IniFileUtils.h"
#include "engine/TaskFiles.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

TEST(SltoolTask, ShowPrintsWhatTheMailToolReadsBack) {
  // The engine's settings in the family folder name the log folder.
  const QString logs = MakeFolder("engine-logs");
  // The engine settings live in the Stowline6 folder under XDG_CONFIG_HOME; task show takes
  // ProtDir from there to build LogName.
  const QString familyFolder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + "/Stowline6";
  ASSERT_TRUE(QDir().mkpath(familyFolder));
  sl::TUnicodeIniFile engine = sl::TUnicodeIniFile::CreateForWrite(familyFolder + "/Stowline.ini");
  engine.WriteString("Config", "ProtDir", logs);
  // Writes the settings to disk before sltool starts, because sltool reads them from the file.
  engine.UpdateFile();

  sl::TMailBackupOptions options;
  options.DestDir = "/backup";
  options.MailDir = "/home/u/.thunderbird/p";
  options.TaskNote = "\"Anna's\" mail";
  options.EncryptFiles = true;
  options.FixedPassword = true;
  options.CryptPwd = "file secret";
  options.SyncMode = true;
  options.UseRecycler = true;
  options.LogChoice = sl::kLogChoiceLong;
  options.MailMode = sl::mmError;
  options.MailData.SMTP = "smtp.example.org";
  options.MailData.Port = 465;
  options.MailData.SecureMode = sl::stImplicit;
  options.MailData.Username = "anna";
  options.MailData.Password = "smtp secret";
  options.MailData.Recipients = "a@x.org,#b@x.org";
  options.MailData.Attachments = "/a.txt,/b.txt";
  options.MailData.ZipMode = sl::zmEncrypt;  // without a key it reads back as a plain zip
  const QString task = MakeFolder("tasks") + "/tb-p.buj";
  ASSERT_TRUE(sl::WriteMailBackupTask(task, false, options));

  const RunResult shown = Sltool({"task", "show", task});
  ASSERT_EQ(shown.exitCode, 0) << shown.err.constData();
  // Enum options appear as numbers: kLogChoiceLong as LogFile=2, mmError as SendMail=2 and
  // stImplicit as Mail.UseTLS=3. LogName is the log folder plus the task's base name with .log.
  const QStringList expected = {
      "Note=\"Anna's\" mail",
      "DriveId=Drv?",
      "Compress=1",
      "SendMail=2",
      "Mail.SMTP=smtp.example.org",
      "Mail.Port=465",
      "Mail.Username=anna",
      "Mail.Password=set",
      "Mail.Sender=",
      "Mail.ReplyTo=",
      "Mail.Recipients=a@x.org,#b@x.org",
      "Mail.Subject=",
      "Mail.UseTLS=3",
      "Mail.AttachLog=0",
      "Mail.AsZip=1",
      "Mail.Encrypt=empty",
      "Mail.Attachments=/a.txt,/b.txt",
      "Encrypt=1",
      "FixPassword=1",
      "Password=set",
      "LogFile=2",
      "SyncMode=1",
      "UseRecycler=1",
      "LogName=" + logs + "/tb-p.log",
  };
  EXPECT_EQ(QString::fromUtf8(shown.out), expected.join(u'\n') + u'\n');

  // The stored passwords are the family's enciphered strings.
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(task);
  // The task file holds enciphered passwords, and the cipher command turns them back into the
  // original text.
  EXPECT_EQ(Sltool({"cipher", "decrypt", ini.ReadString("Global", "Password")}).out, "file secret\n");
  EXPECT_EQ(Sltool({"cipher", "decrypt", ini.ReadString("Mail", "Password")}).out, "smtp secret\n");
}

TEST(SltoolTask, MissingFileAndBadArguments) {
  // A missing task file gives exit 1, with the file name on stderr and nothing on stdout.
  const RunResult missing = Sltool({"task", "show", HomeFolder() + "/none.buj"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_TRUE(missing.err.contains("none.buj"));
  EXPECT_TRUE(missing.out.isEmpty());
  for (const QStringList& args : {QStringList{"task"}, QStringList{"task", "show"}, QStringList{"task", "list", "x"},
                                  QStringList{"task", "show", "a", "b"}}) {
    const RunResult wrong = Sltool(args);
    EXPECT_EQ(wrong.exitCode, 2) << args.join(u' ').toStdString();
    EXPECT_TRUE(wrong.err.contains("usage: sltool task show FILE"));
  }
}

}  // namespace
