/*
 * Lists the places Thunderbird may keep its profile folders under a home folder and tells whether
 * Thunderbird is running. ThunderbirdFolderCandidates fixes the search order, which both
 * ThunderbirdInstallations and the fallback in FindThunderbirdDir follow. The running check looks
 * at process names first and only then at the two lock files of a given profile.
 */
#include "mailcove/Thunderbird.h"

#include "platform/Files.h"
#include "platform/Processes.h"

#include <QDir>
#include <QFileInfo>

namespace mailcove {

QStringList ThunderbirdFolderCandidates(const QString& home) {
  const QString base = QDir::cleanPath(home) + u'/';
  QStringList folders{base + QStringLiteral(".thunderbird/")};
  // Flathub has spelled the application's id in more than one way.
  for (const char* id : {"org.mozilla.Thunderbird", "org.mozilla.thunderbird", "org.mozilla.thunderbird_esr"})
    folders.append(base + QStringLiteral(".var/app/") + QLatin1String(id) + QStringLiteral("/.thunderbird/"));
  folders.append(base + QStringLiteral("snap/thunderbird/common/.thunderbird/"));
  return folders;
}

QStringList ThunderbirdInstallations(const QString& home) {
  QStringList found;
  for (const QString& folder : ThunderbirdFolderCandidates(home))
    if (QFileInfo(folder + QStringLiteral("profiles.ini")).isFile()) found.append(folder);
  return found;
}

QString FindThunderbirdDir(const QString& home, const QString& chosen) {
  if (!chosen.trimmed().isEmpty()) {
    // A relative chosen path is resolved against the current working folder after surrounding
    // blanks are trimmed.
    const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(chosen.trimmed()));
    return folder.endsWith(u'/') ? folder : folder + u'/';
  }
  const QStringList installed = ThunderbirdInstallations(home);
  // Because the candidates are tried in order, a native installation wins over a Flatpak one and a
  // Flatpak one over a Snap one; with none installed, the native folder is returned.
  return installed.isEmpty() ? ThunderbirdFolderCandidates(home).first() : installed.first();
}

TThunderbirdKind ThunderbirdKindOf(const QString& folder) {
  const QString path = QDir::cleanPath(folder) + u'/';
  // The trailing "/" added above lets a folder that ends in "snap" or "app" still match these
  // patterns.
  if (path.contains(QStringLiteral("/.var/app/"))) return tkFlatpak;
  if (path.contains(QStringLiteral("/snap/"))) return tkSnap;
  return tkNative;
}

TLockState ProfileLinkLock(const QString& profileDir) {
  QString target;
  if (platform::ReadSymbolicLink(QDir(profileDir).filePath(QStringLiteral("lock")), target) != 0) return lsNone;
  // A process id inside a Flatpak or Snap sandbox may mean another process here, which is
  // why the ".parentlock" record lock is checked as well.
  const qsizetype plus = target.lastIndexOf(QStringLiteral(":+"));
  bool ok = false;
  // For a link target "ADDRESS:+4242" the text after the last ":+" gives 4242; a target without
  // ":+", or with a non-number after it, leaves ok false and counts as stale.
  const qint64 pid = plus < 0 ? 0 : target.mid(plus + 2).toLongLong(&ok);
  return ok && platform::ProcessExists(pid) ? lsLive : lsStale;
}

bool IsParentLockHeld(const QString& profileDir) {
  return platform::IsFileLockedByOther(QDir(profileDir).filePath(QStringLiteral(".parentlock")));
}

bool IsThunderbirdRunning(const QString& profileDir) {
  // The process names are checked first; the lock files are only looked at when a profile folder
  // is given.
  if (platform::processes().IsRunning({QStringLiteral("thunderbird"), QStringLiteral("thunderbird-bin")})) return true;
  if (profileDir.isEmpty()) return false;
  return ProfileLinkLock(profileDir) == lsLive || IsParentLockHeld(profileDir);
}

}  // namespace mailcove
