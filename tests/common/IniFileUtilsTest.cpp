/*
 * Checks TUnicodeIniFile end to end: decoding by byte order mark or as ANSI, line parsing, number
 * and boolean reads, and rewriting as UTF-16LE with CRLF plus a [Unicode] section. It also covers
 * permissions and write failures, refusal to overwrite files that gave no section, checks on
 * entries before they are written, and file modes. CreateForRead instances never write;
 * CreateForWrite instances write on UpdateFile and also when destroyed, and their second argument
 * discards what was read. Many tests therefore close a scope before reading the file back, and
 * in-memory cases start from CreateForRead(QString()) with SetText.
 */
#include "common/IniFileUtils.h"

#include "support/ScopedFileSizeLimit.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QStringConverter>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using sl::TUnicodeIniFile;
using namespace sltest;

namespace {

// Encodes as UTF-16LE with its FF FE mark, the form the writer produces.
QByteArray Utf16WithBom(const QString& text) {
  return QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text);
}

// Section and key lookup ignores case; without any mark, the bytes are read as a single-byte ANSI
// text.
TEST(UnicodeIniFile, ReadsEveryByteOrderMarkAndAnsiWithoutOne) {
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const QString text = QStringLiteral("[Sect]\r\nName=Grüße\r\n");
  const Case cases[] = {
      {"utf16le", Utf16WithBom(text)},
      {"utf16be", QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom).encode(text)},
      {"utf8", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
      {"ansi", QByteArray("[Sect]\r\nName=Gr\xFC\xDF"
                          "e\r\n")},
  };
  for (const Case& c : cases) {
    const QString path = WriteFile(QString::fromLatin1(c.name) + QStringLiteral(".ini"), c.bytes);
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(path).ReadString("sect", "NAME"), QStringLiteral("Grüße")) << c.name;
  }
}

// Lines before the first header are dropped, and ';' starts a comment even after blanks. Headers
// and keys are trimmed, a value runs from the first '=' to the trimmed line end, a bare word is a
// key with an empty value, and a lone CR also ends a line. Text() writes CRLF with a blank line
// after each section.
TEST(UnicodeIniFile, ParsesLinesAsTheFormatSays) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(QString());
  ini.SetText(QStringLiteral("orphan=1\n ; comment\n[ A ]\r  x = 1 = 2  \r\nflag\n\n[b]\ny=\n;z=3\n[A]\nw=4"));
  EXPECT_EQ(ini.ReadSections(), QStringList({"A", "b"}));
  EXPECT_EQ(ini.ReadString("a", "x"), QStringLiteral("1 = 2"));
  EXPECT_EQ(ini.ReadSection("A"), QStringList({"x", "flag", "w"}));  // a repeated header continues the section
  EXPECT_TRUE(ini.ValueExists("A", "FLAG"));
  // A key without '=' exists with an empty value, so the default is not used.
  EXPECT_EQ(ini.ReadString("A", "flag", "dflt"), QString());
  EXPECT_EQ(ini.ReadString("b", "y", "dflt"), QString());
  EXPECT_FALSE(ini.ValueExists("b", "z"));
  EXPECT_FALSE(ini.SectionExists("orphan"));
  // Section A keeps the spelling of its first header; comment and orphan lines are gone.
  EXPECT_EQ(ini.Text(), QStringLiteral("[A]\r\nx=1 = 2\r\nflag\r\nw=4\r\n\r\n[b]\r\ny=\r\n\r\n"));
}

