#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

TEST(SltoolIni, SetKeepsOtherEntriesAndWritesUtf16ThatPythonReads) {
  const QString path = WriteFile("cfg.ini", "[First]\nA=1\nB=2\n[Second]\nC=3\n");
  ASSERT_EQ(Sltool({"ini", "set", path, "first", "b", "Zwölf"}).exitCode, 0);
  ASSERT_EQ(Sltool({"ini", "set", path, "Third", "D", "4"}).exitCode, 0);
  const QByteArray bytes = ReadFile(path);
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));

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
  EXPECT_EQ(Sltool({"ini", "getint64", path, "S", "hex", "0"}).out, "31\n");
  EXPECT_EQ(Sltool({"ini", "getint64", path, "S", "text", "-5"}).out, "-5\n");
  ASSERT_EQ(Sltool({"ini", "erase-values", path, "S"}).exitCode, 0);
  EXPECT_EQ(Sltool({"ini", "dump", path}).out, "[S]\n[T]\nx=1\n[Unicode]\nEncoding=UTF-16LE\n");

  const RunResult wrong = Sltool({"ini", "get", path});
  EXPECT_NE(wrong.exitCode, 0);
  EXPECT_TRUE(wrong.err.contains("usage:"));
  const RunResult unwritable = Sltool({"ini", "set", HomeFolder() + "/missing/dir/x.ini", "a", "b", "c"});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_TRUE(unwritable.err.contains("Error writing to"));
}

TEST(SltoolCmdline, PrintsOneArgumentPerLine) {
  const RunResult result = Sltool({"cmdline", "\"/opt/a b/stowline\" /tmp/t.buj \" /ini:/x y/z.ini\" /force"});
  EXPECT_EQ(result.out, "/opt/a b/stowline\n/tmp/t.buj\n /ini:/x y/z.ini\n/force\n");
}

}  // namespace
