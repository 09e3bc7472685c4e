#include "devstow/DevstowCore.h"

#include "BuildInfo.h"
#include "engine/Engine.h"
#include "common/FileUtils.h"
#include "common/Histories.h"
#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "devstow/CopyThread.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "platform/Launchers.h"
#include "scheduler/DesktopShortcut.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <memory>

namespace devstow {
namespace {

const QString kProgramName = QStringLiteral("devstow");

QString Tr(const char* text) { return SL_TR("devstow", text); }

QString ErrorLine(const QString& text) { return QStringLiteral("  *** ") + text; }

// A partial copy gets the earliest time, so that "existing files when older" replaces it.
const QDateTime kIncompleteFileTime(QDate(1980, 1, 1), QTime(0, 0), QTimeZone::utc());

QString VersionNumber() {
  const QString version = sl::ProgramInfo().VersionInfo.Version;
  return version.isEmpty() ? QStringLiteral(SL_VERSION_TEXT) : version;
}

}  // namespace

TDevstowPaths TDevstowPaths::FromProgramInfo() {
  QString appPath, userPath, progPath;
  sl::GetDefaultPaths(appPath, userPath, progPath);
  TDevstowPaths paths;
  paths.SettingsFolder = sl::SelectSettingsFolder(appPath, true);
  const sl::TEngineFolders folders = sl::SetEngineLocations(paths.SettingsFolder);
  paths.TaskFolder = folders.JobDir;
  paths.ProgramFile = sl::PrgPath() + sl::PrgName();
  const QString settingsFile = QDir(paths.SettingsFolder).filePath(kProgramName + QStringLiteral(".ini"));
  if (!sl::CopyStandardSettings(settingsFile)) sl::CopyOldSettings(sl::GetAppDataPath(), settingsFile);
  return paths;
}

TDevstowCore::TDevstowCore(sl::UserMessages& messages, TDevstowPaths paths, sl::TDeviceBackendPtr backend)
    : m_messages(messages), m_paths(std::move(paths)), m_manager(std::move(backend)) {
  m_config.ResetToDefaults(platform::Today());
}

TDevstowCore::~TDevstowCore() = default;

// Start-up and settings ----------------------------------------------------------------

void TDevstowCore::ReadCommandLine(const QStringList& arguments) {
  m_commandLine = ParseDevstowCommandLine(arguments, m_paths.TaskFolder);
}

QString TDevstowCore::SettingsFile() const {
  return QDir(m_paths.SettingsFolder).filePath(kProgramName + QStringLiteral(".ini"));
}

void TDevstowCore::ReadSettings() {
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(SettingsFile());
  WindowTop = ini.ReadInteger(kSectConfig, QStringLiteral("Top"), WindowTop);
  WindowLeft = ini.ReadInteger(kSectConfig, QStringLiteral("Left"), WindowLeft);
  ReadCopyOptions(ini, m_config);
  ReadFilter(ini, m_config.Filter);
  ReadTimeSlot(ini, m_config.TimeSlot);
  sl::ReadHistory(ini, kSectDestination, m_destHistory, kMaxHistory);
  if (!m_destHistory.isEmpty()) m_config.Destination = m_destHistory.first();
}

void TDevstowCore::WriteSettings() {
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(SettingsFile());
  ini.WriteProgramInfo(QStringLiteral("Program"), kProgramName);
  ini.WriteProgramInfo(QStringLiteral("Version"), VersionNumber());
  ini.WriteInteger(kSectConfig, QStringLiteral("Top"), WindowTop);
  ini.WriteInteger(kSectConfig, QStringLiteral("Left"), WindowLeft);
  WriteCopyOptions(ini, m_config);
  WriteFilter(ini, m_config.Filter);
  WriteTimeSlot(ini, m_config.TimeSlot);
  // The destination in use is the newest entry, so the next start selects it.
  sl::AddToHistory(m_destHistory, m_config.Destination, kMaxHistory);
  sl::WriteHistory(ini, kSectDestination, m_destHistory, kMaxHistory, true);
  ini.UpdateFile();
}

QString TDevstowCore::DestinationStartFolder() const { return sl::ExpandPath(m_config.Destination); }

void TDevstowCore::ChooseDestination(const QString& folder) {
  if (folder.isEmpty()) return;
  m_config.Destination = folder;
  sl::AddToHistory(m_destHistory, folder, kMaxHistory);
  ConfigChanged();
}

// Devices ------------------------------------------------------------------------------

void TDevstowCore::LoadDeviceList(const QString& heading) {
  m_treeErrors = false;
  m_log.Clear();
  if (!heading.isEmpty()) m_log.Add(0, heading);
  m_log.Add(2, Tr("Loading device list"));
  m_selection.clear();
  m_deviceIndex = -1;
  m_manager.Refresh();
  // Every device is opened once, as the list shows the names the devices give themselves.
  for (int i = 0; i < m_manager.DeviceCount(); ++i) {
    try {
      m_manager.GetDevice(i);
    } catch (const sl::ESlError&) {
      // A device that cannot be opened stays in the list under its listed name.
    }
  }
  m_log.Add(4, DeviceCountText(m_manager.DeviceCount()));
}

int TDevstowCore::DeviceCount() const { return m_manager.DeviceCount(); }

QString TDevstowCore::DeviceName(int index) const { return m_manager.FriendlyName(index); }

sl::TPortableDevice* TDevstowCore::Device() const { return m_manager.SelectedDevice(); }

sl::TPortableDeviceContent* TDevstowCore::Content() const {
  sl::TPortableDevice* device = Device();
  return device ? device->Content() : nullptr;
}

bool TDevstowCore::SelectDevice(int index) {
  m_selection.clear();
  sl::TPortableDevice* device = m_manager.GetDevice(index);
  if (!device) {
    m_deviceIndex = -1;
    return false;
  }
  m_deviceIndex = index;
  m_deviceName = device->DeviceName();
  m_treeErrors = false;
  m_log.Add(2, Tr("Selected: ") + m_deviceName);
  ReadTree(true);
  SelectStorages();
  return true;
}

void TDevstowCore::SelectStorages() {
  m_selection.clear();
  sl::TPortableDeviceContent* content = Content();
  if (!content || !content->DeviceObject()) return;
  const QList<int> storages = FolderChildren(content->DeviceObject()->Index());
  // The device's own order, not the sorted one of the tree.
  sl::TPortableDeviceObject* top = content->DeviceObject();
  for (int i = 0; i < top->ChildCount(); ++i)
    if (storages.contains(top->Children(i))) m_selection.append(top->Children(i));
}

TDeviceInfo TDevstowCore::DeviceInfo() const {
  TDeviceInfo info;
  sl::TPortableDevice* device = Device();
  if (!device) return info;
  info.Name = device->DeviceName();
  info.Manufacturer = device->Manufacturer();
  info.Description = device->Description();
  info.Power = device->PowerSourceAsString() + QStringLiteral(" (") + QString::number(device->PowerLevel()) +
               QStringLiteral("%)");
  info.Type = device->DeviceTypeAsString();
  info.Firmware = device->Firmware();
  return info;
}

bool TDevstowCore::ReadTree(bool freshScan) {
  sl::TPortableDeviceContent* content = Content();
  if (!content) return false;
  if (freshScan) {
    m_selection.clear();
    m_log.Add(2, Tr("Reading the directory structure"));
    m_log.Add(4, ObjectCountText(0));
    content->Refresh([this](int index, const QString&) {
      if (index % 10 == 0) m_log.ReplaceLast(4, ObjectCountText(index));
    });
    m_log.ReplaceLast(4, ObjectCountText(content->ObjectCount()));
    m_log.Add(4, FolderCountText(content->FolderCount()));
  }
  const sl::TErrorList& errors = content->ErrorObjects();
  m_treeErrors = !errors.IsEmpty();
  if (m_treeErrors) {
    m_log.Add(0, QStringLiteral("* ") + Tr("Errors occurred when reading the directory structure") + u':');
    for (int i = 0; i < errors.Count(); ++i) {
      sl::TPortableDeviceObject* object = content->GetObjectByID(errors.ObjectId(i));
      m_log.Add(4, sl::SafeFormat(Tr("Object \"%s\" (%s): %s"),
                                  {errors.ObjectId(i), object ? object->DisplayName() : QString(),
                                   sl::ResultText(errors.GetErrorCode(i))}));
    }
  }
  return !m_treeErrors;
}

QString TDevstowCore::NodeCaption(int objectIndex) const {
  sl::TPortableDeviceContent* content = Content();
  sl::TPortableDeviceObject* object = content ? content->GetObject(objectIndex) : nullptr;
  if (!object) return QString();
  QString caption = object->DisplayName();
  if (caption.isEmpty()) {
    const QString& id = object->ObjectID();
    const qsizetype cut = std::max(id.lastIndexOf(u'\\'), id.lastIndexOf(u':'));
    caption = id.mid(cut + 1);
  }
  return caption;
}

QList<int> TDevstowCore::FolderChildren(int objectIndex) const {
  QList<int> children;
  sl::TPortableDeviceContent* content = Content();
  sl::TPortableDeviceObject* object = content ? content->GetObject(objectIndex) : nullptr;
  if (!object) return children;
  QList<QPair<QString, int>> named;
  for (int i = 0; i < object->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = object->GetChild(i);
    const sl::TObjectType type = child->ObjectType();
    if (type == sl::otRoot || type == sl::otFolder) named.append({NodeCaption(child->Index()), child->Index()});
  }
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
  for (const auto& entry : named) children.append(entry.second);
  return children;
}

int TDevstowCore::ContentImageIndex(sl::TContentType type) {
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
    default: return -1;
  }
}

