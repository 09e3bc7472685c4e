#pragma once
// The run log of an unattended run: its lines, the errors among them, and the own log file
// the lines are appended to.
#include <QString>
#include <QStringList>

#include <functional>

namespace hopstart {

// How a line begins: each kind has its own marker.
enum TLineKind {
  lkPlain,   // as it stands (the program line)
  lkMark,    // "  ==> " start, end and pending action
  lkGroup,   // "  ->  " a group begins
  lkDetail,  // "      " a task, the second line of an error
  lkError,   // "  *** " an error, which is counted
};

class TRunLog {
public:
  void Clear();
  void Add(TLineKind kind, const QString& text);
  // An error line; counts one error.
  void AddError(const QString& text) { Add(lkError, text); }
  // A line without its own count, for the second line of an error already counted.
  void AddUncounted(TLineKind kind, const QString& text);
  const QStringList& Lines() const { return m_lines; }
  int ErrCount() const { return m_errors; }
  // Called with every line as it is added.
  void SetObserver(std::function<void(const QString&)> observer) { m_observer = std::move(observer); }

private:
  QStringList m_lines;
  int m_errors = 0;
  std::function<void(const QString&)> m_observer;
};

// Appends the lines and one empty line in UTF-8; a new file begins with a byte-order mark.
// A file that cannot be opened is tried once more after retryDelayMs. Returns an empty text,
// or what went wrong.
QString AppendToLogFile(const QString& fileName, const QStringList& lines, int retryDelayMs = 2000);

}  // namespace hopstart
