#pragma once
// Progress and cancelling of a copy run as the window sees it. The core's copy run offers
// no progress or cancel hooks yet, so this follows the run through its log (one "+" or "-"
// line per chosen file, in walk order) and cancels by letting no further file pass the
// filter until the run returns.
#include "common/TextFilter.h"

#include <QList>
#include <QString>
#include <optional>

namespace devstow {

class TDevstowCore;

class TCopyProgress {
public:
  // The files the run will take up: the selected folders walked as the run walks them,
  // through the filter and the time slot.
  void Prepare(TDevstowCore& core);
  int TotalFiles() const { return static_cast<int>(m_sizes.size()); }
  qint64 TotalBytes() const { return m_totalBytes; }
  int FilesDone() const { return m_files; }
  qint64 BytesDone() const { return m_bytes; }

  // A log line of the run; true when it started the next file.
  bool LogLine(const QString& line);

  // Lets no further file through; the file being copied finishes.
  void Cancel(TDevstowCore& core);
  bool Cancelled() const { return m_saved.has_value(); }
  // After the run: the filter as it was.
  void Finish(TDevstowCore& core);

private:
  QList<qint64> m_sizes;
  qint64 m_totalBytes = 0;
  int m_files = 0;
  qint64 m_bytes = 0;
  std::optional<sl::TTextFilter> m_saved;
};

}  // namespace devstow
