/*
 * Keeps an editable copy of one group together with its position, and moves it between the copy
 * and the settings' group list. Display copies a record out, and Store writes it back while
 * keeping the record's name. Anything that shows another group or replaces the list goes through
 * Display, so edits survive only if Store ran before, as NewGroup does. The task list operations
 * change only the copy and reach the settings with the next Store.
 */
#include "hopstart/GroupForm.h"

#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/UserMessages.h"

#include <QFileInfo>

namespace hopstart {
namespace {

QString Tr(const char* text) { return SL_TR("hopstart", text); }

}  // namespace

void TGroupForm::Display(int index) {
  // Any out-of-range index, including every index on an empty list, resets the copy and shows
  // nothing.
  if (index < 0 || index >= m_settings.Groups.size()) {
    m_index = -1;
    m_shown = TTaskProperties();
    return;
  }
  m_index = index;
  m_shown = m_settings.Groups[index];
  m_settings.LastTask = m_shown.Desc;
  // Only the copy is changed here; the record keeps its own flag until Store.
  if (m_shown.Pwd.isEmpty()) m_shown.PwdPrompt = true;
}

void TGroupForm::Store() {
  if (m_index < 0 || m_index >= m_settings.Groups.size()) return;
  TTaskProperties& record = m_settings.Groups[m_index];
  // The name comes from the record, so a Desc changed in the copy is dropped; renaming goes
  // through ApplyGroupList.
  const QString name = record.Desc;
  record = m_shown;
  record.Desc = name;
  // Index is set to the record's current list position.
  record.Index = m_index;
  record.PwdPrompt = m_shown.PwdPrompt || m_shown.Pwd.isEmpty();
  m_settings.LastTask = name;
}

void TGroupForm::ShowFirst() {
  // On an empty list, the new group's position replaces whatever SetIndex gave. Otherwise an index
  // of -1 shows the first group.
  if (m_settings.Groups.isEmpty()) m_index = m_settings.AddGroup(Tr("New group"));
  Display(m_index < 0 ? 0 : m_index);
}

bool TGroupForm::NewGroup(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return false;
  // Unlike adding a group without storing, nothing typed into the shown group is lost.
  Store();
  int index = m_settings.IndexOf(trimmed);
  if (index >= 0) {
    const QString question = sl::SafeFormat(Tr("Group \"%s\" already exists - Edit?"), {m_settings.Groups[index].Desc});
    // Declining keeps the previously shown group on display, already stored.
    if (!m_messages.ConfirmMsg(question)) return false;
  } else {
    index = m_settings.AddGroup(trimmed);
  }
  Display(index);
  return true;
}

QStringList TGroupForm::GroupNames() const {
  QStringList names;
  for (const TTaskProperties& group : m_settings.Groups) names << group.Desc;
  return names;
}

QList<QVariant> TGroupForm::GroupTags() const {
  QList<QVariant> tags;
  for (int i = 0; i < m_settings.Groups.size(); ++i) tags << i;
  return tags;
}

void TGroupForm::ApplyGroupList(const QStringList& names, const QList<QVariant>& tags, int selected) {
  QList<TTaskProperties> groups;
  for (int i = 0; i < names.size() && i < tags.size(); ++i) {
    const int from = tags[i].toInt();
    // A tag outside the current list starts the entry from default values.
    TTaskProperties group = from >= 0 && from < m_settings.Groups.size() ? m_settings.Groups[from] : TTaskProperties();
    group.Desc = names[i];
    // Index is renumbered to the new order.
    group.Index = static_cast<int>(groups.size());
    groups << group;
  }
  m_settings.Groups = groups;
  if (groups.isEmpty()) m_settings.AddGroup(Tr("New group"));
  Display(selected >= 0 && selected < m_settings.Groups.size() ? selected : 0);
}

void TGroupForm::AddTasks(const QStringList& files) {
  for (const QString& file : files) m_shown.AddTask(file, true);
  // Only the first file's folder is kept, with a trailing delimiter.
  if (!files.isEmpty()) m_settings.LastDir = sl::IncludeTrailingDelimiter(QFileInfo(files.first()).absolutePath());
}

int TGroupForm::RemoveTask(int index) {
  if (index < 0 || index >= m_shown.TaskCount()) return index;
  m_shown.RemoveTask(index);
  // Removing index 2 of 3 entries selects 1; removing the only entry gives -1.
  return std::min(index, m_shown.TaskCount() - 1);
}

int TGroupForm::MoveTask(int index, int delta) {
  const int other = index + delta;
  // A move past either end returns index unchanged and swaps nothing.
  if (index < 0 || index >= m_shown.TaskCount() || other < 0 || other >= m_shown.TaskCount()) return index;
  m_shown.Tasks.swapItemsAt(index, other);
  return other;
}

void TGroupForm::SetTaskChecked(int index, bool checked) {
  if (index < 0 || index >= m_shown.TaskCount()) return;
  m_shown.SetChecked(index, checked);
}

}  // namespace hopstart