QList<TFileEntry> TDevstowCore::FileEntries(int objectIndex) const {
  QList<TFileEntry> entries;
  sl::TPortableDeviceContent* content = Content();
  sl::TPortableDeviceObject* object = content ? content->GetObject(objectIndex) : nullptr;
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
  if ((tag & 0x0F) == clickedColumn) return tag ^ kSortDescending;
  return clickedColumn == fcName ? clickedColumn : clickedColumn | kSortDescending;
}

void SortFileEntries(QList<TFileEntry>& entries, int tag) {
  const int column = tag & 0x0F;
  const bool descending = tag & kSortDescending;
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
      default: return first.Name.compare(second.Name, Qt::CaseInsensitive) < 0;
    }
  });
}

void TDevstowCore::AddToSelection(int objectIndex) {
  if (!m_selection.contains(objectIndex)) m_selection.append(objectIndex);
}

// Copy run -----------------------------------------------------------------------------

QString TDevstowCore::SafeObjectPath(sl::TPortableDeviceObject* object) {
  QStringList parts;
  sl::TPortableDeviceContent* content = Content();
  // Up to (and with) the storage; the device object itself is no folder of the copy.
  for (sl::TPortableDeviceObject* current = object; current && current->ParentIndex() >= 0;
       current = content->GetObject(current->ParentIndex())) {
    parts.prepend(SafeName(current->DisplayName()));
  }
  if (parts.isEmpty() && object) parts.append(SafeName(object->DisplayName()));
  return parts.join(u'/');
}

