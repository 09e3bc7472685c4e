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

}  // namespace hopstart
