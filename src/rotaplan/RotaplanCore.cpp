/*
 * Drives one start of rotaplan: it settles the paths and the default settings file, reads the
 * command line and then the settings, and runs the named schedule or tells why it cannot run.
 * ReadCommandLine must come before ReadSettings, since it may switch the settings file that
 * ReadSettings opens. CheckSchedule reports through a TReporter built from the core's state and
 * hands a found schedule to TScheduleRun. WriteSettings stores the window's changes without losing
 * rotation state that a scheduled run wrote in the meantime.
 */
#include "rotaplan/RotaplanCore.h"

#include "BuildInfo.h"
#include "common/FileUtils.h"
#include "common/IniFileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "engine/Engine.h"
#include "platform/EventLog.h"
#include "platform/SystemInfo.h"

#include <QDir>
#include <QFileInfo>

namespace rotaplan {
namespace {

QString DefaultIniName(const QString& settingsFolder) {
  return sl::IncludeTrailingDelimiter(settingsFolder) + kProgramName + QStringLiteral(".ini");
}

}  // namespace

QString VersionNumber() {
  const QString version = sl::ProgramInfo().VersionInfo.Version;
  return version.isEmpty() ? QStringLiteral(SL_VERSION_TEXT) : version;
}

QString WindowCaption() {
  return SL_TR("rotaplan", "Configure backup schedules") + sl::BitnessText() + QStringLiteral(" (") + VersionNumber() +
         u')';
}

QString UsageText() {
  return SL_TR("rotaplan", "Without a window only a named schedule can run: rotaplan NAME [options]");
}

TRotaplanPaths TRotaplanPaths::FromProgramInfo() {
  TRotaplanPaths paths;
  QString progPath;
  sl::GetDefaultPaths(paths.AppPath, paths.UserPath, progPath);
  // This also has side effects: the engine locations are set from the settings folder. When
  // CopyStandardSettings returns false, CopyOldSettings copies from the app data path instead.
  paths.SettingsFolder = sl::IncludeTrailingDelimiter(sl::SelectSettingsFolder(paths.AppPath, false));
  sl::SetEngineLocations(paths.SettingsFolder);
  const QString iniName = DefaultIniName(paths.SettingsFolder);
  if (!sl::CopyStandardSettings(iniName)) sl::CopyOldSettings(sl::GetAppDataPath(), iniName);
  return paths;
}

TRotaplanCore::TRotaplanCore(sl::UserMessages& messages, TRotaplanPaths paths)
    : m_messages(messages), m_paths(std::move(paths)) {
  m_jobDir = m_paths.UserPath + QStringLiteral("Stowline/");
  // A batch logon makes the reports quiet, so they go to the event log or standard error instead
  // of windows.
  m_isBatch = platform::systemInfo().IsBatchLogon();
  m_eventLogAvailable = platform::eventLog().Available();
  m_slPath = sl::GetEngineProgram();
  m_iniName = DefaultIniName(m_paths.SettingsFolder);
}

void TRotaplanCore::ReadCommandLine(const QStringList& arguments) {
  m_commandLine = ParseCommandLine(arguments, m_paths.AppPath);
  if (!m_commandLine.IniName.isEmpty()) m_iniName = m_commandLine.IniName;
  // The engine's default options are hide and log mode 1, plus the alternative settings file when
  // one was named, so that the engine reads the same file.
  m_defOptions = sl::OptionText(QStringLiteral("hide")) + sl::OptionValueText(QStringLiteral("logmode"), 1);
  if (!m_commandLine.IniName.isEmpty()) m_defOptions += sl::OptionValueText(QStringLiteral("ini"), m_iniName);
}

void TRotaplanCore::ReadSettings() {
  const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(m_iniName);
  // The current values serve as defaults for missing keys.
  Top = ini.ReadInteger(kSectConfig, kKeyTop, Top);
  Left = ini.ReadInteger(kSectConfig, kKeyLeft, Left);
  m_jobDir = ini.ReadString(kSectConfig, kKeyJobDir, m_jobDir);
  m_schedules = ReadSchedules(ini);
}

void TRotaplanCore::WriteSettings() const {
  // A scheduled run may have stored its state while the window was open; the schedules not
  // changed here keep that state.
  TSchedules schedules = m_schedules;
  if (QFileInfo(m_iniName).isFile()) {
    const TSchedules stored = ReadSchedules(sl::TUnicodeIniFile::CreateForRead(m_iniName));
    for (TSchedTask& task : schedules) {
      // A schedule marked Reset keeps its own state and so restarts; every other schedule takes
      // the state now on disk, matched by name.
      const int at = task.Reset ? -1 : FindSchedule(stored, task.SName);
      if (at < 0) continue;
      const TSchedTask& now = stored[static_cast<size_t>(at)];
      task.NextCyc = now.NextCyc;
      task.LastFull = now.LastFull;
      task.LastDay = now.LastDay;
    }
  }
  sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(m_iniName, true);
  ini.WriteProgramInfo(QStringLiteral("Program"), kProgramName);
  ini.WriteProgramInfo(QStringLiteral("Version"), VersionNumber());
  ini.WriteInteger(kSectConfig, kKeyTop, Top);
  ini.WriteInteger(kSectConfig, kKeyLeft, Left);
  ini.WriteString(kSectConfig, kKeyJobDir, m_jobDir);
  // At most kMaxStoredSchedules schedules are written, and any beyond them are dropped from the
  // file.
  const int count = std::min(static_cast<int>(schedules.size()), kMaxStoredSchedules);
  ini.WriteInteger(kSectConfig, kKeyCount, count);
  for (int i = 0; i < count; ++i) WriteSchedule(ini, SectionName(i), schedules[static_cast<size_t>(i)]);
  ini.UpdateFile();
}

TReporter TRotaplanCore::Reporter() {
  return TReporter(m_messages, m_eventLogAvailable, m_commandLine.Wait, m_errorOutput);
}

bool TRotaplanCore::CheckSchedule() {
  TReporter reporter = Reporter();
  m_runStatus = rsNotRun;
  const QString& name = m_commandLine.SchedName;
  // A missing engine is reported, but the checks below still go on.
  if (m_slPath.isEmpty()) reporter.Report(EngineMissingReport(), m_isBatch);

  const bool iniExists = QFileInfo(m_iniName).isFile();
  const QString fileMissing =
      QStringLiteral("Stowline\n") + sl::SafeFormat(SL_TR("rotaplan", "File\n\"%s\"\nnot found!"), {m_iniName});
  if (!m_isBatch && !iniExists) m_messages.ErrorMsg(fileMissing);
  if (!iniExists || name.isEmpty()) {
    if (m_isBatch) {
      const QString text = name.isEmpty() ? SL_TR("rotaplan", "No schedule name given!") : fileMissing;
      reporter.Report(NotRunReport(name, m_iniName, text), true);
    }
    // Returns true in a batch run, where the problem has already been reported. Otherwise it
    // returns false so that the caller opens the window; a missing file has already been shown
    // above.
    return m_isBatch;
  }
  const int index = FindSchedule(m_schedules, name);
  if (index < 0) {
    const QString notFound = sl::SafeFormat(SL_TR("rotaplan", "Schedule \"%s\" not found!"), {name});
    if (m_isBatch) {
      reporter.Report(NotRunReport(name, m_iniName, notFound), true);
      return true;
    }
    m_messages.ErrorMsg(notFound);
    return false;
  }
  // Options given on the command line replace the defaults entirely.
  const QString options = m_commandLine.OtherOptions.isEmpty() ? m_defOptions : m_commandLine.OtherOptions;
  m_runStatus = RunSchedule(index, options);
  return true;
}

TRunStatus TRotaplanCore::RunSchedule(int index, const QString& options) {
  // Each run gets a fresh context and reporter, and its result becomes RunStatus.
  const TRunContext context{m_slPath, m_iniName, m_isBatch, m_commandLine.IntAct, m_idle};
  TReporter reporter = Reporter();
  return TScheduleRun(context, reporter).Run(m_schedules, index, options);
}

}  // namespace rotaplan