// Decimal, 0x/0X hex and $ hex are accepted with surrounding blanks. A bare prefix, trailing text,
// a fraction or a value beyond the signed 64-bit range returns the default.
TEST(UnicodeIniFile, ReadsNumbersInEveryForm) {
  struct Case {
    const char* value;
    qint64 expected;
  };
  const Case cases[] = {{"31", 31},
                        {"0x1F", 31},
                        {"0X1f", 31},
                        {"$1F", 31},
                        {"-12", -12},
                        {"0x", -1},
                        {"$", -1},
                        {"12a", -1},
                        {"", -1},
                        {"1.5", -1},
                        {"9223372036854775807", 9223372036854775807},
                        {"9223372036854775808", -1},
                        {"$FFFFFFFFFFFFFFFF", -1},
                        {" 7 ", 7}};
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(QString());
  for (const Case& c : cases) {
    ini.SetText(QStringLiteral("[s]\nv=") + QString::fromLatin1(c.value));
    EXPECT_EQ(ini.ReadInt64("s", "v", -1), c.expected) << c.value;
  }
  ini.SetText(QStringLiteral("[s]\nb0=0\nb1=2\nbx=yes\nh=$FFFFFFFF"));
  // A number is true when non-zero; text that is not a number gives the default.
  EXPECT_FALSE(ini.ReadBool("s", "b0", true));
  EXPECT_TRUE(ini.ReadBool("s", "b1", false));
  EXPECT_TRUE(ini.ReadBool("s", "bx", true));
  EXPECT_FALSE(ini.ReadBool("s", "bx", false));
  // ReadInteger reads 32 bits, so $FFFFFFFF comes back as -1.
  EXPECT_EQ(ini.ReadInteger("s", "h", 0), -1);
}

// A rewrite keeps existing key spelling and order, updates values found case-insensitively,
// appends new keys at the end of their section, drops comments, and appends a [Unicode] section
// naming the encoding.
TEST(UnicodeIniFile, WritesUtf16WithBomAndCrlfAndKeepsUntouchedEntries) {
  const QString path = WriteFile(
      "task.ini", Utf16WithBom(QStringLiteral(
                      "[Task]\r\nName=a\r\nBackupCount=5\r\n\r\n[Other]\r\nX=1\r\n; note\r\n[Last]\r\nZ=ü\r\n")));
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false);
    ini.WriteString("task", "name", "b");
    ini.WriteString("Task", "New", "n");
    ini.UpdateFile();
  }
  const QByteArray bytes = ReadFile(path);
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  EXPECT_EQ(QStringDecoder(QStringConverter::Utf16LE).decode(bytes),
            QStringLiteral("[Task]\r\nName=b\r\nBackupCount=5\r\nNew=n\r\n\r\n[Other]\r\nX=1\r\n\r\n"
                           "[Last]\r\nZ=ü\r\n\r\n[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"));
}

// Destroying a writable instance rewrites the file as UTF-16LE with the [Unicode] section even
// when nothing changed.
TEST(UnicodeIniFile, UnchangedWritableInstanceIsStillRewrittenWithUnicodeSection) {
  const QString path = WriteFile("plain.ini", "[A]\nx=1\n");
  { TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false); }
  const TUnicodeIniFile back = TUnicodeIniFile::CreateForRead(path);
  EXPECT_TRUE(ReadFile(path).startsWith("\xFF\xFE"));
  EXPECT_EQ(back.ReadString("Unicode", "Encoding"), QStringLiteral("UTF-16LE"));
  EXPECT_EQ(back.ReadString("A", "x"), QStringLiteral("1"));
}

// Discarding what was read leaves only the [Unicode] section with the program info, and Encoding
// is rewritten as UTF-16LE.
TEST(UnicodeIniFile, ClearEntriesDiscardsWhatWasRead) {
  const QString path = WriteFile("c.ini", "[Unicode]\nEncoding=UTF-8\n[A]\nx=1\n");
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, true);
    ini.WriteProgramInfo("Program", "devstow");
  }
  const TUnicodeIniFile back = TUnicodeIniFile::CreateForRead(path);
  EXPECT_EQ(back.ReadSections(), QStringList({"Unicode"}));
  EXPECT_EQ(back.ReadString("Unicode", "Encoding"), QStringLiteral("UTF-16LE"));
  EXPECT_EQ(back.ReadString("Unicode", "Program"), QStringLiteral("devstow"));
}

