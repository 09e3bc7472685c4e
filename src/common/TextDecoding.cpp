/*
 * Decodes file bytes into text with "\n" line breaks and records the mark, iconv encoding and line
 * break it found, so that EncodeText and SaveTextFile can write the text back in the same form.
 * DecodeText first takes the code page from a matching byte-order mark or from the caller. If that
 * conversion is not clean, it rereads the raw bytes in the ANSI code page. It then normalises the
 * line breaks.
 */
#include "common/TextDecoding.h"

#include "common/CodePageList.h"
#include "common/CodePages.h"
#include "common/Errors.h"
#include "common/FileUtils.h"
#include "common/Translation.h"

#include <QSaveFile>

namespace sl {
namespace {

struct TMark {
  QByteArray bytes;
  unsigned codePage;
};

// A mark is taken only when codePage is 0 or the mark's own page. With codePage 1252, leading EF
// BB BF bytes stay in the text.
const TMark kMarks[] = {
    {QByteArray("\xEF\xBB\xBF", 3), 65001},
    {QByteArray("\xFF\xFE", 2), 1200},
    {QByteArray("\xFE\xFF", 2), 1201},
};

// The break is recorded from the first one in the text: "a\r\nb\nc" gives "\r\n", and a lone first
// "\r" gives "\r". A text without any break leaves lineBreak as it was.
QString NormalisedLines(QString text, QString& lineBreak) {
  text.remove(QChar(0));
  const qsizetype cr = text.indexOf(u'\r');
  const qsizetype lf = text.indexOf(u'\n');
  if (cr >= 0 && (lf < 0 || cr < lf))
    lineBreak = lf == cr + 1 ? QStringLiteral("\r\n") : QStringLiteral("\r");
  else if (lf >= 0)
    lineBreak = QStringLiteral("\n");
  // "\r\n" must go first, or each pair would become "\n\n".
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  return text;
}

}  // namespace

TDecodedText DecodeText(const QByteArray& bytes, unsigned codePage) {
  TDecodedText result;
  QByteArray body = bytes;
  unsigned used = codePage;
  for (const TMark& mark : kMarks) {
    if (!bytes.startsWith(mark.bytes) || (codePage != 0 && codePage != mark.codePage)) continue;
    used = mark.codePage;
    result.Encoding.Bom = mark.bytes;
    body = bytes.mid(mark.bytes.size());
    break;
  }
  const QByteArray ansi = AnsiCodePageName().toLatin1();
  QString text;
  bool clean = false;
  if (used != 0) {
    result.Encoding.Encoding = CodePageEncoding(used);
    if (!result.Encoding.Encoding.isEmpty()) text = FromCodePage(body, result.Encoding.Encoding.constData(), &clean);
  }
  // The fallback decodes all the bytes, mark included, so the recorded Bom is dropped.
  if (!clean) {
    // The ANSI code page reads every byte; what it does not define becomes U+FFFD.
    result.FellBack = used != 0;
    result.Encoding.Encoding = ansi;
    result.Encoding.Bom.clear();
    text = FromCodePage(bytes, ansi.constData());
    // Decoding codePage 0 without a mark goes straight to ANSI, so used is 0 and FellBack stays
    // false.
    used = result.FellBack ? AnsiCodePage() : 0;
  }
  // A caller's 0 stays 0 even when a mark chose the page, unless a fallback happened.
  result.CodePage = codePage == 0 && !result.FellBack ? 0 : used;
  result.Text = NormalisedLines(text, result.Encoding.LineBreak);
  return result;
}

QByteArray EncodeText(const QString& text, const TTextEncoding& encoding) {
  QString stored = text;
  // Undoes NormalisedLines: every "\n" becomes the recorded break.
  if (encoding.LineBreak != QStringLiteral("\n")) stored.replace(u'\n', encoding.LineBreak);
  return encoding.Bom + ToCodePage(stored, encoding.Encoding.constData());
}

void SaveTextFile(const QString& fileName, const QString& text, const TTextEncoding& encoding) {
  QSaveFile file(fileName);
  const QByteArray bytes = EncodeText(text, encoding);
  // flush() reports what the buffered write could not put down; commit() alone would not.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
    throw EWriteError(SafeFormat(UnitsTr("Error writing to \"%s\""), {fileName}));
}

}  // namespace sl
