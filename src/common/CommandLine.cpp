/*
 * Splits a command line at spaces and tabs. Double quotes group blanks, and a doubled quote inside
 * quotes gives a literal one: a "b c" "x""y" splits into a, b c and x"y. QuoteIfBlank produces
 * text that this splitter reads back unchanged, as long as the text is not empty.
 */
#include "common/CommandLine.h"

namespace sl {

QStringList SplitCommandLine(const QString& commandLine) {
  QStringList arguments;
  const qsizetype length = commandLine.size();
  auto isBlank = [&](qsizetype at) { return commandLine[at] == u' ' || commandLine[at] == u'\t'; };
  qsizetype i = 0;
  for (;;) {
    while (i < length && isBlank(i)) ++i;
    if (i >= length) break;
    QString argument;
    bool quoted = false;
    while (i < length && (quoted || !isBlank(i))) {
      const QChar c = commandLine[i];
      if (c != u'"') {
        argument += c;
        ++i;
      } else if (quoted && i + 1 < length && commandLine[i + 1] == u'"') {
        argument += u'"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    }
    arguments.append(argument);
  }
  return arguments;
}

QString QuoteIfBlank(const QString& text) {
  if (!text.contains(u' ') && !text.contains(u'\t') && !text.contains(u'"')) return text;
  QString quoted = text;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

}  // namespace sl