// Writes to a read-only instance change only memory; the file keeps its bytes.
TEST(UnicodeIniFile, ReadOnlyInstanceNeverWrites) {
  const QByteArray original("[A]\nx=1\n");
  const QString path = WriteFile("ro.ini", original);
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(path);
    ini.WriteString("A", "x", "2");
    ini.UpdateFile();
  }
  EXPECT_EQ(ReadFile(path), original);
}

// EraseSectionValues keeps the header and its position, so B stays second. EraseSection removes A
// entirely, and DeleteKey matches its key ignoring case.
TEST(UnicodeIniFile, EraseAndDeleteKeepOrder) {
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(QString());
  ini.SetText(QStringLiteral("[A]\na=1\n[B]\nb=1\nc=2\n[C]\nd=1"));
  ini.EraseSectionValues("b");
  EXPECT_EQ(ini.ReadSections(), QStringList({"A", "B", "C"}));
  EXPECT_TRUE(ini.ReadSection("B").isEmpty());
  ini.WriteString("B", "new", "x");
  ini.EraseSection("a");
  ini.DeleteKey("C", "D");
  EXPECT_EQ(ini.Text(), QStringLiteral("[B]\r\nnew=x\r\n\r\n[C]\r\n\r\n"));
  EXPECT_EQ(ini.ReadString("B", "new"), QStringLiteral("x"));
}

// Removes write access to the folder. Root ignores the mode, so a successful write counts as a
// failure only for other users, and permissions are restored afterwards so the folder can be
// removed.
TEST(UnicodeIniFile, FailedWriteNamesTheFile) {
  const QString folder = MakeFolder("locked");
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const QString path = folder + QStringLiteral("/s.ini");
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, true);
  try {
    ini.UpdateFile();
    if (geteuid() != 0) ADD_FAILURE() << "write into a read-only folder succeeded";
  } catch (const sl::EWriteError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Error writing to \"%1\"").arg(path));
  }
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Twenty 40-character values are far beyond a 64-byte cap, and the earlier content must survive
// the failed update byte for byte.
TEST(UnicodeIniFile, WriteFailingPartWayLeavesTheFileAsItWas) {
  const QString path = HomeFolder() + QStringLiteral("/big.ini");
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, true);
    ini.WriteString("Config", "Kept", "yes");
  }
  const QByteArray before = ReadFile(path);
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, true);
  // Small enough to stay in the write buffer: only the final flush meets the limit.
  for (int i = 0; i < 20; ++i) ini.WriteString("Big", QStringLiteral("Key%1").arg(i), QString(40, u'v'));
  {
    ScopedFileSizeLimit limit(64);
    EXPECT_THROW(ini.UpdateFile(), sl::EWriteError);
  }
  EXPECT_EQ(ReadFile(path), before);
}

// SetPrivate gives the file mode 0600, and a later rewrite without SetPrivate keeps that mode.
TEST(UnicodeIniFile, PrivateFilesAreOwnerOnly) {
  const QString path = HomeFolder() + QStringLiteral("/secret.buj");
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, true);
    ini.SetPrivate(true);
    ini.WriteString("Mail", "Password", "x");
  }
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Rewriting keeps owner-only access.
  { TUnicodeIniFile again = TUnicodeIniFile::CreateForWrite(path, false); }
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Parsing stops at damaged content while what came before stays readable, and pure noise must not
// throw.
TEST(UnicodeIniFile, DamagedContentIsReadAsFarAsItGoes) {
  QByteArray odd = Utf16WithBom(QStringLiteral("[A]\r\nx=1\r\n[B"));
  // The appended bytes leave the UTF-16 text with an odd length and an unpaired high surrogate.
  odd.append('\x00').append("\xD8\x00", 2).append('Z');  // odd length, lone surrogate
  const QString path = WriteFile("bad.ini", odd);
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(path);
  EXPECT_EQ(ini.ReadString("A", "x"), QStringLiteral("1"));
  QByteArray noise(4096, '\0');
  // A deterministic byte pattern, so any failure reproduces.
  for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) & 0xFF);
  const QString noisy = WriteFile("noise.ini", noise);
  EXPECT_NO_THROW(TUnicodeIniFile::CreateForRead(noisy).ReadSections());
}

