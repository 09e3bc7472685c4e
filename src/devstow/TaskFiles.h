#pragma once
// Devstow's task files: loading one (its device, configuration and folders), saving the
// current state as one, and whether the loaded task has changed since, with the question to
// save it.
#include "devstow/DevstowConfig.h"

#include <QString>

namespace sl {
class UserMessages;
}

namespace devstow {

class TDevstowLog;
class TDeviceSession;

class TTaskFiles {
public:
  TTaskFiles(sl::UserMessages& messages, TDevstowLog& log, TDevstowConfig& config, TDeviceSession& session);

  TEditStatus EditStatus() const { return m_editStatus; }
  const QString& TaskName() const { return m_taskName; }
  // Any change of a configuration control: counts only while a task is loaded.
  void ConfigChanged();

  // Loads a task file: finds and scans its device (asking while it is not ready), reads the
  // configuration and selects the saved folders. False when the device is not there.
  bool Load(const QString& fileName);
  // "Open backup task": offers to save changes, clears the log, loads.
  bool Open(const QString& fileName);
  // Writes the task file; raises sl::EWriteError.
  void Save(const QString& fileName);
  // Before closing or opening another task: asks "Save changed task ..." while changed.
  // False when the user cancels. A failing save is reported and counts as cancel.
  bool QuerySaveChanges();

private:
  bool FindDevice(const QString& deviceName);

  sl::UserMessages& m_messages;
  TDevstowLog& m_log;
  TDevstowConfig& m_config;
  TDeviceSession& m_session;
  TEditStatus m_editStatus = esNew;
  QString m_taskName;
};

}  // namespace devstow
