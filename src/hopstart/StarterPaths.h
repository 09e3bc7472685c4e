#pragma once
// Where hopstart keeps its settings and its log.
#include "hopstart/StarterCommandLine.h"

#include <QString>

namespace hopstart {

struct TStarterPaths {
  QString AppPath;      // application data plus "Stowline6/"
  QString SettingsDir;  // the settings directory, with trailing "/"
  QString AIniPath;     // the directory "ini" gave, with trailing "/"; empty without one
  QString IniName;      // the settings file
  QString LogName;      // the own log, beside the settings file
};

// The family's settings directory (created, else AppPath) and "<baseName>.ini" in it, migrated
// from older places; or the file "ini" names: an absolute path (beginning with "/", taken as
// a directory when it ends with "/" or has no extension) whose directory then replaces the
// settings directory, or a file name below AppPath (".ini" added when it has no extension).
TStarterPaths ResolveStarterPaths(const TStarterCommandLine& line, const QString& baseName);

// Where "Select log directory" opens: the typed folder or its nearest existing parent, else
// settingsDir.
QString LogDirStartFolder(const QString& typed, const QString& settingsDir);

// The engine log of a task: the engine's own log when the task names none; a relative name
// lies in typedLogDir when that folder exists (what the window shows, stored or not), else
// in engineLogDir. Empty without a task.
QString TaskLogFile(const QString& taskFile, const QString& typedLogDir, const QString& engineLogDir);

}  // namespace hopstart
