#pragma once
// Command lines as single strings, split and quoted by the Windows argument rules, so that
// the stored command lines of tasks and shortcuts mean the same on every platform.
#include <QString>
#include <QStringList>

namespace sl {

// Splits a command line: blanks and tabs separate arguments outside double quotes; inside
// quotes "" stands for one quote; 2n backslashes before a quote give n backslashes and the
// quote delimits, 2n+1 give n backslashes and a literal quote; other backslashes are literal.
// The first argument (the program) ends at the closing quote or the first blank and takes
// backslashes literally.
QStringList SplitCommandLine(const QString& commandLine);

// text in double quotes (inner quotes doubled) when it contains a blank, else unchanged.
QString QuoteIfBlank(const QString& text);

}  // namespace sl
