/*
 * Reads the viewer's "Printer" ini section and lays out printed text. WrapPrintLine breaks a line
 * by measured width, using FittingLength's binary search. Continuation pieces carry a prefix that
 * is never chosen as a break point. ShortenedFileLine elides folders from a path line, and
 * SelectedLines maps a selection to a line range.
 */
#include "common/TextPrint.h"

#include "common/IniFileUtils.h"
#include "common/TextView.h"

#include <QFileInfo>

namespace sl {
namespace {

const QString kSectPrinter = QStringLiteral("Printer");
const QString kContinuation = QStringLiteral("* ");

bool IsBreakChar(QChar c) { return c == u' ' || c == u'\\' || c == u'}'; }

// The longest leading part of text (at least minimum characters) that fits.
qsizetype FittingLength(const QString& text, double width, const TTextWidth& measure, qsizetype minimum) {
  // This binary search assumes measure grows with length. It returns minimum even when that does
  // not fit, so each wrap step takes at least one character.
  qsizetype low = minimum, high = text.size();  // invariant: low fits or is the minimum
  while (low < high) {
    // Rounding up makes low = middle always advance; otherwise low = high - 1 would loop forever.
    const qsizetype middle = (low + high + 1) / 2;
    if (measure(text.left(middle)) <= width)
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

}  // namespace

TPrinterSettings ReadPrinterSettings(const QString& iniName) {
  TPrinterSettings settings;
  settings.IniName = iniName;
  if (iniName.isEmpty()) return settings;
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(iniName);
  settings.PrtName = ini.ReadString(kSectPrinter, QStringLiteral("Printer"));
  settings.Margins.Top = ini.ReadInteger(kSectPrinter, QStringLiteral("TopMargin"), settings.Margins.Top);
  settings.Margins.Bottom = ini.ReadInteger(kSectPrinter, QStringLiteral("BottomMargin"), settings.Margins.Bottom);
  settings.Margins.Left = ini.ReadInteger(kSectPrinter, QStringLiteral("LeftMargin"), settings.Margins.Left);
  settings.Margins.Right = ini.ReadInteger(kSectPrinter, QStringLiteral("RightMargin"), settings.Margins.Right);
  settings.FontName = ini.ReadString(kSectPrinter, QStringLiteral("FontName"), settings.FontName);
  settings.FontSize = ini.ReadInteger(kSectPrinter, QStringLiteral("FontSize"), settings.FontSize);
  settings.FontStyle = ini.ReadInteger(kSectPrinter, QStringLiteral("FontStyle"), settings.FontStyle);
  settings.Orientation = ini.ReadInteger(kSectPrinter, QStringLiteral("Orientation"), 0);
  // Any stored value other than 0 or 1 falls back to portrait.
  if (settings.Orientation != 0 && settings.Orientation != 1) settings.Orientation = 0;
  return settings;
}

QStringList WrapPrintLine(const QString& line, double width, const TTextWidth& measure) {
  QStringList pieces;
  QString rest = line;
  qsizetype prefix = 0;  // the continuation mark is never a break
  // A piece needs at least one character after the continuation mark, so a rest of prefix + 1
  // characters is left as it is. At width 10, "abc def ghij klm" fits "abc def gh", cuts after the
  // blank at index 7 to give "abc def ", and leaves "* ghij klm".
  while (rest.size() > prefix + 1 && measure(rest) > width) {
    const qsizetype fits = FittingLength(rest, width, measure, prefix + 1);
    qsizetype cut = fits;
    // The search stops at prefix, so the blank of "* " is never taken as a break.
    for (qsizetype i = fits - 1; i >= prefix; --i)
      if (IsBreakChar(rest[i])) {
        cut = i + 1;
        break;
      }
    if (cut >= rest.size()) break;
    pieces << rest.left(cut);
    rest = kContinuation + rest.mid(cut);
    prefix = kContinuation.size();
  }
  pieces << rest;
  return pieces;
}

QStringList WrapPrintLine(const QString& line, int maxChars) {
  // Each character counts 1, so width is maxChars characters.
  return WrapPrintLine(line, maxChars, [](const QString& text) { return static_cast<double>(text.size()); });
}

QString ShortenedFileLine(const QString& label, const QString& path, int maxLength) {
  if (label.size() + path.size() <= maxLength) return label + path;
  const QStringList parts = path.split(u'/');
  // Folders that may go: all but the file name and the first one (the first two for an
  // absolute path, whose first part is empty).
  const qsizetype head = parts.first().isEmpty() ? 2 : 1;
  const qsizetype folders = parts.size() - 1 - head;
  for (qsizetype count = 1; count <= folders; ++count) {
    const qsizetype from = head + (folders - count) / 2;
    const QStringList shown = parts.mid(0, from) + QStringList{QStringLiteral("...")} + parts.mid(from + count);
    const QString text = label + shown.join(u'/');
    if (text.size() <= maxLength) return text;
  }
  const QString name = QFileInfo(path).fileName();
  // 4 is the length of ".../". A label already longer than maxLength leaves only label plus
  // ".../".
  const QString tail = name.right(std::max<qsizetype>(0, maxLength - label.size() - 4));
  return label + QStringLiteral(".../") + tail;
}

std::pair<int, int> SelectedLines(const QString& text, qsizetype selStart, qsizetype selEnd) {
  // selEnd is one past the last selected character. The max keeps an empty selection on selStart's
  // line.
  return {LineOfPosition(text, selStart), LineOfPosition(text, std::max(selStart, selEnd - 1))};
}

}  // namespace sl
