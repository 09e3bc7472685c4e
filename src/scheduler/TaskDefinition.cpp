/*
 * Holds a task definition as an XML tree rooted at a Task element, together with the element-order
 * lists the wrappers pass along when they create children. The default constructor builds a full
 * new definition. Parse and ParseText accept stored text only after CheckedRoot has turned a parse
 * failure, or a document element other than Task, into ETaskSchedulerError. Part and Principal are
 * the wrappers' way to the top-level elements. With create set, they add a missing element using
 * kTaskOrder. Without it, they return null for a missing one.
 */
#include "scheduler/TaskDefinition.h"

#include "common/Translation.h"

namespace sl {
namespace taskxml {

// Sequence of the Task element's children. It is handed to Ensure whenever a part is created, so a
// part added later still takes its schema place instead of going to the end.
const QStringList kTaskOrder = {
    QStringLiteral("RegistrationInfo"), QStringLiteral("Triggers"), QStringLiteral("Principals"),
    QStringLiteral("Settings"),         QStringLiteral("Data"),     QStringLiteral("Actions")};
const QStringList kRegistrationOrder = {QStringLiteral("Date"),
                                        QStringLiteral("Author"),
                                        QStringLiteral("Version"),
                                        QStringLiteral("Description"),
                                        QStringLiteral("URI"),
                                        QStringLiteral("Documentation"),
                                        QStringLiteral("SecurityDescriptor"),
                                        QStringLiteral("Source")};
// The schedule elements (ScheduleByDay and the rest) share this list with the common trigger
// elements, so one order covers every kind of trigger.
const QStringList kTriggerOrder = {QStringLiteral("Enabled"),
                                   QStringLiteral("StartBoundary"),
                                   QStringLiteral("EndBoundary"),
                                   QStringLiteral("Repetition"),
                                   QStringLiteral("ExecutionTimeLimit"),
                                   QStringLiteral("Subscription"),
                                   QStringLiteral("UserId"),
                                   QStringLiteral("Delay"),
                                   QStringLiteral("RandomDelay"),
                                   QStringLiteral("ScheduleByDay"),
                                   QStringLiteral("ScheduleByWeek"),
                                   QStringLiteral("ScheduleByMonth"),
                                   QStringLiteral("ScheduleByMonthDayOfWeek")};
// Children of a trigger's Repetition element.
const QStringList kRepetitionOrder = {QStringLiteral("Interval"), QStringLiteral("Duration"),
                                      QStringLiteral("StopAtDurationEnd")};
// Children of a Principal, in the sequence used whenever one of them is created.
const QStringList kPrincipalOrder = {QStringLiteral("UserId"), QStringLiteral("LogonType"), QStringLiteral("GroupId"),
                                     QStringLiteral("DisplayName"), QStringLiteral("RunLevel")};
// Used for Settings; IdleSettings appears here as a single element whose own children follow
// kIdleOrder.
const QStringList kSettingsOrder = {QStringLiteral("AllowStartOnDemand"),
                                    QStringLiteral("RestartOnFailure"),
                                    QStringLiteral("MultipleInstancesPolicy"),
                                    QStringLiteral("DisallowStartIfOnBatteries"),
                                    QStringLiteral("StopIfGoingOnBatteries"),
                                    QStringLiteral("AllowHardTerminate"),
                                    QStringLiteral("StartWhenAvailable"),
                                    QStringLiteral("RunOnlyIfNetworkAvailable"),
                                    QStringLiteral("WakeToRun"),
                                    QStringLiteral("Enabled"),
                                    QStringLiteral("Hidden"),
                                    QStringLiteral("DeleteExpiredTaskAfter"),
                                    QStringLiteral("IdleSettings"),
                                    QStringLiteral("RunOnlyIfIdle"),
                                    QStringLiteral("ExecutionTimeLimit"),
                                    QStringLiteral("Priority")};
const QStringList kIdleOrder = {QStringLiteral("Duration"), QStringLiteral("WaitTimeout"),
                                QStringLiteral("StopOnIdleEnd"), QStringLiteral("RestartOnIdle")};
const QStringList kExecOrder = {QStringLiteral("Command"), QStringLiteral("Arguments"),
                                QStringLiteral("WorkingDirectory")};
// Indexed 0 = Sunday through 6 = Saturday, the same numbering as the day bits in DaysOfWeekText.
const QStringList kDayNames = {QStringLiteral("Sunday"),    QStringLiteral("Monday"),   QStringLiteral("Tuesday"),
                               QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                               QStringLiteral("Saturday")};
// Indexed 0 = January through 11 = December, one below the month number.
const QStringList kMonthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                                 QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
                                 QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
                                 QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};

// Writes the lower-case form that ReadBool accepts.
QString BoolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Trimming and lower-casing first means " TRUE " reads as true. An empty text, such as a missing
// element, or an unknown word like "yes" gives fallback, so the caller chooses the default.
bool ReadBool(const QString& text, bool fallback) {
  const QString value = text.trimmed().toLower();
  if (value == QLatin1String("true") || value == QLatin1String("1")) return true;
  if (value == QLatin1String("false") || value == QLatin1String("0")) return false;
  return fallback;
}

}  // namespace taskxml

