/*
 * Keeps a group's task list as "path|flag" strings and splits them at the last "|" when they are
 * read.
 */
#include "hopstart/TaskProperties.h"

namespace hopstart {
namespace {

// The separator is "|" rather than "=", which paths may contain.
constexpr char16_t kSeparator = u'|';

}  // namespace

// Reset gives every field its new-group value, PlaySound false included.
TTaskProperties::TTaskProperties(const QString& desc) : Desc(desc) { Reset(); }

void TTaskProperties::Reset() {
  User.clear();
  Pwd.clear();
  AltLogDir.clear();
  PwdPrompt = true;
  NoSplash = false;
  PlaySound = false;
  ParProc = false;
  RunAs = false;
  Delay = 5;
  StartDelay = 0;
  Status = swAutoClose;
  ClearTasks();
}

int TTaskProperties::AddTask(const QString& fileName, bool enabled) {
  Tasks.append(fileName + kSeparator + (enabled ? u'1' : u'0'));
  return TaskCount() - 1;
}

int TTaskProperties::IsChecked(int index) const {
  const QString& entry = Tasks.at(index);
  // The text after the last "|" as a number; text that is not a number gives 0.
  return entry.mid(entry.lastIndexOf(kSeparator) + 1).toInt();
}

void TTaskProperties::SetChecked(int index, bool enabled) {
  Tasks[index] = TaskFile(index) + kSeparator + (enabled ? u'1' : u'0');
}

void TTaskProperties::RemoveTask(int index) { Tasks.removeAt(index); }

QString TTaskProperties::TaskFile(int index) const {
  const QString& entry = Tasks.at(index);
  const qsizetype separator = entry.lastIndexOf(kSeparator);
  // Splitting at the last "|" keeps any "|" inside the path: "/a|b.tsk|1" gives "/a|b.tsk". An
  // entry without a separator is returned whole.
  return separator < 0 ? entry : entry.left(separator);
}

}  // namespace hopstart
