#pragma once
// Ending the programs that show application windows before a backup, so that no open file
// is left out of it.
#include "common/Idle.h"

#include <QList>
#include <QString>

namespace hopstart {

struct TTerminateFailure {
  QString Text;    // "Terminating of "<program>" failed:"
  QString Reason;  // the system's text
};

struct TTerminateResult {
  bool Available = true;  // false: no window system to ask
  QList<TTerminateFailure> Failures;
};

// Asks every process but ownPid that owns an application window to end, once per process
// however many windows it has; what still runs after graceMs is ended at once. idle is
// called while waiting.
TTerminateResult TerminateOtherPrograms(qint64 ownPid, const sl::TIdle& idle, int graceMs = 5000);

}  // namespace hopstart
