/*
 * Tests for writing and reading the engine's task files: UTF-16 ini files with a byte-order mark,
 * handled through TUnicodeIniFile. WriteMailBackupTask and WriteRestoreTask rewrite the keys they
 * own and must keep the engine's other keys, sections, order and text. ReadMailBackupTask and
 * ReadMailSection map stored values back to options, falling back to defaults for absent or
 * out-of-range values. The TaskFiles fixture pins the version and language in ProgramInfo that the
 * writers put into files, and restores them after each test. The log-name tests resolve
 * placeholders against fake volumes and a fake clock.
 */
#include "engine/TaskFiles.h"

#include "common/Crypt.h"
#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "support/FakeClock.h"
#include "support/FakeVolumes.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

using namespace sl;
using namespace sltest;

namespace {

// A task as the engine leaves it: its own keys between and after ours, sections the tools
// never touch, a stale mask list longer than ours, the obsolete "SendLog".
const char16_t kEngineTask[] =
    u"[Unicode]\r\n"
    u"Encoding=UTF-16LE\r\n"
    u"Program=Stowline\r\n"
    u"Version=9.1.2\r\n"
    u"\r\n"
    u"[Global]\r\n"
    u"Destination=/old/dest\r\n"
    u"BackupCount=7\r\n"
    u"Note=#Thunderbird mail backup#\r\n"
    u"EngineFlag=a = b ; not a comment\r\n"
    u"SendMail=1\r\n"
    u"LastRun=2026-11-02 21:14:05\r\n"
    u"Compress=0\r\n"
    u"LogFile=2\r\n"
    u"Shutdown=3\r\n"
    u"\r\n"
    u"[Mail]\r\n"
    u"SMTP=old.example.org\r\n"
    u"SendLog=1\r\n"
    u"Attachment7=/old/attachment\r\n"
    u"\r\n"
    u"[Schedule]\r\n"
    u"Label=Zürich €5 \u65e5\u672c\r\n"
    u"Days=1,2,3\r\n"
    u"\r\n"
    u"[DirFilter]\r\n"
    u"Mask000=old0\r\n"
    u"Mask008=old8\r\n"
    u"Count=9\r\n"
    u"\r\n"
    u"[Dir000]\r\n"
    u"Source=/old/profile\r\n"
    u"Custom=keep me\r\n"
    u"\r\n"
    u"[Dir002]\r\n"
    u"Source=/third\r\n"
    u"Enabled=1\r\n"
    u"\r\n";

// Task files start with the UTF-16LE byte-order mark, so the encoder is told to write it before
// the text.
QByteArray Utf16WithBom(const QString& text) {
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  return encoder.encode(text);
}

QString EngineTaskText() { return QString::fromUtf16(kEngineTask); }

// The defaulted == lets whole lists of entries be compared with EXPECT_EQ.
struct Entry {
  QString section, name, value;
  bool operator==(const Entry&) const = default;
};

// Flattens an ini into (section, name, value) triples in file order; section and name are
// lowercased so that case differences do not count, while values are kept exactly.
QList<Entry> Entries(const TUnicodeIniFile& ini) {
  QList<Entry> entries;
  for (const QString& section : ini.ReadSections())
    for (const QString& line : ini.ReadSectionValues(section)) {
      // A line without '=' gives -1 here, and then left(-1) and mid(0) both return the whole line.
      const qsizetype eq = line.indexOf(u'=');
      entries.append({section.toLower(), line.left(eq).toLower(), line.mid(eq + 1)});
    }
  return entries;
}

// Pins the program information the writers use and restores it afterwards.
class TaskFiles : public testing::Test {
protected:
  void SetUp() override {
    // Copied so that TearDown can undo the changes below for later tests.
    saved_ = ProgramInfo();
    // The writers put this version into [Unicode] Version, and the language decides the default
    // drive id.
    ProgramInfoForUpdate().VersionInfo.Version = QStringLiteral("4.6.3");
    ProgramInfoForUpdate().LangId = QStringLiteral("en");
  }
  void TearDown() override { ProgramInfoForUpdate() = saved_; }

