#pragma once
// How hard a password is to guess, as a quality in percent, and the rule by which a new
// password typed twice is accepted.
#include <QString>

namespace sl {

// Counts over the password with every blank removed.
struct TPasswordAnalysis {
  int Length = 0;
  int Upper = 0, Lower = 0, Digits = 0, Symbols = 0;
  int Middle = 0;  // digits and symbols neither first nor last
  int Requirements = 0;
  int LettersOnly = 0, DigitsOnly = 0;
  int RepeatCount = 0;
  double RepeatIncrement = 0;
  int ConsecutiveUpper = 0, ConsecutiveLower = 0, ConsecutiveDigits = 0, ConsecutiveSymbols = 0;
  int SequentialLetters = 0, SequentialDigits = 0, SequentialSymbols = 0;
};

TPasswordAnalysis AnalysePassword(const QString& password);
// The score before it is clamped; negative for weak passwords.
int PasswordScore(const TPasswordAnalysis& analysis);
// Quality 0..99 of a score.
int PasswordQuality(int score);
// Quality 0..99 of a password.
int PasswordStrength(const QString& password);
// The quality bar's value: 0 while the password is shorter than minLength.
int NewPasswordQuality(const QString& password, int minLength);

enum TNewPwdCheck { npAccepted, npTooShort, npMismatch };
// A password typed once is always accepted. Typed twice, both entries must match and be
// empty or at least minLength long.
TNewPwdCheck CheckNewPassword(const QString& first, const QString& second, int minLength, bool twice);

}  // namespace sl
