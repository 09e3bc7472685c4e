#pragma once
// The device side of Devstow: the list of connected devices, the one that is open with its
// scanned folder tree, and the folders selected for the copy run. Scanning writes its lines
// into the progress log.
#include "devices/PortableDevices.h"
#include "devstow/DeviceTree.h"
#include "devstow/DevstowLog.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace devstow {

struct TDeviceInfo {
  QString Name, Manufacturer, Description, Power, Type, Firmware;
};

class TDeviceSession {
public:
  TDeviceSession(TDevstowLog& log, sl::TDeviceBackendPtr backend);

  // Lists the devices anew and logs the count, after the heading when one is given.
  void LoadDeviceList(const QString& heading = QString());
  int DeviceCount() const { return m_manager.DeviceCount(); }
  QString DeviceName(int index) const { return m_manager.FriendlyName(index); }
  int DeviceIndex() const { return m_deviceIndex; }
  // The name the open device gives itself (the "%device%" of the destination).
  const QString& OpenDeviceName() const { return m_deviceName; }
  sl::TPortableDevice* Device() const { return m_manager.SelectedDevice(); }
  sl::TPortableDeviceContent* Content() const;
  TDeviceInfo DeviceInfo() const;

  // Opens the device of the list entry, scans it and selects its storages. Raises the
  // access layer's error when the device cannot be opened.
  bool SelectDevice(int index);
  // Opens and scans the device of that name. True when it is there and holds more than
  // itself; the list entry becomes the selected one then.
  bool OpenDeviceByName(const QString& name);
  // Reads the folder tree (freshScan) with its log lines. False when folders could not be
  // listed; they are logged and TreeHasErrors() tells the window to show the warning.
  bool ReadTree(bool freshScan);
  bool TreeHasErrors() const { return m_treeErrors; }
  TDeviceTree Tree() const { return TDeviceTree(Content()); }

  // Selected folders (object indices, in selection order).
  const QList<int>& Selection() const { return m_selection; }
  void SetSelection(const QList<int>& selection) {
    m_selection = selection;
    m_missing.clear();
  }
  void AddToSelection(int objectIndex);
  void ClearSelection() {
    m_selection.clear();
    m_missing.clear();
  }
  // The selected folders that exist on the open device, as objects and as device paths.
  QList<sl::TPortableDeviceObject*> SelectedFolders() const;
  QStringList SelectedPaths() const;
  // Selects the folders of these device paths; paths that are not there are left out and
  // kept as MissingPaths() until the selection changes.
  void SelectPaths(const QStringList& paths);
  const QStringList& MissingPaths() const { return m_missing; }

private:
  void SelectStorages();
  void LogTreeErrors(const sl::TErrorList& errors);

  TDevstowLog& m_log;
  sl::TPortableDeviceManager m_manager;
  int m_deviceIndex = -1;
  QString m_deviceName;
  bool m_treeErrors = false;
  QList<int> m_selection;
  QStringList m_missing;
};

}  // namespace devstow
