/*
 * Tests the sltool ini command on settings files: set, get, getint64, erase-values and dump. The
 * written file is read back in Python to check UTF-16LE with a byte order mark, CR LF line ends
 * and an added [Unicode] section. set refuses section, key or value text that would not read back
 * as written, and leaves the file as it was. It does not rewrite a file that is not a settings
 * file, and it creates new files readable only by their owner.
 */
#include "support/TestEnvironment.h"

#include <QFile>
#include <QStringConverter>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

TEST(SltoolIni, SetKeepsOtherEntriesAndWritesUtf16ThatPythonReads) {
  const QString path = WriteFile("cfg.ini", "[First]\nA=1\nB=2\n[Second]\nC=3\n");
  // Section and key match without regard to case: "first"/"b" replaces B in [First] and keeps the
  // spelling already in the file.
  ASSERT_EQ(Sltool({"ini", "set", path, "first", "b", "Zwölf"}).exitCode, 0);
  // An unknown section is appended at the end, after the [Unicode] section that the first write
  // added.
  ASSERT_EQ(Sltool({"ini", "set", path, "Third", "D", "4"}).exitCode, 0);
  const QByteArray bytes = ReadFile(path);
  // FF FE is the UTF-16LE byte order mark.
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));

  // The script fails unless every line end is CR LF. It then prints each CR LF as |, so the
  // expected text shows an empty line after each section.
  const RunResult python = RunPython(
      "import sys\n"
      "text = open(sys.argv[1], encoding='utf-16', newline='').read()\n"
      "assert '\\r\\n' in text and '\\n' not in text.replace('\\r\\n', '')\n"
      "sys.stdout.write(text.replace('\\r\\n', '|'))\n",
      {path});
  ASSERT_EQ(python.exitCode, 0) << python.err.constData();
  EXPECT_EQ(QString::fromUtf8(python.out),
            "[First]|A=1|B=Zwölf||[Second]|C=3||[Unicode]|Encoding=UTF-16LE||[Third]|D=4||");
}

TEST(SltoolIni, GetDumpEraseAndErrors) {
  const QString path = WriteFile("g.ini", "[S]\nhex=$1F\ntext=hello\n[T]\nx=1\n");
  EXPECT_EQ(Sltool({"ini", "get", path, "s", "TEXT"}).out, "hello\n");
  EXPECT_EQ(Sltool({"ini", "get", path, "s", "none", "dflt"}).out, "dflt\n");
  // "$1F" is read as hexadecimal 31; text that is not a number gives the default, here -5.
  EXPECT_EQ(Sltool({"ini", "getint64", path, "S", "hex", "0"}).out, "31\n");
  EXPECT_EQ(Sltool({"ini", "getint64", path, "S", "text", "-5"}).out, "-5\n");
  // The values of [S] are removed but its header stays, as the dump shows.
  ASSERT_EQ(Sltool({"ini", "erase-values", path, "S"}).exitCode, 0);
  EXPECT_EQ(Sltool({"ini", "dump", path}).out, "[S]\n[T]\nx=1\n[Unicode]\nEncoding=UTF-16LE\n");

  const RunResult wrong = Sltool({"ini", "get", path});
  EXPECT_NE(wrong.exitCode, 0);
  EXPECT_TRUE(wrong.err.contains("usage:"));
  const RunResult unwritable = Sltool({"ini", "set", HomeFolder() + "/missing/dir/x.ini", "a", "b", "c"});
  EXPECT_EQ(unwritable.exitCode, 1);
  // The write error must be reported exactly once.
  EXPECT_EQ(unwritable.err.count("Error writing to"), 1) << unwritable.err.constData();

  // Both a missing file and a folder fail with exit 1 and a message naming the path.
  for (const QString& missing : QStringList{HomeFolder() + "/none.ini", HomeFolder()}) {
    const RunResult dump = Sltool({"ini", "dump", missing});
    EXPECT_EQ(dump.exitCode, 1) << missing.toStdString();
    EXPECT_TRUE(dump.err.contains(missing.toUtf8())) << dump.err.constData();
  }
}

TEST(SltoolIni, SetRefusesWhatWouldNotReadBackAndWritesNothing) {
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Mail", "Password", "v\r\n[Evil]\r\nx=1"},
      {"Mail", "k2=z", "v"},
      {"Mail", "[k", "v"},
      {"Mail", "k]", "v"},
      {"Mail\n[Evil]", "k", "v"},
      {"Mail", "Password", " v "},
      {"Mail", ";k", "v"},
  };
  // Each case puts a line break, '=', '[' or ']' in a key, a line break in the section, spaces
  // around the value, or a leading ';' in the key. Each is refused, and the file must stay byte
  // for byte as written.
  const QByteArray original = "[Mail]\nPassword=old\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    const QString path = WriteFile("set.ini", original);
    const RunResult run = Sltool({"ini", "set", path, c.section, c.key, c.value});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.startsWith("sltool ini: ")) << run.err.constData();
    EXPECT_EQ(ReadFile(path), original);
  }
}

TEST(SltoolIni, SetKeepsUtf16WithoutByteOrderMarkAndNeverRewritesAForeignFile) {
  // UTF-16LE text without a byte order mark is still recognised, so set adds y=2 instead of
  // treating the file as foreign.
  const QString noBom = WriteFile("nobom.ini", QStringEncoder(QStringConverter::Utf16LE).encode(u"[A]\r\nx=1\r\n"));
  ASSERT_EQ(Sltool({"ini", "set", noBom, "A", "y", "2"}).exitCode, 0);
  EXPECT_EQ(Sltool({"ini", "dump", noBom}).out, "[A]\nx=1\ny=2\n[Unicode]\nEncoding=UTF-16LE\n");

  const QByteArray notes = "shopping list\nmilk\n";
  const QString foreign = WriteFile("notes.txt", notes);
  // Plain text that is not a settings file is refused with exit 1 and left untouched.
  const RunResult refused = Sltool({"ini", "set", foreign, "A", "y", "2"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err.count("Error writing to"), 1) << refused.err.constData();
  EXPECT_EQ(ReadFile(foreign), notes);
}

TEST(SltoolIni, ANewSettingsFileIsTheOwnersAlone) {
  const QString path = HomeFolder() + "/new.ini";
  ASSERT_EQ(Sltool({"ini", "set", path, "Mail", "Password", "0ab%c"}).exitCode, 0);
  struct stat info {};
  ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
  // A newly created file may carry only the owner's read and write bits.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SltoolCmdline, PrintsOneArgumentPerLine) {
  // A quoted argument keeps its leading space, as in " /ini:/x y/z.ini".
  const RunResult result = Sltool({"cmdline", "\"/opt/a b/stowline\" /tmp/t.buj \" /ini:/x y/z.ini\" /force"});
  EXPECT_EQ(result.out, "/opt/a b/stowline\n/tmp/t.buj\n /ini:/x y/z.ini\n/force\n");
}

}  // namespace
