/*
 * Keeps the log lines in memory, reports each change to whichever watcher callbacks are set, and
 * writes all lines to a file on request. Added and replaced lines both pass through Indented, so
 * the level's blanks and control escaping apply to every stored line.
 */
#include "devstow/DevstowLog.h"

#include "devstow/DevstowTexts.h"
#include "platform/ErrorCodes.h"

#include <QSaveFile>

namespace devstow {

void TDevstowLog::Clear() {
  m_lines.clear();
  // The watcher hears of the clear after the lines are gone; unset callbacks are skipped.
  if (m_watcher.Cleared) m_watcher.Cleared();
}

namespace {

// Every line passes here, so no name can break a line or reach a terminal as a control
// sequence, whichever message carries it.
QString Indented(TLogLevel level, const QString& text) { return QString(int(level), u' ') + EscapeControls(text); }

}  // namespace

void TDevstowLog::Add(TLogLevel level, const QString& text) {
  const QString line = Indented(level, text);
  m_lines.append(line);
  if (m_watcher.Added) m_watcher.Added(line);
}

void TDevstowLog::AddError(const QString& text) { Add(llTop, QStringLiteral("  *** ") + text); }

void TDevstowLog::ReplaceLast(TLogLevel level, const QString& text) {
  // An empty log has no last line to rewrite, so the text is added instead.
  if (m_lines.isEmpty()) {
    Add(level, text);
    return;
  }
  m_lines.last() = Indented(level, text);
  if (m_watcher.LastReplaced) m_watcher.LastReplaced(m_lines.last());
}

QString TDevstowLog::Text() const {
  QString text;
  for (const QString& line : m_lines) text += line + u'\n';
  return text;
}

std::uint32_t TDevstowLog::SaveToFile(const QString& fileName) const {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return platform::SystemErrorFromErrno(errno);
  // UTF-8 byte-order mark, written before the text.
  file.write("\xEF\xBB\xBF");
  file.write(Text().toUtf8());
  // QSaveFile replaces the target only on commit, so a failed write keeps the older file; a
  // resource error is reported as disk full, anything else as a write fault.
  if (!file.flush() || !file.commit())
    return file.error() == QFileDevice::ResourceError ? platform::kErrorDiskFull : platform::kErrorWriteFault;
  return 0;
}

}  // namespace devstow
