// sltool devices: the portable devices the suite sees (mounted device folders, MTP devices)
// and the object tree of one of them.
#include "common/Translation.h"
#include "devices/PortableDevices.h"
#include "sltool/Command.h"

namespace {

using namespace sl;

// Any value other than the four named object types prints as "unknown".
QString TypeName(TObjectType type) {
  switch (type) {
    case otDevice: return QStringLiteral("device");
    case otRoot: return QStringLiteral("storage");
    case otFolder: return QStringLiteral("folder");
    case otFile: return QStringLiteral("file");
    default: return QStringLiteral("unknown");
  }
}

// Prints one tab-separated line per device: index, friendly name, manufacturer and description. It
// returns 0 even when no device is listed. The index printed here is the one "devices tree INDEX"
// takes.
int ListDevices() {
  TPortableDeviceManager manager;
  TDeviceBackend& backend = manager.Backend();
  for (int i = 0; i < manager.DeviceCount(); ++i) {
    // Listing must not open the devices; texts that cannot be read stay empty.
    QString manufacturer, description;
    backend.GetDeviceManufacturer(manager.Devices(i), &manufacturer);
    backend.GetDeviceDescription(manager.Devices(i), &description);
    // The first arg fills %1 with the index. The three-string arg then fills the lowest remaining
    // markers, %2 to %4.
    sltool::Print(QStringLiteral("%1\t%2\t%3\t%4").arg(i).arg(manager.FriendlyName(i), manufacturer, description));
  }
  return 0;
}

int PrintTree(const QString& indexText) {
  bool ok = false;
  // Text that is not a whole number leaves ok false and GetDevice is never called. So "abc" and an
  // index with no device give the same message and exit status 1.
  const int index = indexText.toInt(&ok);
  TPortableDeviceManager manager;
  TPortableDevice* device = ok ? manager.GetDevice(index) : nullptr;
  if (!device) {
    sltool::PrintError(QStringLiteral("sltool devices: no device with index \"%1\"").arg(indexText));
    return 1;
  }
  TPortableDeviceContent* content = device->Content();
  // The object loop and the error list below are both read only after this Refresh.
  content->Refresh();
  for (int i = 0; i < content->ObjectCount(); ++i) {
    TPortableDeviceObject* object = content->GetObject(i);
    sltool::Print(QStringLiteral("%1\t%2\t%3\t%4")
                      .arg(object->Path(), TypeName(object->ObjectType()), QString::number(object->Size()),
                           object->LastWriteTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
  }
  const TErrorList& errors = content->ErrorObjects();
  // Objects are always printed first. The error section, and exit status 1, follow only when some
  // object could not be read.
  if (errors.IsEmpty()) return 0;
  sltool::Print(UnitsTr("Errors occurred when reading the directory structure") + u':');
  for (int i = 0; i < errors.Count(); ++i) {
    // The lookup may find no object for a failed id. The name field is then left empty, and the id
    // and error text are still printed.
    TPortableDeviceObject* object = content->GetObjectByID(errors.ObjectId(i));
    sltool::Print(QStringLiteral("  ") + UnitsTr("Object \"%1\" (%2): %3")
                                             .arg(errors.ObjectId(i), object ? object->DisplayName() : QString(),
                                                  ResultText(errors.GetErrorCode(i))));
  }
  return 1;
}

int RunDevices(const QStringList& args) {
  if (args.isEmpty() || (args.size() == 1 && args[0] == QStringLiteral("list"))) return ListDevices();
  if (args.size() == 2 && args[0] == QStringLiteral("tree")) return PrintTree(args[1]);
  return sltool::UsageError(QStringLiteral("devices"));
}

}  // namespace

SLTOOL_COMMAND(devices, QStringLiteral("devices"),
               QStringLiteral("devices [list]      (index, name, manufacturer, description; "
                              "DEVSTOW_DEVICES=folder:folder replaces the mounted-folder list)\n"
                              "devices tree INDEX  (path, type, size, last write time of every object; "
                              "exit status 1 when folders could not be read)"),
               RunDevices);
