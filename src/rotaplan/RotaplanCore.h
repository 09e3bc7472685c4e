#pragma once
// The planner's controller, which the main window owns: locations, the settings file with
// its schedules, the command line and the automatic run of a named schedule.
#include "common/Idle.h"
#include "rotaplan/RotaplanCommandLine.h"
#include "rotaplan/ScheduleRun.h"

namespace sl {
class UserMessages;
}

namespace rotaplan {

inline const QString kProgramName = QStringLiteral("rotaplan");
inline constexpr int kMaxStoredSchedules = 99;

struct TRotaplanPaths {
  QString AppPath;         // the family's settings folder, with trailing "/"
  QString UserPath;        // documents, with trailing "/"
  QString SettingsFolder;  // where rotaplan.ini lives unless "ini" names another file

  // The folders of this user; the settings folder is created and the settings file
  // migrated from an older place when missing.
  static TRotaplanPaths FromProgramInfo();
};

class TRotaplanCore {
public:
  TRotaplanCore(sl::UserMessages& messages, TRotaplanPaths paths);

  // The command line (arguments without the program), then the settings file it names.
  void ReadCommandLine(const QStringList& arguments);
  void ReadSettings();
  // The whole file: "Config" and the first 99 schedules; nothing else stays. Throws
  // sl::EWriteError.
  void WriteSettings() const;

  // The automatic run at start-up: true when the window is not needed (a schedule ran, or
  // nobody could see it); RunStatus() then holds the exit status.
  bool CheckSchedule();
  TRunStatus RunSchedule(int index, const QString& options);
  TRunStatus RunStatus() const { return m_runStatus; }

  const TRotaplanCommandLine& CommandLine() const { return m_commandLine; }
  const QString& IniName() const { return m_iniName; }
  const QString& DefOptions() const { return m_defOptions; }
  const QString& SlPath() const { return m_slPath; }
  const QString& JobDir() const { return m_jobDir; }
  bool IsBatch() const { return m_isBatch; }
  bool EventLogAvailable() const { return m_eventLogAvailable; }
  TSchedules& Schedules() { return m_schedules; }

  // Window position: the defaults for reading, the values for writing.
  int Top = 0;
  int Left = 0;

  void SetIdle(sl::TIdle idle) { m_idle = std::move(idle); }
  void SetErrorOutput(TErrorOutput output) { m_errorOutput = std::move(output); }

private:
  TReporter Reporter();

  sl::UserMessages& m_messages;
  TRotaplanPaths m_paths;
  TRotaplanCommandLine m_commandLine;
  QString m_iniName;
  QString m_defOptions;
  QString m_slPath;
  QString m_jobDir;
  bool m_isBatch = false;
  bool m_eventLogAvailable = false;
  TSchedules m_schedules;
  TRunStatus m_runStatus = rsNotRun;
  sl::TIdle m_idle;
  TErrorOutput m_errorOutput = StandardErrorOutput();
};

// The program's version, and the window's caption with bitness and version.
QString VersionNumber();
QString WindowCaption();

// What a run without a window tells when no schedule is named.
QString UsageText();

}  // namespace rotaplan
