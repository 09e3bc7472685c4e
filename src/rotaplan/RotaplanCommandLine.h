#pragma once
// rotaplan's command line: a schedule name and its own options; every other option goes
// to the engine.
#include <QString>
#include <QStringList>

namespace rotaplan {

inline constexpr int kDefaultWait = 5;

struct TRotaplanCommandLine {
  QString SchedName;        // the last plain argument
  QString IniName;          // from "ini": the settings file; empty: the default one
  int Wait = kDefaultWait;  // "delay": seconds a timed message stays
  bool IntAct = false;      // "interactive"
  bool Dark = false;        // "dark"
  QString OtherOptions;     // every other option, each after a blank
};

// Options begin with "/" or "-" and may be abbreviated; they are tested in the order "ini"
// (with a value), "delay" (with a value), "interactive", "dark".
TRotaplanCommandLine ParseCommandLine(const QStringList& arguments, const QString& appPath);

// The settings file an "ini" value names: placeholders expanded, ".ini" added when the
// file's name has no ".", placed in appPath unless it begins with "/".
QString AltIniName(const QString& value, const QString& appPath);

}  // namespace rotaplan
