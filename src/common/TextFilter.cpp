#include "common/TextFilter.h"

#include "common/Translation.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cstdint>

namespace sl {
namespace {

inline char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c; }

// Splits a list part by part: a trailing separator adds no part, an empty list is one
// empty part, an empty part between two separators stays.
QList<QStringView> SplitParts(QStringView list, QChar separator) {
  QList<QStringView> parts;
  do {
    const qsizetype at = list.indexOf(separator);
    if (at < 0) {
      parts.append(list);
      list = QStringView();
    } else {
      parts.append(list.left(at));
      list = list.mid(at + 1);
    }
  } while (!list.isEmpty());
  return parts;
}

}  // namespace

// Masks ------------------------------------------------------------------------------

std::optional<TMask> TMask::Compile(QStringView mask) {
  TMask result;
  int starGroups = 0;
  const qsizetype length = mask.size();
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t c = mask[i].unicode();
    const bool afterStar = !result.m_tokens.empty() && result.m_tokens.back().kind == Kind::Star;
    if (c == u'*') {
      if (!afterStar) {
        result.m_tokens.push_back(Token{Kind::Star});
        ++starGroups;
      }
      continue;
    }
    if (c == u'?') {
      // A "?" right after "*" adds nothing ("*?x" is "*x").
      if (!afterStar) result.m_tokens.push_back(Token{Kind::Any});
      continue;
    }
    if (c != u'[') {
      Token token{Kind::Literal};
      token.ch = Fold(c);
      result.m_tokens.push_back(token);
      continue;
    }
    Token token{Kind::Set};
    std::bitset<256> set;
    ++i;
    if (i < length && mask[i] == u'!') {
      token.negated = true;
      ++i;
    }
    bool first = true;
    while (i < length && mask[i] != u']') {
      const char16_t item = mask[i].unicode();
      if (item == u'-' && first) return std::nullopt;  // "-" at the start of a set
      first = false;
      if (i + 2 < length && mask[i + 1] == u'-' && mask[i + 2] != u']') {
        // A range; nothing when its end sorts before its start. The ends are compared as
        // written and each member folded, so "[_-z]" holds "_", "`" and the letters.
        const int low = item;
        const int high = std::min<int>(mask[i + 2].unicode(), 255);
        for (int code = low; code <= high; ++code) set.set(Fold(char16_t(code)));
        i += 3;
        continue;
      }
      const char16_t folded = Fold(item);
      if (folded <= 255) set.set(folded);
      ++i;
    }
    if (i >= length || set.none()) return std::nullopt;  // unclosed or empty set
    token.set = int(result.m_sets.size());
    result.m_sets.push_back(set);
    result.m_tokens.push_back(token);
  }
  if (starGroups > kMaxStarGroups) return std::nullopt;
  return result;
}

inline bool TMask::TokenMatches(const Token& token, char16_t c) const {
  switch (token.kind) {
    case Kind::Literal: return Fold(c) == token.ch;
    case Kind::Any: return true;
    case Kind::Set: {
      const char16_t folded = Fold(c);
      if (folded > 255) return token.negated;
      return m_sets[size_t(token.set)].test(folded) != token.negated;
    }
    case Kind::Star: return false;
  }
  return false;
}

bool TMask::Matches(QStringView subject) const {
  // Every token but "*" consumes exactly one character, so returning to the latest "*"
  // and letting it take one more character finds a match whenever one exists; earlier
  // "*" never need to be revisited. At most tokens x characters steps.
  const size_t count = m_tokens.size();
  const qsizetype length = subject.size();
  const char16_t* text = reinterpret_cast<const char16_t*>(subject.utf16());
  size_t p = 0;
  qsizetype s = 0;
  size_t starToken = count;  // none yet
  qsizetype starPosition = 0;
  while (s < length) {
    if (p < count && m_tokens[p].kind == Kind::Star) {
      starToken = p++;
      starPosition = s;
      continue;
    }
    if (p < count && TokenMatches(m_tokens[p], text[s])) {
      ++p;
      ++s;
      continue;
    }
    if (starToken == count) return false;
    p = starToken + 1;
    s = ++starPosition;
  }
  while (p < count && m_tokens[p].kind == Kind::Star) ++p;
  return p == count;
}

bool MatchesMask(QStringView subject, QStringView mask, bool* malformed) {
  const std::optional<TMask> compiled = TMask::Compile(mask);
  if (malformed) *malformed = !compiled;
  return compiled && compiled->Matches(subject);
}

QString FilterExtension(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return QString();
  for (qsizetype i = dot + 1; i < name.size(); ++i)
    if (name[i] == u'\\' || name[i] == u':') return QString();
  return name.mid(dot);
}

// Regular expressions ------------------------------------------------------------------

struct TTextFilter::Pattern {
  // Far above what any file name needs, low enough that a pattern with catastrophic
  // backtracking fails within milliseconds instead of quietly counting as "no match".
  static constexpr std::uint32_t kMatchLimit = 1000000;
  static constexpr std::uint32_t kDepthLimit = 10000;

  pcre2_code* code = nullptr;
  pcre2_match_context* limits = nullptr;
  ~Pattern() {
    pcre2_match_context_free(limits);
    pcre2_code_free(code);
  }

