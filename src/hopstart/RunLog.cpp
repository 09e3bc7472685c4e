/*
 * Keeps the run log's lines with their kind's marker in front, counts the errors, and passes each
 * line to an observer as it is added. AppendToLogFile appends the lines to the program's own log
 * file in UTF-8.
 */
#include "hopstart/RunLog.h"

#include <QFile>
#include <QThread>

namespace hopstart {
namespace {

QString Marker(TLineKind kind) {
  switch (kind) {
    case lkMark: return QStringLiteral("  ==> ");
    case lkGroup: return QStringLiteral("  ->  ");
    case lkDetail: return QStringLiteral("      ");
    case lkError: return QStringLiteral("  *** ");
    // Plain lines get no marker.
    case lkPlain: break;
  }
  return QString();
}

bool OpenForAppending(QFile& file) {
  // Tested before opening, because opening in append mode creates the file, which would then look
  // as if it had existed.
  const bool isNew = !file.exists() || file.size() == 0;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  if (isNew) file.write("\xEF\xBB\xBF");
  return true;
}

}  // namespace

void TRunLog::Clear() {
  m_lines.clear();
  m_errors = 0;
}

void TRunLog::Add(TLineKind kind, const QString& text) {
  // Only Add with lkError counts; AddUncounted never counts, even for lkError.
  if (kind == lkError) ++m_errors;
  AddUncounted(kind, text);
}

void TRunLog::AddUncounted(TLineKind kind, const QString& text) {
  const QString line = Marker(kind) + text;
  m_lines.append(line);
  if (m_observer) m_observer(line);
}

QString AppendToLogFile(const QString& fileName, const QStringList& lines, int retryDelayMs) {
  QFile file(fileName);
  if (!OpenForAppending(file)) {
    // One retry after the delay; a second failure returns Qt's error text.
    QThread::msleep(static_cast<unsigned long>(retryDelayMs));
    if (!OpenForAppending(file)) return file.errorString();
  }
  QByteArray bytes;
  for (const QString& line : lines) bytes += line.toUtf8() + '\n';
  bytes += '\n';
  // A short write or a failed flush returns the error text; an empty result means success.
  if (file.write(bytes) != bytes.size() || !file.flush()) return file.errorString();
  return QString();
}

}  // namespace hopstart
