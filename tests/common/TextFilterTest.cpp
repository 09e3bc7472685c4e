/*
 * Exercises the name filter: file masks joined by "|", regular expressions, include, exclude and
 * off modes, normalisation of the stored expression, error reporting, and the mask matcher beneath
 * them. A TTextFilter keeps one expression per kind and SetRegular switches between them, so
 * several tests set both kinds and check that each survives the other's changes. A rejected
 * expression throws EFilterError and leaves the kind's pass-everything expression in place. The
 * matcher is checked against a rule table and, on random cases, against a backtracking reference;
 * limits on star groups and on regex matching work have their own tests.
 */
#include "common/TextFilter.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using namespace sl;

namespace {

// One row: the expression as typed, the form Filter() returns after normalisation, and names that
// must pass or fail in the row's mode.
struct FilterCase {
  bool regular;
  TFilterMode mode;
  const char* expression;
  const char* stored;
  std::vector<const char*> passes;
  std::vector<const char*> fails;
};

void CheckFilter(const FilterCase& c, bool ignoreCase) {
  // The first argument true selects the file-name variant, which adds ".*" to masks that lack a
  // dot; the plain filter at the end of ResetRegularAndMatchAll shows the difference.
  TTextFilter filter(true, ignoreCase);
  filter.SetRegular(c.regular);
  filter.SetMode(c.mode);
  filter.SetFilter(QString::fromUtf8(c.expression));
  EXPECT_EQ(filter.Filter(), QString::fromUtf8(c.stored)) << c.expression;
  for (const char* name : c.passes)
    EXPECT_TRUE(filter.MatchesFilter(QString::fromUtf8(name))) << c.expression << " " << name;
  for (const char* name : c.fails)
    EXPECT_FALSE(filter.MatchesFilter(QString::fromUtf8(name))) << c.expression << " " << name;
}

TEST(TextFilter, NormalisesAndMatchesFileMasks) {
  // "*" becomes "*.*", which needs a dot, so README fails. "*." means no extension, and an empty
  // part between separators becomes ".*". A leading "+" or "!" marks a single mask as include or
  // exclude, and "!IMG*" wins over "+*.jpg". Folding covers ASCII only, so "äb*" misses "ÄBC.txt".
  // The dot is looked for only after the last backslash or colon, so "dir\x.y:z" still gets ".*".
  // Off mode passes every name. An empty regular expression is stored as ".", which needs at least
  // one character.
  const FilterCase cases[] = {
      {false, fmInclude, "*", "*.*", {"photo.jpg", ".profile"}, {"README"}},
      {false, fmInclude, "*.", "*.", {"README"}, {"photo.jpg"}},
      {false, fmInclude, "*.*|*.", "*.*|*.", {"README", "photo.jpg"}, {}},
      {false, fmInclude, "+*.jpg|!IMG*", "+*.jpg|!IMG*.*", {"DSC1.JPG"}, {"IMG_1.jpg", "DSC1.png"}},
      {false, fmExclude, "*.jpg|*.png", "*.jpg|*.png", {"a.txt", "README"}, {"b.PNG", "c.jpg"}},
      {false, fmInclude, "", "*", {"README", "a.b", ""}, {}},
      {false, fmInclude, "word|", "word.*", {"WORD.txt"}, {"word", "words.txt"}},
      {false, fmInclude, "a||b", "a.*|.*|b.*", {"a.x", "b.y"}, {"c.z"}},
      {false, fmInclude, "img*", "img*.*", {"IMG_1.JPG"}, {}},
      {false, fmInclude, "äb*", "äb*.*", {"äbc.txt"}, {"ÄBC.txt"}},
      {false, fmInclude, "dir\\x.y:z", "dir\\x.y:z.*", {"dir\\x.y:z.q"}, {"dir\\x.y:z"}},
      {false, fmInclude, "!*.tmp", "!*.tmp", {"a.txt", "README"}, {"b.TMP"}},
      {false, fmOff, "*.jpg", "*.jpg", {"a.txt", ""}, {}},
      {true, fmInclude, "", ".", {"a"}, {""}},
      {true, fmInclude, "^IMG", "^IMG", {"img_1.jpg"}, {"x_IMG.jpg"}},
      {true, fmExclude, "\\.(jpe?g|png)$", "\\.(jpe?g|png)$", {"a.txt"}, {"b.JPEG", "c.png"}},
      {true, fmInclude, "^.$", "^.$", {"ä", "€"}, {"ab"}},                // UTF-8 characters
      {true, fmInclude, "x$", "x$", {"x\r", "x\xe2\x80\xa8"}, {"x\ry"}},  // any newline ends a line
  };
  for (const FilterCase& c : cases) CheckFilter(c, true);
}

TEST(TextFilter, CaseOfRegularExpressionsFollowsTheFilter) {
  // The second constructor argument, false here, makes regular expressions case-sensitive.
  TTextFilter sensitive(true, false);
  sensitive.SetRegular(true);
  sensitive.SetMode(fmInclude);
  sensitive.SetFilter("^IMG");
  EXPECT_FALSE(sensitive.MatchesFilter("img_1.jpg"));
  EXPECT_TRUE(sensitive.MatchesFilter("IMG_1.jpg"));
  // Masks fold ASCII letters whatever the filter says.
  sensitive.SetRegular(false);
  sensitive.SetFilter("img*");
  EXPECT_TRUE(sensitive.MatchesFilter("IMG_1.jpg"));
}

// Verdict separates pass, fail and error. Nested "+" on a long run of a's, and a repeated group
// over 40,000 characters, are chosen so that matching exceeds the engine's limits. That is an
// error in both modes, so exclusion never turns it into a pass, and MatchesFilter gives false. The
// error text names the start of the subject and the word "limit".
TEST(TextFilter, AMatchThatReachesALimitIsAnErrorNeverAVerdict) {
  const QString slow = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaac");
  const QString deep = QStringLiteral("ab").repeated(20000);
  const struct {
    const char* pattern;
    TFilterMode mode;
    QString name;
    TFilterVerdict verdict;
  } cases[] = {
      {"(a+)+b|c", fmInclude, slow, fvError}, {"(a+)+b|c", fmExclude, slow, fvError},
      {"(a+)+b|c", fmInclude, "c", fvPass},   {"(a+)+b|c", fmExclude, "aab", fvFail},
      {"^(a|b)*$", fmInclude, deep, fvError}, {"^(a|b)*$", fmInclude, "abba", fvPass},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name.left(30).toStdString());
    TTextFilter filter(true, true);
    filter.SetRegular(true);
    filter.SetMode(c.mode);
    filter.SetFilter(QString::fromLatin1(c.pattern));
    QString error;
    EXPECT_EQ(filter.Verdict(c.name, &error), c.verdict);
    // MatchesFilter is true only for fvPass, so an error counts as no match.
    EXPECT_EQ(filter.MatchesFilter(c.name), c.verdict == fvPass);
    if (c.verdict == fvError)
      EXPECT_TRUE(error.contains(c.name.left(20)) && error.contains(QStringLiteral("limit"))) << error.toStdString();
    else
      EXPECT_TRUE(error.isEmpty());
  }
}

