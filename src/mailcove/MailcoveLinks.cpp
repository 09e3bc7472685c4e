/*
 * Builds the arguments that start a backup of one profile and writes them into a desktop launcher.
 * ProfileArguments puts the quoted profile first, and CreateBackupLauncher trims the user's
 * options and adds the single separating blank itself. BackupLauncherFile forms the launcher's
 * path from the desktop folder.
 */
#include "mailcove/MailcoveLinks.h"

#include "common/CommandLine.h"
#include "common/InitProg.h"
#include "scheduler/DesktopShortcut.h"

namespace mailcove {

QString ProfileArguments(const QString& profile, const QString& options) { return sl::QuoteIfBlank(profile) + options; }

std::uint32_t CreateBackupLauncher(const TBackupLauncher& launcher) {
  const QString options = launcher.Options.trimmed();
  const QString arguments = ProfileArguments(launcher.Profile, options.isEmpty() ? QString() : u' ' + options);
  return sl::CreateShortcut(launcher.LinkFile, launcher.Program, false, launcher.Description, launcher.WorkDir,
                            arguments);
}

QString BackupLauncherFile(const QString& desktopFolder, const QString& name) {
  return sl::IncludeTrailingDelimiter(desktopFolder) + name + QStringLiteral(".desktop");
}

}  // namespace mailcove
