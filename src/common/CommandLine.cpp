#include "common/CommandLine.h"

namespace sl {

QStringList SplitCommandLine(const QString& commandLine) {
  QStringList arguments;
  const qsizetype length = commandLine.size();
  qsizetype i = 0;
  auto isBlank = [&](qsizetype at) { return commandLine[at] == u' ' || commandLine[at] == u'\t'; };
  while (i < length && isBlank(i)) ++i;
  if (i >= length) return arguments;

  // The program name.
  QString program;
  if (commandLine[i] == u'"') {
    ++i;
    while (i < length && commandLine[i] != u'"') program += commandLine[i++];
    if (i < length) ++i;
  } else {
    while (i < length && !isBlank(i)) program += commandLine[i++];
  }
  arguments.append(program);

  for (;;) {
    while (i < length && isBlank(i)) ++i;
    if (i >= length) break;
    QString argument;
    bool quoted = false;
    while (i < length && (quoted || !isBlank(i))) {
      const QChar c = commandLine[i];
      if (c == u'\\') {
        qsizetype slashes = 0;
        while (i < length && commandLine[i] == u'\\') {
          ++slashes;
          ++i;
        }
        if (i < length && commandLine[i] == u'"') {
          argument += QString(slashes / 2, u'\\');
          if (slashes % 2 == 1) {
            argument += u'"';
            ++i;
          }
        } else {
          argument += QString(slashes, u'\\');
        }
      } else if (c == u'"') {
        if (quoted && i + 1 < length && commandLine[i + 1] == u'"') {
          argument += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        argument += c;
        ++i;
      }
    }
    arguments.append(argument);
  }
  return arguments;
}

QString QuoteIfBlank(const QString& text) {
  if (!text.contains(u' ')) return text;
  QString quoted = text;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

}  // namespace sl
