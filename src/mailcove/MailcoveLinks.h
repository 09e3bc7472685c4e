#pragma once
// What starts an unattended backup from outside: the arguments of the scheduled task and
// the desktop launcher. The profile comes first and is quoted when it holds a blank, so
// that "My Mail" is not taken for the profile "My".
#include <QString>
#include <cstdint>

namespace mailcove {

// The profile followed by options (which start with a blank when not empty).
QString ProfileArguments(const QString& profile, const QString& options);

struct TBackupLauncher {
  QString LinkFile;  // the ".desktop" file
  QString Program;   // mailcove itself
  QString Profile;
  QString Options;  // blank-separated, as the shortcut dialog returns them
  QString Description;
  QString WorkDir;
};

// Writes the launcher (replacing an older one); 0 or a system error code.
std::uint32_t CreateBackupLauncher(const TBackupLauncher& launcher);

// The launcher's file: the desktop folder, the name and ".desktop".
QString BackupLauncherFile(const QString& desktopFolder, const QString& name);

}  // namespace mailcove
