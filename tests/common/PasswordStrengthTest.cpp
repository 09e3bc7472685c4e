#include "common/PasswordStrength.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace sl;

namespace {

TEST(PasswordStrength, WorkedExamples) {
  const TPasswordAnalysis empty = AnalysePassword("");
  EXPECT_EQ(PasswordScore(empty), 0);
  EXPECT_EQ(PasswordStrength(""), 0);

  // 12 - 3 (letters only) - 4 (two consecutive lower) - 3 (one letter run) = 2.
  const TPasswordAnalysis abc = AnalysePassword("abc");
  EXPECT_EQ(abc.LettersOnly, 3);
  EXPECT_EQ(abc.ConsecutiveLower, 2);
  EXPECT_EQ(abc.SequentialLetters, 1);
  EXPECT_EQ(PasswordScore(abc), 2);
  EXPECT_EQ(PasswordStrength("abc"), 1);

  // 32 + 14 + 12 + 20 + 8 + 8 - 2 - 8 - 3 - 9 = 72.
  const TPasswordAnalysis mixed = AnalysePassword("Abc12345");
  EXPECT_EQ(mixed.Middle, 4);
  EXPECT_EQ(mixed.Requirements, 4);
  EXPECT_EQ(mixed.ConsecutiveDigits, 4);
  EXPECT_EQ(mixed.SequentialLetters, 1);
  EXPECT_EQ(mixed.SequentialDigits, 3);
  EXPECT_EQ(PasswordScore(mixed), 72);
  EXPECT_EQ(PasswordStrength("Abc12345"), 51);

  // Every position has partners: the increment grows to 25 and the score goes negative.
  const TPasswordAnalysis same = AnalysePassword("aaaa");
  EXPECT_EQ(same.RepeatCount, 4);
  EXPECT_EQ(same.RepeatIncrement, 25);
  EXPECT_LT(PasswordScore(same), 0);
  EXPECT_EQ(PasswordStrength("aaaa"), 0);
}

TEST(PasswordStrength, FurtherCases) {
  const struct {
    const char* password;
    int score;
    int quality;
  } cases[] = {
      // Blanks do not count.
      {"a b c", 2, 1},
      // Digits only: 32 - 8 (digits only) - 14 (seven consecutive) - 18 (six runs); the
      // middle digits bring nothing.
      {"12345678", -8, 0},
      // Runs count backwards too: 24 + 6 + 12 + 4 - 8 (consecutive) - 6 ("zyx", "987").
      {"ZYX987", 32, 27},
      // 36 + 16 + 8 + 4 + 12 + 4 (middle "@", "0") + 10 (five requirements) - 2 (the two
      // "s": ceil(9 / 8) = 2, then ceil((2 + 9) / 7) = 2) - 6 (three consecutive lower).
      {"P@ss w0rd!", 82, 56},
      // Symbol runs and their reverse: "!@#" and "^%$" found; consecutive symbols cost
      // nothing: 24 + 36 + 8 (four middle) - 6.
      {"!@#^%$", 62, 46},
  };
  for (const auto& c : cases) {
    const TPasswordAnalysis analysis = AnalysePassword(c.password);
    EXPECT_EQ(PasswordScore(analysis), c.score) << c.password;
    EXPECT_EQ(PasswordStrength(c.password), c.quality) << c.password;
  }
}

TEST(PasswordStrength, QualityCurveIsClampedAndRounded) {
  const struct {
    int score;
    int quality;
  } cases[] = {{-40, 0}, {0, 0}, {1, 0}, {2, 1}, {100, 63}, {500, 99}, {5000, 99}};
  for (const auto& c : cases) EXPECT_EQ(PasswordQuality(c.score), c.quality) << c.score;
}

TEST(NewPassword, AcceptanceRulesAndQualityBar) {
  const struct {
    const char* first;
    const char* second;
    int minLength;
    bool twice;
    TNewPwdCheck expected;
  } cases[] = {
      {"", "", 8, true, npAccepted},
      {"abcdefgh", "abcdefgh", 8, true, npAccepted},
      {"abcd", "abcd", 8, true, npTooShort},
      {"abcd", "abce", 8, true, npTooShort},  // the length is told first
      {"abcdefgh", "abcdefgX", 8, true, npMismatch},
      {"", "abcdefgh", 8, true, npMismatch},
      {"ab", "", 2, true, npMismatch},
      {"abcd", "", 8, false, npAccepted},  // typed once: never refused for being short
  };
  for (const auto& c : cases)
    EXPECT_EQ(CheckNewPassword(c.first, c.second, c.minLength, c.twice), c.expected) << c.first << "/" << c.second;

  EXPECT_EQ(NewPasswordQuality("Abc1234", 8), 0);
  EXPECT_EQ(NewPasswordQuality("Abc12345", 8), 51);
  EXPECT_EQ(NewPasswordQuality("Abc12345", 2), 51);
}

}  // namespace
