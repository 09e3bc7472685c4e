#pragma once
// hopstart's command line: group names and the options of an unattended run.
#include <QString>
#include <QStringList>

namespace hopstart {

// What to do with the computer after an unattended run.
enum TDownMode { dmNone, dmPowerOff, dmShutdown, dmLogOff, dmRestart };
enum TSuspendMode { smNone, smStandby, smHibernate };

struct TStarterCommandLine {
  QStringList ConfigList;  // group names, in the order given
  bool Force = false;      // run the groups unattended and end
  bool TermProgs = false;  // end the programs with application windows first
  bool WriteLog = false;   // append the run log to the own log file
  bool ActPrompt = false;  // ask for the action afterwards first
  bool FLockScreen = false;
  bool UseDarkMode = false;
  TDownMode LogOffMode = dmNone;
  TSuspendMode SuspendMode = smNone;
  bool HasIni = false;  // "ini" with a path was given
  QString IniPath;      // that path, as given

  // The group shown first: the first name given, else empty.
  QString FirstGroup() const { return ConfigList.value(0); }
};

// Options begin with "/" or "-" and may be abbreviated; the first keyword of the table that
// fits wins. Unknown options are ignored; every other word is a group name.
TStarterCommandLine ParseStarterCommandLine(const QStringList& arguments);

}  // namespace hopstart
