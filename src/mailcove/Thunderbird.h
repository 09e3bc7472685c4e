#pragma once
// Where Thunderbird keeps its profiles on this platform, and whether it is running.
#include <QString>
#include <QStringList>

namespace mailcove {

// Thunderbird's folders in search order, each with a trailing "/": the native one, the
// Flatpak ones, the Snap one.
QStringList ThunderbirdFolderCandidates(const QString& home);
// The candidates that hold a "profiles.ini".
QStringList ThunderbirdInstallations(const QString& home);
// The Thunderbird folder to work on, with a trailing "/": chosen (absolute, from an option
// or the settings) when given, else the first installation, else the native folder.
QString FindThunderbirdDir(const QString& home, const QString& chosen);

// How a Thunderbird folder was installed, told by where it lies.
enum TThunderbirdKind { tkNative, tkFlatpak, tkSnap };
TThunderbirdKind ThunderbirdKindOf(const QString& folder);

// The state of the "lock" link Thunderbird leaves in a profile: "ADDRESS:+PID".
enum TLockState { lsNone, lsStale, lsLive };
TLockState ProfileLinkLock(const QString& profileDir);
// True when a process holds the record lock of the profile's ".parentlock".
bool IsParentLockHeld(const QString& profileDir);

// Thunderbird runs when a process of this user carries its name, or when the profile is
// locked by a live process (a stale lock does not count). An empty profileDir checks the
// processes only.
bool IsThunderbirdRunning(const QString& profileDir);

}  // namespace mailcove
