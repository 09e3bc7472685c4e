/*
 * Turns the open content into what the window lists: captions, folder children sorted by caption,
 * and file entries with icon, date and size texts. A null content pointer makes every answer
 * empty. The file list's sort tag packs column and direction; NextFileSort gives the tag after a
 * click and SortFileEntries orders by it.
 */
#include "devstow/DeviceTree.h"

#include "common/FileUtils.h"

#include <QLocale>

#include <algorithm>

namespace devstow {

sl::TPortableDeviceObject* TDeviceTree::Object(int objectIndex) const {
  return m_content ? m_content->GetObject(objectIndex) : nullptr;
}

QString TDeviceTree::NodeCaption(int objectIndex) const {
  sl::TPortableDeviceObject* object = Object(objectIndex);
  if (!object) return QString();
  QString caption = object->DisplayName();
  // Without a display name the caption is the ID after its last backslash or colon, whichever
  // comes later: "A:B\C" gives "C"; an ID with neither is used whole, as the cut is then -1.
  if (caption.isEmpty()) {
    const QString& id = object->ObjectID();
    const qsizetype cut = std::max(id.lastIndexOf(u'\\'), id.lastIndexOf(u':'));
    caption = id.mid(cut + 1);
  }
  return caption;
}

QList<int> TDeviceTree::FolderChildren(int objectIndex) const {
  QList<int> children;
  sl::TPortableDeviceObject* object = Object(objectIndex);
  if (!object) return children;
  QList<QPair<QString, int>> named;
  for (int i = 0; i < object->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = object->GetChild(i);
    const sl::TObjectType type = child->ObjectType();
    if (type == sl::otRoot || type == sl::otFolder) named.append({NodeCaption(child->Index()), child->Index()});
  }
  // A stable sort, so captions equal without case keep the device's order.
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
  for (const auto& entry : named) children.append(entry.second);
  return children;
}

int TDeviceTree::ContentImageIndex(sl::TContentType type) {
  switch (type) {
    case sl::ctImage: return 8;
    case sl::ctDocument: return 3;
    case sl::ctContact: return 7;
    case sl::ctAudio: return 9;
    case sl::ctVideo: return 10;
    case sl::ctTelevision: return 11;
    case sl::ctPlayList: return 12;
    case sl::ctMediaCast: return 17;
    case sl::ctMemo: return 5;
    case sl::ctEmail: return 13;
    case sl::ctProgram: return 14;
    case sl::ctGenericFile: return 15;
    case sl::ctCalendar: return 16;
    case sl::ctGenericMessage: return 4;
    case sl::ctTypeCertificate: return 6;
    // -1 means no image for the types not listed.
    default: return -1;
  }
}

QList<TFileEntry> TDeviceTree::FileEntries(int objectIndex) const {
  QList<TFileEntry> entries;
  sl::TPortableDeviceObject* object = Object(objectIndex);
  if (!object) return entries;
  const QLocale locale;
  for (int i = 0; i < object->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = object->GetChild(i);
    if (child->ObjectType() != sl::otFile) continue;
    TFileEntry entry;
    entry.Name = child->DisplayName();
    entry.Date = child->LastWriteTime();
    entry.DateText = locale.toString(entry.Date, QLocale::ShortFormat);
    entry.Size = qint64(child->Size());
    entry.SizeText = sl::FormatSize(entry.Size);
    entry.ImageIndex = ContentImageIndex(child->ContentType());
    entry.ObjectIndex = child->Index();
    entries.append(entry);
  }
  return entries;
}

int NextFileSort(int tag, int clickedColumn) {
  // Worked: tag 0x11 (date, descending) and a click on date gives 0x01; a click on size gives
  // 0x12; a click on name gives 0.
  if ((tag & 0x0F) == clickedColumn) return tag ^ kSortDescending;
  return clickedColumn == fcName ? clickedColumn : clickedColumn | kSortDescending;
}

void SortFileEntries(QList<TFileEntry>& entries, int tag) {
  const int column = tag & 0x0F;
  const bool descending = tag & kSortDescending;
  // Descending swaps the operands instead of negating the comparison, so the order stays strict
  // and equal entries keep their order both ways. An invalid date counts as the epoch.
  std::stable_sort(entries.begin(), entries.end(), [&](const TFileEntry& a, const TFileEntry& b) {
    const TFileEntry& first = descending ? b : a;
    const TFileEntry& second = descending ? a : b;
    switch (column) {
      case fcDate: {
        const qint64 x = first.Date.isValid() ? first.Date.toMSecsSinceEpoch() : 0;
        const qint64 y = second.Date.isValid() ? second.Date.toMSecsSinceEpoch() : 0;
        return x < y;
      }
      case fcSize: return first.Size < second.Size;
      // Name also covers any column value not handled above.
      default: return first.Name.compare(second.Name, Qt::CaseInsensitive) < 0;
    }
  });
}

}  // namespace devstow
