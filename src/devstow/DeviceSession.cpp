/*
 * Holds the device list, the one open device and the folder selection, writing each scan step into
 * the shared progress log. SelectDevice and OpenDeviceByName open a device and call ReadTree,
 * which rescans its content and records objects that failed. The selection is a list of object
 * indices into the open content, emptied before every fresh scan; SelectPaths rebuilds it from
 * device paths. Content() and Tree() follow the manager's selected device.
 */
#include "devstow/DeviceSession.h"

#include "common/FileUtils.h"
#include "common/Translation.h"
#include "devstow/DevstowTexts.h"

namespace devstow {
namespace {

QString Tr(const char* text) { return SL_TR("devstow", text); }

}  // namespace

TDeviceSession::TDeviceSession(TDevstowLog& log, sl::TDeviceBackendPtr backend)
    : m_log(log), m_manager(std::move(backend)) {}

// Error flag, log, selection and list index are reset before refreshing, so nothing of the
// previous device stays selected.
void TDeviceSession::LoadDeviceList(const QString& heading) {
  m_treeErrors = false;
  m_log.Clear();
  if (!heading.isEmpty()) m_log.Add(llTop, heading);
  m_log.Add(llFolder, Tr("Loading device list"));
  ClearSelection();
  m_deviceIndex = -1;
  m_manager.Refresh();
  // Every device is opened once, as the list shows the names the devices give themselves.
  for (int i = 0; i < m_manager.DeviceCount(); ++i) {
    // Each device is tried on its own, so one that throws neither ends the loop nor stops the
    // count line.
    try {
      m_manager.GetDevice(i);
    } catch (const sl::ESlError&) {
      // A device that cannot be opened stays in the list under its listed name.
    }
  }
  m_log.Add(llFile, DeviceCountText(m_manager.DeviceCount()));
}

sl::TPortableDeviceContent* TDeviceSession::Content() const {
  sl::TPortableDevice* device = Device();
  return device ? device->Content() : nullptr;
}

TDeviceInfo TDeviceSession::DeviceInfo() const {
  TDeviceInfo info;
  sl::TPortableDevice* device = Device();
  if (!device) return info;
  info.Name = device->DeviceName();
  info.Manufacturer = device->Manufacturer();
  info.Description = device->Description();
  info.Power = device->PowerText();
  info.Type = device->DeviceTypeAsString();
  info.Firmware = device->Firmware();
  return info;
}

// The selection is cleared before GetDevice, so a null result or a thrown error leaves no
// selection behind; a null result also sets the index to -1.
bool TDeviceSession::SelectDevice(int index) {
  ClearSelection();
  sl::TPortableDevice* device = m_manager.GetDevice(index);
  if (!device) {
    m_deviceIndex = -1;
    return false;
  }
  m_deviceIndex = index;
  m_deviceName = device->DeviceName();
  m_treeErrors = false;
  m_log.Add(llFolder, Tr("Selected: ") + m_deviceName);
  ReadTree(true);
  SelectStorages();
  return true;
}

bool TDeviceSession::OpenDeviceByName(const QString& name) {
  sl::TPortableDevice* device = name.isEmpty() ? nullptr : m_manager.GetDeviceByName(name);
  if (!device) return false;
  m_deviceName = device->DeviceName();
  m_log.Add(llFolder, Tr("Selected: ") + m_deviceName);
  ReadTree(true);
  // A device that shows nothing but itself is locked or not yet allowed to share its files.
  if (!Content() || Content()->ObjectCount() <= 1) return false;
  // Name and log line are already set when false is returned above. The list index comes from
  // matching device IDs, stays -1 when none matches, and with repeated IDs the last entry wins.
  m_deviceIndex = -1;
  for (int i = 0; i < m_manager.DeviceCount(); ++i)
    if (m_manager.Devices(i) == Device()->DeviceID()) m_deviceIndex = i;
  return true;
}

// The storages come from FolderChildren, sorted by caption; walking the device object's own
// children then keeps the device's order.
void TDeviceSession::SelectStorages() {
  ClearSelection();
  sl::TPortableDeviceContent* content = Content();
  if (!content || !content->DeviceObject()) return;
  const QList<int> storages = Tree().FolderChildren(content->DeviceObject()->Index());
  // The device's own order, not the sorted one of the tree.
  sl::TPortableDeviceObject* top = content->DeviceObject();
  for (int i = 0; i < top->ChildCount(); ++i)
    if (storages.contains(top->Children(i))) m_selection.append(top->Children(i));
}

// With freshScan false nothing is read again: only the last scan's error list is checked and
// logged anew.
bool TDeviceSession::ReadTree(bool freshScan) {
  sl::TPortableDeviceContent* content = Content();
  if (!content) return false;
  if (freshScan) {
    ClearSelection();
    m_log.Add(llFolder, Tr("Reading the directory structure"));
    m_log.Add(llFile, ObjectCountText(0));
    // The count line is replaced only at every tenth object (0, 10, 20, ...); the final count
    // replaces it after the scan.
    content->Refresh([this](int index, const QString&) {
      if (index % 10 == 0) m_log.ReplaceLast(llFile, ObjectCountText(index));
    });
    m_log.ReplaceLast(llFile, ObjectCountText(content->ObjectCount()));
    m_log.Add(llFile, FolderCountText(content->FolderCount()));
  }
  const sl::TErrorList& errors = content->ErrorObjects();
  m_treeErrors = !errors.IsEmpty();
  if (m_treeErrors) LogTreeErrors(errors);
  return !m_treeErrors;
}

// Called only after ReadTree found content. An ID without an object is logged with an empty name.
void TDeviceSession::LogTreeErrors(const sl::TErrorList& errors) {
  sl::TPortableDeviceContent* content = Content();
  m_log.Add(llTop, QStringLiteral("* ") + Tr("Errors occurred when reading the directory structure") + u':');
  for (int i = 0; i < errors.Count(); ++i) {
    sl::TPortableDeviceObject* object = content->GetObjectByID(errors.ObjectId(i));
    m_log.Add(llFile, sl::SafeFormat(Tr("Object \"%s\" (%s): %s"),
                                     {errors.ObjectId(i), object ? object->DisplayName() : QString(),
                                      sl::ResultText(errors.GetErrorCode(i))}));
  }
}

void TDeviceSession::AddToSelection(int objectIndex) {
  if (!m_selection.contains(objectIndex)) m_selection.append(objectIndex);
}

// Indices without an object in the current content are skipped; without content the list is empty.
QList<sl::TPortableDeviceObject*> TDeviceSession::SelectedFolders() const {
  QList<sl::TPortableDeviceObject*> folders;
  if (sl::TPortableDeviceContent* content = Content())
    for (int index : m_selection)
      if (sl::TPortableDeviceObject* object = content->GetObject(index)) folders.append(object);
  return folders;
}

QStringList TDeviceSession::SelectedPaths() const {
  QStringList paths;
  for (sl::TPortableDeviceObject* folder : SelectedFolders()) paths.append(folder->Path());
  return paths;
}

// Without content every path goes to the missing list; a folder found twice is selected once.
void TDeviceSession::SelectPaths(const QStringList& paths) {
  ClearSelection();
  sl::TPortableDeviceContent* content = Content();
  for (const QString& path : paths) {
    const int index = content ? content->GetObjectIndexByPath(path) : -1;
    if (index >= 0)
      AddToSelection(index);
    else
      m_missing.append(path);
  }
}

}  // namespace devstow
