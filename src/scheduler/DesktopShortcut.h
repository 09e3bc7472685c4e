#pragma once
// Desktop shortcuts as freedesktop launchers (".desktop" files): the text of a launcher
// that starts a program with arguments in a working folder, and writing one through the
// platform's launchers.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace sl {

struct TDesktopShortcut {
  QString Name;
  QString Program;
  QStringList Arguments;
  QString WorkingDirectory;
  QString Description;
  QString Icon;        // icon name or file
  bool RunAs = false;  // start through pkexec (the "run as administrator" of a shortcut)
};

// The Exec value: every argument quoted where it needs it and escaped by the rules of the
// desktop-entry format, so that the program receives the arguments unchanged.
QString DesktopExecLine(const QString& program, const QStringList& arguments);

// The whole file, UTF-8.
QByteArray DesktopEntryText(const TDesktopShortcut& shortcut);

// Writes the launcher linkFile (replacing an older one) that starts target with arguments
// (one text, split by the Windows rules) in workDir; its name is the file's base name.
// iconIndex has no meaning for launchers. Returns 0 or a system error code; on failure no
// launcher is left behind.
std::uint32_t CreateShortcut(const QString& linkFile, const QString& target, const QString& iconFile, bool runAs,
                             int iconIndex, const QString& description, const QString& workDir,
                             const QString& arguments);
// The same with target as icon.
std::uint32_t CreateShortcut(const QString& linkFile, const QString& target, bool runAs, const QString& description,
                             const QString& workDir, const QString& arguments);
std::uint32_t CreateShortcut(const QString& linkFile, const QString& target, const QString& arguments, bool runAs,
                             const QString& description, const QString& workDir);

// Lets the desktop show a new or changed launcher.
void NotifyDesktopChanged();

}  // namespace sl
