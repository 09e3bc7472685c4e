#pragma once
// Reads a launcher's Exec line back by the desktop-entry rules: the string value's escapes,
// "%%", then the quoting; gives the program and its arguments as the desktop starts them.
#include <QString>
#include <QStringList>

namespace rotaplantest {

inline QString ExecValue(const QByteArray& entry) {
  for (const QString& line : QString::fromUtf8(entry).split(u'\n')) {
    if (!line.startsWith("Exec=")) continue;
    QString value;
    const QString raw = line.mid(5);
    for (int i = 0; i < raw.size(); ++i) {
      if (raw[i] != u'\\' || i + 1 == raw.size()) {
        value += raw[i];
        continue;
      }
      const QChar next = raw[++i];
      value += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next == u's' ? QChar(u' ') : next;
    }
    return value;
  }
  return {};
}

inline QStringList ExecArguments(const QByteArray& entry) {
  const QString line = ExecValue(entry).replace("%%", "%");
  QStringList arguments;
  QString current;
  bool inWord = false, quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    const QChar c = line[i];
    if (quoted) {
      if (c == u'"')
        quoted = false;
      else if (c == u'\\' && i + 1 < line.size())
        current += line[++i];
      else
        current += c;
    } else if (c == u' ') {
      if (inWord) arguments.append(current);
      current.clear();
      inWord = false;
    } else {
      inWord = true;
      if (c == u'"')
        quoted = true;
      else
        current += c;
    }
  }
  if (inWord) arguments.append(current);
  return arguments;
}

}  // namespace rotaplantest