  // nullptr when the pattern does not compile or fails on a sample subject.
  static std::shared_ptr<const Pattern> Compile(const QString& pattern, bool ignoreCase) {
    const QByteArray utf8 = pattern.toUtf8();
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (!context) return nullptr;
    pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    auto result = std::make_shared<Pattern>();
    result->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.constData()), PCRE2_SIZE(utf8.size()),
                                 PCRE2_UTF | (ignoreCase ? PCRE2_CASELESS : 0), &errorCode, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (!result->code) return nullptr;
    result->limits = pcre2_match_context_create(nullptr);
    if (!result->limits) return nullptr;
    pcre2_set_match_limit(result->limits, kMatchLimit);
    pcre2_set_depth_limit(result->limits, kDepthLimit);
    if (result->Find(QByteArrayLiteral("xyz")) < 0) return nullptr;
    return result;
  }

  // 1 found, 0 not found, else PCRE2's (negative) error code: the match failed.
  int Find(const QByteArray& subject) const {
    pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
    if (!data) return PCRE2_ERROR_NOMEMORY;
    // The subject comes from QString::toUtf8, which always yields valid UTF-8.
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.constData()), PCRE2_SIZE(subject.size()), 0,
                               PCRE2_NO_UTF_CHECK, data, limits);
    pcre2_match_data_free(data);
    if (rc >= 0) return 1;
    return rc == PCRE2_ERROR_NOMATCH ? 0 : rc;
  }

  static QString ErrorText(int rc) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(rc, buffer, sizeof buffer);
    return length < 0 ? QString::number(rc) : QString::fromUtf8(reinterpret_cast<const char*>(buffer), length);
  }
};

// The filter -------------------------------------------------------------------------

TTextFilter::TTextFilter(bool AIsFileFilter, bool AIgnoreCase)
    : m_isFileFilter(AIsFileFilter), m_ignoreCase(AIgnoreCase) {
  Reset();
}

void TTextFilter::Reset() {
  m_regExp = false;
  m_mode = fmOff;
  StoreMasks(QStringLiteral("*"));
}

QString TTextFilter::Filter() const { return m_regExp ? m_pattern : m_mask; }

QString TTextFilter::MatchAll() const { return m_regExp ? QStringLiteral(".") : QStringLiteral("*"); }

void TTextFilter::SetFilter(const QString& value) {
  if (m_regExp) {
    const QString pattern = value.isEmpty() ? QStringLiteral(".") : value;
    std::shared_ptr<const Pattern> compiled = Pattern::Compile(pattern, m_ignoreCase);
    if (compiled) {
      m_pattern = pattern;
      m_compiled = std::move(compiled);
      return;
    }
    m_pattern = QStringLiteral(".");
    m_compiled = Pattern::Compile(m_pattern, m_ignoreCase);
    throw EFilterError(UnitsTr("Illegal regular expression!"));
  }
  if (value.isEmpty()) {
    StoreMasks(QStringLiteral("*"));
    return;
  }
  QString masks = value;
  if (m_isFileFilter) {
    // A part without extension gets ".*": "*" becomes "*.*", a plain word "word.*".
    QStringList normalised;
    for (QStringView part : SplitParts(value, m_sep)) {
      QString text = part.toString();
      if (FilterExtension(text).isEmpty()) text += QStringLiteral(".*");
      normalised.append(text);
    }
    masks = normalised.join(m_sep);
  }
  StoreMasks(masks);
  for (QStringView part : SplitParts(m_mask, m_sep))
    if (!TMask::Compile(part)) {
      StoreMasks(QStringLiteral("*"));
      throw EFilterError(UnitsTr("Illegal mask!"));
    }
}

void TTextFilter::StoreMasks(const QString& masks) {
  m_mask = masks;
  m_parts.clear();
  if (masks.isEmpty()) return;
  QStringView list = masks;
  m_andList = list.startsWith(u'+');
  if (m_andList) list = list.mid(1);
  for (QStringView text : SplitParts(list, m_sep)) {
    Part part;
    part.empty = text.isEmpty();
    if (!part.empty) {
      part.negated = text.startsWith(u'!');
      if (part.negated) text = text.mid(1);
      part.endsWithDot = m_isFileFilter && text.endsWith(u'.');
      part.mask = TMask::Compile(text);
    }
    m_parts.push_back(std::move(part));
  }
}

bool TTextFilter::MasksMatch(const QString& text) const {
  bool result = true;
  bool extensionKnown = false;
  bool hasExtension = false;
  for (const Part& part : m_parts) {
    if (!part.empty) {
      bool matched = false;
      if (part.mask) {
        if (part.endsWithDot && !extensionKnown) {
          hasExtension = !FilterExtension(text).isEmpty();
          extensionKnown = true;
        }
        // "*." selects names without extension: they are matched with a dot appended.
        matched =
            (part.endsWithDot && !hasExtension) ? part.mask->Matches(QString(text + u'.')) : part.mask->Matches(text);
        matched = matched != part.negated;
      }
      result = m_andList ? (result && matched) : matched;
    }
    if (m_andList ? !result : result) break;
  }
  return result;
}

bool TTextFilter::MatchesFilter(const QString& AText) const { return Verdict(AText) == fvPass; }

TFilterVerdict TTextFilter::Verdict(const QString& text, QString* error) const {
  if (m_mode == fmOff) return fvPass;
  bool result = true;
  if (m_regExp && m_compiled) {  // without a compiled pattern the empty pattern finds everything
    const int rc = m_compiled->Find(text.toUtf8());
    if (rc < 0) {
      if (error)
        *error = UnitsTr("The regular expression could not be tried on \"%s\"").replace(QStringLiteral("%s"), text) +
                 QStringLiteral(": ") + Pattern::ErrorText(rc);
      return fvError;
    }
    result = rc > 0;
  } else if (!m_regExp) {
    result = MasksMatch(text);
  }
  return (m_mode == fmExclude ? !result : result) ? fvPass : fvFail;
}

}  // namespace sl