void TDevstowCore::Progress(TCopyProgressEvent::TKind kind, const QString& name, qint64 size, qint64 bytes) {
  if (!m_onProgress) return;
  TCopyProgressEvent event;
  event.Kind = kind;
  event.Name = name;
  event.FileSize = size;
  event.FileBytes = bytes;
  m_onProgress(event);
}

void TDevstowCore::CountFolder(sl::TPortableDeviceObject* folder, const QDate& today, TCopyRunTotals& totals) {
  for (int i = 0; i < folder->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = folder->GetChild(i);
    const sl::TObjectType type = child->ObjectType();
    if (type == sl::otFolder) {
      CountFolder(child, today, totals);
    } else if (type == sl::otFile && m_config.Filter.MatchesFilter(child->DisplayName()) &&
               TimeSlotPasses(m_config.TimeSlot, DeviceTimeToUtc(child->LastWriteTime()), today)) {
      ++totals.Files;
      totals.Bytes += qint64(child->Size());
    }
  }
}

TCopyRunTotals TDevstowCore::ChosenFiles() {
  TCopyRunTotals totals;
  sl::TPortableDeviceContent* content = Content();
  if (!content) return totals;
  const QDate today = platform::Today();
  for (int index : m_selection)
    if (sl::TPortableDeviceObject* folder = content->GetObject(index)) CountFolder(folder, today, totals);
  return totals;
}

