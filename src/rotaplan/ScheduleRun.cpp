/*
 * Carries out one run of a schedule. The record is checked, and a second run on the same day is
 * refused or confirmed. The due steps are planned and each one is started in the engine. Only then
 * is the advanced state written back to the schedule's section of the settings file. Catch-up
 * starts are waited for; the regular start is not.
 */
#include "rotaplan/ScheduleRun.h"

#include "common/CommandLine.h"
#include "common/IniFileUtils.h"
#include "common/Translation.h"
#include "engine/Engine.h"
#include "platform/Clock.h"

namespace rotaplan {

std::uint32_t StartEngine(const QString& enginePath, const QString& arguments, bool wait, const sl::TIdle& idle) {
  // The engine path is quoted so that a folder with blanks stays one program name; the arguments
  // follow unchanged.
  const QString commandLine = u'"' + enginePath + QStringLiteral("\" ") + arguments;
  sl::TProcessHandle handle = 0;
  try {
    handle = sl::StartProcess(commandLine, QString(), platform::StartOptions{!wait});
  } catch (const sl::EProcessError& error) {
    return error.ErrorCode();
  }
  // A start that is not waited for counts as success once the process exists.
  if (!wait) return 0;
  return sl::WaitForProcess(handle, 0, true, idle);
}

QString EngineArguments(const QString& taskFile, const TStepStart& start, const QString& options) {
  return sl::QuoteIfBlank(taskFile) + sl::OptionValueText(QStringLiteral("startapp"), QStringLiteral("rotaplan")) +
         sl::OptionValueText(QStringLiteral("mode"), ModeValue(start.Mode)) +
         sl::OptionValueText(QStringLiteral("backupdir"), start.Dir) + sl::OptionText(QStringLiteral("force")) +
         options;
}

bool TScheduleRun::MayRunToday(const TSchedTask& task, bool quiet, bool& repeat) {
  repeat = false;
  if (task.LastDay != DayNumber(platform::Today())) return true;
  const TReport report = DoneTodayReport(task);
  // When there is no one to ask, the done-today report is given and the run ends as done.
  if (quiet || !m_context.IntAct) {
    m_reporter.Report(report, quiet);
    return false;
  }
  // Declining also ends the run as done; agreeing lets PlanDueSteps repeat today's step.
  repeat = m_reporter.Messages().ConfirmMsg(report.Text + u'\n' + SL_TR("rotaplan", "Run again?"));
  return repeat;
}

TRunStatus TScheduleRun::Run(TSchedules& schedules, int index, const QString& options) {
  if (index < 0 || static_cast<size_t>(index) >= schedules.size()) return rsNotRun;
  TSchedTask& task = schedules[static_cast<size_t>(index)];
  const bool quiet = task.Silent || m_context.IsBatch;
  // A hand-edited value out of range would divide by zero or name no step.
  const QString invalidKey = InvalidScheduleKey(task);
  if (!invalidKey.isEmpty()) {
    m_reporter.Report(InvalidScheduleReport(task.SName, m_context.IniName, invalidKey), quiet);
    return rsNotRun;
  }
  bool repeat = false;
  if (!MayRunToday(task, quiet, repeat)) return rsDone;

  const TDuePlan plan = PlanDueSteps(task, platform::Today(), repeat);
  if (plan.Kind == dkWaiting) {
    m_reporter.Report(WaitingReport(task), quiet);
    return rsDone;
  }
  TRunStatus status = rsDone;
  for (const TStepStart& start : plan.Starts) {
    const std::uint32_t code =
        StartEngine(m_context.SlPath, EngineArguments(task.Task, start, options), start.CatchUp, m_context.Idle);
    if (code == 0) {
      m_reporter.Report(StartedReport(task, start), quiet);
      continue;
    }
    // A code carrying sl::kEngineExitFlag came from a waited engine's exit; any other non-zero
    // code is a start error.
    m_reporter.Report((code & sl::kEngineExitFlag) ? ExitCodeReport(task, code) : StartErrorReport(task, code), quiet);
    // A failed catch-up run is told and the regular step still runs; a failed regular
    // start leaves the state as it was, so the next run performs the same step.
    if (!start.CatchUp) return rsFailed;
    status = rsFailed;
  }
  const TRunStatus stored = Store(task, index, plan, quiet);
  // A catch-up failure survives a successful store, but a failed store always wins.
  return stored == rsDone ? status : stored;
}

TRunStatus TScheduleRun::Store(TSchedTask& task, int index, const TDuePlan& plan, bool quiet) {
  try {
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(m_context.IniName);
    // The section is chosen by list position, so the in-memory order must match the file's
    // sections. Only the three state keys are written.
    WriteScheduleState(ini, SectionName(index), plan.NextCyc, plan.LastFull, plan.LastDay);
    ini.UpdateFile();
  } catch (const sl::EWriteError& error) {
    // Nobody reads a window in a quiet run: the event and standard error tell it.
    m_reporter.Report(WriteErrorReport(task, error.Message()), quiet, true);
    return rsFailed;
  }
  // The in-memory record changes only after the file was written.
  task.NextCyc = plan.NextCyc;
  task.LastFull = plan.LastFull;
  return rsDone;
}

}  // namespace rotaplan
