#pragma once
// Files of random bytes for the copy benchmarks (nothing a copy or a file system could shortcut).
#include <QFile>
#include <QRandomGenerator>
#include <QString>

inline void WriteRandomFile(const QString& path, qint64 size, QRandomGenerator& random) {
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  QByteArray block(qMin<qint64>(size, 1 << 20), Qt::Uninitialized);
  for (qint64 done = 0; done < size; done += block.size()) {
    for (char& c : block) c = char(random.bounded(256));
    file.write(block.constData(), qMin<qint64>(block.size(), size - done));
  }
}
