#pragma once
// The group the window shows: a copy of its record that the controls edit, stored back into
// the group list before anything reads the records (another group, a run, a shortcut, a
// scheduled task, saving). Editing the group list and the task list happens here, so that
// the window only shows the result.
#include "hopstart/StarterSettings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sl {
class UserMessages;
}

namespace hopstart {

class TGroupForm {
public:
  TGroupForm(TStarterSettings& settings, sl::UserMessages& messages) : m_settings(settings), m_messages(messages) {}

  // The displayed group's position in the list, -1 for none.
  int Index() const { return m_index; }
  // Only the position (start-up, before anything is shown).
  void SetIndex(int index) { m_index = index; }
  TTaskProperties& Shown() { return m_shown; }
  const TTaskProperties& Shown() const { return m_shown; }

  // Shows the group at index: the copy, and "LastTask". An empty fixed password always
  // prompts.
  void Display(int index);
  // The copy back into its record; nothing while no group is shown. The password prompt
  // stays on without a fixed password.
  void Store();
  // A group "New group" (translated) when the list is empty; shows the group at Index().
  void ShowFirst();

  // "Add new group": a group with a new group's values, or, the name being taken, that
  // group after the user agreed to edit it. The displayed group is stored first. True
  // when another group is shown.
  bool NewGroup(const QString& name);
  // The names in list order.
  QStringList GroupNames() const;
  // Positions as the list editor's objects.
  QList<QVariant> GroupTags() const;
  // The list editor's result: each entry keeps the record its tag names and takes the
  // entry's name; an empty list gets "New group". Shows the entry at selected (the first
  // when none is).
  void ApplyGroupList(const QStringList& names, const QList<QVariant>& tags, int selected);

  // Task files appended checked; "LastDir" becomes their folder.
  void AddTasks(const QStringList& files);
  // Removes an entry; gives the entry to select then (same position, else the last; -1
  // when the list is empty).
  int RemoveTask(int index);
  // Exchanges an entry with its neighbour (delta -1 or +1); gives its new position.
  int MoveTask(int index, int delta);
  void SetTaskChecked(int index, bool checked);

private:
  TStarterSettings& m_settings;
  sl::UserMessages& m_messages;
  TTaskProperties m_shown;
  int m_index = -1;
};

}  // namespace hopstart