// A missing file behaves as empty: every read returns its default.
TEST(UnicodeIniFile, MissingFileReadsDefaults) {
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(HomeFolder() + QStringLiteral("/none.ini"));
  EXPECT_EQ(ini.ReadInteger("A", "x", 42), 42);
  EXPECT_TRUE(sl::ReadIniBool(HomeFolder() + QStringLiteral("/none.ini"), "A", "b", true));
}

QByteArray Encoded(QStringConverter::Encoding encoding, const QString& text) {
  return QStringEncoder(encoding, QStringConverter::Flag::Default).encode(text);
}

// UTF-16 in either byte order is recognised without a byte order mark, and the rewrite keeps every
// earlier entry in both sections.
TEST(UnicodeIniFile, RewritesUtf16WithoutByteOrderMarkKeepingEveryEntry) {
  const QString text = QStringLiteral("[Mail]\r\nServer=smtp.example\r\nName=Jürgen\r\n[Other]\r\nX=1\r\n");
  const struct {
    const char* name;
    QStringConverter::Encoding encoding;
  } cases[] = {{"le.ini", QStringConverter::Utf16LE}, {"be.ini", QStringConverter::Utf16BE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = WriteFile(c.name, Encoded(c.encoding, text));
    EXPECT_EQ(TUnicodeIniFile::CreateForRead(path).ReadString("Mail", "Name"), QStringLiteral("Jürgen"));
    {
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false);
      ini.WriteString("Mail", "Port", "25");
      ini.UpdateFile();
    }
    const TUnicodeIniFile back = TUnicodeIniFile::CreateForRead(path);
    EXPECT_EQ(back.ReadSectionValues("Mail"),
              QStringList({"Server=smtp.example", QStringLiteral("Name=Jürgen"), "Port=25"}));
    EXPECT_EQ(back.ReadString("Other", "X"), QStringLiteral("1"));
  }
}

// A file with content but no section header is not overwritten: UpdateFile throws a message naming
// the file followed by a reason, and the file keeps its bytes.
TEST(UnicodeIniFile, RefusesToRewriteAFileThatGaveNoSection) {
  QByteArray noise(4096, '\0');
  for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) & 0xFF);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"noise.ini", noise},
      {"text.ini", "just some notes\nno settings here\n"},
      {"orphans.ini", "Server=smtp.example\r\nPort=25\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = WriteFile(c.name, c.bytes);
    {
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false);
      ini.WriteString("A", "x", "2");
      try {
        ini.UpdateFile();
        ADD_FAILURE() << "rewritten";
      } catch (const sl::EWriteError& error) {
        EXPECT_TRUE(error.Message().startsWith(QStringLiteral("Error writing to \"%1\": ").arg(path)))
            << error.Message().toStdString();
      }
    }
    EXPECT_EQ(ReadFile(path), c.bytes);
  }
  // Nothing to lose: empty and blank files are written, and so is a file replaced on purpose.
  for (const QByteArray& harmless : {QByteArray(), QByteArray(" \r\n\r\n"), QByteArray("\xFF\xFE", 2)}) {
    const QString path = WriteFile("harmless.ini", harmless);
    { TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false); }
    EXPECT_TRUE(TUnicodeIniFile::CreateForRead(path).SectionExists("Unicode"));
  }
  const QString replaced = WriteFile("replaced.ini", "just some notes\n");
  { TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(replaced, true); }
  EXPECT_TRUE(TUnicodeIniFile::CreateForRead(replaced).SectionExists("Unicode"));
}