TCopyRunResult TDevstowCore::CopyRun(bool manualStart) {
  TCopyRunResult result;
  m_cancelRequested = false;
  if (manualStart) m_log.Clear();
  sl::TPortableDeviceContent* content = Content();
  QList<sl::TPortableDeviceObject*> folders;
  if (content)
    for (int index : m_selection)
      if (sl::TPortableDeviceObject* object = content->GetObject(index)) folders.append(object);
  if (folders.isEmpty()) {
    m_log.Add(0, Tr("No directory selected"));
    result.NothingSelected = true;
    return result;
  }
  const QString destination = ExpandDestination(m_config.Destination, m_deviceName);
  if (destination.trimmed().isEmpty()) {
    // Without a destination the copy would land in the file system's root.
    m_log.Add(0, ErrorLine(Tr("No destination directory")));
    result.Failed = 1;
    return result;
  }
  m_windowsNames = platform::HasWindowsNameRules(destination);
  for (sl::TPortableDeviceObject* folder : folders) {
    if (m_cancelRequested) break;
    m_fileCount = 0;
    const QString root = QDir::cleanPath(destination + u'/' + SafeObjectPath(folder));
    m_log.Add(2, Tr("Destination directory") + QStringLiteral(": ") + root);
    CopyFolder(folder, root, result);
    m_log.Add(2, FileCountText(m_fileCount));
  }
  if (m_cancelRequested) {
    m_log.Add(0, ErrorLine(Tr("Backup cancelled")));
    result.Cancelled = true;
  }
  return result;
}

void TDevstowCore::CopyFolder(sl::TPortableDeviceObject* folder, const QString& destination, TCopyRunResult& result) {
  if (!QDir().mkpath(destination))
    m_log.Add(0, ErrorLine(sl::SafeFormat(Tr("Directory \"%s\" cannot be created"), {destination})));
  const QDate today = platform::Today();
  for (int i = 0; i < folder->ChildCount(); ++i) {
    sl::TPortableDeviceObject* child = folder->GetChild(i);
    if (m_cancelRequested) return;
    if (child->ObjectType() != sl::otFolder) continue;
    const QString name = child->DisplayName();
    const QString safe = SafeName(name);
    if (safe != name) m_log.Add(4, sl::SafeFormat(Tr("Renamed for the destination: \"%s\" -> \"%s\""), {name, safe}));
    CopyFolder(child, destination + u'/' + safe, result);
  }
  m_lastDir = folder->Path();
  m_log.Add(2, Tr("Subdirectory") + QStringLiteral(": ") + m_lastDir);
  for (int i = 0; i < folder->ChildCount(); ++i) {
    if (m_cancelRequested) return;
    sl::TPortableDeviceObject* child = folder->GetChild(i);
    if (child->ObjectType() == sl::otFile) CopyFile(child, destination, today, result);
  }
}