  // Options every test starts from; the excluded files and types are comma lists that the writer
  // turns into Filter and Exclude.
  static TMailBackupOptions Options() {
    TMailBackupOptions options;
    options.DestDir = QStringLiteral("/backup/%date%");
    options.MailDir = HomeFolder() + QStringLiteral("/.thunderbird/abc.default/");
    options.ExcludedFiles = QStringLiteral("parent.lock,global-messages-db.sqlite");
    options.ExcludedTypes = QStringLiteral("SQLITE-SHM,SQLITE-WAL");
    return options;
  }

  TProgramInfo saved_;
};

TEST_F(TaskFiles, ProfileTaskFileNameReplacesForbiddenCharacters) {
  const struct {
    QString profile, expected;
  } cases[] = {
      {"a:b", "/tasks/tb-a_b.buj"},
      {"x\"*/:<>?\\|y", "/tasks/tb-x_________y.buj"},
      {QStringLiteral("tab\there\x1f"), "/tasks/tb-tab_here_.buj"},
      {"Müller default", "/tasks/tb-Müller default.buj"},
  };
  // Each name is the folder, the prefix tb-, the profile with each forbidden or control character
  // replaced by one underscore, and the extension; spaces and non-ASCII letters stay. The second
  // case has nine forbidden characters and so gets nine underscores.
  for (const auto& c : cases)
    EXPECT_EQ(ProfileTaskFileName("/tasks/", c.profile), c.expected) << c.profile.toStdString();
  // A folder without a trailing slash gets one, and RestoreTaskExt switches the extension.
  EXPECT_EQ(ProfileTaskFileName("/tasks", "a:b", RestoreTaskExt), "/tasks/tb-a_b.rsj");
}

TEST_F(TaskFiles, RewritingKeepsEveryForeignKeyValueAndOrder) {
  const QString task = WriteFile("tasks/tb-x.buj", Utf16WithBom(EngineTaskText()));
  const QString fresh = HomeFolder() + "/tasks/fresh.buj";
  TMailBackupOptions options = Options();
  options.Changed = true;
  // Writing over the engine's file succeeds and clears Changed.
  ASSERT_TRUE(WriteMailBackupTask(task, false, options));
  EXPECT_FALSE(options.Changed);
  // A second file, written from nothing, shows which keys the writer owns.
  ASSERT_TRUE(WriteMailBackupTask(fresh, false, options));

  // What the writer owns is what it writes into an empty file; everything else stays.
  TUnicodeIniFile before = TUnicodeIniFile::CreateForRead(task);
  // The file on disk is already rewritten, so the old content is loaded into memory from the
  // original text.
  before.SetText(EngineTaskText());
  const TUnicodeIniFile after = TUnicodeIniFile::CreateForRead(task);
  const TUnicodeIniFile written = TUnicodeIniFile::CreateForRead(fresh);
  // Every key in [Mail] counts as owned because that whole section is rewritten, and so does any
  // key found in the fresh file.
  auto owned = [&](const Entry& e) { return e.section == "mail" || written.ValueExists(e.section, e.name); };
  QList<Entry> kept, remaining;
  for (const Entry& e : Entries(before))
    if (!owned(e)) kept.append(e);
  for (const Entry& e : Entries(after))
    if (!owned(e)) remaining.append(e);
  // Foreign entries keep their values and their relative order.
  EXPECT_EQ(remaining, kept);
  EXPECT_TRUE(after.ValueExists("DirFilter", "Mask008"));  // a stale mask beyond "Count" is the engine's to ignore
  // BackupCount keeps the task's 7.
  EXPECT_EQ(after.ReadString("Global", "BackupCount"), "7");
  EXPECT_EQ(after.ReadString("Global", "Destination"), "/backup/%date%");
  EXPECT_FALSE(after.ValueExists("Mail", "SendLog"));
  // The obsolete SendLog and an attachment number beyond the written list are removed.
  EXPECT_FALSE(after.ValueExists("Mail", "Attachment7"));
  EXPECT_EQ(after.ReadString("Unicode", "Version"), "4.6.3");

  // Sections stay in place; new ones follow.
  const QStringList expectedSections = {"Unicode",   "Global", "Mail",   "Schedule",
                                        "DirFilter", "Dir000", "Dir002", "Dir001"};
  // Dir002 belongs to the engine and keeps its place, and the writer's new Dir001 is appended
  // after it.
  EXPECT_EQ(after.ReadSections(), expectedSections);

  // Untouched sections come back as the same UTF-16 text.
  const QByteArray bytes = ReadFile(task);
  // The rewritten file is still UTF-16LE with its byte-order mark.
  ASSERT_TRUE(bytes.startsWith("\xff\xfe"));
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
  // Untouched sections keep CRLF line ends, the blank line before the next section, and non-ASCII
  // text.
  EXPECT_TRUE(text.contains(u"[Schedule]\r\nLabel=Zürich €5 \u65e5\u672c\r\nDays=1,2,3\r\n\r\n[DirFilter]"))
      << text.toStdString();
  // A value holding '=' and ';' is written back whole, neither split nor cut off as a comment.
  EXPECT_TRUE(text.contains(u"EngineFlag=a = b ; not a comment\r\n"));
}

TEST_F(TaskFiles, WrittenBackupTaskValues) {
  TMailBackupOptions options = Options();
  options.BuDir = QStringLiteral("/forced/dest");
  options.LogMode = 0;
  options.LogChoice = kLogChoiceLong;
  options.LogDir = QStringLiteral("/var/log/tb");
  options.NoCompression = true;
  options.BackupCalendar = false;
  options.TaskNote = QStringLiteral("\"Mail\" of Anna");
  const QString file = HomeFolder() + "/interactive.buj";
  // This is an interactive write, since the second argument is false.
  ASSERT_TRUE(WriteMailBackupTask(file, false, options));
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
  EXPECT_EQ(ini.ReadString("Unicode", "Program"), "Stowline");
  EXPECT_EQ(ini.ReadString("Global", "Destination"), "/backup/%date%");  // backupdir is for forced runs only
  // The long log choice gives LogFile 2 and a LogName made of the log folder plus %taskname%.log.
  EXPECT_EQ(ini.ReadString("Global", "LogFile"), "2");
  EXPECT_EQ(ini.ReadString("Global", "LogName"), "/var/log/tb/%taskname%.log");
  // Double quotes in the note are stored as '#', which reading turns back into quotes.
  EXPECT_EQ(ini.ReadString("Global", "Note"), "#Mail# of Anna");
  // No DriveId is set, so the language pinned in SetUp decides the default.
  EXPECT_EQ(ini.ReadString("Global", "DriveId"), "Drv?");
  EXPECT_EQ(ini.ReadString("Global", "Compress"), "0");
  EXPECT_EQ(ini.ReadString("Global", "Encrypt"), "0");
  EXPECT_EQ(ini.ReadString("Global", "Password"), "");
  // There are two directory sections: the profile with its trailing slash removed, and its
  // calendar-data subfolder, disabled because BackupCalendar is false.
  EXPECT_EQ(ini.ReadString("Global", "DirCount"), "2");
  EXPECT_EQ(ini.ReadString("Dir000", "Source"), HomeFolder() + "/.thunderbird/abc.default");
  // Excluded files are joined with '|', while excluded types keep their commas.
  EXPECT_EQ(ini.ReadString("Dir000", "Filter"), "parent.lock|global-messages-db.sqlite");
  EXPECT_EQ(ini.ReadString("Dir000", "Exclude"), "SQLITE-SHM,SQLITE-WAL");
  EXPECT_EQ(ini.ReadString("Dir001", "Source"), HomeFolder() + "/.thunderbird/abc.default/calendar-data");
  EXPECT_EQ(ini.ReadString("Dir001", "Enabled"), "0");
  EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0)
      << "a new task file is the owner's alone, with or without passwords";

