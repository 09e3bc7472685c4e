#pragma once
// Devstow's core controller: the device list and selection, the folder scan, the copy run,
// the configuration with its settings and task files, the change status, the desktop
// launcher of a task and the unattended run. The main window owns one and shows its state;
// questions and messages go through UserMessages.
#include "common/Idle.h"
#include "devices/PortableDevices.h"
#include "devstow/DevstowConfig.h"
#include "devstow/DevstowLog.h"
#include "devstow/DevstowTexts.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sl {
class UserMessages;
}

namespace devstow {

// Exit status of an unattended run.
enum TRunStatus {
  rsOk = 0,          // every chosen file was copied
  rsFileFailed = 1,  // some file could not be copied
  rsNotLoaded = 2,   // the task could not be loaded or its device was not found
};

struct TDevstowPaths {
  QString SettingsFolder;  // the program's settings file and run logs live here
  QString TaskFolder;      // relative task names are looked up here
  QString ProgramFile;     // what a desktop launcher starts

  // The settings folder of the program information (USB-aware, created, migrated) and the
  // engine's task folder ("Config" "JobDir" when it exists, else documents + "Stowline").
  static TDevstowPaths FromProgramInfo();
};

struct TDeviceInfo {
  QString Name, Manufacturer, Description, Power, Type, Firmware;
};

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

struct TCopyRunResult {
  int Copied = 0;
  int Skipped = 0;
  int Failed = 0;  // chosen but not (completely) copied
  bool NothingSelected = false;
  bool Cancelled = false;
};

// What a copy run will take up: the files of the selected folders that pass the filter and
// the time slot (whether they are then copied or skipped).
struct TCopyRunTotals {
  int Files = 0;
  qint64 Bytes = 0;
};

// Progress of a copy run, file by file, on the thread that runs it.
struct TCopyProgressEvent {
  enum TKind { peStarted, peBytes, peFinished, peSkipped };
  TKind Kind = peStarted;
  QString Name;
  qint64 FileSize = 0;
  qint64 FileBytes = 0;  // bytes of this file read so far
};

class TDevstowCore {
public:
  TDevstowCore(sl::UserMessages& messages, TDevstowPaths paths,
               sl::TDeviceBackendPtr backend = sl::CreateDefaultDeviceBackend());
  ~TDevstowCore();
  TDevstowCore(const TDevstowCore&) = delete;
  TDevstowCore& operator=(const TDevstowCore&) = delete;

  // Start-up ------------------------------------------------------------------------
  void ReadCommandLine(const QStringList& arguments);
  const TDevstowCommandLine& CommandLine() const { return m_commandLine; }
  const TDevstowPaths& Paths() const { return m_paths; }
  QString SettingsFile() const;
  // Reads the settings file; missing values keep the defaults.
  void ReadSettings();
  // Writes the settings file as a whole; raises sl::EWriteError.
  void WriteSettings();

  TDevstowLog& Log() { return m_log; }
  TDevstowConfig& Config() { return m_config; }
  const TDevstowConfig& Config() const { return m_config; }
  // Destination history, newest first, at most 15.
  QStringList& DestinationHistory() { return m_destHistory; }
  // Where "Select backup directory" starts: the destination with its path placeholders
  // expanded.
  QString DestinationStartFolder() const;
  // The chosen folder becomes the destination and the newest history entry.
  void ChooseDestination(const QString& folder);
  int WindowTop = -1, WindowLeft = -1;

  // Devices -------------------------------------------------------------------------
  // Lists the devices anew and logs the count, after the heading when one is given.
  void LoadDeviceList(const QString& heading = QString());
  int DeviceCount() const;
  QString DeviceName(int index) const;
  int DeviceIndex() const { return m_deviceIndex; }
  sl::TPortableDevice* Device() const;
  sl::TPortableDeviceContent* Content() const;
  // Opens the device of the list entry, scans it and selects its storages. Raises the
  // access layer's error when the device cannot be opened.
  bool SelectDevice(int index);
  TDeviceInfo DeviceInfo() const;
  // Reads the folder tree (freshScan) with its log lines. False when folders could not be
  // listed; they are logged and TreeHasErrors() tells the window to show the warning.
  bool ReadTree(bool freshScan);
  bool TreeHasErrors() const { return m_treeErrors; }

