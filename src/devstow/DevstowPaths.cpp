/*
 * Works out the settings folder, the task folder and the program file at start-up and puts a
 * settings file in place when none is there.
 */
#include "devstow/DevstowPaths.h"

#include "common/FileUtils.h"
#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "devstow/DevstowTexts.h"
#include "engine/Engine.h"

#include <QDir>

namespace devstow {

TDevstowPaths TDevstowPaths::FromProgramInfo() {
  QString appPath, userPath, progPath;
  sl::GetDefaultPaths(appPath, userPath, progPath);
  TDevstowPaths paths;
  paths.SettingsFolder = sl::SelectSettingsFolder(appPath, true);
  const sl::TEngineFolders folders = sl::SetEngineLocations(paths.SettingsFolder);
  paths.TaskFolder = folders.JobDir;
  // The program's path and name are joined without adding a separator.
  paths.ProgramFile = sl::PrgPath() + sl::PrgName();
  const QString settingsFile = paths.SettingsFile();
  // When no standard settings could be copied, older settings from the application data path are
  // copied instead.
  if (!sl::CopyStandardSettings(settingsFile)) sl::CopyOldSettings(sl::GetAppDataPath(), settingsFile);
  return paths;
}

QString TDevstowPaths::SettingsFile() const {
  return QDir(SettingsFolder).filePath(kProgramName + QStringLiteral(".ini"));
}

}  // namespace devstow
