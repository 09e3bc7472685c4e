/*
 * Turns the scheduler's enum values into display texts, each passed through UnitsTr, and holds the
 * event query used for the resume trigger. Every switch has a fallback after it that catches
 * values outside the listed enumerators.
 */
#include "scheduler/WinTaskConsts.h"

#include "common/Translation.h"

namespace sl {

const char* const kResumeEventQuery =
    "<QueryList><Query Id=\"0\" Path=\"System\"><Select Path=\"System\">*[System[Provider[@Name='Microsoft-Windows-"
    "Kernel-Power'] and (EventID=107 or EventID=507)]]</Select></Query></QueryList>";

// tsUnknown breaks out of the switch, so it shares the fallback text with any value outside the
// enumerators.
QString StatusText(TWinTaskStatus status) {
  switch (status) {
    case tsReady: return UnitsTr("Ready");
    case tsQueued: return UnitsTr("Queued");
    case tsRunning: return UnitsTr("Running");
    case tsDisabled: return UnitsTr("Disabled");
    case tsUnknown: break;
  }
  return UnitsTr("Unknown");
}

QString ActionTypeText(TWinTaskActionType type) {
  switch (type) {
    case taExec: return UnitsTr("Start a program");
    case taCom: return UnitsTr("File handler");
    case taMail: return UnitsTr("Send an email");
    case taMessage: return UnitsTr("Display a message");
  }
  // Values outside the four action types give an empty text, not a translated one.
  return QString();
}

QString TriggerTypeText(TWinTaskTriggerType type) {
  switch (type) {
    case ttEvent: return UnitsTr("On an event");
    case ttTime: return UnitsTr("One time");
    case ttDaily: return UnitsTr("Daily");
    case ttWeekly: return UnitsTr("Weekly");
    // ttMonthly falls through to ttMonthlyDow, so both show the same text.
    case ttMonthly:
    case ttMonthlyDow: return UnitsTr("Monthly");
    case ttIdle: return UnitsTr("On idle");
    case ttRegistration: return UnitsTr("On task creation/modification");
    case ttBoot: return UnitsTr("At startup");
    case ttLogon: return UnitsTr("At log on");
    case ttSessionStateChange: return UnitsTr("On session state change");
    // ttCustom and any unlisted value share the Custom trigger text.
    case ttCustom: break;
  }
  return UnitsTr("Custom trigger");
}

QString CompatibilityText(TWinTaskCompatibility compatibility) {
  switch (compatibility) {
    case tcAT: return UnitsTr("deprecated");
    case tcXP: return UnitsTr("Windows XP");
    case tcVista: return UnitsTr("Windows Vista");
    case tcWin7: return UnitsTr("Windows 7");
    case tcWin10: return UnitsTr("Windows 10");
  }
  // Unlisted levels give an empty text.
  return QString();
}

QString WeekOfMonthText(int week) {
  switch (week) {
    case 0: return UnitsTr("First");
    case 1: return UnitsTr("Second");
    case 2: return UnitsTr("Third");
    case 3: return UnitsTr("Fourth");
    // Any value other than 0 to 3, negative ones included, reads as Last.
    default: return UnitsTr("Last");
  }
}

}  // namespace sl
