#pragma once
// The text of a freedesktop launcher (".desktop" file) that starts a program with
// arguments in a working folder: the POSIX form of a desktop shortcut.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace devstow {

struct TDesktopShortcut {
  QString Name;
  QString Program;
  QStringList Arguments;
  QString WorkingDirectory;
  QString Description;
  QString Icon;  // icon name or file
};

// The Exec value: every argument quoted where it needs it and escaped by the rules of the
// desktop-entry format, so that the program receives the arguments unchanged.
QString DesktopExecLine(const QString& program, const QStringList& arguments);

// The whole file, UTF-8.
QByteArray DesktopEntryText(const TDesktopShortcut& shortcut);

}  // namespace devstow
