/*
 * Reads and writes the Settings part of a task definition's XML, and its IdleSettings child, as
 * plain values. Each getter returns a fixed default when the element or child is missing. Each
 * setter writes a child through SetChildText with an order list: kSettingsOrder, kIdleOrder, or
 * Interval before Count for RestartOnFailure. Durations are stored as duration text and converted
 * with DurationToSeconds and SecondsToDuration, and hours and minutes come from integer division.
 * The compatibility level lives in the root element's version attribute rather than under
 * Settings.
 */
#include "scheduler/WinTaskSettings.h"

#include "scheduler/TaskDefinition.h"
#include "scheduler/TaskEncodings.h"

namespace sl {

using namespace taskxml;

namespace {
const QString kIdleSettings = QStringLiteral("IdleSettings");
const QString kRestart = QStringLiteral("RestartOnFailure");
// The position in this list is the TMultipleInstances value: MultipleInstances casts the index it
// finds and SetMultipleInstances indexes with the value, so the order has to match the enum.
const QStringList kPolicies = {QStringLiteral("Parallel"), QStringLiteral("Queue"), QStringLiteral("IgnoreNew"),
                               QStringLiteral("StopExisting")};
}  // namespace

// Getters pass false, so reading never adds an IdleSettings element; setters pass true and get one
// made if it is missing.
TXmlElementPtr TWinTaskIdleSettings::Idle(bool create) const {
  return create ? m_settings->Ensure(kIdleSettings, kSettingsOrder) : m_settings->Child(kIdleSettings);
}

// Without an IdleSettings element or a Duration child, the default PT10M is used, that is 600
// seconds.
std::int64_t TWinTaskIdleSettings::IdleDuration() const {
  const TXmlElementPtr idle = Idle(false);
  return DurationToSeconds(idle ? idle->ChildText(QStringLiteral("Duration"), QStringLiteral("PT10M"))
                                : QStringLiteral("PT10M"));
}

void TWinTaskIdleSettings::SetIdleDuration(std::int64_t value) {
  Idle(true)->SetChildText(QStringLiteral("Duration"), SecondsToDuration(value), kIdleOrder);
}

// Default PT1H, 3600 seconds, when the element or the child is absent.
std::int64_t TWinTaskIdleSettings::WaitTimeout() const {
  const TXmlElementPtr idle = Idle(false);
  return DurationToSeconds(idle ? idle->ChildText(QStringLiteral("WaitTimeout"), QStringLiteral("PT1H"))
                                : QStringLiteral("PT1H"));
}

void TWinTaskIdleSettings::SetWaitTimeout(std::int64_t value) {
  Idle(true)->SetChildText(QStringLiteral("WaitTimeout"), SecondsToDuration(value), kIdleOrder);
}

bool TWinTaskIdleSettings::RestartOnIdle() const {
  const TXmlElementPtr idle = Idle(false);
  // No IdleSettings element means false, and a missing child falls back to false as well.
  return idle && ReadBool(idle->ChildText(QStringLiteral("RestartOnIdle")), false);
}

void TWinTaskIdleSettings::SetRestartOnIdle(bool value) {
  Idle(true)->SetChildText(QStringLiteral("RestartOnIdle"), BoolText(value), kIdleOrder);
}

bool TWinTaskIdleSettings::StopOnIdleEnd() const {
  const TXmlElementPtr idle = Idle(false);
  // Unlike RestartOnIdle, a missing element means true, and the fallback makes a missing child
  // true as well.
  return !idle || ReadBool(idle->ChildText(QStringLiteral("StopOnIdleEnd")), true);
}

void TWinTaskIdleSettings::SetStopOnIdleEnd(bool value) {
  Idle(true)->SetChildText(QStringLiteral("StopOnIdleEnd"), BoolText(value), kIdleOrder);
}

TWinTaskSettings::TWinTaskSettings(TXmlElementPtr root, TXmlElementPtr settings)
    : m_root(std::move(root)), m_settings(std::move(settings)), m_idleSettings(m_settings) {}

// The fallback handed to ReadBool is the default used by the getters below: true for on-demand
// start, hard terminate, the two battery flags and Enabled, and false for the rest.
bool TWinTaskSettings::Flag(const QString& name, bool fallback) const {
  return ReadBool(m_settings->ChildText(name), fallback);
}

void TWinTaskSettings::SetFlag(const QString& name, bool value) {
  m_settings->SetChildText(name, BoolText(value), kSettingsOrder);
}

bool TWinTaskSettings::AllowDemandStart() const { return Flag(QStringLiteral("AllowStartOnDemand"), true); }
void TWinTaskSettings::SetAllowDemandStart(bool value) { SetFlag(QStringLiteral("AllowStartOnDemand"), value); }
bool TWinTaskSettings::AllowHardTerminate() const { return Flag(QStringLiteral("AllowHardTerminate"), true); }
void TWinTaskSettings::SetAllowHardTerminate(bool value) { SetFlag(QStringLiteral("AllowHardTerminate"), value); }
bool TWinTaskSettings::DisallowOnBatteries() const { return Flag(QStringLiteral("DisallowStartIfOnBatteries"), true); }
void TWinTaskSettings::SetDisallowOnBatteries(bool value) {
  SetFlag(QStringLiteral("DisallowStartIfOnBatteries"), value);
}
bool TWinTaskSettings::Hidden() const { return Flag(QStringLiteral("Hidden"), false); }
void TWinTaskSettings::SetHidden(bool value) { SetFlag(QStringLiteral("Hidden"), value); }
bool TWinTaskSettings::RunIfMissed() const { return Flag(QStringLiteral("StartWhenAvailable"), false); }
void TWinTaskSettings::SetRunIfMissed(bool value) { SetFlag(QStringLiteral("StartWhenAvailable"), value); }
bool TWinTaskSettings::RunOnlyIfIdle() const { return Flag(QStringLiteral("RunOnlyIfIdle"), false); }
void TWinTaskSettings::SetRunOnlyIfIdle(bool value) { SetFlag(QStringLiteral("RunOnlyIfIdle"), value); }
bool TWinTaskSettings::RunOnlyIfNetwork() const { return Flag(QStringLiteral("RunOnlyIfNetworkAvailable"), false); }
void TWinTaskSettings::SetRunOnlyIfNetwork(bool value) { SetFlag(QStringLiteral("RunOnlyIfNetworkAvailable"), value); }
bool TWinTaskSettings::StopOnBatteries() const { return Flag(QStringLiteral("StopIfGoingOnBatteries"), true); }
void TWinTaskSettings::SetStopOnBatteries(bool value) { SetFlag(QStringLiteral("StopIfGoingOnBatteries"), value); }
bool TWinTaskSettings::WakeToRun() const { return Flag(QStringLiteral("WakeToRun"), false); }
void TWinTaskSettings::SetWakeToRun(bool value) { SetFlag(QStringLiteral("WakeToRun"), value); }
bool TWinTaskSettings::Enabled() const { return Flag(QStringLiteral("Enabled"), true); }
void TWinTaskSettings::SetEnabled(bool value) { SetFlag(QStringLiteral("Enabled"), value); }

TWinTaskCompatibility TWinTaskSettings::Compatibility() const {
  // The document's version: 1.0 at, 1.1 XP, 1.2 Vista, 1.3 Windows 7, 1.4 and later 10.
  const QString version = m_root->Attribute(QStringLiteral("version"));
  bool ok = false;
  const int minor = version.section(u'.', 1, 1).toInt(&ok);
  // A version without a numeric minor part, or with a major part other than 1, reads as tcVista.
  // Example: 1.2 passes minor 2 to CompatibilityFromValue, while 2.0 or an absent attribute gives
  // tcVista.
  if (!ok || version.section(u'.', 0, 0) != QLatin1String("1")) return tcVista;
  return CompatibilityFromValue(minor);
}

void TWinTaskSettings::SetCompatibility(TWinTaskCompatibility value) {
  // The enum's integer value becomes the minor number of the version.
  m_root->SetAttribute(QStringLiteral("version"), QStringLiteral("1.%1").arg(static_cast<int>(value)));
}

int TWinTaskSettings::DeleteExpiredTaskAfter() const {
  const TXmlElementPtr value = m_settings->Child(QStringLiteral("DeleteExpiredTaskAfter"));
  // A missing or blank element gives -1. Otherwise the seconds are cut down to whole hours: PT90M
  // is 5400 seconds and reads as 1.
  if (!value || value->Text().trimmed().isEmpty()) return -1;
  return static_cast<int>(DurationToSeconds(value->Text()) / 3600);
}

void TWinTaskSettings::SetDeleteExpiredTaskAfter(int hours) {
  const QString name = QStringLiteral("DeleteExpiredTaskAfter");
  // A negative value removes every DeleteExpiredTaskAfter child. The product is taken in 64 bits
  // so that large hour counts do not overflow int.
  if (hours < 0)
    m_settings->RemoveChildren(name);
  else
    m_settings->SetChildText(name, hours == 0 ? QStringLiteral("PT0S") : SecondsToDuration(std::int64_t(hours) * 3600),
                             kSettingsOrder);
}

std::int64_t TWinTaskSettings::ExecutionTimeLimitSeconds() const {
  // A missing child counts as PT72H, that is 259200 seconds.
  return DurationToSeconds(m_settings->ChildText(QStringLiteral("ExecutionTimeLimit"), QStringLiteral("PT72H")));
}

// Integer division drops partial hours, so a limit of PT30M reads as 0, the same as no limit.
int TWinTaskSettings::ExecutionTimeLimit() const { return static_cast<int>(ExecutionTimeLimitSeconds() / 3600); }

void TWinTaskSettings::SetExecutionTimeLimit(int hours) {
  m_settings->SetChildText(QStringLiteral("ExecutionTimeLimit"),
                           hours <= 0 ? QStringLiteral("PT0S") : SecondsToDuration(std::int64_t(hours) * 3600),
                           kSettingsOrder);
}

TMultipleInstances TWinTaskSettings::MultipleInstances() const {
  const qsizetype index = kPolicies.indexOf(m_settings->ChildText(QStringLiteral("MultipleInstancesPolicy")).trimmed());
  // The trimmed text is looked up in kPolicies; absent or unknown text gives miIgnoreNew.
  return index < 0 ? miIgnoreNew : static_cast<TMultipleInstances>(index);
}

void TWinTaskSettings::SetMultipleInstances(TMultipleInstances value) {
  // value must be one of the four entries of kPolicies.
  m_settings->SetChildText(QStringLiteral("MultipleInstancesPolicy"), kPolicies[value], kSettingsOrder);
}

TTaskPriority TWinTaskSettings::Priority() const {
  bool ok = false;
  const int value = m_settings->ChildText(QStringLiteral("Priority")).trimmed().toInt(&ok);
  // Missing or non-numeric text is read as 7 before PriorityFromValue maps it.
  return PriorityFromValue(ok ? value : 7);
}

void TWinTaskSettings::SetPriority(TTaskPriority value) {
  m_settings->SetChildText(QStringLiteral("Priority"), QString::number(PriorityValue(value)), kSettingsOrder);
}

int TWinTaskSettings::RestartCount() const {
  const TXmlElementPtr restart = m_settings->Child(kRestart);
  // No RestartOnFailure element gives 0, and non-numeric Count text also gives 0 through toInt.
  return restart ? restart->ChildText(QStringLiteral("Count")).toInt() : 0;
}

void TWinTaskSettings::SetRestartCount(int value) {
  // The RestartOnFailure element is made even for a count of 0 or less, in which case Count gets
  // empty text; the list keeps Interval before Count.
  m_settings->Ensure(kRestart, kSettingsOrder)
      ->SetChildText(QStringLiteral("Count"), value > 0 ? QString::number(value) : QString(),
                     {QStringLiteral("Interval"), QStringLiteral("Count")});
}

int TWinTaskSettings::RestartInterval() const {
  const TXmlElementPtr restart = m_settings->Child(kRestart);
  // Seconds are cut down to whole minutes: PT90S reads as 1.
  return restart ? static_cast<int>(DurationToSeconds(restart->ChildText(QStringLiteral("Interval"))) / 60) : 0;
}

void TWinTaskSettings::SetRestartInterval(int minutes) {
  // minutes times 60 is taken in 64 bits before it is turned into duration text.
  m_settings->Ensure(kRestart, kSettingsOrder)
      ->SetChildText(QStringLiteral("Interval"), SecondsToDuration(std::int64_t(minutes) * 60),
                     {QStringLiteral("Interval"), QStringLiteral("Count")});
}

}  // namespace sl