  // A forced write takes BuDir as the destination and the number in LogMode as LogFile.
  ASSERT_TRUE(WriteMailBackupTask(file, true, options));
  auto value = [&](const char* key) { return TUnicodeIniFile::CreateForRead(file).ReadString("Global", key); };
  EXPECT_EQ(value("Destination"), "/forced/dest");
  EXPECT_EQ(value("LogFile"), "0");  // the command line's number as it is

  // LogMode -1 and an empty BuDir make the forced write fall back to DestDir and LogChoice, and
  // the cleared drive id and note go back to their defaults, with the drive id now taken from the
  // language de.
  options.LogMode = -1;
  options.BuDir.clear();
  ProgramInfoForUpdate().LangId = QStringLiteral("de");
  options.TaskNote.clear();
  options.DriveId.clear();
  ASSERT_TRUE(WriteMailBackupTask(file, true, options));
  EXPECT_EQ(value("Destination"), "/backup/%date%");
  EXPECT_EQ(value("LogFile"), "2");
  EXPECT_EQ(value("DriveId"), "Lw?");
  EXPECT_EQ(value("Note"), "#Thunderbird mail backup#");
}

TEST_F(TaskFiles, DirFilterWithAndWithoutUserFolders) {
  const struct {
    QString excluded;
    QStringList masks;
  } cases[] = {
      {"", {"*cache*", "log*", "crash*", "calendar-data", "backup", "datareporting"}},
      {"Trash, Junk ,,", {"*cache*", "log*", "crash*", "calendar-data", "backup", "datareporting", "Trash", "Junk"}},
  };
  // The six fixed masks always come first, then the user's comma list with blanks trimmed and
  // empty items dropped, so "Trash, Junk ,," adds two masks.
  for (const auto& c : cases) {
    TMailBackupOptions options = Options();
    options.ExcludedDirs = c.excluded;
    const QString file = HomeFolder() + "/filter.buj";
    // Each case starts from a new file, so ReadSection shows only what this write produced.
    QFile::remove(file);
    ASSERT_TRUE(WriteMailBackupTask(file, false, options));
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
    QStringList expectedKeys;
    for (int i = 0; i < c.masks.size(); ++i)
      expectedKeys.append(QStringLiteral("Mask%1").arg(i, 3, 10, QLatin1Char('0')));
    expectedKeys.append("Count");
    EXPECT_EQ(ini.ReadSection("DirFilter"), expectedKeys);
    QStringList masks;
    for (int i = 0; i < c.masks.size(); ++i) masks.append(ini.ReadString("DirFilter", expectedKeys[i]));
    EXPECT_EQ(masks, c.masks);
    EXPECT_EQ(ini.ReadInteger("DirFilter", "Count", -1), c.masks.size());
    // Dir000 gets the whole mask list joined with commas, while Dir001 gets only backup.
    EXPECT_EQ(ini.ReadString("Dir000", "DirFilter"), c.masks.join(u','));
    EXPECT_EQ(ini.ReadString("Dir001", "DirFilter"), "backup");
  }
}

