/*
 * Rates how hard a password is to guess and turns that rating into a quality from 0 to 99.
 * AnalysePassword counts character classes, runs of one class, repeats and alphabetic, numeric or
 * symbol sequences. PasswordScore weighs these counts into a signed score, and PasswordQuality
 * maps the score onto a saturating curve. PasswordStrength chains the three. CheckNewPassword
 * separately decides whether a new password's entries are accepted.
 */
#include "common/PasswordStrength.h"

#include <QStringView>
#include <cmath>

namespace sl {
namespace {

enum TCharClass { ccUpper, ccLower, ccDigit, ccSymbol };

// Only ASCII letters and digits have classes of their own; accented letters and every other
// character count as symbols.
TCharClass ClassOf(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'A' && u <= u'Z') return ccUpper;
  if (u >= u'a' && u <= u'z') return ccLower;
  if (u >= u'0' && u <= u'9') return ccDigit;
  return ccSymbol;
}

// Three-character runs of source found forwards or backwards in text; each run counts once.
int CountSequences(const QString& text, QStringView source, int runs) {
  int found = 0;
  // runs is the source length minus 2, so every three-character window is tried. "abcd" finds two
  // runs, and "cba" finds one through its reverse.
  for (int i = 0; i < runs; ++i) {
    const QString run = source.mid(i, 3).toString();
    QString reversed = run;
    std::reverse(reversed.begin(), reversed.end());
    if (text.contains(run) || text.contains(reversed)) ++found;
  }
  return found;
}

// Example "aa": for i 0, the match at distance 1 adds 2/1, RepeatCount becomes 1, and 2 is divided
// by 1 unique character, giving 2. For i 1 the sum grows to 4 and, with no unique characters left,
// stays ceil(4) = 4.
void CountRepeats(const QString& text, TPasswordAnalysis& a) {
  const qsizetype length = text.size();
  for (qsizetype i = 0; i < length; ++i) {
    bool repeated = false;
    for (qsizetype j = 0; j < length; ++j) {
      if (i == j || text[i] != text[j]) continue;
      repeated = true;
      a.RepeatIncrement += static_cast<double>(length) / static_cast<double>(std::abs(j - i));
    }
    if (!repeated) continue;
    ++a.RepeatCount;
    const qsizetype unique = length - a.RepeatCount;
    a.RepeatIncrement =
        unique > 0 ? std::ceil(a.RepeatIncrement / static_cast<double>(unique)) : std::ceil(a.RepeatIncrement);
  }
}

}  // namespace

TPasswordAnalysis AnalysePassword(const QString& password) {
  QString text = password;
  text.remove(u' ');
  TPasswordAnalysis a;
  a.Length = static_cast<int>(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const TCharClass kind = ClassOf(text[i]);
    // follows is true for a character of the same class as the one before it, so "ABc" gives
    // ConsecutiveUpper 1.
    const bool follows = i > 0 && ClassOf(text[i - 1]) == kind;
    const bool middle = i > 0 && i < text.size() - 1;
    switch (kind) {
      case ccUpper: ++a.Upper, a.ConsecutiveUpper += follows; break;
      case ccLower: ++a.Lower, a.ConsecutiveLower += follows; break;
      case ccDigit: ++a.Digits, a.ConsecutiveDigits += follows, a.Middle += middle; break;
      case ccSymbol: ++a.Symbols, a.ConsecutiveSymbols += follows, a.Middle += middle; break;
    }
  }
  a.Requirements = (a.Length >= 8) + (a.Upper > 0) + (a.Lower > 0) + (a.Digits > 0) + (a.Symbols > 0);
  const bool letters = a.Upper + a.Lower > 0;
  if (letters && a.Digits == 0 && a.Symbols == 0) a.LettersOnly = a.Length;
  if (a.Digits > 0 && !letters && a.Symbols == 0) a.DigitsOnly = a.Length;
  CountRepeats(text, a);
  const QString lower = text.toLower();
  // Sequences are sought in the lower-cased text, so "ABC" counts like "abc".
  a.SequentialLetters = CountSequences(lower, u"abcdefghijklmnopqrstuvwxyz", 24);
  a.SequentialDigits = CountSequences(lower, u"0123456789", 8);
  a.SequentialSymbols = CountSequences(lower, u"!@#$%^&+-/*=?()[]{}~", 18);
  return a;
}

int PasswordScore(const TPasswordAnalysis& a) {
  // Example "abc": 4 * 3 = 12. There is no lower-case bonus because every character is lower case.
  // LettersOnly takes 3, the two consecutive lower-case letters take 4 and the one sequence takes
  // 3, leaving 2.
  int score = 4 * a.Length;
  if (a.Upper > 0 && a.Upper < a.Length) score += 2 * (a.Length - a.Upper);
  if (a.Lower > 0 && a.Lower < a.Length) score += 2 * (a.Length - a.Lower);
  if (a.Digits > 0 && a.Digits < a.Length) score += 4 * a.Digits;
  score += 6 * a.Symbols;
  if (a.DigitsOnly == 0) score += 2 * a.Middle;
  if (a.Requirements >= 4) score += 2 * a.Requirements;
  score -= a.LettersOnly + a.DigitsOnly + static_cast<int>(a.RepeatIncrement);
  score -= 2 * (a.ConsecutiveUpper + a.ConsecutiveLower + a.ConsecutiveDigits);
  score -= 3 * (a.SequentialLetters + a.SequentialDigits + a.SequentialSymbols);
  return score;
}

int PasswordQuality(int score) {
  const double clamped = std::clamp(score, 0, 500);
  // A score of 0 maps slightly below zero, since 1/0.993 exceeds 1, and is raised to 0. A score of
  // 2 gives 1, and 500 gives 99.
  const long quality = std::lround(100.0 * (1.0 - std::exp(-clamped / 100.0) / 0.993));
  return quality < 0 ? 0 : static_cast<int>(quality);
}

int PasswordStrength(const QString& password) { return PasswordQuality(PasswordScore(AnalysePassword(password))); }

int NewPasswordQuality(const QString& password, int minLength) {
  // This length test counts blanks, which the analysis removes.
  return password.size() < minLength ? 0 : PasswordStrength(password);
}

TNewPwdCheck CheckNewPassword(const QString& first, const QString& second, int minLength, bool twice) {
  if (!twice) return npAccepted;
  // An empty first entry skips the length test. Only the first entry's length is tested, and
  // before the comparison, so a short mismatching pair gives npTooShort.
  if (!first.isEmpty() && first.size() < minLength) return npTooShort;
  return first == second ? npAccepted : npMismatch;
}

}  // namespace sl
