/*
 * Works out, from the command line, where hopstart's settings file and log live, and where folder
 * dialogs and task logs point.
 */
#include "hopstart/StarterPaths.h"

#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "engine/TaskFiles.h"

#include <QDir>
#include <QFileInfo>

namespace hopstart {

TStarterPaths ResolveStarterPaths(const TStarterCommandLine& line, const QString& baseName) {
  TStarterPaths paths;
  QString userPath, progPath;
  sl::GetDefaultPaths(paths.AppPath, userPath, progPath);
  paths.SettingsDir = sl::IncludeTrailingDelimiter(sl::SelectSettingsFolder(paths.AppPath, false));
  const QString fileName = baseName + QStringLiteral(".ini");
  if (!line.HasIni) {
    paths.IniName = paths.SettingsDir + fileName;
    // When copying the standard settings reports false, settings from the older app-data location
    // are copied instead.
    if (!sl::CopyStandardSettings(paths.IniName)) sl::CopyOldSettings(sl::GetAppDataPath(), paths.IniName);
  } else {
    const QString given = sl::ExpandPath(line.IniPath);
    if (given.startsWith(u'/')) {
      // Example with baseName "hopstart": "/data/hop/" gives "/data/hop/hopstart.ini",
      // "/data/hop/my.cfg" is taken as it is, and "/data/v1.2" counts as a file because its suffix
      // is "2".
      const bool isFolder = given.endsWith(u'/') || QFileInfo(given).suffix().isEmpty();
      QString full = QDir::cleanPath(given);
      if (isFolder) full = sl::IncludeTrailingDelimiter(full) + fileName;
      paths.AIniPath = sl::IncludeTrailingDelimiter(QFileInfo(full).absolutePath());
      paths.SettingsDir = paths.AIniPath;
      QDir().mkpath(paths.AIniPath);
      paths.IniName = full;
    } else {
      // A relative name leaves AIniPath empty and SettingsDir at its default: "work" becomes
      // AppPath plus "work.ini".
      QString name = given;
      if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".ini");
      paths.IniName = sl::IncludeTrailingDelimiter(paths.AppPath) + name;
    }
  }
  // An IniName of "/data/hop/my.cfg" gives the log "/data/hop/hopstart.log".
  paths.LogName =
      sl::IncludeTrailingDelimiter(QFileInfo(paths.IniName).absolutePath()) + baseName + QStringLiteral(".log");
  return paths;
}

QString LogDirStartFolder(const QString& typed, const QString& settingsDir) {
  if (!typed.startsWith(u'/')) return settingsDir;
  QString folder = QDir::cleanPath(typed);
  // Walks up one parent at a time: "/data/missing/sub" yields "/data" when only that folder
  // exists. Reaching the root without finding a folder gives settingsDir.
  while (!QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent == folder) return settingsDir;
    folder = parent;
  }
  return folder;
}

QString TaskLogFile(const QString& taskFile, const QString& typedLogDir, const QString& engineLogDir) {
  if (taskFile.isEmpty()) return QString();
  // A typed folder that does not exist is passed over in favour of the engine's log folder.
  const bool typed = !typedLogDir.isEmpty() && QFileInfo(typedLogDir).isDir();
  return sl::GetTaskLogName(taskFile, sl::TTaskLogRule{typed ? typedLogDir : engineLogDir, true});
}

}  // namespace hopstart
