#include "common/CommandLine.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SplitsByTheArgumentRules) {
  struct Case {
    QString line;
    QStringList expected;
  };
  const Case cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  \"/opt/my prog/stowline\"  /force\t x ", {"/opt/my prog/stowline", "/force", "x"}},
      {"p \"a b\" c", {"p", "a b", "c"}},
      {"p \"/ini:/a b/c.ini\"", {"p", "/ini:/a b/c.ini"}},
      {"p \"say \"\"hi\"\" now\"", {"p", "say \"hi\" now"}},
      // Backslashes are ordinary characters, before a quote too.
      {"p a\\\\\\\"b c\"", {"p", "a\\\\\\b c"}},
      {"p \"a\\\\\" b", {"p", "a\\\\", "b"}},
      {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},
      {"p \"\"", {"p", ""}},
      {"\"C:\\x\\\" q", {"C:\\x\\", "q"}},
      // Doubled quotes in the program name as in every other argument.
      {"\"a \"\"b\"\" c\" d", {"a \"b\" c", "d"}},
      {"p x\"\"y \"\"\"\"", {"p", "xy", "\""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sl::SplitCommandLine(c.line), c.expected) << c.line.toStdString();
}

TEST(CommandLine, QuoteIfBlankIsUndoneBySplitting) {
  const QStringList samples = {"plain", "/a b/c d.buj", "say \"hi\" there", "trailing ", ""};
  for (const QString& sample : samples) {
    const QStringList split = sl::SplitCommandLine(QStringLiteral("p ") + sl::QuoteIfBlank(sample));
    if (sample.isEmpty()) continue;
    EXPECT_EQ(split.value(1), sample) << sample.toStdString();
  }
  EXPECT_EQ(sl::QuoteIfBlank("a\\b"), QStringLiteral("a\\b"));
  EXPECT_EQ(sl::QuoteIfBlank("a \"b"), QStringLiteral("\"a \"\"b\""));
  // A quote or a tab alone would be lost in splitting: such texts are quoted too.
  EXPECT_EQ(sl::QuoteIfBlank("a\"b"), QStringLiteral("\"a\"\"b\""));
  EXPECT_EQ(sl::QuoteIfBlank("a\tb"), QStringLiteral("\"a\tb\""));
}

}  // namespace