// A mask fails on an unclosed set, an empty set, a set that starts with a dash, or more than
// thirty star groups; a regular expression fails on bad syntax or a reversed range.
TEST(TextFilter, RejectedExpressionsLeaveTheSafeState) {
  struct Case {
    bool regular;
    const char* expression;
    const char* message;
    const char* left;
  } cases[] = {
      {false, "*.jpg|[abc", "Illegal mask!", "*"},
      {false, "[]", "Illegal mask!", "*"},
      {false, "[-a]", "Illegal mask!", "*"},
      {false, "*a*b*c*d*e*f*g*h*i*j*k*l*m*n*o*p*q*r*s*t*u*v*w*x*y*z*A*B*C*D*E", "Illegal mask!", "*"},
      {true, "(a", "Illegal regular expression!", "."},
      {true, "[z-a]", "Illegal regular expression!", "."},
  };
  // A regex and a mask are stored before the bad expression, so the test can show that a failure
  // in one kind leaves the other kind's expression alone.
  for (const Case& c : cases) {
    TTextFilter filter(true, true);
    filter.SetRegular(true);
    filter.SetFilter("^keep");
    filter.SetRegular(false);
    filter.SetFilter("*.keep");
    filter.SetRegular(c.regular);
    filter.SetMode(fmExclude);
    // Reaching the next line means SetFilter accepted the expression.
    try {
      filter.SetFilter(QString::fromUtf8(c.expression));
      ADD_FAILURE() << "accepted " << c.expression;
    } catch (const EFilterError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    // The state left behind is the kind's match-all: "*" for masks and "." for regular
    // expressions. Mode and kind stay as they were set.
    EXPECT_EQ(filter.Filter(), c.left) << c.expression;
    EXPECT_EQ(filter.Mode(), fmExclude);
    EXPECT_EQ(filter.Regular(), c.regular);
    // The other kind's expression is untouched.
    filter.SetRegular(!c.regular);
    EXPECT_EQ(filter.Filter(), c.regular ? "*.keep" : "^keep");
    // The safe state passes everything, which exclusion turns into nothing.
    filter.SetRegular(c.regular);
    EXPECT_FALSE(filter.MatchesFilter("name.txt"));
  }
}

// The defaults are off mode, "|" as separator and "*"; the regex side starts empty. Reset clears
// the regex flag and the mode and restores "*", but keeps the stored regex, which reappears when
// the regex kind is switched back on.
TEST(TextFilter, ResetRegularAndMatchAll) {
  TTextFilter filter(true, true);
  EXPECT_EQ(filter.Filter(), "*");
  EXPECT_EQ(filter.Mode(), fmOff);
  EXPECT_EQ(filter.Separator(), u'|');
  EXPECT_EQ(filter.MatchAll(), "*");
  filter.SetRegular(true);
  EXPECT_EQ(filter.Filter(), "");  // no pattern yet
  EXPECT_EQ(filter.MatchAll(), ".");
  filter.SetFilter("a+");
  filter.SetMode(fmInclude);
  filter.Reset();
  EXPECT_FALSE(filter.Regular());
  EXPECT_EQ(filter.Mode(), fmOff);
  EXPECT_EQ(filter.Filter(), "*");
  filter.SetRegular(true);
  EXPECT_EQ(filter.Filter(), "a+");
  // A plain (non-file) filter keeps masks as they are.
  TTextFilter plain(false, false);
  plain.SetMode(fmInclude);
  plain.SetFilter("*");
  EXPECT_EQ(plain.Filter(), "*");
  EXPECT_TRUE(plain.MatchesFilter("README"));
  plain.SetFilter("ab.");
  EXPECT_FALSE(plain.MatchesFilter("ab"));
}

// MatchesMask reports a malformed mask apart from the match result. A "?" right after a star
// matches no character. Range ends are compared as written, while the subject matches in either
// ASCII case. A reversed range adds nothing, and a set left empty is malformed. A dash at the
// start of a set is malformed, but a dash at the end or after a range is a member. Characters
// above 255 fall only into negated sets.
TEST(Mask, MatcherRulesTable) {
  struct Case {
    const char* mask;
    const char* subject;
    int expected;  // 1 match, 0 no match, -1 malformed
  } cases[] = {
      {"*", "", 1},         {"*", "anything", 1}, {"a*b", "ab", 1},
      {"a*b", "axxbyb", 1}, {"a*b", "axxbyc", 0}, {"?", "", 0},
      {"?x", "x", 0},       {"*?x", "x", 1},  // "?" after "*" adds nothing
      {"*??x", "x", 1},     {"a?c", "abc", 1},    {"[abc]x", "Bx", 1},
      {"[!abc]x", "bx", 0}, {"[!abc]x", "dx", 1}, {"[a-c]", "b", 1},
      {"[c-a]x", "bx", -1},  // the range adds nothing: empty set
      {"[c-ax]", "x", 1},   {"[c-ax]", "b", 0},   {"[c-ax]", "c", 0},
      {"[_-z]", "q", 1},  // ends compared as written, members folded
      {"[_-z]", "Q", 1},    {"[_-z]", "`", 1},    {"[0-z]", "_", 1},
      {"[Z-a]", "^", 1},    {"[a-c-e]", "-", 1},  {"[a-c-e]", "d", 0},
      {"[a-]", "-", 1},     {"[ä]", "ä", 1},      {"[ä]", "Ä", 0},
      {"[€x]", "€", 0},  // above 255: never in a plain set
      {"[!x]", "€", 1},  // always in a negated one
      {"ABC", "abc", 1},    {"äb", "Äb", 0},      {"a.b", "a.b", 1},
      {"[", "x", -1},       {"[ab", "a", -1},     {"[]", "x", -1},
      {"[!]", "x", -1},     {"[-a]", "a", -1},    {"[!-a]", "a", -1},
  };
  for (const Case& c : cases) {
    bool malformed = false;
    const bool matched = MatchesMask(QString::fromUtf8(c.subject), QString::fromUtf8(c.mask), &malformed);
    EXPECT_EQ(malformed ? -1 : int(matched), c.expected) << c.mask << " ~ " << c.subject;
  }
  // Thirty "*a" groups compile but a thirty-first does not. A run of stars counts as one group, so
  // 100 stars compile.
  QString thirty, thirtyOne;
  for (int i = 0; i < 30; ++i) thirty += QStringLiteral("*a");
  thirtyOne = thirty + QStringLiteral("*b");
  EXPECT_TRUE(TMask::Compile(thirty).has_value());
  EXPECT_FALSE(TMask::Compile(thirtyOne).has_value());
  EXPECT_TRUE(TMask::Compile(QString(100, u'*')).has_value());  // one group
}

// A plain backtracking matcher straight from the rules, for the generated comparison.
bool ReferenceMatch(const QString& mask, qsizetype mi, const QString& text, qsizetype si, bool afterStar) {
  auto fold = [](QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; };
  if (mi == mask.size()) return si == text.size();
  const QChar c = mask[mi];
  if (c == u'*') {
    for (qsizetype k = si; k <= text.size(); ++k)
      if (ReferenceMatch(mask, mi + 1, text, k, true)) return true;
    return false;
  }
  if (c == u'?' && afterStar) return ReferenceMatch(mask, mi + 1, text, si, true);
  if (si == text.size()) return false;
  if (c == u'?') return ReferenceMatch(mask, mi + 1, text, si + 1, false);
  bool ok = false;
  qsizetype next = mi + 1;
  if (c == u'[') {
    const qsizetype close = mask.indexOf(u']', mi);
    QString body = mask.mid(mi + 1, close - mi - 1);
    const bool negated = body.startsWith(u'!');
    if (negated) body.remove(0, 1);
    const QChar t = fold(text[si]);
    bool inSet = false;
    for (qsizetype k = 0; k < body.size(); ++k) {
      // A dash needs a character after it to form a range, so in "[a-]" the dash is read as a
      // member.
      if (k + 2 < body.size() && body[k + 1] == u'-') {
        inSet = inSet || (t >= fold(body[k]) && t <= fold(body[k + 2]));
        k += 2;
      } else {
        inSet = inSet || t == fold(body[k]);
      }
    }
    // Above 255 the set's contents are ignored and only negation decides.
    ok = t.unicode() > 255 ? negated : inSet != negated;
    next = close + 1;
  } else {
    ok = fold(c) == fold(text[si]);
  }
  return ok && ReferenceMatch(mask, next, text, si + 1, false);
}

TEST(Mask, GreedyMatcherAgreesWithBacktrackingOnGeneratedCases) {
  // A fixed seed makes a failing mask and text reproducible; ASSERT stops at the first
  // disagreement.
  std::mt19937 random(20261212);
  const QStringList pieces = {"a", "B", "*", "*", "?", "[ab]", "[!a]", "[a-c]", ".", "ä"};
  const QStringList letters = {"a", "A", "b", "c", ".", "ä", "€", "x"};
  int matches = 0;
  for (int round = 0; round < 20000; ++round) {
    QString mask, text;
    // Masks have 1 to 8 pieces, because the loop counts down to zero inclusive, and texts have 0
    // to 9 characters. "*" is listed twice so that stars are drawn more often.
    for (int i = int(random() % 8); i >= 0; --i) mask += pieces[int(random() % pieces.size())];
    for (int i = int(random() % 10); i > 0; --i) text += letters[int(random() % letters.size())];
    const bool expected = ReferenceMatch(mask, 0, text, 0, false);
    matches += expected;
    ASSERT_EQ(MatchesMask(text, mask), expected) << mask.toStdString() << " ~ " << text.toStdString();
  }
  EXPECT_GT(matches, 1000);  // the generator reaches both outcomes
}

TEST(Mask, ThirtyStarGroupsAgainstALongName) {
  QString mask;
  for (int i = 0; i < 30; ++i) mask += QStringLiteral("*a");
  mask += u'b';
  // The name has no "b", so every placement of the thirty stars fails. Appending "b" must then
  // turn the same mask into a match.
  const QString name(5000, u'a');
  EXPECT_FALSE(MatchesMask(name, mask));
  EXPECT_TRUE(MatchesMask(QString(name + u'b'), mask));
}

}  // namespace
