#pragma once
// Where Devstow keeps its files.
#include <QString>

namespace devstow {

struct TDevstowPaths {
  QString SettingsFolder;  // the program's settings file and run logs live here
  QString TaskFolder;      // relative task names are looked up here
  QString ProgramFile;     // what a desktop launcher starts

  // The settings folder of the program information (USB-aware, created, migrated) and the
  // engine's task folder ("Config" "JobDir" when it exists, else documents + "Stowline").
  static TDevstowPaths FromProgramInfo();
  // "devstow.ini" in the settings folder.
  QString SettingsFile() const;
};

}  // namespace devstow
