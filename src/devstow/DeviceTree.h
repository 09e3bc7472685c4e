#pragma once
// What the window shows of a scanned device: folder captions, the folders below an object
// (the tree) and the files of a folder (the file list) with their sort order.
#include "devices/PortableDevices.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace devstow {

// One entry of the file list of a folder.
struct TFileEntry {
  QString Name;
  QDateTime Date;  // local
  QString DateText;
  qint64 Size = 0;
  QString SizeText;
  int ImageIndex = -1;
  int ObjectIndex = -1;
};

// Sort state of the file list as the list keeps it in its tag: the column (0 "Filename",
// 1 "Date", 2 "Size") in the low four bits, bit 4 set for descending.
enum TFileColumn { fcName = 0, fcDate = 1, fcSize = 2 };
constexpr int kSortDescending = 0x10;
// The tag after a click on a column: the sort column again reverses the direction; another
// column sorts ascending by name, descending by date and size.
int NextFileSort(int tag, int clickedColumn);
// Names without case, dates and sizes by value (an unreadable one counts as 0).
void SortFileEntries(QList<TFileEntry>& entries, int tag);

// A view of the content of the open device; without content every answer is empty.
class TDeviceTree {
public:
  explicit TDeviceTree(sl::TPortableDeviceContent* content) : m_content(content) {}

  // The display name, else the last part of the object ID.
  QString NodeCaption(int objectIndex) const;
  // The storages and folders below an object, sorted by caption.
  QList<int> FolderChildren(int objectIndex) const;
  QList<TFileEntry> FileEntries(int objectIndex) const;
  static int ContentImageIndex(sl::TContentType type);

private:
  sl::TPortableDeviceObject* Object(int objectIndex) const;

  sl::TPortableDeviceContent* m_content;
};

}  // namespace devstow
