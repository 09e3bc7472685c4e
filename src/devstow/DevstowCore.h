#pragma once
// Devstow's core controller: a thin front over the device session (devices, tree,
// selection), the copy run, the task files and the settings, with the configuration and the
// progress log they share, the command line and the unattended run. The main window owns
// one and shows its state; questions and messages go through UserMessages.
#include "common/Idle.h"
#include "devices/PortableDevices.h"
#include "devstow/CopyRun.h"
#include "devstow/DeviceSession.h"
#include "devstow/DevstowConfig.h"
#include "devstow/DevstowLog.h"
#include "devstow/DevstowPaths.h"
#include "devstow/DevstowSettings.h"
#include "devstow/DevstowTexts.h"
#include "devstow/TaskFiles.h"

#include <QString>
#include <QStringList>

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

class TDevstowCore {
public:
  TDevstowCore(sl::UserMessages& messages, TDevstowPaths paths,
               sl::TDeviceBackendPtr backend = sl::CreateDefaultDeviceBackend());
  ~TDevstowCore();
  TDevstowCore(const TDevstowCore&) = delete;
  TDevstowCore& operator=(const TDevstowCore&) = delete;

  void ReadCommandLine(const QStringList& arguments);
  const TDevstowCommandLine& CommandLine() const { return m_commandLine; }
  const TDevstowPaths& Paths() const { return m_paths; }

  // The parts ---------------------------------------------------------------------------
  TDevstowLog& Log() { return m_log; }
  TDevstowConfig& Config() { return m_config; }
  const TDevstowConfig& Config() const { return m_config; }
  TDevstowSettings& Settings() { return m_settings; }
  TDeviceSession& Session() { return m_session; }
  const TDeviceSession& Session() const { return m_session; }
  TCopyRun& Copy() { return m_copy; }
  TTaskFiles& Tasks() { return m_tasks; }
  const TTaskFiles& Tasks() const { return m_tasks; }

  // Across the parts ----------------------------------------------------------------------
  // Called during long work so that the owner stays responsive.
  void SetIdle(sl::TIdle idle) { m_copy.SetIdle(std::move(idle)); }
  // The chosen folder becomes the destination and the newest history entry.
  void ChooseDestination(const QString& folder);
  // Asks, then resets the configuration to its defaults and clears the selection.
  bool ResetToDefaults();
  // "devstow - Backup files from a portable device [task]".
  QString Caption() const;
  // Desktop launcher of the current task; asks first. True when it was written.
  bool CreateDesktopShortcut();

  // Unattended run ------------------------------------------------------------------------
  // The step after start-up: lists the devices and, when a task was given and loads, with
  // "force" runs the copy, and with "close" saves the log. Returns the exit status.
  TRunStatus RunTimer();
  // "db-<task>.log" in the settings folder.
  QString LogFileName() const;
  bool SaveLogFile();

private:
  sl::UserMessages& m_messages;
  TDevstowPaths m_paths;
  TDevstowCommandLine m_commandLine;
  TDevstowLog m_log;
  TDevstowConfig m_config;
  TDevstowSettings m_settings;
  TDeviceSession m_session;
  TCopyRun m_copy;
  TTaskFiles m_tasks;
};

}  // namespace devstow