void TDevstowCore::CopyFile(sl::TPortableDeviceObject* file, const QString& folder, const QDate& today,
                            TCopyRunResult& result) {
  const QString name = file->DisplayName();
  const QDateTime time = DeviceTimeToUtc(file->LastWriteTime());
  if (!m_config.Filter.MatchesFilter(name) || !TimeSlotPasses(m_config.TimeSlot, time, today)) return;

  const QString safe = SafeName(name);
  QString target = folder + u'/' + safe;
  const bool compress = m_config.CompressFile(name);
  const bool zip = m_config.Compress && m_config.CompressAsZip;
  TCopyOptions options{coOverwrite, coTimeStamp};
  if (zip) {
    options.Include(coZipCompress);
    target += QStringLiteral(".zip");
  } else if (compress) {
    target += QStringLiteral(".gz");
  }
  if (compress) options.Include(coCompress);

  const bool exists = sl::FileExistsLong(target, true);
  bool copy = true;
  switch (m_config.Overwrite) {
    case omOlder: {
      const QDateTime existing = exists ? sl::GetFileLastWriteTime(target) : QDateTime();
      copy = !exists || !existing.isValid() || existing < time;
      break;
    }
    case omAll: copy = true; break;
    default: copy = !exists; break;
  }
  const qint64 size = qint64(file->Size());
  if (!copy) {
    m_log.Add(4, QStringLiteral("- ") + Tr("Skipped") + QStringLiteral(": ") + name);
    ++result.Skipped;
    Progress(TCopyProgressEvent::peSkipped, name, size, 0);
    return;
  }
  m_log.Add(4, QStringLiteral("+ ") + (exists ? Tr("Updated") : Tr("Copied")) + QStringLiteral(": ") + name);
  if (safe != name) m_log.Add(4, sl::SafeFormat(Tr("Renamed for the destination: \"%s\" -> \"%s\""), {name, safe}));
  Progress(TCopyProgressEvent::peStarted, name, size, 0);
  sl::CallIdle(m_idle);
  if (m_cancelRequested) {
    // Cancelled before the copy began: the run's closing line says so.
    ++result.Failed;
    Progress(TCopyProgressEvent::peFinished, name, size, 0);
    return;
  }

  sl::TFileData fileData;
  const sl::HResult opened = file->GetFileData(fileData, true);
  if (sl::Failed(opened) || !fileData.StreamData.FileStream) {
    // Not copied: say so rather than leave the "+" line as if all went well.
    m_log.Add(0, ErrorLine(sl::ResultText(sl::Failed(opened) ? opened : sl::kResultFail)));
    ++result.Failed;
    Progress(TCopyProgressEvent::peFinished, name, size, 0);
    return;
  }
  // The name inside a gzip or zip file must not lead out of the folder it is unpacked into.
  fileData.FileName = safe;
  fileData.FullPath = file->Path();

  bool copied = false;
  bool partial = false;   // the copy began writing and stopped
  bool complete = false;  // all data written, only its time stamps failed
  {
    auto thread = std::make_unique<TWinCopyThread>(fileData, target, options, true, QThread::NormalPriority);
    thread->Start();
    bool cancelSent = false;
    while (!thread->Done()) {
      thread->wait(1);
      Progress(TCopyProgressEvent::peBytes, name, size, thread->BytesRead());
      sl::CallIdle(m_idle);
      if (m_cancelRequested && !cancelSent) {
        thread->CancelThread();
        cancelSent = true;
      }
    }
    Progress(TCopyProgressEvent::peFinished, name, size, thread->BytesRead());
    if (thread->ErrorCode() != 0) {
      QString text = thread->SysErrorMsg();
      if (text.isEmpty())
        text = (thread->ErrorCode() & 0xFFF) == ceCancelled
                   ? Tr("Backup cancelled")
                   : sl::SafeFormat(Tr("Copy error %d"), {thread->ErrorCode()});
      m_log.Add(0, ErrorLine(text));
      ++result.Failed;
      const int code = thread->ErrorCode() & 0xFFF;
      partial = code == ceReadSource || code == ceWrite || code == ceDiskFull || code == ceCancelled ||
                code == ceZipStructure;
      // The data is complete when only the time stamps failed; the device time below
      // keeps the next run from taking it for newer than the device's file.
      complete = code == ceTimeStamp;
    } else {
      copied = true;
      ++m_fileCount;
      ++result.Copied;
    }
  }
  fileData.StreamData.Reset();
  if (copied || complete) {
    sl::SetFileWriteTime(target, time);
  } else if (partial && sl::FileExistsLong(target, false)) {
    m_log.Add(4, sl::SafeFormat(Tr("Incomplete file: %s"), {target}));
    sl::SetFileWriteTime(target, kIncompleteFileTime);
  }
  if (m_config.ArchBit) platform::ApplyFileAttributes(target, platform::kFileAttributeArchive);
}

// Tasks --------------------------------------------------------------------------------

void TDevstowCore::ConfigChanged() {
  if (!m_taskName.isEmpty()) m_editStatus = esChanged;
}

