#pragma once
// Command-line option rules shared by every program, environment expansion, help, and the
// dark-style decision.
#include <QString>
#include <QStringList>
#include <optional>

namespace sl {

class UserMessages;

// True when param begins with "/" or "-"; the prefix is then removed from param.
bool StripOptionPrefix(QString& param);

// True when param (without its prefix), lower-cased, is a leading part of name: options
// may be abbreviated to any prefix, and an empty param matches every name. Programs test
// their options in a fixed order, so an ambiguous abbreviation selects the first.
bool IsOption(const QString& param, const QString& name);

// True when param holds ":" and the part before the first ":" is a leading part of name;
// param is then reduced to the text after the ":".
bool IsOptionWithValue(QString& param, const QString& name);

// Index of the first keyword that value is a leading part of (case-insensitive), or -1.
// An empty value matches nothing, so that a bare "/end:" cannot pick the first action
// (log off) of a keyword list.
int OptionKeyword(const QString& value, const QStringList& keywords);

// A numeric option value: the text up to the first blank as a 64-bit integer;
// defaultValue when that is empty or malformed.
qint64 OptionNumber(const QString& value, qint64 defaultValue);

// Replaces every %NAME% by the environment variable NAME (case-insensitive; unknown names
// become empty). A "%" without a closing partner stays.
QString ExpandEnvironment(const QString& text);

// The HTML help folder: beside the program ("<translated help name>/" without ".chm",
// falling back to "sle-help/"), or in the installed share folder. Empty when none exists.
QString HelpFolder();
// Opens the help at topic ("page.html" or "page.html#anchor"; empty: the start page) in
// the desktop's browser; reports "Help is not available on this system!" otherwise.
void ShowHelp(const QString& topic, UserMessages& messages);

// True when the program folder lies on USB storage (settings then travel with it).
bool IsProgramOnUsb();

// The dark-style decision: the "dark" option wins; otherwise, when the configuration asks
// to follow the desktop, the desktop's colour scheme decides, and where the desktop does not
// say, the stored theme value ("AppsUseLightTheme" present and 0 means dark).
bool DarkStyleWanted(bool darkOption, bool followDesktop, std::optional<bool> desktopPrefersDark,
                     const std::optional<QString>& appsUseLightTheme);
// The same with the configuration file ("Config" "DarkMode"), the desktop and the registry.
bool DarkStyleWanted(bool darkOption);

}  // namespace sl
