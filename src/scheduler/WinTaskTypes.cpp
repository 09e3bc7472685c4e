/*
 * Converts the object-model enumerations to the task scheduler's integers and back. Table
 * functions index an array by enum value, and the From functions map unknown numbers to a fallback
 * value.
 */
#include "scheduler/WinTaskTypes.h"

namespace sl {

int TaskStateValue(TWinTaskStatus status) {
  switch (status) {
    case tsReady: return 3;
    case tsQueued: return 2;
    case tsRunning: return 4;
    case tsDisabled: return 1;
    case tsUnknown: break;
  }
  return 0;
}

TWinTaskStatus StatusFromValue(int value) {
  switch (value) {
    case 3: return tsReady;
    case 2: return tsQueued;
    case 4: return tsRunning;
    case 1: return tsDisabled;
    default: return tsUnknown;
  }
}

int TriggerTypeValue(TWinTaskTriggerType type) {
  // ttSessionStateChange gets 11 and ttCustom gets 12; 10 is skipped.
  static const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12};
  return values[type];
}

TWinTaskTriggerType TriggerTypeFromValue(int value) {
  if (value >= 0 && value <= 9) return static_cast<TWinTaskTriggerType>(value);
  // 10, 12 and any other number outside the table come back as ttCustom.
  return value == 11 ? ttSessionStateChange : ttCustom;
}

int ActionTypeValue(TWinTaskActionType type) {
  static const int values[] = {0, 5, 6, 7};
  return values[type];
}

int LogonTypeValue(TLogonType type) { return static_cast<int>(type); }

TLogonType LogonTypeFromValue(int value) { return value >= 0 && value <= 6 ? static_cast<TLogonType>(value) : ltNone; }

int PriorityValue(TTaskPriority priority) {
  // From tpIdle to tpTimeCritical the numbers fall from 10 to 0.
  static const int values[] = {10, 9, 7, 5, 3, 1, 0};
  return values[priority];
}

TTaskPriority PriorityFromValue(int value) {
  // Ranges absorb the numbers the table never produces: 8 reads as tpLower, 4 and 6 as tpNormal, 2
  // as tpHigher, and negatives as tpTimeCritical.
  if (value >= 10) return tpIdle;
  if (value == 9) return tpLowest;
  if (value >= 7) return tpLower;
  if (value >= 4) return tpNormal;
  if (value >= 2) return tpHigher;
  if (value == 1) return tpHighest;
  return tpTimeCritical;
}

TWinTaskCompatibility CompatibilityFromValue(int value) {
  if (value <= 0) return tcAT;
  // Numbers below 1 clamp to tcAT and numbers above 3 clamp to tcWin10.
  if (value >= 4) return tcWin10;
  return static_cast<TWinTaskCompatibility>(value);
}

}  // namespace sl
