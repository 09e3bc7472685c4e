#pragma once
// Print settings of the text viewer and the rules by which it lays out printed lines.
#include <QString>
#include <QStringList>
#include <functional>

namespace sl {

struct TPrintMargins {
  int Top = 150, Bottom = 150, Left = 200, Right = 100;  // 0.1 mm
};

struct TPrinterSettings {
  QString PrtName;  // empty: no printer configured
  TPrintMargins Margins;
  QString FontName = QStringLiteral("Courier New");
  int FontSize = 10;    // points
  int FontStyle = 0;    // bits: 1 bold, 2 italic, 4 underline, 8 strike-out
  int Orientation = 0;  // 0 portrait, 1 landscape
  QString IniName;      // the file they were read from; the viewer keeps its own settings there
};

// Section "Printer" of iniName with the defaults above; the file name is remembered.
TPrinterSettings ReadPrinterSettings(const QString& iniName);

// Breaks a printed line that is wider than width: at the last blank, "\" or "}" whose
// part still fits (the character stays on the line), else after the last character that
// fits. Continuation lines begin with "* " and are broken the same way.
using TTextWidth = std::function<double(const QString&)>;
QStringList WrapPrintLine(const QString& line, double width, const TTextWidth& measure);
// The same with a fixed width per character.
QStringList WrapPrintLine(const QString& line, int maxChars);

// "File: " plus the path, at most maxLength characters in all: folders after the first
// are replaced by "..." from the middle outwards until it fits.
QString ShortenedFileLine(const QString& label, const QString& path, int maxLength = 80);

// First and last line (0-based) touched by a selection of at least one character.
std::pair<int, int> SelectedLines(const QString& text, qsizetype selStart, qsizetype selEnd);

}  // namespace sl
