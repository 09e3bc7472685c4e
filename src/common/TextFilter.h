#pragma once
// The filename filter: a mode, and either a list of wildcard masks or one regular
// expression (PCRE2). Writing the filter validates it; matching never raises. Regular
// expressions run with explicit match and depth limits; reaching one is an error that
// Verdict() reports.
#include "common/Errors.h"

#include <QString>
#include <QStringView>
#include <bitset>
#include <memory>
#include <optional>
#include <vector>

namespace sl {

enum TFilterMode { fmOff = 0, fmInclude = 1, fmExclude = 2 };

// What the filter says about one name. fvError: the name could not be tried (a regular
// expression reached its match or depth limit); it neither passes nor fails.
enum TFilterVerdict { fvFail = 0, fvPass = 1, fvError = 2 };

class EFilterError : public ESlError {
public:
  explicit EFilterError(QString ErrString) : ESlError(std::move(ErrString)) {}
};

// One compiled wildcard mask: "*" any run, "?" one character, "[...]" a set ("!" negates,
// "a-z" ranges; characters up to 255), everything else itself with ASCII letters folded.
// Matching takes time proportional to mask length times subject length at worst.
class TMask {
public:
  // nullopt for a malformed mask: unclosed "[", empty set, "-" at the start of a set, or
  // more than kMaxStarGroups groups of "*".
  static std::optional<TMask> Compile(QStringView mask);
  static constexpr int kMaxStarGroups = 30;

  // The whole subject must be consumed.
  bool Matches(QStringView subject) const;

private:
  enum class Kind : unsigned char { Literal, Any, Set, Star };
  struct Token {
    Kind kind;
    bool negated = false;
    char16_t ch = 0;  // Literal: folded character
    int set = -1;     // Set: index into m_sets
  };
  bool TokenMatches(const Token& token, char16_t c) const;

  std::vector<Token> m_tokens;
  std::vector<std::bitset<256>> m_sets;
};

// Convenience: malformed masks match nothing (and set *malformed).
bool MatchesMask(QStringView subject, QStringView mask, bool* malformed = nullptr);

class TTextFilter {
public:
  TTextFilter(bool AIsFileFilter, bool AIgnoreCase);

  // Masks, mode fmOff, mask list "*"; the regular expression stays.
  void Reset();

  // The regular expression when Regular, else the mask list.
  QString Filter() const;
  // Validates and stores; raises EFilterError "Illegal mask!" (mask list left "*") or
  // "Illegal regular expression!" (pattern left "."). Set Regular before.
  void SetFilter(const QString& value);

  TFilterMode Mode() const { return m_mode; }
  void SetMode(TFilterMode mode) { m_mode = mode; }
  bool Regular() const { return m_regExp; }
  void SetRegular(bool regular) { m_regExp = regular; }
  // The expression for "everything": "." for regular expressions, "*" for masks.
  QString MatchAll() const;
  QChar Separator() const { return m_sep; }
  bool IsFileFilter() const { return m_isFileFilter; }
  bool IgnoreCase() const { return m_ignoreCase; }

  // Whether a file name (without folder) passes; a name that could not be tried does not.
  // Never raises.
  bool MatchesFilter(const QString& AText) const;
  // The same, telling a failed match from a name that does not pass; for fvError *error
  // gets a message that names the name. Never raises.
  TFilterVerdict Verdict(const QString& text, QString* error = nullptr) const;

private:
  struct Part {
    bool empty = false;
    bool negated = false;
    bool endsWithDot = false;
    std::optional<TMask> mask;  // nullopt: malformed, never matches
  };
  struct Pattern;  // compiled regular expression

  void StoreMasks(const QString& masks);
  bool MasksMatch(const QString& text) const;

  bool m_regExp = false;
  bool m_isFileFilter;
  bool m_ignoreCase;
  TFilterMode m_mode = fmOff;
  QString m_mask;
  QChar m_sep = u'|';
  QString m_pattern;
  std::shared_ptr<const Pattern> m_compiled;  // shared by copies; read-only while matching
  bool m_andList = false;
  std::vector<Part> m_parts;
};

// Extension of a name or mask: from the last "." when no "\" or ":" follows it; empty
// when there is none.
QString FilterExtension(const QString& name);

}  // namespace sl