TEST_F(TaskFiles, PasswordsAreEncipheredAndTheFileIsPrivate) {
  TMailBackupOptions options = Options();
  options.EncryptFiles = true;
  options.FixedPassword = true;
  options.CryptPwd = QStringLiteral("geheim ä");
  options.MailData.Password = QStringLiteral("smtp-pass");
  const QString file = HomeFolder() + "/private.buj";
  ASSERT_TRUE(WriteMailBackupTask(file, false, options));
  // stat checks the exact mode bits: read and write for the owner, nothing for anyone else.
  struct stat status {};
  ASSERT_EQ(stat(QFile::encodeName(file).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
  const QString stored = ini.ReadString("Global", "Password");
  // The stored value does not hold the plain password, and DecryptString gives it back, non-ASCII
  // letter included.
  EXPECT_FALSE(stored.contains("geheim"));
  EXPECT_EQ(DecryptString(stored), "geheim ä");
  EXPECT_EQ(DecryptString(ini.ReadString("Mail", "Password")), "smtp-pass");
  // Without a zip key, Encrypt in the mail section stays empty.
  EXPECT_EQ(ini.ReadString("Mail", "Encrypt"), "");
  EXPECT_EQ(ini.ReadString("Global", "Encrypt"), "1");
  EXPECT_EQ(ini.ReadString("Global", "FixPassword"), "1");

  // A mode read from the task is kept; the user's password is read back.
  TMailBackupOptions read;
  TUnicodeIniFile edit = TUnicodeIniFile::CreateForWrite(file);
  // An encryption mode that the options cannot set is written straight into the file.
  edit.WriteInteger("Global", "Encrypt", 3);
  edit.UpdateFile();
  ASSERT_TRUE(ReadMailBackupTask(file, read));
  EXPECT_TRUE(read.EncryptFiles);
  // Reading keeps the mode number and turns encryption on, and writing back from these options
  // keeps 3.
  EXPECT_EQ(read.CryptMode, 3);
  EXPECT_TRUE(read.FixedPassword);
  EXPECT_EQ(read.CryptPwd, "geheim ä");
  ASSERT_TRUE(WriteMailBackupTask(file, false, read));
  EXPECT_EQ(TUnicodeIniFile::CreateForRead(file).ReadString("Global", "Encrypt"), "3");
}

TEST_F(TaskFiles, MailSectionAttachmentsSendLogAndZipMode) {
  TMailData data;
  data.SMTP = "smtp.example.org";
  data.Port = 587;
  data.SecureMode = stRequired;
  data.Recipients = "a@x.org,#b@x.org,*c@x.org";
  data.Subject = "%taskname%: %status%";
  data.Attachments = "/a.txt,, ,/b c.txt,/d.txt";
  data.LogMode = kAttachLogOnError;
  data.ZipMode = zmEncrypt;
  data.CryptKey = "zip-key";
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(HomeFolder() + "/mail.ini");
  // The section starts with an obsolete SendLog, a stale attachment and a second section.
  ini.SetText("[Mail]\r\nSendLog=1\r\nAttachment9=/stale\r\n[Other]\r\nX=1\r\n");
  WriteMailSection(ini, "Mail", data);
  EXPECT_FALSE(ini.ValueExists("Mail", "SendLog"));
  EXPECT_FALSE(ini.ValueExists("Mail", "Attachment9"));
  // Blank and empty attachment items are dropped, and the rest are renumbered from 0 in order.
  EXPECT_EQ(ini.ReadString("Mail", "Attachment0"), "/a.txt");
  EXPECT_EQ(ini.ReadString("Mail", "Attachment1"), "/b c.txt");
  EXPECT_EQ(ini.ReadString("Mail", "Attachment2"), "/d.txt");
  EXPECT_FALSE(ini.ValueExists("Mail", "Attachment3"));
  // stRequired is stored as UseTLS 2.
  EXPECT_EQ(ini.ReadString("Mail", "UseTLS"), "2");
  EXPECT_EQ(ini.ReadSections(), QStringList({"Mail", "Other"}));
  TMailData back;
  ReadMailSection(ini, "Mail", back);
  // Reading back gives the same data, except that the attachments are the cleaned list.
  data.Attachments = "/a.txt,/b c.txt,/d.txt";
  EXPECT_EQ(back, data);

  // SendLog alone means attach always, and AttachLog wins over SendLog. AsZip 2 means an encrypted
  // zip only when an Encrypt key is present. Out-of-range AsZip, AttachLog, UseTLS and Port fall
  // back to zmNo, never, stNone and 25. Attachments are read in index order, and Attachment10 is
  // not read.
  const struct {
    QString text;
    std::uint8_t logMode;
    TZipMode zipMode;
    QString attachments;
  } cases[] = {
      {"[Mail]\r\nSendLog=1\r\n", kAttachLogAlways, zmNo, ""},
      {"[Mail]\r\nSendLog=1\r\nAttachLog=2\r\n", kAttachLogOnError, zmNo, ""},
      {"[Mail]\r\nAsZip=2\r\n", kAttachLogNever, zmYes, ""},  // no password: plain zip
      {"[Mail]\r\nAsZip=2\r\nEncrypt=" + EncryptString("k") + "\r\n", kAttachLogNever, zmEncrypt, ""},
      {"[Mail]\r\nAsZip=7\r\nAttachLog=9\r\nUseTLS=12\r\nPort=0\r\n", kAttachLogNever, zmNo, ""},
      {"[Mail]\r\nAttachment2=/two\r\nAttachment0=/zero\r\nAttachment9=/nine\r\nAttachment10=/ten\r\n", kAttachLogNever,
       zmNo, "/zero,/two,/nine"},
  };
  for (const auto& c : cases) {
    ini.SetText(c.text);
    TMailData read;
    // A value set before reading is reset, so absent keys give defaults instead of what the struct
    // held.
    read.SMTP = "left over";
    ReadMailSection(ini, "Mail", read);
    EXPECT_EQ(read.LogMode, c.logMode) << c.text.toStdString();
    EXPECT_EQ(read.ZipMode, c.zipMode) << c.text.toStdString();
    EXPECT_EQ(read.Attachments, c.attachments) << c.text.toStdString();
    EXPECT_EQ(read.SMTP, "");
    EXPECT_EQ(read.Port, 25);
    EXPECT_EQ(read.SecureMode, stNone);
  }
}

TEST_F(TaskFiles, ReadingBackATask) {
  TMailBackupOptions untouched = Options();
  untouched.TaskNote = "keep";
  // A missing file returns false and leaves the options as they were.
  EXPECT_FALSE(ReadMailBackupTask(HomeFolder() + "/missing.buj", untouched));
  EXPECT_EQ(untouched.TaskNote, "keep");

  const QString file = WriteFile("read.buj", Utf16WithBom(EngineTaskText()));
  TMailBackupOptions read;
  read.Changed = true;
  ASSERT_TRUE(ReadMailBackupTask(file, read));
  // The stored #...# note becomes quoted text.
  EXPECT_EQ(read.TaskNote, "\"Thunderbird mail backup\"");
  EXPECT_EQ(read.BackupCount, 7);
  // The task has no DriveId, so it gets the default for the pinned language.
  EXPECT_EQ(read.DriveId, "Drv?");
  // Compress=0 sets NoCompression, and LogFile=2 reads as the long log choice.
  EXPECT_TRUE(read.NoCompression);
  EXPECT_EQ(read.LogChoice, kLogChoiceLong);
  EXPECT_EQ(read.MailMode, mmNone) << "no recipients: no mail whatever SendMail says";
  EXPECT_EQ(read.MailData.SMTP, "old.example.org");
  // SendLog=1 without AttachLog reads as attach always.
  EXPECT_EQ(read.MailData.LogMode, kAttachLogAlways);
  EXPECT_FALSE(read.Changed);

  // A LogFile other than 2 reads as short. SendMail 2 gives mail on error, and unknown values give
  // none. FixPassword and UseRecycler count only with Encrypt and SyncMode on. Encrypt -1 is off,
  // while SyncMode 2 still sets sync.
  const struct {
    QString global;
    int logChoice;
    TMailMode mailMode;
    bool encrypt, fixed, sync, recycler;
  } cases[] = {
      {"LogFile=0", kLogChoiceShort, mmNone, false, false, false, false},
      {"LogFile=3\r\nSendMail=2", kLogChoiceShort, mmError, false, false, false, false},
      {"LogFile=-5\r\nSendMail=9", kLogChoiceShort, mmNone, false, false, false, false},
      {"LogFile=1\r\nFixPassword=1\r\nUseRecycler=1", kLogChoiceShort, mmNone, false, false, false, false},
      {"Encrypt=2\r\nFixPassword=1\r\nSyncMode=1\r\nUseRecycler=1", kLogChoiceShort, mmNone, true, true, true, true},
      {"Encrypt=-1\r\nSyncMode=2", kLogChoiceShort, mmNone, false, false, true, false},
  };
  for (const auto& c : cases) {
    const QString task = WriteFile(
        "case.buj", Utf16WithBom("[Global]\r\n" + c.global + "\r\n[Mail]\r\nSMTP=s\r\nRecipients=a@x.org\r\n"));
    // Fresh options in each case; BackupCount comes out as 1 when the task has none.
    TMailBackupOptions options;
    ASSERT_TRUE(ReadMailBackupTask(task, options));
    EXPECT_EQ(options.LogChoice, c.logChoice) << c.global.toStdString();
    EXPECT_EQ(options.MailMode, c.mailMode) << c.global.toStdString();
    EXPECT_EQ(options.EncryptFiles, c.encrypt) << c.global.toStdString();
    EXPECT_EQ(options.FixedPassword, c.fixed) << c.global.toStdString();
    EXPECT_EQ(options.SyncMode, c.sync) << c.global.toStdString();
    EXPECT_EQ(options.UseRecycler, c.recycler) << c.global.toStdString();
    EXPECT_EQ(options.BackupCount, 1);
  }
}

TEST_F(TaskFiles, RestoreTask) {
  const QString file = WriteFile("tb-x.rsj", Utf16WithBom("[Global]\r\nDestination=/x\r\n[Restore]\r\nDirPrefix=old\r\n"
                                                          "EngineKey=5\r\nOverwrite=1\r\n[Extra]\r\nA=b\r\n"));
  TMailBackupOptions options = Options();
  options.LogChoice = kLogChoiceLong;
  options.LogDir = "/logs/";
  // The arguments are the backup source, the restore folder, the flag stored as ClearDest, the
  // number stored as UnCompress, and the options for the log and drive id.
  ASSERT_TRUE(WriteRestoreTask(file, "/backup/Drv/home/u/.thunderbird/p", "/home/u/.thunderbird/p", true, 2, options));
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(file);
  // [Global] is dropped, foreign sections keep their place, and [Unicode] is appended.
  EXPECT_EQ(ini.ReadSections(), QStringList({"Restore", "Extra", "Unicode"}));
  // DirPrefix is removed, the engine's EngineKey is kept, and Overwrite is set to 0.
  EXPECT_FALSE(ini.ValueExists("Restore", "DirPrefix"));
  EXPECT_EQ(ini.ReadString("Restore", "EngineKey"), "5");
  EXPECT_EQ(ini.ReadString("Restore", "Overwrite"), "0");
  EXPECT_EQ(ini.ReadString("Restore", "Source"), "/backup/Drv/home/u/.thunderbird/p");
  EXPECT_EQ(ini.ReadString("Restore", "DestDir"), "/home/u/.thunderbird/p");
  EXPECT_EQ(ini.ReadString("Restore", "ClearDest"), "1");
  EXPECT_EQ(ini.ReadString("Restore", "UnCompress"), "2");
  EXPECT_EQ(ini.ReadString("Restore", "LogFile"), "2");
  EXPECT_EQ(ini.ReadString("Restore", "LogName"), "/logs/%taskname%.log");
  EXPECT_EQ(ini.ReadString("Restore", "DriveId"), "Drv?");
  EXPECT_EQ(ini.ReadString("Restore", "BakPrefix"), "~");
  EXPECT_EQ(ini.ReadString("Extra", "A"), "b");
  EXPECT_EQ(ini.ReadString("Unicode", "Program"), "Stowline");

  // A task that cannot be read is not replaced by one without the engine's keys.
  if (geteuid() != 0) {
    const QString locked = WriteFile("locked.buj", Utf16WithBom(EngineTaskText()));
    // Write-only: the file exists but cannot be read.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::WriteOwner));
    TMailBackupOptions backup = Options();
    // Both writers return false.
    EXPECT_FALSE(WriteMailBackupTask(locked, false, backup));
    EXPECT_FALSE(WriteRestoreTask(locked, "a", "b", false, 0, options));
    // Read permission is restored so that the unchanged bytes can be compared.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(ReadFile(locked), Utf16WithBom(EngineTaskText()));
  }

  // A folder that does not exist cannot hold the task.
  EXPECT_FALSE(WriteRestoreTask(HomeFolder() + "/no/such/dir/x.rsj", "a", "b", false, 0, options));
  TMailBackupOptions backup = Options();
  EXPECT_FALSE(WriteMailBackupTask(HomeFolder() + "/no/such/dir/x.buj", false, backup));
}

TEST_F(TaskFiles, TaskLogNames) {
  const QString logs = MakeFolder("logs");
  // The volume labelled USBDISK is mounted at /media/usb.
  FakeVolumes volumes({{"/", ""}, {"/media/usb", "USBDISK"}});
  FakeClock clock(QDateTime(QDate(2026, 1, 10), QTime(8, 0)));  // day 10 of the year
  // %taskname% matches in any case and is the file name without its last extension, tb-p.q. A
  // relative name goes under the rule's folder, and an absolute one is kept. %dest% takes the
  // Destination, where a :label: prefix becomes its mount path and %volume% becomes Dir000's
  // Volume; in the log name itself %volume% becomes the destination's label. With BackupCount 2
  // and the fake clock, %d#3% becomes 1. An unknown label stays literal, %dest% is not expanded
  // inside itself, and no LogName gives an empty name.
  const struct {
    QString global, dir000, expected;
  } cases[] = {
      {"LogName=%TaskName%.log", "", logs + "/tb-p.q.log"},
      {"LogName=/var/log/%taskname%-%TASKNAME%.txt", "", "/var/log/tb-p.q-tb-p.q.txt"},
      {"LogName=sub/x.log", "", logs + "/sub/x.log"},
      {"LogName=%dest%/last.log\r\nDestination=/backup/tb", "", "/backup/tb/last.log"},
      {"LogName=%dest%/%volume%.log\r\nDestination=:USBDISK:/tb/%volume%/%d#3%\r\nBackupCount=2", "Volume=SRC",
       "/media/usb/tb/SRC/1/USBDISK.log"},
      {"LogName=%dest%/x.log\r\nDestination=:GONE:/tb", "", logs + "/:GONE:/tb/x.log"},
      {"LogName=%dest%\r\nDestination=%dest%", "", "%dest%"},
      {"LogName=", "", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const QString task =
        WriteFile("tb-p.q.buj", Utf16WithBom("[Global]\r\n" + c.global + "\r\n[Dir000]\r\n" + c.dir000 + "\r\n"));
    // The rule's folder is where relative log names are placed.
    EXPECT_EQ(GetTaskLogName(task, TTaskLogRule{logs, false}), c.expected) << c.global.toStdString();
  }

  // The starter: the engine's own log when the task names none, its folder when it exists.
  const QString task = WriteFile("t.buj", Utf16WithBom("[Global]\r\nDestination=/d\r\n"));
  const QString named = WriteFile("n.buj", Utf16WithBom("[Global]\r\nLogName=%taskname%.log\r\n"));
  const TProgramInfo saved = ProgramInfo();
  ProgramInfoForUpdate().EngineLogDir = HomeFolder() + "/engine-logs/";
  // Without a LogName the starter uses the engine's fixed log file name in the given folder.
  EXPECT_EQ(GetStarterTaskLogName(task, logs), logs + "/stowline.log");
  EXPECT_EQ(GetStarterTaskLogName(named, logs), logs + "/n.log");
  // A missing or empty folder falls back to EngineLogDir from ProgramInfo.
  EXPECT_EQ(GetStarterTaskLogName(named, HomeFolder() + "/missing"), HomeFolder() + "/engine-logs/n.log");
  EXPECT_EQ(GetStarterTaskLogName(task, ""), HomeFolder() + "/engine-logs/stowline.log");
  // Without a rule, a named log goes under EngineLogDir, and a task with no LogName gets no log
  // name.
  EXPECT_EQ(GetTaskLogName(named), HomeFolder() + "/engine-logs/n.log");
  EXPECT_EQ(GetTaskLogName(task), "");
  // Restored here as well as in TearDown.
  ProgramInfoForUpdate() = saved;
}

}  // namespace
