#pragma once
// Command lines as single strings, split and quoted by the Windows argument rules, so that
// the stored command lines of tasks and shortcuts mean the same on every platform.
#include <QString>
#include <QStringList>

namespace sl {

// Splits a command line, the inverse of QuoteIfBlank: blanks and tabs separate arguments
// outside double quotes; a double quote opens or closes quoting, and inside quotes ""
// stands for one quote. Backslashes are ordinary characters, as QuoteIfBlank leaves them
// ("C:\My Logs\" keeps its last backslash). The program name follows the same rules.
QStringList SplitCommandLine(const QString& commandLine);

// text in double quotes (inner quotes doubled) when it contains a blank, else unchanged.
// A tab or a double quote counts as a blank here: unquoted, splitting would lose them.
QString QuoteIfBlank(const QString& text);

}  // namespace sl
