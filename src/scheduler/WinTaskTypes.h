#pragma once
// Enumerations of the scheduler object model and their task-scheduler values.
#include <QString>
#include <cstdint>

namespace sl {

enum TWinTaskStatus { tsUnknown, tsReady, tsQueued, tsRunning, tsDisabled };
enum TWinTaskCompatibility { tcAT, tcXP, tcVista, tcWin7, tcWin10 };
enum TMultipleInstances { miParallel, miQueue, miIgnoreNew, miStopExisting };
enum TWinTaskActionType { taExec, taCom, taMail, taMessage };
enum TWinTaskTriggerType {
  ttEvent,
  ttTime,
  ttDaily,
  ttWeekly,
  ttMonthly,
  ttMonthlyDow,
  ttIdle,
  ttRegistration,
  ttBoot,
  ttLogon,
  ttSessionStateChange,
  ttCustom
};
enum TLogonType { ltNone, ltPassword, ltS4U, ltToken, ltGroup, ltService, ltTokenPassword };
// Seven steps from lowest to highest.
enum TTaskPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// Task-scheduler numbers of the values (state 0..4, trigger types 0..12, ...), both ways.
int TaskStateValue(TWinTaskStatus status);
TWinTaskStatus StatusFromValue(int value);
int TriggerTypeValue(TWinTaskTriggerType type);
TWinTaskTriggerType TriggerTypeFromValue(int value);
int ActionTypeValue(TWinTaskActionType type);
int LogonTypeValue(TLogonType type);
TLogonType LogonTypeFromValue(int value);
int PriorityValue(TTaskPriority priority);
TTaskPriority PriorityFromValue(int value);
TWinTaskCompatibility CompatibilityFromValue(int value);

}  // namespace sl
