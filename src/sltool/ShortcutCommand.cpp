// sltool shortcut: a desktop launcher that starts a program, as the programs write them.
#include "common/SystemErrors.h"
#include "platform/Launchers.h"
#include "scheduler/DesktopShortcut.h"
#include "scheduler/TaskStore.h"
#include "sltool/Command.h"

#include <QDir>

namespace {

const QString kName = QStringLiteral("shortcut");

// Reads NAME and the options in any order. A valued option given last, with no value after it,
// fails the lookup check, starts with "--", and so ends in a usage error. A second bare word is
// also a usage error.
int RunShortcut(const QStringList& args) {
  QString name;
  QString target;
  QString arguments;
  QString workDir;
  QString description;
  QString icon;
  bool runAs = false;
  bool replace = false;
  // valued and fields are parallel arrays: the index of an option in valued selects the string it
  // fills, so both lists must keep the same order. A repeated option overwrites its earlier value.
  const QStringList valued = {QStringLiteral("--target"), QStringLiteral("--args"), QStringLiteral("--workdir"),
                              QStringLiteral("--description"), QStringLiteral("--icon")};
  QString* const fields[] = {&target, &arguments, &workDir, &description, &icon};
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    const qsizetype option = valued.indexOf(arg);
    if (option >= 0 && i + 1 < args.size())
      *fields[option] = args[++i];
    else if (arg == QLatin1String("--runas"))
      runAs = true;
    else if (arg == QLatin1String("--replace"))
      replace = true;
    else if (!arg.startsWith(QLatin1String("--")) && name.isEmpty())
      name = arg;
    else
      return sltool::UsageError(kName);
  }
  // NAME and --target are both required; every other option may be left empty.
  if (name.isEmpty() || target.isEmpty()) return sltool::UsageError(kName);
  // NAME becomes part of a file name, so it is checked with the task store's rule for valid names.
  if (!sl::TTaskStore::IsValidName(name)) {
    sltool::PrintError(QStringLiteral("sltool shortcut: \"%1\" cannot be a file name").arg(name));
    return 1;
  }
  platform::Launchers& launchers = platform::launchers();
  const QString folder = launchers.DesktopFolder();
  if (folder.isEmpty()) {
    sltool::PrintError(QStringLiteral("sltool shortcut: the desktop folder is unknown"));
    return 1;
  }
  // For example, NAME "backup" with the desktop folder /home/u/Desktop gives
  // /home/u/Desktop/backup.desktop.
  const QString file = QDir(folder).filePath(name + QStringLiteral(".desktop"));
  if (!replace && launchers.Exists(file)) {
    sltool::PrintError(QStringLiteral("sltool shortcut: %1 exists (--replace replaces it)").arg(file));
    return 1;
  }
  // With no --icon, the target program itself is passed as the icon. A nonzero result is a system
  // error code, which is turned into text for the message.
  const std::uint32_t result =
      sl::CreateShortcut(file, target, icon.isEmpty() ? target : icon, runAs, 0, description, workDir, arguments);
  if (result != 0) {
    sltool::PrintError(QStringLiteral("sltool shortcut: Error creating desktop shortcut! ") +
                       sl::SystemErrorText(result));
    return 1;
  }
  // Only after a successful write is the desktop notified; the path of the new file is the only
  // line printed on stdout.
  sl::NotifyDesktopChanged();
  sltool::Print(file);
  return 0;
}

}  // namespace

SLTOOL_COMMAND(shortcut, QStringLiteral("shortcut"),
               QStringLiteral("shortcut NAME --target PROG [--args TEXT] [--workdir DIR] [--description TEXT] "
                              "[--icon ICON] [--runas] [--replace]"),
               RunShortcut);