bool TDevstowCore::LoadTask(const QString& fileName) {
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(fileName);
  const QString deviceName = ini.ReadString(kSectConfig, QStringLiteral("DeviceName"));
  for (;;) {
    sl::TPortableDevice* device = deviceName.isEmpty() ? nullptr : m_manager.GetDeviceByName(deviceName);
    if (device) {
      m_deviceName = device->DeviceName();
      m_log.Add(2, Tr("Selected: ") + m_deviceName);
      ReadTree(true);
      if (Content() && Content()->ObjectCount() > 1) break;
    }
    const QString question =
        sl::SafeFormat(Tr("Portable device \"%s\" is not ready!\nPlease connect it to the computer and "
                          "activate the device!\nContinue?"),
                       {deviceName});
    if (!m_messages.ConfirmMsg(question)) return false;
    LoadDeviceList();
  }
  m_deviceIndex = -1;
  for (int i = 0; i < m_manager.DeviceCount(); ++i)
    if (m_manager.Devices(i) == Device()->DeviceID()) m_deviceIndex = i;

  m_config.Destination = ini.ReadString(kSectConfig, QStringLiteral("Destination"), m_config.Destination);
  ReadCopyOptions(ini, m_config);
  ReadFilter(ini, m_config.Filter);
  ReadTimeSlot(ini, m_config.TimeSlot);

  m_selection.clear();
  const int count = ini.ReadInteger(kSectConfig, QStringLiteral("DirCount"), 0);
  for (int i = 0; i < count; ++i) {
    const QString path = ini.ReadString(kSectDirectories, QStringLiteral("Dir%1").arg(i, 2, 10, QChar(u'0')));
    const int index = Content()->GetObjectIndexByPath(path);
    if (index >= 0) AddToSelection(index);
  }
  m_taskName = fileName;
  m_editStatus = esSaved;
  return true;
}

bool TDevstowCore::OpenTask(const QString& fileName) {
  if (!QuerySaveChanges()) return false;
  m_log.Clear();
  return LoadTask(fileName);
}

void TDevstowCore::SaveTask(const QString& fileName) {
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(fileName);
  ini.EraseSection(QStringLiteral("Global"));
  ini.EraseSection(kSectConfig);
  ini.WriteProgramInfo(QStringLiteral("Program"), kProgramName);
  ini.WriteProgramInfo(QStringLiteral("Version"), VersionNumber());
  ini.WriteString(kSectConfig, QStringLiteral("DeviceName"), m_deviceName);
  ini.WriteString(kSectConfig, QStringLiteral("Destination"), m_config.Destination);
  WriteCopyOptions(ini, m_config);
  QStringList paths;
  if (sl::TPortableDeviceContent* content = Content())
    for (int index : m_selection)
      if (sl::TPortableDeviceObject* object = content->GetObject(index)) paths.append(object->Path());
  ini.WriteInteger(kSectConfig, QStringLiteral("DirCount"), int(paths.size()));
  WriteFilter(ini, m_config.Filter);
  WriteTimeSlot(ini, m_config.TimeSlot);
  for (qsizetype i = 0; i < paths.size(); ++i)
    ini.WriteString(kSectDirectories, QStringLiteral("Dir%1").arg(i, 2, 10, QChar(u'0')), paths[i]);
  ini.UpdateFile();
  m_taskName = fileName;
  m_editStatus = esSaved;
}

bool TDevstowCore::QuerySaveChanges() {
  if (m_editStatus != esChanged) return true;
  const sl::TMsgResult answer = m_messages.ShowMessage(
      {sl::mtConfirmYesNoCancel, sl::SafeFormat(Tr("Save changed task to \"%s\"?"), {m_taskName}), 0, 0});
  if (answer == sl::mrYes) {
    try {
      SaveTask(m_taskName);
    } catch (const sl::ESlError& e) {
      m_messages.ErrorMsg(e.Message());
      return false;
    }
    return true;
  }
  if (answer == sl::mrNo) {
    m_editStatus = esSaved;
    return true;
  }
  return false;
}

bool TDevstowCore::ResetToDefaults() {
  if (!m_messages.ConfirmMsg(Tr("Reset to default configuration") + u'?')) return false;
  m_config.ResetToDefaults(platform::Today());
  m_selection.clear();
  ConfigChanged();
  return true;
}

QString TDevstowCore::Caption() const {
  QString name = sl::ProgramInfo().VersionInfo.InternalName;
  if (name.isEmpty()) name = kProgramName;
  QString caption = name + QStringLiteral(" - ") + Tr("Backup files from a portable device");
  if (!m_taskName.isEmpty()) caption += QStringLiteral(" [") + QFileInfo(m_taskName).completeBaseName() + u']';
  return caption;
}

QString TDevstowCore::ShortcutFile(const QString& taskFile) const {
  const QString folder = platform::launchers().DesktopFolder();
  if (folder.isEmpty()) return QString();
  return QDir(folder).filePath(QStringLiteral("Sl-DevBu-") + QFileInfo(taskFile).completeBaseName() +
                               QStringLiteral(".desktop"));
}

