/*
 * A task is stored as an INI file read and written through TUnicodeIniFile. It holds the device
 * name, destination, copy options, filter and time slot, plus one folder per DirKey, counted by
 * kKeyDirCount. Load and Save both set the task name and mark the task saved. ConfigChanged marks
 * it changed once a task is named, and QuerySaveChanges asks before those edits are lost. The
 * device and the selected folders live in the shared TDeviceSession.
 */
#include "devstow/TaskFiles.h"

#include "common/FileUtils.h"
#include "common/IniFileUtils.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "devstow/DeviceSession.h"
#include "devstow/DevstowLog.h"
#include "devstow/DevstowKeys.h"
#include "devstow/DevstowTexts.h"

#include <algorithm>

namespace devstow {
namespace {

QString Tr(const char* text) { return SL_TR("devstow", text); }

}  // namespace

TTaskFiles::TTaskFiles(sl::UserMessages& messages, TDevstowLog& log, TDevstowConfig& config, TDeviceSession& session)
    : m_messages(messages), m_log(log), m_config(config), m_session(session) {}

void TTaskFiles::ConfigChanged() {
  // Without a task name there is no file to save into, so edits to a new task never raise the
  // question.
  if (!m_taskName.isEmpty()) m_editStatus = esChanged;
}

// Asks until the device is there or the user gives up.
bool TTaskFiles::FindDevice(const QString& deviceName) {
  // Each retry reloads the device list first, so a device connected meanwhile is found. The loop
  // ends only on success or a refused question.
  while (!m_session.OpenDeviceByName(deviceName)) {
    const QString question =
        sl::SafeFormat(Tr("Portable device \"%s\" is not ready!\nPlease connect it to the computer and "
                          "activate the device!\nContinue?"),
                       {deviceName});
    if (!m_messages.ConfirmMsg(question)) return false;
    m_session.LoadDeviceList();
  }
  return true;
}

bool TTaskFiles::Load(const QString& fileName) {
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(fileName);
  // The device is looked up before any setting is read. A refused search leaves the configuration,
  // folders and task name untouched.
  if (!FindDevice(ini.ReadString(kSectConfig, kKeyDeviceName))) return false;
  m_config.Destination = ini.ReadString(kSectConfig, kKeyDestination, m_config.Destination);
  ReadCopyOptions(ini, m_config);
  ReadFilter(ini, m_config.Filter);
  ReadTimeSlot(ini, m_config.TimeSlot);
  QStringList folders;
  // The count comes from the file: never more than the entries it holds.
  const qsizetype count =
      std::min<qsizetype>(ini.ReadInteger(kSectConfig, kKeyDirCount, 0), ini.ReadSection(kSectDirectories).size());
  for (int i = 0; i < count; ++i) folders.append(ini.ReadString(kSectDirectories, DirKey(i)));
  m_session.SelectPaths(folders);
  m_taskName = fileName;
  m_editStatus = esSaved;
  return true;
}

bool TTaskFiles::Open(const QString& fileName) {
  if (!QuerySaveChanges()) return false;
  m_log.Clear();
  return Load(fileName);
}

void TTaskFiles::Save(const QString& fileName) {
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(fileName);
  // These two sections are cleared so no key left from an earlier task survives in them.
  ini.EraseSection(kSectGlobal);
  ini.EraseSection(kSectConfig);
  WriteProgramStamp(ini);
  ini.WriteString(kSectConfig, kKeyDeviceName, m_session.OpenDeviceName());
  ini.WriteString(kSectConfig, kKeyDestination, m_config.Destination);
  WriteCopyOptions(ini, m_config);
  const QStringList paths = m_session.SelectedPaths();
  ini.WriteInteger(kSectConfig, kKeyDirCount, int(paths.size()));
  WriteFilter(ini, m_config.Filter);
  WriteTimeSlot(ini, m_config.TimeSlot);
  for (qsizetype i = 0; i < paths.size(); ++i) ini.WriteString(kSectDirectories, DirKey(i), paths[i]);
  // Nothing reaches the file before UpdateFile. If it throws, the task name and status stay as
  // they were.
  ini.UpdateFile();
  m_taskName = fileName;
  m_editStatus = esSaved;
}

bool TTaskFiles::QuerySaveChanges() {
  if (m_editStatus != esChanged) return true;
  const sl::TMsgResult answer = m_messages.ShowMessage(
      {sl::mtConfirmYesNoCancel, sl::SafeFormat(Tr("Save changed task to \"%s\"?"), {m_taskName}), 0, 0});
  if (answer == sl::mrYes) {
    try {
      Save(m_taskName);
    } catch (const sl::ESlError& e) {
      m_messages.ErrorMsg(e.Message());
      return false;
    }
    return true;
  }
  if (answer == sl::mrNo) {
    // "No" discards the edits, so the question is not asked again for them.
    m_editStatus = esSaved;
    return true;
  }
  // Cancel and any other answer keep the current task.
  return false;
}

}  // namespace devstow