  // Tree and file list for the window.
  QString NodeCaption(int objectIndex) const;
  // The storages and folders below an object, sorted by caption.
  QList<int> FolderChildren(int objectIndex) const;
  QList<TFileEntry> FileEntries(int objectIndex) const;
  static int ContentImageIndex(sl::TContentType type);

  // Selected folders (object indices, in selection order).
  const QList<int>& Selection() const { return m_selection; }
  void SetSelection(const QList<int>& selection) { m_selection = selection; }
  void AddToSelection(int objectIndex);
  void ClearSelection() { m_selection.clear(); }

  // Copy run --------------------------------------------------------------------------
  // Copies the selected folders; a manual start clears the log first.
  TCopyRunResult CopyRun(bool manualStart);
  // The folder being copied ("Subdirectory").
  const QString& LastDir() const { return m_lastDir; }
  // Called while a copy runs so that the owner stays responsive.
  void SetIdle(sl::TIdle idle) { m_idle = std::move(idle); }
  TCopyRunTotals ChosenFiles();
  void SetOnCopyProgress(std::function<void(const TCopyProgressEvent&)> handler) { m_onProgress = std::move(handler); }
  // Asks the running copy to end: the file being copied is cancelled (and logged as
  // incomplete) and no further file follows. Meant for the progress or event callbacks.
  void CancelCopyRun() { m_cancelRequested = true; }

  // Tasks -----------------------------------------------------------------------------
  TEditStatus EditStatus() const { return m_editStatus; }
  const QString& TaskName() const { return m_taskName; }
  // Any change of a configuration control: counts only while a task is loaded.
  void ConfigChanged();
  // Loads a task file: finds and scans its device (asking while it is not ready), reads the
  // configuration and selects the saved folders. False when the device is not there.
  bool LoadTask(const QString& fileName);
  // "Open backup task": offers to save changes, clears the log, loads.
  bool OpenTask(const QString& fileName);
  // Writes the task file; raises sl::EWriteError.
  void SaveTask(const QString& fileName);
  // Before closing or opening another task: asks "Save changed task ..." while changed.
  // False when the user cancels. A failing save is reported and counts as cancel.
  bool QuerySaveChanges();
  // Asks, then resets the configuration to its defaults and clears the selection.
  bool ResetToDefaults();
  // "devstow - Backup files from a portable device [task]".
  QString Caption() const;

  // Desktop launcher of the current task; asks first. True when it was written.
  bool CreateDesktopShortcut();
  // The launcher's file for a task.
  QString ShortcutFile(const QString& taskFile) const;

  // Unattended run ------------------------------------------------------------------------
  // The step after start-up: lists the devices and, when a task was given and loads, with
  // "force" runs the copy, and with "close" saves the log. Returns the exit status.
  TRunStatus RunTimer();
  // "db-<task>.log" in the settings folder.
  QString LogFileName() const;
  bool SaveLogFile();
  // "devstow - 64-bit (1.2.0.0)".
  static QString HeadingLine();

private:
  void CopyFolder(sl::TPortableDeviceObject* folder, const QString& destination, TCopyRunResult& result);
  void CopyFile(sl::TPortableDeviceObject* file, const QString& folder, const QDate& today, TCopyRunResult& result);
  // Destination path of an object: its safe display names from the storage down.
  QString SafeObjectPath(sl::TPortableDeviceObject* object);
  QString SafeName(const QString& name) const { return SafeFileName(name, m_windowsNames); }
  void SelectStorages();
  void CountFolder(sl::TPortableDeviceObject* folder, const QDate& today, TCopyRunTotals& totals);
  void Progress(TCopyProgressEvent::TKind kind, const QString& name, qint64 size, qint64 bytes);

  sl::UserMessages& m_messages;
  TDevstowPaths m_paths;
  sl::TPortableDeviceManager m_manager;
  TDevstowCommandLine m_commandLine;
  TDevstowLog m_log;
  TDevstowConfig m_config;
  QStringList m_destHistory;
  int m_deviceIndex = -1;
  QString m_deviceName;
  bool m_treeErrors = false;
  QList<int> m_selection;
  QString m_lastDir;
  int m_fileCount = 0;
  bool m_windowsNames = false;  // the destination follows the Windows naming rules
  TEditStatus m_editStatus = esNew;
  QString m_taskName;
  sl::TIdle m_idle;
  std::function<void(const TCopyProgressEvent&)> m_onProgress;
  bool m_cancelRequested = false;
};

}  // namespace devstow