bool TDevstowCore::CreateDesktopShortcut() {
  if (m_taskName.isEmpty()) return false;
  const QString name = QFileInfo(m_taskName).completeBaseName();
  const QString file = ShortcutFile(m_taskName);
  const bool exists = !file.isEmpty() && platform::launchers().Exists(file);
  const QString question = Tr("Backup files from a portable device") + u'\n' +
                           (exists ? sl::SafeFormat(Tr("Replace existing desktop shortcut \"%s\"?"),
                                                    {QString(QStringLiteral("Sl-DevBu-") + name)})
                                   : sl::SafeFormat(Tr("Create desktop shortcut for \"%s\"?"), {name}));
  if (!m_messages.ConfirmMsg(question)) return false;
  sl::TDesktopShortcut shortcut;
  shortcut.Name = QStringLiteral("Sl-DevBu-") + name;
  shortcut.Program = m_paths.ProgramFile;
  shortcut.Arguments = {QFileInfo(m_taskName).absoluteFilePath(), QStringLiteral("/f")};
  shortcut.WorkingDirectory = m_paths.TaskFolder;
  shortcut.Description = Tr("Device backup: ") + name;
  shortcut.Icon = QStringLiteral("drive-removable-media");
  const std::uint32_t rc =
      file.isEmpty() ? platform::kErrorPathNotFound : platform::launchers().Install(file, DesktopEntryText(shortcut));
  if (rc != 0) {
    m_messages.ErrorMsg(Tr("Error creating desktop shortcut!") + u'\n' + sl::SystemErrorText(rc));
    return false;
  }
  platform::launchers().NotifyDesktopChanged();
  return true;
}

// Unattended run -----------------------------------------------------------------------

QString TDevstowCore::HeadingLine() {
  QString name = sl::ProgramInfo().VersionInfo.InternalName;
  if (name.isEmpty()) name = kProgramName;
  return name + sl::BitnessText() + QStringLiteral(" (") + VersionNumber() + u')';
}

QString TDevstowCore::LogFileName() const {
  if (m_commandLine.TaskFile.isEmpty() && m_taskName.isEmpty()) return QString();
  const QString task = m_taskName.isEmpty() ? m_commandLine.TaskFile : m_taskName;
  return QDir(m_paths.SettingsFolder)
      .filePath(QStringLiteral("db-") + QFileInfo(task).completeBaseName() + QStringLiteral(".log"));
}

bool TDevstowCore::SaveLogFile() {
  const QString fileName = LogFileName();
  if (fileName.isEmpty()) return false;
  QDir().mkpath(m_paths.SettingsFolder);
  return m_log.SaveToFile(fileName) == 0;
}

TRunStatus TDevstowCore::RunTimer() {
  LoadDeviceList(m_commandLine.Force && m_commandLine.Close ? HeadingLine() : QString());
  const QString& task = m_commandLine.TaskFile;
  if (task.isEmpty() || !QFileInfo(task).isFile()) return rsNotLoaded;
  if (!LoadTask(task)) return rsNotLoaded;
  if (!m_commandLine.Force) return rsOk;

  const sl::TLocaleFormats& formats = sl::ProgramInfo().LocaleFormats;
  const QString timeFormat = formats.DateFormat + u' ' + formats.LongTimeFormat;
  const QDateTime start = platform::Now();
  m_log.Add(0, QStringLiteral("========================="));
  m_log.Add(0, QStringLiteral("==> ") + Tr("Start: ") + start.toString(timeFormat) + QStringLiteral(" - ") +
                   Tr("Backup task") + QStringLiteral(": ") + QFileInfo(task).fileName());
  const TCopyRunResult result = CopyRun(false);
  const QDateTime end = platform::Now();
  const qint64 seconds = std::max<qint64>(0, start.secsTo(end));
  m_log.Add(
      0,
      QStringLiteral("==> ") + Tr("Backup finished") + QStringLiteral(": ") + end.toString(timeFormat) +
          QStringLiteral(" (") + QStringLiteral("%1").arg(seconds / 3600, 2, 10, QChar(u'0')) + u':' +
          QStringLiteral("%1:%2").arg((seconds / 60) % 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0')) +
          u')');
  if (m_commandLine.Close) SaveLogFile();
  return result.Failed > 0 ? rsFileFailed : rsOk;
}

}  // namespace devstow
