#pragma once
// The progress log: lines of text indented by their level. The last line can be rewritten
// (the object counter while a device is read). Watchers see every change.
#include <QString>
#include <QStringList>

#include <functional>

namespace devstow {

// How far a log line is indented: the value is its count of blanks.
enum TLogLevel {
  llTop = 0,     // headings, run lines and errors
  llFolder = 2,  // steps of a device, folders of the copy run
  llFile = 4,    // counts and files
};

class TDevstowLog {
public:
  struct TWatcher {
    std::function<void(const QString& line)> Added;
    std::function<void(const QString& line)> LastReplaced;
    std::function<void()> Cleared;
  };

  void SetWatcher(TWatcher watcher) { m_watcher = std::move(watcher); }

  void Clear();
  void Add(TLogLevel level, const QString& text);
  // An error line: "  *** " and the text.
  void AddError(const QString& text);
  // Rewrites the last line (adds one when the log is empty).
  void ReplaceLast(TLogLevel level, const QString& text);

  const QStringList& Lines() const { return m_lines; }
  QString Text() const;  // lines joined with "\n", with a final line end

  // Writes the log as UTF-8 with byte-order mark, replacing an older file. Returns 0 or a
  // system error code.
  std::uint32_t SaveToFile(const QString& fileName) const;

private:
  QStringList m_lines;
  TWatcher m_watcher;
};

}  // namespace devstow
