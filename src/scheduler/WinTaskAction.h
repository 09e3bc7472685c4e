#pragma once
// Actions of a task definition; program actions with path, arguments and working folder.
#include "scheduler/TaskXml.h"
#include "scheduler/WinTaskTypes.h"

#include <QString>
#include <memory>
#include <vector>

namespace sl {

class TWinTaskAction {
public:
  explicit TWinTaskAction(TXmlElementPtr action) { SetTaskAction(std::move(action)); }

  const TXmlElementPtr& TaskAction() const { return m_action; }
  void SetTaskAction(TXmlElementPtr value);

  TWinTaskActionType ActionType() const { return m_actionType; }
  QString ActionTypeAsString() const;
  QString Id() const;
  void SetId(const QString& value);
  // Program actions only. The path reads without surrounding double quotes (doubled inner
  // quotes undone); it is written as given.
  QString ApplicationPath() const;
  void SetApplicationPath(const QString& value);
  QString Arguments() const;
  void SetArguments(const QString& value);
  QString WorkingDirectory() const;
  void SetWorkingDirectory(const QString& value);

private:
  TXmlElementPtr m_action;
  TWinTaskActionType m_actionType = taExec;
};

QString ActionElementName(TWinTaskActionType type);
// Element names other than the four known ones read as program actions only when named so.
bool ActionTypeOfElement(const TXmlElement& action, TWinTaskActionType& type);
// text without one pair of surrounding double quotes, "" inside undone.
QString UnquotedPath(const QString& text);

class TWinTaskActions {
public:
  explicit TWinTaskActions(TXmlElementPtr actions) : m_actions(std::move(actions)) {}
  TWinTaskAction* New(TWinTaskActionType type);
  TWinTaskAction* Add(TXmlElementPtr action);
  void ClearAll();
  void Remove(int index);
  TWinTaskAction* GetItem(int index) const;
  void SetItem(int index, TXmlElementPtr action);
  TWinTaskAction* Items(int index) const { return GetItem(index); }
  int Count() const { return static_cast<int>(m_items.size()); }

private:
  TXmlElementPtr m_actions;
  std::vector<std::unique_ptr<TWinTaskAction>> m_items;
};

}  // namespace sl
