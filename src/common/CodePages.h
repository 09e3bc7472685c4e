#pragma once
// 8-bit text in the ANSI and OEM code pages. The ANSI code page is Windows-1252 unless the
// environment variable STOWLINE_ANSI_CODEPAGE names another iconv encoding.
#include <QByteArray>
#include <QString>

namespace sl {

QString AnsiCodePageName();

// Characters the target code page cannot hold become "?"; bytes the source code page
// rejects become U+FFFD. lossless (when given) tells whether nothing was replaced.
QByteArray ToCodePage(const QString& text, const char* encoding, bool* lossless = nullptr);
QString FromCodePage(const QByteArray& bytes, const char* encoding, bool* lossless = nullptr);

inline QByteArray ToAnsi(const QString& text) { return ToCodePage(text, AnsiCodePageName().toLatin1().constData()); }
inline QString FromAnsi(const QByteArray& bytes) {
  return FromCodePage(bytes, AnsiCodePageName().toLatin1().constData());
}
inline QByteArray ToOem(const QString& text) { return ToCodePage(text, "IBM437"); }
inline QString FromOem(const QByteArray& bytes) { return FromCodePage(bytes, "IBM437"); }

// True when every character of text exists in the code page.
bool FitsCodePage(const QString& text, const char* encoding);

}  // namespace sl
