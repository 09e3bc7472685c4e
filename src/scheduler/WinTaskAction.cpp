/*
 * Wraps the action elements of a task definition's XML. TWinTaskAction holds one action element
 * together with its type, and TWinTaskActions keeps a list of these wrappers beside the element
 * that contains them. The type is worked out from the element's local name each time the element
 * is set. The program fields (Command, Arguments, WorkingDirectory) are only read or written while
 * that type is taExec. New adds to both the XML and the list, and Remove and ClearAll take from
 * both, while Add and SetItem touch only the wrapper list.
 */
#include "scheduler/WinTaskAction.h"

#include "scheduler/TaskDefinition.h"
#include "scheduler/WinTaskConsts.h"

namespace sl {

QString ActionElementName(TWinTaskActionType type) {
  switch (type) {
    case taExec: return QStringLiteral("Exec");
    case taCom: return QStringLiteral("ComHandler");
    case taMail: return QStringLiteral("SendEmail");
    case taMessage: return QStringLiteral("ShowMessage");
  }
  // Reached only for values outside the four enumerators; they get the program element name.
  return QStringLiteral("Exec");
}

bool ActionTypeOfElement(const TXmlElement& action, TWinTaskActionType& type) {
  // Only the part after the last colon is compared, so a prefixed name such as t:Exec matches just
  // like Exec; a name without a colon is taken whole.
  const QString name = action.Name().section(u':', -1);
  for (const TWinTaskActionType candidate : {taExec, taCom, taMail, taMessage})
    if (name == ActionElementName(candidate)) {
      type = candidate;
      return true;
    }
  // type is left untouched when no name matches.
  return false;
}

QString UnquotedPath(const QString& text) {
  QString path = text.trimmed();
  // Only a text that starts and ends with a quote is changed, and a lone quote (size 1) is kept.
  // Example: "C:\a ""b"".exe" with spaces around is trimmed, loses the outer pair and has ""
  // turned into ", giving C:\a "b".exe.
  if (path.size() >= 2 && path.startsWith(u'"') && path.endsWith(u'"')) {
    path = path.mid(1, path.size() - 2);
    path.replace(QStringLiteral("\"\""), QStringLiteral("\""));
  }
  return path;
}

void TWinTaskAction::SetTaskAction(TXmlElementPtr value) {
  // A null value is replaced by a new Exec element, so m_action is never null and the getters
  // below dereference it without checks.
  m_action = value ? std::move(value) : std::make_shared<TXmlElement>(QStringLiteral("Exec"));
  // Unknown element names fall back to taCom, which makes every program-field getter below return
  // empty and every program-field setter do nothing.
  if (!ActionTypeOfElement(*m_action, m_actionType)) m_actionType = taCom;
}

QString TWinTaskAction::ActionTypeAsString() const { return ActionTypeText(m_actionType); }

QString TWinTaskAction::Id() const { return m_action->Attribute(QStringLiteral("id")); }

void TWinTaskAction::SetId(const QString& value) {
  // An empty id removes the attribute instead of storing an empty one.
  if (value.isEmpty())
    m_action->RemoveAttribute(QStringLiteral("id"));
  else
    m_action->SetAttribute(QStringLiteral("id"), value);
}

QString TWinTaskAction::ApplicationPath() const {
  return m_actionType == taExec ? UnquotedPath(m_action->ChildText(QStringLiteral("Command"))) : QString();
}

void TWinTaskAction::SetApplicationPath(const QString& value) {
  // For any type other than taExec the value is dropped silently; the same holds for the two
  // setters below.
  if (m_actionType == taExec) m_action->SetChildText(QStringLiteral("Command"), value, taskxml::kExecOrder);
}

QString TWinTaskAction::Arguments() const {
  return m_actionType == taExec ? m_action->ChildText(QStringLiteral("Arguments")) : QString();
}

void TWinTaskAction::SetArguments(const QString& value) {
  if (m_actionType == taExec) m_action->SetChildText(QStringLiteral("Arguments"), value, taskxml::kExecOrder);
}

QString TWinTaskAction::WorkingDirectory() const {
  return m_actionType == taExec ? m_action->ChildText(QStringLiteral("WorkingDirectory")) : QString();
}

void TWinTaskAction::SetWorkingDirectory(const QString& value) {
  if (m_actionType == taExec) m_action->SetChildText(QStringLiteral("WorkingDirectory"), value, taskxml::kExecOrder);
}

TWinTaskAction* TWinTaskActions::New(TWinTaskActionType type) {
  auto element = std::make_shared<TXmlElement>(ActionElementName(type));
  // The element is appended to the document before the wrapper is made, so the XML and m_items
  // grow together.
  m_actions->Append(element);
  return Add(element);
}

// Only wraps the element; unlike New, it does not append it to m_actions.
TWinTaskAction* TWinTaskActions::Add(TXmlElementPtr action) {
  m_items.push_back(std::make_unique<TWinTaskAction>(std::move(action)));
  return m_items.back().get();
}

void TWinTaskActions::ClearAll() {
  m_actions->ClearChildren();
  m_items.clear();
}

void TWinTaskActions::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  // The element is taken from the wrapper before the erase destroys that wrapper.
  m_actions->Remove(m_items[static_cast<size_t>(index)]->TaskAction());
  m_items.erase(m_items.begin() + index);
}

TWinTaskAction* TWinTaskActions::GetItem(int index) const {
  return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

// Only the wrapper is rebound; the XML under m_actions is not changed, and an index out of range
// does nothing.
void TWinTaskActions::SetItem(int index, TXmlElementPtr action) {
  if (TWinTaskAction* item = GetItem(index)) item->SetTaskAction(std::move(action));
}

}  // namespace sl
