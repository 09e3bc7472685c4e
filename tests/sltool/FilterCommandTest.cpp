/*
 * Exercises the sltool filter and size commands through their printed output. filter prints the
 * expression as stored, then pass, fail or error for each name. Masks match without regard to
 * case, and regular expressions do too unless --case is given. size formats byte counts in binary
 * or decimal units and parses text back into bytes.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace sltest;

namespace {

RunResult Sltool(const QStringList& arguments) { return RunProgram(BinaryPath("sltool"), arguments); }

TEST(SltoolFilter, PrintsStoredExpressionAndVerdicts) {
  struct Case {
    QStringList arguments;
    const char* out;
  } cases[] = {
      {{"filter", "*", "photo.jpg", "README"}, "filter: *.*\npass photo.jpg\nfail README\n"},
      {{"filter", "--exclude", "*.jpg|*.png", "a.txt", "b.PNG"}, "filter: *.jpg|*.png\npass a.txt\nfail b.PNG\n"},
      {{"filter", "+*.jpg|!IMG*", "DSC1.JPG", "IMG_1.jpg"}, "filter: +*.jpg|!IMG*.*\npass DSC1.JPG\nfail IMG_1.jpg\n"},
      {{"filter", "--regex", "^IMG", "img_1.jpg"}, "filter: ^IMG\npass img_1.jpg\n"},
      {{"filter", "--regex", "--case", "^IMG", "img_1.jpg"}, "filter: ^IMG\nfail img_1.jpg\n"},
      {{"filter", "--regex", "--include", "", "Zwölf"}, "filter: .\npass Zwölf\n"},
      {{"filter", "--", "--x", "--x.txt"}, "filter: --x.*\npass --x.txt\n"},
  };
  // The stored forms show how masks are completed: "*" becomes "*.*", "!IMG*" becomes "!IMG*.*",
  // "--x" becomes "--x.*", and an empty regex becomes ".". "--" ends the options, so "--x" is
  // taken as the expression.
  for (const Case& c : cases) {
    const RunResult result = Sltool(c.arguments);
    EXPECT_EQ(result.exitCode, 0) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(QString::fromUtf8(result.out), QString::fromUtf8(c.out)) << c.arguments.join(' ').toStdString();
  }
}

TEST(SltoolFilter, RejectedExpressionsAndUsage) {
  // An unclosed bracket is a bad mask: exit 2, the fixed message on stderr and nothing on stdout.
  const RunResult mask = Sltool({"filter", "[abc", "a"});
  EXPECT_EQ(mask.exitCode, 2);
  EXPECT_EQ(mask.err, "Illegal mask!\n");
  EXPECT_TRUE(mask.out.isEmpty());
  const RunResult regex = Sltool({"filter", "--regex", "(a", "a"});
  EXPECT_EQ(regex.exitCode, 2);
  EXPECT_EQ(regex.err, "Illegal regular expression!\n");
  for (const QStringList& wrong : {QStringList{"filter"}, QStringList{"filter", "--bogus", "*"}}) {
    const RunResult usage = Sltool(wrong);
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_TRUE(usage.err.startsWith("usage: sltool filter")) << usage.err.constData();
  }
}

TEST(SltoolFilter, ANameThatCannotBeTriedExits2) {
  for (const char* mode : {"--include", "--exclude"}) {
    // "c" matches the second branch, while the long run of a's against (a+)+b cannot be decided.
    // The names tried before it still print their verdict, and the failing one prints error.
    const RunResult run = Sltool({"filter", "--regex", mode, "(a+)+b|c", "c", "aaaaaaaaaaaaaaaaaaaaaac"});
    EXPECT_EQ(run.exitCode, 2) << mode;
    // mode[2] is 'i' only for --include, where "c" passes; under --exclude it fails.
    EXPECT_EQ(run.out, QByteArray("filter: (a+)+b|c\n") + (mode[2] == 'i' ? "pass" : "fail") +
                           " c\nerror aaaaaaaaaaaaaaaaaaaaaac\n");
    EXPECT_TRUE(run.err.startsWith("sltool filter: ") && run.err.contains("aaaaaaaaaaaaaaaaaaaaaac"))
        << run.err.constData();
  }
}

TEST(SltoolSize, FormatsAndParses) {
  struct Case {
    QStringList arguments;
    int exitCode;
    const char* out;
  } cases[] = {
      {{"size", "format", "1023"}, 0, "1023 B\n"},
      {{"size", "format", "1536"}, 0, "1.50 KiB\n"},
      {{"size", "format", "--trim", "2048"}, 0, "2 KiB\n"},
      {{"size", "format", "--decimal", "123456789"}, 0, "123 MB\n"},
      {{"size", "format", "--decimal", "--trim", "5000000000"}, 0, "5 GB\n"},
      {{"size", "parse", "1.50 KiB"}, 0, "1536\n"},
      {{"size", "parse", "2 MB"}, 0, "2000000\n"},
      {{"size", "parse", "1T"}, 0, "1000000000000\n"},
      {{"size", "parse", "12 X"}, 1, ""},
      {{"size", "format", "many"}, 2, ""},
      {{"size", "format"}, 2, ""},
      {{"size", "parse"}, 2, ""},
  };
  // 1536 gives 1.50 KiB with two decimals, and --trim drops them. A bare "T" parses as
  // 1000000000000. An unknown unit exits 1 and a bad or missing number exits 2, both with nothing
  // printed.
  for (const Case& c : cases) {
    const RunResult result = Sltool(c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(result.out, c.out) << c.arguments.join(' ').toStdString();
  }
}

}  // namespace
