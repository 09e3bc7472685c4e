#pragma once
// The progress log: lines of blanks (level 0, 2 or 4) and text. The last line can be
// rewritten (the object counter while a device is read). Watchers see every change.
#include <QString>
#include <QStringList>

#include <functional>

namespace devstow {

class TDevstowLog {
public:
  struct TWatcher {
    std::function<void(const QString& line)> Added;
    std::function<void(const QString& line)> LastReplaced;
    std::function<void()> Cleared;
  };

  void SetWatcher(TWatcher watcher) { m_watcher = std::move(watcher); }

  void Clear();
  void Add(int level, const QString& text);
  // Rewrites the last line (adds one when the log is empty).
  void ReplaceLast(int level, const QString& text);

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
