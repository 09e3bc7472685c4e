#pragma once
// One run of a schedule: the due step worked out, the engine started for it, the outcome
// reported and the advanced state stored.
#include "common/Idle.h"
#include "rotaplan/Reports.h"

#include <cstdint>

namespace rotaplan {

// Exit statuses of rotaplan.
enum TRunStatus {
  rsDone = 0,    // the due step was started, or nothing was due
  rsFailed = 1,  // a start failed, the catch-up run ended with an error, or nothing was stored
  rsNotRun = 2,  // nothing could run
};

struct TRunContext {
  QString SlPath;        // the engine; empty when it was not found
  QString IniName;       // the settings file that receives the state
  bool IsBatch = false;  // nobody can see a window
  bool IntAct = false;   // a second run on one day asks whether to run again
  sl::TIdle Idle;        // called while the catch-up run is waited for
};

// Starts "enginePath" arguments in the current folder: 0 on success; waited for, the
// engine's non-zero exit code with sl::kEngineExitFlag; the system error code when it could
// not be started. A start not waited for gets a session of its own and outlives us.
std::uint32_t StartEngine(const QString& enginePath, const QString& arguments, bool wait, const sl::TIdle& idle = {});

// The task file, "startapp", "mode", "backupdir", "force", then options unchanged.
QString EngineArguments(const QString& taskFile, const TStepStart& start, const QString& options);

class TScheduleRun {
public:
  TScheduleRun(const TRunContext& context, TReporter& reporter) : m_context(context), m_reporter(reporter) {}

  // Performs the due step of schedules[index]; options follow every engine command line.
  // The record's NextCyc and LastFull advance after a successful regular start; its
  // LastDay stays (the settings file receives today).
  TRunStatus Run(TSchedules& schedules, int index, const QString& options);

private:
  // False when the run ends here; repeat tells whether the user asked for today's step again.
  bool MayRunToday(const TSchedTask& task, bool quiet, bool& repeat);
  TRunStatus Store(TSchedTask& task, int index, const TDuePlan& plan, bool quiet);

  const TRunContext& m_context;
  TReporter& m_reporter;
};

}  // namespace rotaplan