namespace {

// The settings a new definition carries, written out so that an export shows them.
void AddDefaultSettings(TXmlElement& settings) {
  using namespace taskxml;
  // The calls do not follow kSettingsOrder (AllowStartOnDemand, first in that list, is set late).
  // Placement is left to SetChildText through order, not to the sequence of these calls.
  const QStringList& order = kSettingsOrder;
  settings.SetChildText(QStringLiteral("MultipleInstancesPolicy"), QStringLiteral("IgnoreNew"), order);
  settings.SetChildText(QStringLiteral("DisallowStartIfOnBatteries"), BoolText(true), order);
  settings.SetChildText(QStringLiteral("StopIfGoingOnBatteries"), BoolText(true), order);
  settings.SetChildText(QStringLiteral("AllowHardTerminate"), BoolText(true), order);
  settings.SetChildText(QStringLiteral("StartWhenAvailable"), BoolText(false), order);
  settings.SetChildText(QStringLiteral("RunOnlyIfNetworkAvailable"), BoolText(false), order);
  // Ensure returns the IdleSettings element so its two children can be set with their own order
  // list.
  TXmlElementPtr idle = settings.Ensure(QStringLiteral("IdleSettings"), order);
  idle->SetChildText(QStringLiteral("StopOnIdleEnd"), BoolText(true), kIdleOrder);
  idle->SetChildText(QStringLiteral("RestartOnIdle"), BoolText(false), kIdleOrder);
  settings.SetChildText(QStringLiteral("AllowStartOnDemand"), BoolText(true), order);
  settings.SetChildText(QStringLiteral("Enabled"), BoolText(true), order);
  settings.SetChildText(QStringLiteral("Hidden"), BoolText(false), order);
  settings.SetChildText(QStringLiteral("RunOnlyIfIdle"), BoolText(false), order);
  settings.SetChildText(QStringLiteral("WakeToRun"), BoolText(false), order);
  // PT72H reads back through DurationToSeconds as 72 * 3600 = 259200 seconds.
  settings.SetChildText(QStringLiteral("ExecutionTimeLimit"), QStringLiteral("PT72H"), order);
  settings.SetChildText(QStringLiteral("Priority"), QStringLiteral("7"), order);
}

}  // namespace

// Creates every top-level part except Data, which appears only when a wrapper calls Part with
// create. The Actions Context names the same id, Author, that Principal(true) gives the principal
// it creates.
TTaskDefinition::TTaskDefinition() : m_root(std::make_shared<TXmlElement>(QStringLiteral("Task"))) {
  m_root->SetAttribute(QStringLiteral("version"), QStringLiteral("1.2"));
  m_root->SetAttribute(QStringLiteral("xmlns"), taskxml::kNamespace);
  Part(QStringLiteral("RegistrationInfo"), true);
  Part(QStringLiteral("Triggers"), true);
  Principal(true);
  AddDefaultSettings(*Part(QStringLiteral("Settings"), true));
  Part(QStringLiteral("Actions"), true)->SetAttribute(QStringLiteral("Context"), QStringLiteral("Author"));
}

namespace {

// A null root means the parser failed; its error text is appended after the translated sentence.
// The name test uses the part after the last colon, so "TaskList" or "t:Trigger" fails. Both
// failures throw the same kTaskMalformedXml code.
TXmlElementPtr CheckedRoot(TXmlElementPtr root, const QString& error) {
  if (!root) throw ETaskSchedulerError(kTaskMalformedXml, UnitsTr("The task XML is malformed.") + u' ' + error);
  // Prefixed forms ("t:Task") are the same element.
  if (root->Name().section(u':', -1) != QLatin1String("Task"))
    throw ETaskSchedulerError(kTaskMalformedXml, UnitsTr("The task XML is malformed.") + u' ' +
                                                     UnitsTr("The document element is not a task."));
  return root;
}

}  // namespace

// Nothing is returned on failure: CheckedRoot throws before a definition is built.
std::shared_ptr<TTaskDefinition> TTaskDefinition::Parse(const QByteArray& bytes) {
  QString error;
  TXmlElementPtr root = ParseXml(bytes, &error);
  return std::make_shared<TTaskDefinition>(CheckedRoot(root, error));
}

// The same as Parse, for text that is already decoded.
std::shared_ptr<TTaskDefinition> TTaskDefinition::ParseText(const QString& text) {
  QString error;
  TXmlElementPtr root = ParseXmlText(text, &error);
  return std::make_shared<TTaskDefinition>(CheckedRoot(root, error));
}

// The text is parsed into a separate definition first, so a throw leaves m_root as it was. Only a
// successful parse replaces it.
void TTaskDefinition::SetXmlText(const QString& text) { m_root = ParseText(text)->m_root; }

// The new definition gets m_root->Clone() as its root.
std::shared_ptr<TTaskDefinition> TTaskDefinition::Clone() const {
  return std::make_shared<TTaskDefinition>(m_root->Clone());
}

// Without create it only looks up the child, so a reader can test for a missing part without
// adding one.
TXmlElementPtr TTaskDefinition::Part(const QString& name, bool create) const {
  return create ? m_root->Ensure(name, taskxml::kTaskOrder) : m_root->Child(name);
}

// Without create, a missing Principals or an empty Principals both give null. With create, an
// existing Principal is returned as it is; only a newly added one gets the id Author.
TXmlElementPtr TTaskDefinition::Principal(bool create) const {
  TXmlElementPtr principals = Part(QStringLiteral("Principals"), create);
  if (!principals) return nullptr;
  TXmlElementPtr principal = principals->Child(QStringLiteral("Principal"));
  if (!principal && create) {
    principal = principals->Ensure(QStringLiteral("Principal"));
    principal->SetAttribute(QStringLiteral("id"), QStringLiteral("Author"));
  }
  return principal;
}

}  // namespace sl
