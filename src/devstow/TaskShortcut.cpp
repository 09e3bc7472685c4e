/*
 * Builds and installs a desktop launcher that starts the program on one task file.
 * TaskShortcutFile derives the launcher path from the desktop folder and the task's base name.
 * CreateTaskShortcut asks the user first, fills a desktop entry, installs it and refreshes the
 * desktop. It reports any failure through the messages.
 */
#include "devstow/TaskShortcut.h"

#include "common/FileUtils.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "platform/ErrorCodes.h"
#include "platform/Launchers.h"
#include "scheduler/DesktopShortcut.h"

#include <QDir>
#include <QFileInfo>

namespace devstow {
namespace {

QString Tr(const char* text) { return SL_TR("devstow", text); }

const QString kShortcutPrefix = QStringLiteral("Sl-DevBu-");

}  // namespace

QString TaskShortcutFile(const QString& taskFile) {
  const QString folder = platform::launchers().DesktopFolder();
  // Without a desktop folder the result is empty, and CreateTaskShortcut turns that into a
  // path-not-found error.
  if (folder.isEmpty()) return QString();
  // completeBaseName drops only the last suffix, so "cam.2.tsk" gives "Sl-DevBu-cam.2.desktop".
  return QDir(folder).filePath(kShortcutPrefix + QFileInfo(taskFile).completeBaseName() + QStringLiteral(".desktop"));
}

bool CreateTaskShortcut(sl::UserMessages& messages, const TDevstowPaths& paths, const QString& taskFile) {
  const QString name = QFileInfo(taskFile).completeBaseName();
  const QString file = TaskShortcutFile(taskFile);
  // The question offers to replace when the launcher file already exists, and to create it
  // otherwise.
  const bool exists = !file.isEmpty() && platform::launchers().Exists(file);
  const QString question =
      Tr("Backup files from a portable device") + u'\n' +
      (exists ? sl::SafeFormat(Tr("Replace existing desktop shortcut \"%s\"?"), {QString(kShortcutPrefix + name)})
              : sl::SafeFormat(Tr("Create desktop shortcut for \"%s\"?"), {name}));
  // Declining writes nothing and returns false without an error message.
  if (!messages.ConfirmMsg(question)) return false;
  sl::TDesktopShortcut shortcut;
  shortcut.Name = kShortcutPrefix + name;
  shortcut.Program = paths.ProgramFile;
  // The task is passed as an absolute path, so the entry does not depend on the working directory
  // it starts in.
  shortcut.Arguments = {QFileInfo(taskFile).absoluteFilePath(), QStringLiteral("/f")};
  shortcut.WorkingDirectory = paths.TaskFolder;
  shortcut.Description = Tr("Device backup: ") + name;
  shortcut.Icon = QStringLiteral("drive-removable-media");
  const std::uint32_t rc =
      file.isEmpty() ? platform::kErrorPathNotFound : platform::launchers().Install(file, sl::DesktopEntryText(shortcut));
  if (rc != 0) {
    messages.ErrorMsg(Tr("Error creating desktop shortcut!") + u'\n' + sl::SystemErrorText(rc));
    return false;
  }
  // The desktop is notified only after a successful install.
  platform::launchers().NotifyDesktopChanged();
  return true;
}

}  // namespace devstow
