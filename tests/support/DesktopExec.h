/*
 * Pulls the Exec value out of a desktop entry text and splits it into arguments in three passes
 * over the string.
 */
#pragma once
// The arguments of a desktop entry's Exec value as the format defines them: the string
// value's escapes first, then quoting, then "%%".
#include <QString>
#include <QStringList>

namespace sltest {

inline QStringList ExecArguments(const QString& entry) {
  QString value;
  // If several lines start with "Exec=", the last one wins. No such line leaves the value empty
  // and the result list empty.
  for (const QString& line : entry.split(u'\n'))
    if (line.startsWith(QStringLiteral("Exec="))) value = line.mid(5);
  QString unescaped;
  for (qsizetype i = 0; i < value.size(); ++i) {
    // "\s", "\n" and "\t" become space, newline and tab. Any other escaped character is kept as
    // itself, so "\\" gives one backslash. A trailing lone backslash is kept.
    if (value[i] == u'\\' && i + 1 < value.size()) {
      const QChar next = value[++i];
      unescaped += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
    } else {
      unescaped += value[i];
    }
  }
  QStringList arguments;
  QString current;
  bool quoted = false, inArgument = false;
  // Outside quotes a space ends an argument. Inside quotes a backslash takes the next character
  // literally. An opening quote starts an argument even with nothing in it, so "" yields an empty
  // argument; for example, a "b c" d gives three arguments.
  for (qsizetype i = 0; i < unescaped.size(); ++i) {
    const QChar c = unescaped[i];
    if (quoted) {
      if (c == u'"') {
        quoted = false;
      } else if (c == u'\\' && i + 1 < unescaped.size()) {
        current += unescaped[++i];
      } else {
        current += c;
      }
    } else if (c == u'"') {
      quoted = inArgument = true;
    } else if (c == u' ') {
      if (inArgument) arguments << current;
      current.clear();
      inArgument = false;
    } else {
      current += c;
      inArgument = true;
    }
  }
  if (inArgument) arguments << current;
  // Runs after splitting, so "%%" inside a quoted argument also becomes "%".
  for (QString& argument : arguments) argument.replace(QStringLiteral("%%"), QStringLiteral("%"));
  return arguments;
}

}  // namespace sltest
