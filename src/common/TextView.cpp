/*
 * Text helpers behind the text viewer: memo-style line counting, conversion between positions and
 * line starts, and the caret's first position. Also a plain-text search with case and whole-word
 * options, and log-marker stepping built on that search. View settings are read and written under
 * one section using the same key names.
 */
#include "common/TextView.h"

#include "common/IniFileUtils.h"

#include <QStringList>

namespace sl {
namespace {

const QString kSectView = QStringLiteral("View");

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// A hit counts as a whole word when the characters just before and after it are not word
// characters, and text boundaries count as non-word. In "a_bc bc", "bc" at 2 fails (after '_') and
// at 5 passes.
bool IsWholeWord(const QString& text, qsizetype start, qsizetype length) {
  return (start == 0 || !IsWordChar(text[start - 1])) &&
         (start + length >= text.size() || !IsWordChar(text[start + length]));
}

}  // namespace

int MemoLineCount(const QString& text) {
  if (text.isEmpty()) return 0;
  const int breaks = static_cast<int>(text.count(u'\n'));
  // A trailing break closes the last line instead of opening another, so "a\nb" and "a\nb\n" both
  // give 2.
  return text.endsWith(u'\n') ? breaks : breaks + 1;
}

int LineOfPosition(const QString& text, qsizetype position) {
  return static_cast<int>(QStringView(text).left(std::clamp<qsizetype>(position, 0, text.size())).count(u'\n'));
}

qsizetype LineStart(const QString& text, int line) {
  qsizetype position = 0;
  for (int i = 0; i < line; ++i) {
    const qsizetype next = text.indexOf(u'\n', position);
    if (next < 0) return text.size();
    position = next + 1;
  }
  return position;
}

qsizetype InitialCaretPosition(const QString& text, int firstLine) {
  const int lines = MemoLineCount(text);
  // Any other firstLine, including 0 or the last line, sends the caret to the text's end: in
  // "a\nb\nc", firstLine 2 gives 2 and firstLine 3 gives 5.
  if (firstLine >= 1 && firstLine <= lines - 1) return LineStart(text, firstLine - 1);
  return LineStart(text, lines);
}

TTextHit FindText(const QString& text, const QString& pattern, qsizetype selStart, qsizetype selEnd,
                  const TSearchOptions& options) {
  if (pattern.isEmpty()) return {};
  const Qt::CaseSensitivity cs = options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // Searching backwards starts where a hit would end exactly at the selection start, so the
  // selected text itself is not found again.
  qsizetype at = options.Forward ? selEnd : selStart - pattern.size();
  while (at >= 0 && at <= text.size()) {
    at = options.Forward ? text.indexOf(pattern, at, cs) : text.lastIndexOf(pattern, at, cs);
    if (at < 0) break;
    if (!options.WholeWord || IsWholeWord(text, at, pattern.size())) return {at, pattern.size()};
    at += options.Forward ? 1 : -1;
  }
  return {};
}

TMarkerStep StepToMarker(const QString& text, const QString& marker, qsizetype selStart, qsizetype selEnd,
                         bool forward) {
  TMarkerStep step;
  step.Hit = FindText(text, marker, selStart, selEnd, {forward, true, false});
  step.Caret = step.Hit.Found() ? step.Hit.Start : forward ? text.size() : 0;
  return step;
}

QString DialogFileFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList entries;
  // Parts are read as description and pattern pairs, and an unpaired last part is dropped:
  // "Text|*.txt;*.log" becomes "Text (*.txt *.log)".
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(u';', u' ');
    entries << parts[i] + QStringLiteral(" (") + patterns + u')';
  }
  return entries.join(QStringLiteral(";;"));
}

TViewSettings ReadViewSettings(const TUnicodeIniFile& ini) {
  TViewSettings view;
  view.Top = ini.ReadInteger(kSectView, QStringLiteral("Top"), 0);
  view.Left = ini.ReadInteger(kSectView, QStringLiteral("Left"), 0);
  view.Height = ini.ReadInteger(kSectView, QStringLiteral("Height"), 0);
  view.Width = ini.ReadInteger(kSectView, QStringLiteral("Width"), 0);
  view.FontName = ini.ReadString(kSectView, QStringLiteral("FontName"));
  view.FontSize = ini.ReadInteger(kSectView, QStringLiteral("FontSize"), 0);
  view.FontStyle = ini.ReadInteger(kSectView, QStringLiteral("FontStyle"), 0);
  return view;
}

void WriteViewSettings(TUnicodeIniFile& ini, const TViewSettings& view) {
  ini.WriteInteger(kSectView, QStringLiteral("Top"), view.Top);
  ini.WriteInteger(kSectView, QStringLiteral("Left"), view.Left);
  ini.WriteInteger(kSectView, QStringLiteral("Height"), view.Height);
  ini.WriteInteger(kSectView, QStringLiteral("Width"), view.Width);
  ini.WriteString(kSectView, QStringLiteral("FontName"), view.FontName);
  ini.WriteInteger(kSectView, QStringLiteral("FontSize"), view.FontSize);
  ini.WriteInteger(kSectView, QStringLiteral("FontStyle"), view.FontStyle);
}

}  // namespace sl