// Line breaks in any part, '=' in a key and brackets in a key are rejected with a throw. After one
// rejected write the instance refuses to update and writes nothing, not even the valid Server
// entry.
TEST(UnicodeIniFile, WritersRejectWhatWouldBreakTheLinesAndWriteNothing) {
  const struct {
    const char* section;
    const char* ident;
    const char* value;
  } cases[] = {
      {"Mail", "Password", "v\r\n[Evil]\r\nx=1"},
      {"Mail", "Password", "v\nx=1"},
      {"Mail", "Password", "v\rx"},
      {"Mail", "k2=z", "v"},
      {"Mail", "[Evil", "v"},
      {"Mail", "Evil]", "v"},
      {"Mail", "a\nb", "v"},
      {"Mail\r\n[Evil]", "k", "v"},
  };
  const QByteArray original = Utf16WithBom(QStringLiteral("[Mail]\r\nPassword=old\r\n"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ident);
    const QString path = WriteFile("mail.ini", original);
    {
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false);
      ini.WriteString("Mail", "Server", "ok");
      EXPECT_THROW(ini.WriteString(c.section, c.ident, c.value), sl::EWriteError);
      EXPECT_THROW(ini.UpdateFile(), sl::EWriteError);
    }
    EXPECT_EQ(ReadFile(path), original);
    // IniEntryFault gives a non-empty reason for the same entries.
    EXPECT_FALSE(sl::IniEntryFault(c.section, c.ident, c.value).isEmpty());
  }
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(QString());
  // WriteInteger and WriteProgramInfo apply the same check, and a rejected write creates no
  // section.
  EXPECT_THROW(ini.WriteInteger("A", "x=y", 1), sl::EWriteError);
  EXPECT_THROW(ini.WriteProgramInfo("Program", "a\nb"), sl::EWriteError);
  EXPECT_FALSE(ini.SectionExists("A"));
}

// With exact set, IniEntryFault also flags entries that would read back differently: blanks or
// tabs at either end are trimmed, and a key starting with ';' becomes a comment. Without exact,
// these entries are accepted.
TEST(UnicodeIniFile, ExactEntriesAreThoseThatReadBackUnchanged) {
  const struct {
    const char* section;
    const char* ident;
    const char* value;
    bool exact;
  } cases[] = {
      {"Mail", "Password", "p=q [x] ;y", true}, {"[Sect]", "", "", true},
      {"Mail", "Password", " padded", false},   {"Mail", "Password", "tab\t", false},
      {" Mail", "Password", "v", false},        {"Mail", "Password ", "v", false},
      {"Mail", ";Password", "v", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "|" + c.ident + "|" + c.value);
    EXPECT_EQ(sl::IniEntryFault(c.section, c.ident, c.value, true).isEmpty(), c.exact);
    EXPECT_TRUE(sl::IniEntryFault(c.section, c.ident, c.value).isEmpty());
    TUnicodeIniFile written = TUnicodeIniFile::CreateForRead(QString());
    written.WriteString(c.section, c.ident, c.value);
    TUnicodeIniFile back = TUnicodeIniFile::CreateForRead(QString());
    back.SetText(written.Text());
    EXPECT_EQ(back.ValueExists(c.section, c.ident) && back.ReadString(c.section, c.ident) == c.value, c.exact);
  }
}

// New files are created with mode 0600, while an existing file keeps its mode when rewritten.
TEST(UnicodeIniFile, NewFilesAreOwnerOnlyAndExistingOnesKeepTheirMode) {
  const struct {
    const char* name;
    int existingMode;  // -1: no file yet
    unsigned expected;
  } cases[] = {{"new.ini", -1, 0600}, {"shared.ini", 0644, 0644}, {"group.ini", 0640, 0640}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = HomeFolder() + u'/' + QString::fromLatin1(c.name);
    if (c.existingMode >= 0) {
      WriteFile(c.name, "[A]\nx=1\n");
      ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode_t(c.existingMode)), 0);
    }
    {
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, false);
      ini.WriteString("A", "y", "2");
      ini.UpdateFile();
    }
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.expected);
  }
}

}  // namespace
