#pragma once
// The texts with which states, actions, triggers and compatibility levels are shown
// (translated in the domain "Units").
#include "scheduler/WinTaskTypes.h"

#include <QString>

namespace sl {

QString StatusText(TWinTaskStatus status);
QString ActionTypeText(TWinTaskActionType type);
QString TriggerTypeText(TWinTaskTriggerType type);
QString CompatibilityText(TWinTaskCompatibility compatibility);
// Weeks of the month 0..3 "First".."Fourth", 4 "Last".
QString WeekOfMonthText(int week);

// The event query of the wake-up trigger: the Kernel-Power events 107 and 507 of the
// System log (resume from sleep). On Linux it is carried out by watching the resume.
extern const char* const kResumeEventQuery;

}  // namespace sl
