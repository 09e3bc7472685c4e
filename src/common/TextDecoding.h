#pragma once
// Reading a text file in a chosen code page or by its byte-order mark, and writing it back
// the way it was read.
#include <QByteArray>
#include <QString>

namespace sl {

// How a text was stored: enough to write it back unchanged but for the edit.
struct TTextEncoding {
  QByteArray Encoding = "WINDOWS-1252";  // iconv name
  QByteArray Bom;                        // the byte-order mark it began with
  QString LineBreak = QStringLiteral("\r\n");
};

struct TDecodedText {
  QString Text;           // line breaks as "\n", no zero characters
  unsigned CodePage = 0;  // in effect afterwards: the ANSI code page after a fallback
  TTextEncoding Encoding;
  bool FellBack = false;  // the chosen code page rejected the bytes
};

// codePage 0 reads a UTF-8, UTF-16LE or UTF-16BE byte-order mark, else the ANSI code page;
// another code page of the list is used as it stands, skipping a mark of its own. When
// iconv rejects the bytes, the ANSI code page is used instead and FellBack is set.
// Zero characters are removed after decoding, so UTF-16 text survives.
TDecodedText DecodeText(const QByteArray& bytes, unsigned codePage);

// The text in its encoding, with its mark and line breaks.
QByteArray EncodeText(const QString& text, const TTextEncoding& encoding);

// Writes text through a temporary file, so that a failed write leaves the old file as it
// was. Throws EWriteError.
void SaveTextFile(const QString& fileName, const QString& text, const TTextEncoding& encoding);

}  // namespace sl
