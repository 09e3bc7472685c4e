/*
 * Runs the built sltool binary as a child process and checks its exit code, standard output and
 * standard error for the "text" and "password" commands. Input files are written with WriteFile
 * before each run, and table-driven cases pair argument lists (plus standard input for passwords)
 * with the exact expected bytes. The expected results show exit code 0 for success, 1 for a
 * missing input file and 2 for any argument the tool rejects, with nothing on standard output
 * then.
 */
#include "common/CodePageList.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

// The input bytes are piped to the tool's standard input; by default it gets none.
RunResult Sltool(const QStringList& arguments, const QByteArray& input = QByteArray()) {
  return RunProgram(BinaryPath("sltool"), arguments, input);
}

TEST(SltoolText, DecodesAsTheViewerShowsIt) {
  // UTF-16LE with its FF FE byte order mark, then "a", U+00E4, CR LF and "b": 12 bytes. The length
  // must be passed because the literal holds zero bytes. The expected output shows the mark
  // dropped, U+00E4 re-encoded as UTF-8 C3 A4 and CR LF turned into LF.
  const QString utf16 = WriteFile("u16.log", QByteArray("\xFF\xFE"
                                                        "a\0\xE4\0\r\0\n\0b\0",
                                                        12));
  // Decoded automatically, the UTF-8 byte order mark disappears from the output. With "--codepage
  // 1252" the same three mark bytes and C3 A9 are each read as single Windows-1252 characters and
  // re-encoded to UTF-8, which doubles them.
  const QString bom = WriteFile("bom.txt",
                                "\xEF\xBB\xBF"
                                "caf\xC3\xA9");
  // C3 28 is not valid UTF-8. The fourth case expects a warning on standard error, decoding in the
  // Windows default code page (C3 becomes C3 83) and still exit code 0.
  const QString bad = WriteFile("bad.txt", "\xC3\x28 ok\r\n");
  const struct {
    QStringList arguments;
    QByteArray out;
    QByteArray err;
  } cases[] = {
      {{"text", "decode", utf16}, "a\xC3\xA4\nb", ""},
      {{"text", "decode", bom}, "caf\xC3\xA9", ""},
      {{"text", "decode", "--codepage", "1252", bom},
       "\xC3\xAF\xC2\xBB\xC2\xBF"
       "caf\xC3\x83\xC2\xA9",
       ""},
      {{"text", "decode", "--codepage", "65001", bad},
       "\xC3\x83( ok\n",
       "Invalid code page - Windows default is used!\n"},
  };
  // Each failure message carries the joined arguments so the failing row can be identified.
  for (const auto& c : cases) {
    const RunResult result = Sltool(c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(result.out, c.out) << c.arguments.join(u' ').toStdString();
    EXPECT_EQ(result.err, c.err) << c.arguments.join(u' ').toStdString();
  }
}

TEST(SltoolText, MissingFileAndUnknownCodePage) {
  // The path points into the test home folder, where no file of that name is written.
  const QString missing = HomeFolder() + "/none.log";
  RunResult result = Sltool({"text", "decode", missing});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(QString::fromUtf8(result.err), "File: \"" + missing + "\" not found!\n");
  const QString file = WriteFile("x.txt", "x");
  // An unknown code page number, a non-numeric code page, a missing file argument and an unknown
  // subcommand must all end with 2 and print nothing.
  for (const QStringList& arguments : {QStringList{"text", "decode", "--codepage", "4711", file},
                                       QStringList{"text", "decode", "--codepage", "many", file},
                                       QStringList{"text", "decode"}, QStringList{"text", "fold", file}}) {
    result = Sltool(arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments.join(u' ').toStdString();
    EXPECT_TRUE(result.out.isEmpty());
  }
}

TEST(SltoolText, CodePagesInListOrder) {
  const RunResult result = Sltool({"text", "codepages"});
  ASSERT_EQ(result.exitCode, 0);
  // The expected text is built from the same CodePageList the tool uses: one "number<TAB>text"
  // line per entry, in list order, each ending in a newline.
  QStringList expected;
  for (const sl::TCodePageItem& item : sl::CodePageList())
    expected << QString("%1\t%2").arg(item.Number).arg(item.Text);
  EXPECT_EQ(QString::fromUtf8(result.out), expected.join(u'\n') + u'\n');
  // These extra checks keep the comparison from passing when the list is empty. The leading space
  // before "Automatic" is part of the expected entry.
  EXPECT_TRUE(result.out.startsWith("0\t Automatic\n"));
  EXPECT_TRUE(result.out.contains("\n1252\t") && result.out.contains("\n65001\t"));
}

// Each result is two tab-separated numbers. An empty or missing password gives "0<TAB>0". With
// "-", each line of standard input is scored, CR LF is accepted and an empty line also gives
// "0<TAB>0".
TEST(SltoolPassword, StrengthOfArgumentsAndLines) {
  const struct {
    QStringList arguments;
    QByteArray input;
    QByteArray out;
  } cases[] = {
      {{"password", "strength", "Abc12345"}, "", "51\t72\n"},
      {{"password", "strength", ""}, "", "0\t0\n"},
      {{"password", "strength"}, "", "0\t0\n"},
      // One result per line, the score before clamping.
      {{"password", "strength", "-"}, "abc\r\naaaa\n\nP@ss w0rd!\n", "1\t2\n0\t-19\n0\t0\n56\t82\n"},
  };
  for (const auto& c : cases) {
    const RunResult result = Sltool(c.arguments, c.input);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, c.out) << c.arguments.join(u' ').toStdString();
  }
  // An unknown password subcommand and more than one password are rejected with exit code 2.
  EXPECT_EQ(Sltool({"password", "score", "x"}).exitCode, 2);
  EXPECT_EQ(Sltool({"password", "strength", "a", "b"}).exitCode, 2);
}

}  // namespace
