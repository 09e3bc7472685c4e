/*
 * Predicts and tracks the progress of a copy run without hooks into it. Prepare walks the selected
 * folders as the run does and records one size for each file that passes the filter and the time
 * slot. LogLine then advances through those sizes for each result line the run logs. Cancel swaps
 * in a filter that excludes everything until Finish puts the saved one back.
 */
#include "devstow/ui/CopyProgress.h"

#include "devstow/DevstowCore.h"
#include "platform/Clock.h"

namespace devstow {
namespace {

// Subfolders are walked before the files of the same folder. The sizes must come out in the order
// the run logs its files, because LogLine pairs them by position.
void Walk(TDevstowCore& core, sl::TPortableDeviceObject* folder, const QDate& today, QList<qint64>& sizes) {
  for (int i = 0; i < folder->ChildCount(); ++i)
    if (sl::TPortableDeviceObject* child = folder->GetChild(i); child->ObjectType() == sl::otFolder)
      Walk(core, child, today, sizes);
  for (int i = 0; i < folder->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = folder->GetChild(i);
    if (child->ObjectType() != sl::otFile) continue;
    if (!core.Config().Filter.MatchesFilter(child->DisplayName())) continue;
    if (!TimeSlotPasses(core.Config().TimeSlot, DeviceTimeToUtc(child->LastWriteTime()), today)) continue;
    // Only files through both checks get a size, so TotalFiles matches the files the run will
    // report.
    sizes.append(static_cast<qint64>(child->Size()));
  }
}

}  // namespace

void TCopyProgress::Prepare(TDevstowCore& core) {
  m_sizes.clear();
  // Each call starts from zero, which also clears a cancelled state left behind.
  m_totalBytes = m_bytes = 0;
  m_files = 0;
  m_saved.reset();
  sl::TPortableDeviceContent* content = core.Content();
  // Without device content the totals stay at zero.
  if (!content) return;
  const QDate today = platform::Today();
  for (int index : core.Selection())
    if (sl::TPortableDeviceObject* folder = content->GetObject(index)) Walk(core, folder, today, m_sizes);
  for (qint64 size : m_sizes) m_totalBytes += size;
}

bool TCopyProgress::LogLine(const QString& line) {
  // The run writes "    + Copied: name", "    + Updated: name" or "    - Skipped: name".
  if (!line.startsWith(QStringLiteral("    + ")) && !line.startsWith(QStringLiteral("    - "))) return false;
  // Lines beyond the predicted files are ignored instead of reading past the list.
  if (m_files >= m_sizes.size()) return false;
  m_bytes += m_sizes.at(m_files++);
  return true;
}

void TCopyProgress::Cancel(TDevstowCore& core) {
  // A second Cancel keeps the filter saved the first time, so Finish restores the user's filter
  // and not the exclude-all one.
  if (m_saved) return;
  m_saved = core.Config().Filter;
  // An exclude filter for the mask "*" lets no name through.
  sl::TTextFilter none(true, true);
  none.SetRegular(false);
  none.SetFilter(QStringLiteral("*"));
  none.SetMode(sl::fmExclude);
  core.Config().Filter = none;
}

void TCopyProgress::Finish(TDevstowCore& core) {
  if (m_saved) core.Config().Filter = *m_saved;
  m_saved.reset();
}

}  // namespace devstow
