/*
 * Builds the rows of a folder's task list and keeps what a view needs to refresh it. TaskListRows
 * makes one row per task whose program action matches the filter, and it also fills a status list
 * for every task, filtered or not. StatesChanged later compares the folder against that status
 * list by index, so the two functions must be given the same folder. The remaining functions
 * decide which last results count as failures, turn failures into wrapped explanation texts, sort
 * rows stably by a column, and answer the wizard's look-ups by folder index or 1-based position.
 */
#include "scheduler/TaskList.h"

#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "engine/Engine.h"
#include "scheduler/WinTask.h"
#include "scheduler/WinTaskConsts.h"

#include <algorithm>

namespace sl {

namespace {

// Used only when the scheduler gives no next run time. The first trigger alone decides the text:
// an event trigger gives "on wake up", a logon trigger gives "on logon", and anything else, or a
// task without triggers, keeps the empty text.
QString NextRunText(TWinRegisteredTask& task) {
  const QString text = task.NextRunTimeAsString();
  if (!text.isEmpty() || task.Definition().TriggerCount() == 0) return text;
  const TWinTaskTriggerType first = task.Definition().GetTrigger(0)->TriggerType();
  if (first == ttEvent) return UnitsTr("on wake up");
  if (first == ttLogon) return UnitsTr("on logon");
  return text;
}

}  // namespace

// states gets an entry before the filter is applied, so states[i] always belongs to folder task i
// even when that task has no row.
QList<TTaskListRow> TaskListRows(TWinTaskFolder& folder, const QString& filter, QList<TWinTaskStatus>& states) {
  QList<TTaskListRow> rows;
  states.clear();
  for (int i = 0; i < folder.TaskCount(); ++i) {
    TWinRegisteredTask& task = *folder.GetTask(i);
    const TWinTaskStatus status = task.Status();
    states.append(status);
    if (task.IndexOfApp(filter) < 0) continue;
    TTaskListRow row;
    row.Name = task.TaskName();
    row.TaskIndex = i;
    row.Status = status;
    row.StatusText = StatusText(status);
    row.LastRunText = task.LastRunTimeAsString();
    // This must run before the next line puts "Not yet run" into the text; otherwise the text is
    // never empty and LastRun stays invalid, which sorting treats as the earliest time.
    if (!row.LastRunText.isEmpty()) row.LastRun = task.LastRunTime();
    if (row.LastRunText.isEmpty()) row.LastRunText = UnitsTr("Not yet run");
    row.NextRunText = NextRunText(task);
    row.NextRun = task.NextRunTime();
    row.LastResult = task.LastResult();
    rows.append(row);
  }
  return rows;
}

bool StatesChanged(const TWinTaskFolder& folder, const QList<TWinTaskStatus>& states) {
  // The size check comes first, so states[i] below never reads past the end of the list.
  if (folder.TaskCount() != states.size()) return true;
  for (int i = 0; i < folder.TaskCount(); ++i)
    if (folder.GetTask(i)->Status() != states[i]) return true;
  return false;
}

bool IsFailedResult(TaskResult code) {
  if (code == 0) return false;
  const auto value = static_cast<std::uint32_t>(code);
  // Negative HRESULTs become large unsigned values and fall above the range. For example,
  // 0x00041306 (terminated) is not a failure, 1 lies below the range and is one, and 0x80070002
  // lies above it and is one.
  return value < 0x00041300u || value > 0x00041325u;
}

// Greedy filling. For "aa bb cc" with width 5, "aa bb" is exactly 5 and stays on one line, and
// "cc" would make 8, so the result is "aa bb\ncc". A word longer than width sits alone on its
// line, and blank-only text gives an empty string.
QString WrapText(const QString& text, int width) {
  QStringList lines;
  QString line;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
      lines.append(line);
      line.clear();
    }
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  if (!line.isEmpty()) lines.append(line);
  return lines.join(u'\n');
}

QString ResultBalloonText(TaskResult code) {
  const QString text =
      code >= 1 && code <= 255 ? EngineErrorText(code) : SystemErrorText(static_cast<std::uint32_t>(code));
  return WrapText(text, 50);
}

namespace {

// An invalid time ranks below any valid one, and two invalid times are equal.
int CompareTimes(const QDateTime& a, const QDateTime& b) {
  if (a.isValid() != b.isValid()) return a.isValid() ? 1 : -1;
  if (!a.isValid() || a == b) return 0;
  return a < b ? -1 : 1;
}

int CompareRows(const TTaskListRow& a, const TTaskListRow& b, int column) {
  switch (column) {
    case tcStatus: return a.StatusText.compare(b.StatusText, Qt::CaseInsensitive);
    case tcLastRun: return CompareTimes(a.LastRun, b.LastRun);
    case tcNextRun: return CompareTimes(a.NextRun, b.NextRun);
    default: return a.Name.compare(b.Name, Qt::CaseInsensitive);
  }
}

}  // namespace

void SortRows(QList<TTaskListRow>& rows, int column, bool ascending) {
  // stable_sort keeps the previous order among equal keys, so earlier sorts act as tie-breaks.
  // Descending flips the test to order > 0 instead of negating the comparator, so equal rows still
  // compare false and stay in place.
  std::stable_sort(rows.begin(), rows.end(), [&](const TTaskListRow& a, const TTaskListRow& b) {
    const int order = CompareRows(a, b, column);
    return ascending ? order < 0 : order > 0;
  });
}

bool StartsAscending(int column) { return column == tcName; }

QList<QPair<QString, int>> ActiveTasks(TWinTaskFolder& folder, const QString& filter) {
  QList<QPair<QString, int>> tasks;
  for (int i = 0; i < folder.TaskCount(); ++i)
    if (folder.GetTask(i)->IndexOfApp(filter) >= 0) tasks.append({folder.GetTask(i)->TaskName(), i});
  return tasks;
}

int UserTaskPosition(const TWinTaskFolder& folder, TSlAction action, const QString& userId) {
  const QString data = SlActionTag(action) + u'-' + userId;
  for (int i = 0; i < folder.TaskCount(); ++i)
    if (folder.GetTask(i)->Definition().UserData().compare(data, Qt::CaseInsensitive) == 0) return i + 1;
  return 0;
}

QString TaskStatusText(const TWinTaskFolder& folder, int position) {
  // position is 1-based, as UserTaskPosition returns it; a null task yields an empty text.
  const TWinRegisteredTask* task = folder.GetTask(position - 1);
  if (!task) return QString();
  return UnitsTr("Status") + QStringLiteral(": ") + task->StatusAsString() + u'\n' + UnitsTr("Last run time") +
         QStringLiteral(": ") + task->LastRunTimeAsString() + u'\n' + UnitsTr("Next run time") + QStringLiteral(": ") +
         task->NextRunTimeAsString();
}

}  // namespace sl
