/*
 * Builds the text of a freedesktop launcher file and writes it through the platform's launchers.
 * CreateShortcut fills a TDesktopShortcut from its parameters and splits the argument text into
 * separate arguments. DesktopEntryText then turns the structure into the file's lines. The Exec
 * line passes through two escaping layers: first ExecArgument's quoting of each argument, then
 * EscapeValue's escaping as a string value. The shorter overloads all end in the full
 * CreateShortcut, and NotifyDesktopChanged only forwards to the launchers.
 */
#include "scheduler/DesktopShortcut.h"

#include "common/CommandLine.h"
#include "platform/Launchers.h"

#include <QFileInfo>

namespace sl {
namespace {

// String values: backslash, line breaks and tabs are written as escapes.
QString EscapeValue(const QString& value) {
  QString result;
  for (const QChar c : value) {
    if (c == u'\\')
      result += QStringLiteral("\\\\");
    else if (c == u'\n')
      result += QStringLiteral("\\n");
    else if (c == u'\r')
      result += QStringLiteral("\\r");
    else if (c == u'\t')
      result += QStringLiteral("\\t");
    else
      result += c;
  }
  return result;
}

bool NeedsQuotes(const QString& argument) {
  // An empty argument is quoted so that it stays an argument of its own ("") instead of vanishing
  // from the line.
  if (argument.isEmpty()) return true;
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
  for (const QChar c : argument)
    if (reserved.contains(c)) return true;
  return false;
}

// Example: the argument a b$ holds a blank, so it becomes "a b\$"; the argument 50% needs quotes
// for the % and, after the replacement below, becomes "50%%".
QString ExecArgument(const QString& argument) {
  QString text;
  if (!NeedsQuotes(argument)) {
    text = argument;
  } else {
    text = u'"';
    for (const QChar c : argument) {
      // Only these four characters get a backslash inside the quotes; every other reserved
      // character stands as it is once quoted.
      if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') text += u'\\';
      text += c;
    }
    text += u'"';
  }
  // "%" introduces field codes everywhere in Exec.
  return text.replace(u'%', QStringLiteral("%%"));
}

}  // namespace

// The program goes through the same quoting as the arguments, and the parts are joined with single
// blanks. For example, program /usr/bin/app with the argument my file gives /usr/bin/app "my
// file".
QString DesktopExecLine(const QString& program, const QStringList& arguments) {
  QStringList parts{ExecArgument(program)};
  for (const QString& argument : arguments) parts.append(ExecArgument(argument));
  return parts.join(u' ');
}

// Name is always written, even when empty; Comment, Path and Icon are written only when they are
// not empty.
QByteArray DesktopEntryText(const TDesktopShortcut& shortcut) {
  QString text = QStringLiteral("[Desktop Entry]\n");
  text += QStringLiteral("Type=Application\n");
  text += QStringLiteral("Version=1.0\n");
  text += QStringLiteral("Name=") + EscapeValue(shortcut.Name) + u'\n';
  if (!shortcut.Description.isEmpty()) text += QStringLiteral("Comment=") + EscapeValue(shortcut.Description) + u'\n';
  // The Exec value is escaped twice: once for its quoting, once as a string value.
  const QString exec =
      shortcut.RunAs ? DesktopExecLine(QStringLiteral("pkexec"), QStringList{shortcut.Program} + shortcut.Arguments)
                     : DesktopExecLine(shortcut.Program, shortcut.Arguments);
  // With RunAs, pkexec becomes the program and the real program its first argument. As an example
  // of both layers, the argument a\b becomes "a\\b" by quoting and ends in the file as "a\\\\b".
  text += QStringLiteral("Exec=") + EscapeValue(exec) + u'\n';
  if (!shortcut.WorkingDirectory.isEmpty())
    text += QStringLiteral("Path=") + EscapeValue(shortcut.WorkingDirectory) + u'\n';
  if (!shortcut.Icon.isEmpty()) text += QStringLiteral("Icon=") + EscapeValue(shortcut.Icon) + u'\n';
  text += QStringLiteral("Terminal=false\n");
  return text.toUtf8();
}

std::uint32_t CreateShortcut(const QString& linkFile, const QString& target, const QString& iconFile, bool runAs,
                             int iconIndex, const QString& description, const QString& workDir,
                             const QString& arguments) {
  Q_UNUSED(iconIndex);
  TDesktopShortcut shortcut;
  // The launcher's name is the link file's name without its last suffix, e.g. Daily Backup.desktop
  // gives Daily Backup.
  shortcut.Name = QFileInfo(linkFile).completeBaseName();
  shortcut.Program = target;
  // A stand-in program name first: the rules read the program differently.
  shortcut.Arguments = SplitCommandLine(QStringLiteral("x ") + arguments).mid(1);
  shortcut.WorkingDirectory = workDir;
  shortcut.Description = description;
  shortcut.Icon = iconFile;
  shortcut.RunAs = runAs;
  // The error code of Install is returned unchanged.
  return platform::launchers().Install(linkFile, DesktopEntryText(shortcut));
}

std::uint32_t CreateShortcut(const QString& linkFile, const QString& target, bool runAs, const QString& description,
                             const QString& workDir, const QString& arguments) {
  // Uses target as its own icon file, with icon index 0.
  return CreateShortcut(linkFile, target, target, runAs, 0, description, workDir, arguments);
}

std::uint32_t CreateShortcut(const QString& linkFile, const QString& target, const QString& arguments, bool runAs,
                             const QString& description, const QString& workDir) {
  // The same as the overload above, with the arguments parameter placed before runAs.
  return CreateShortcut(linkFile, target, target, runAs, 0, description, workDir, arguments);
}

void NotifyDesktopChanged() { platform::launchers().NotifyDesktopChanged(); }

}  // namespace sl
