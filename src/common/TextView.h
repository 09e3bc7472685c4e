#pragma once
// What the text viewer does with its text, without a window: line counting, where the
// caret goes first, searching, stepping between sections and errors of a log, and the
// viewer's file filter and settings.
#include <QString>

namespace sl {

class TUnicodeIniFile;

// Lines of text as a memo counts them: a final line break starts no further line.
int MemoLineCount(const QString& text);
// The line (0-based) that holds position.
int LineOfPosition(const QString& text, qsizetype position);
// Position of the start of line (0-based); the text's end for lines beyond it.
qsizetype LineStart(const QString& text, int line);

// Where the caret goes after loading: the start of firstLine (1-based) when it lies between
// 1 and the line count minus one, otherwise the start of the line after the last one.
qsizetype InitialCaretPosition(const QString& text, int firstLine);

struct TSearchOptions {
  bool Forward = false;
  bool MatchCase = false;
  bool WholeWord = false;
};

struct TTextHit {
  qsizetype Start = -1;
  qsizetype Length = 0;
  bool Found() const { return Start >= 0; }
};

// A search from the current selection: forwards after its end, backwards before its start.
TTextHit FindText(const QString& text, const QString& pattern, qsizetype selStart, qsizetype selEnd,
                  const TSearchOptions& options);

// A step to the previous or next line holding marker (anywhere in the line).
struct TMarkerStep {
  TTextHit Hit;
  qsizetype Caret = 0;  // without a hit: the text's start (previous) or end (next)
};
TMarkerStep StepToMarker(const QString& text, const QString& marker, qsizetype selStart, qsizetype selEnd,
                         bool forward);

// "Log files|*.log|all|*.*" as a file dialog's filter "Log files (*.log);;all (*.*)".
QString DialogFileFilter(const QString& filter);

// Position, size and font of the viewer, section "View" of its settings file.
struct TViewSettings {
  int Top = 0, Left = 0, Height = 0, Width = 0;
  QString FontName;
  int FontSize = 0;
  int FontStyle = 0;  // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
  bool IsSet() const { return Width > 0 && Height > 0; }
};
TViewSettings ReadViewSettings(const TUnicodeIniFile& ini);
void WriteViewSettings(TUnicodeIniFile& ini, const TViewSettings& view);

}  // namespace sl
