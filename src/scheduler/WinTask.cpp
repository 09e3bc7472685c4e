/*
 * Presents one task definition as typed properties. Settings, actions and triggers are wrapper
 * objects built over the definition's Settings, Actions and Triggers parts. Registration,
 * principal and user-data properties read and write child elements directly through ChildText and
 * SetChildText, using order lists for new elements. IndexOfApp, IndexOfNextExecAction and
 * NewAction share one piece of state, the selected action index, which callers then pass to
 * GetAction. SetXmlText replaces the definition's content and rebuilds all three wrappers.
 */
#include "scheduler/WinTask.h"

#include "common/Translation.h"
#include "scheduler/TaskEncodings.h"
#include "scheduler/WinTaskConsts.h"

namespace sl {

using namespace taskxml;

namespace {
const QString kRegistrationInfo = QStringLiteral("RegistrationInfo");
// The position in this list is the stored value that LogonTypeValue and LogonTypeFromValue map to
// and from. A value whose entry is empty makes SetPrincipalValue remove the LogonType element.
const QStringList kLogonTypes = {QString(),
                                 QStringLiteral("Password"),
                                 QStringLiteral("S4U"),
                                 QStringLiteral("InteractiveToken"),
                                 QStringLiteral("Group"),
                                 QStringLiteral("ServiceAccount"),
                                 QStringLiteral("InteractiveTokenOrPassword")};
}  // namespace

// Wrap runs in the constructor, so Settings(), actions and triggers exist before any accessor is
// used.
TWinTask::TWinTask(TTaskDefinitionPtr definition) : m_definition(std::move(definition)) { Wrap(); }

void TWinTask::Wrap() {
  // Part with true is used here because the wrappers need the part; Registration asks with false
  // and checks for null.
  m_settings =
      std::make_unique<TWinTaskSettings>(m_definition->Root(), m_definition->Part(QStringLiteral("Settings"), true));
  Refresh();
}

void TWinTask::Refresh() {
  m_actions = std::make_unique<TWinTaskActions>(m_definition->Part(QStringLiteral("Actions"), true));
  m_triggers = std::make_unique<TWinTaskTriggers>(m_definition->Part(QStringLiteral("Triggers"), true));
  // Each existing child element gets a wrapper in document order, so action and trigger indexes
  // follow the XML.
  for (const TXmlElementPtr& trigger : m_definition->Part(QStringLiteral("Triggers"), true)->Children())
    m_triggers->Add(trigger);
  for (const TXmlElementPtr& action : m_definition->Part(QStringLiteral("Actions"), true)->Children())
    m_actions->Add(action);
}

TWinTaskAction* TWinTask::NewAction(TWinTaskActionType type) {
  TWinTaskAction* action = m_actions->New(type);
  // The new action is appended last, so its index is Count() - 1.
  m_selectedAction = m_actions->Count() - 1;
  return action;
}

bool TWinTask::DeleteAction(int index) {
  // An out-of-range index changes nothing and still returns true.
  if (index < 0 || index >= m_actions->Count()) return true;
  m_actions->Remove(index);
  return true;
}

TWinTaskTrigger* TWinTask::NewTrigger(TWinTaskTriggerType type) {
  TWinTaskTrigger* trigger = m_triggers->New(type);
  // A new trigger takes its defaults and the task's principal UserId as its user.
  trigger->SetToDefault(UserId());
  return trigger;
}

bool TWinTask::DeleteTrigger(int index) {
  if (index < 0 || index >= m_triggers->Count()) return true;
  m_triggers->Remove(index);
  return true;
}

int TWinTask::IndexOfApp(const QString& appFilter) {
  // The selection is reset first, so when nothing matches, SelectedAction is -1.
  m_selectedAction = -1;
  const QString filter = appFilter.trimmed();
  for (int i = 0; i < m_actions->Count(); ++i) {
    const TWinTaskAction& action = *m_actions->GetItem(i);
    if (action.ActionType() != taExec) continue;
    const QString path = action.ApplicationPath();
    // Whole file names: "rotaplan" is not the end of "notrotaplan".
    const qsizetype start = path.size() - filter.size();
    const bool matches = filter.isEmpty() || (path.endsWith(filter, Qt::CaseInsensitive) &&
                                              (start == 0 || path[start - 1] == u'/' || path[start - 1] == u'\\' ||
                                               filter.startsWith(u'/') || filter.startsWith(u'\\')));
    if (matches) {
      m_selectedAction = i;
      break;
    }
  }
  return m_selectedAction;
}

int TWinTask::IndexOfNextExecAction(int fromIndex) {
  m_selectedAction = -1;
  // A negative fromIndex starts the search at 0.
  for (int i = std::max(0, fromIndex); i < m_actions->Count(); ++i)
    if (m_actions->GetItem(i)->ActionType() == taExec) {
      m_selectedAction = i;
      break;
    }
  return m_selectedAction;
}

QString TWinTask::Registration(const QString& name) const {
  // Asks with false, so reading never adds an empty RegistrationInfo element.
  const TXmlElementPtr info = m_definition->Part(kRegistrationInfo, false);
  return info ? info->ChildText(name) : QString();
}

void TWinTask::SetRegistration(const QString& name, const QString& value) {
  // An empty value removes the element; kRegistrationOrder decides where a new one goes.
  m_definition->Part(kRegistrationInfo, true)->SetChildText(name, value, kRegistrationOrder);
}

QString TWinTask::Author() const { return Registration(QStringLiteral("Author")); }
void TWinTask::SetAuthor(const QString& value) { SetRegistration(QStringLiteral("Author"), value); }
QString TWinTask::Description() const { return Registration(QStringLiteral("Description")); }
void TWinTask::SetDescription(const QString& value) { SetRegistration(QStringLiteral("Description"), value); }
QString TWinTask::Documentation() const { return Registration(QStringLiteral("Documentation")); }
void TWinTask::SetDocumentation(const QString& value) { SetRegistration(QStringLiteral("Documentation"), value); }
QDateTime TWinTask::Date() const { return TaskTimeToDateTime(Registration(QStringLiteral("Date"))); }
void TWinTask::SetDate(const QDateTime& value) { SetRegistration(QStringLiteral("Date"), DateTimeToTaskTime(value)); }
QString TWinTask::DateAsString() const { return TaskTimeText(Date()); }

QString TWinTask::PrincipalValue(const QString& name) const {
  const TXmlElementPtr principal = m_definition->Principal(false);
  return principal ? principal->ChildText(name) : QString();
}

void TWinTask::SetPrincipalValue(const QString& name, const QString& value) {
  m_definition->Principal(true)->SetChildText(name, value, kPrincipalOrder);
}

QString TWinTask::DisplayName() const { return PrincipalValue(QStringLiteral("DisplayName")); }
void TWinTask::SetDisplayName(const QString& value) { SetPrincipalValue(QStringLiteral("DisplayName"), value); }
QString TWinTask::GroupId() const { return PrincipalValue(QStringLiteral("GroupId")); }
void TWinTask::SetGroupId(const QString& value) { SetPrincipalValue(QStringLiteral("GroupId"), value); }
QString TWinTask::UserId() const { return PrincipalValue(QStringLiteral("UserId")); }
void TWinTask::SetUserId(const QString& value) { SetPrincipalValue(QStringLiteral("UserId"), value); }

TLogonType TWinTask::LogonType() const {
  const QString text = PrincipalValue(QStringLiteral("LogonType")).trimmed();
  // Empty text is handled before the lookup because the empty entry at index 0 would otherwise
  // match it. For example, "Password" gives index 1, and unknown text gives ltNone.
  const qsizetype index = text.isEmpty() ? -1 : kLogonTypes.indexOf(text);
  return index < 0 ? ltNone : LogonTypeFromValue(static_cast<int>(index));
}

void TWinTask::SetLogonType(TLogonType value) {
  SetPrincipalValue(QStringLiteral("LogonType"), kLogonTypes[LogonTypeValue(value)]);
}

bool TWinTask::HighestRunLevel() const {
  // Only the exact, case-sensitive "HighestAvailable" after trimming counts; a missing element
  // reads as false.
  return PrincipalValue(QStringLiteral("RunLevel")).trimmed() == QLatin1String("HighestAvailable");
}

void TWinTask::SetHighestRunLevel(bool value) {
  // False writes "LeastPrivilege" instead of removing the element.
  SetPrincipalValue(QStringLiteral("RunLevel"),
                    value ? QStringLiteral("HighestAvailable") : QStringLiteral("LeastPrivilege"));
}

QString TWinTask::Id() const {
  const TXmlElementPtr principal = m_definition->Principal(false);
  // The id is an attribute of the principal element, not a child element.
  return principal ? principal->Attribute(QStringLiteral("id")) : QString();
}

void TWinTask::SetId(const QString& value) { m_definition->Principal(true)->SetAttribute(QStringLiteral("id"), value); }

QString TWinTask::UserData() const { return m_definition->Root()->ChildText(QStringLiteral("Data")); }

void TWinTask::SetUserData(const QString& value) {
  // The Data element sits directly under the root and is placed by kTaskOrder; an empty value
  // removes it.
  m_definition->Root()->SetChildText(QStringLiteral("Data"), value, kTaskOrder);
}

QString TWinTask::XmlText() const { return m_definition->XmlText(); }

void TWinTask::SetXmlText(const QString& value) {
  m_definition->SetXmlText(value);
  // All three wrappers are rebuilt to follow the new XML; SelectedAction keeps its previous index.
  Wrap();
}

// The text comes from the settings wrapper's compatibility value.
QString TWinTask::CompatibilityAsString() const { return CompatibilityText(m_settings->Compatibility()); }

}  // namespace sl
