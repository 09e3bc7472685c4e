#pragma once
// What happens to the computer after an unattended run.
#include "hopstart/StarterCommandLine.h"

#include <QString>
#include <cstdint>

namespace hopstart {

// The run log's line for the action to come; empty when there is none. A shutdown mode wins
// over a suspend mode.
QString PendingActionText(TDownMode downMode, TSuspendMode suspendMode);

struct TActionFailure {
  std::uint32_t Code = 0;  // 0: the action was requested
  QString Message;         // "  *** Error on ..." and the system's text on the next line
};

// Asks the power service for the action: power off, restart or log off, else standby or
// hibernate. Nothing is asked without an action.
TActionFailure CarryOutAction(TDownMode downMode, TSuspendMode suspendMode);

}  // namespace hopstart
