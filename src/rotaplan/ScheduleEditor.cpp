/*
 * Turns schedule records into list rows and editor values and back, and checks the editor's input
 * against the stored list. It applies add, replace and remove, and works out the selection that
 * follows. It maps the program's scheduled-task names back to schedules to set each Active flag.
 * It names a schedule's desktop launcher, builds its arguments and writes it, asking the user
 * before an existing file is replaced.
 */
#include "rotaplan/ScheduleEditor.h"

#include "common/CommandLine.h"
#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "engine/Engine.h"
#include "platform/ErrorCodes.h"
#include "platform/Launchers.h"
#include "rotaplan/RotaplanCore.h"
#include "scheduler/DesktopShortcut.h"

#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace rotaplan {
namespace {

QString Tr(const char* text) { return SL_TR("rotaplan", text); }

// What a scheduled task's name must not hold besides control characters.
const QString kInvalidTaskChars = QStringLiteral("*?<>:\"/\\|");

bool HasControlChar(const QString& text) {
  for (const QChar c : text)
    if (c.category() == QChar::Other_Control) return true;
  return false;
}

const QString kLauncherIcon = QStringLiteral("system-run");

}  // namespace

TScheduleRow ScheduleRow(const TSchedTask& task) {
  TScheduleRow row;
  row.Name = task.SName;
  row.Task = QFileInfo(task.Task).fileName();
  row.Active = task.Active ? QStringLiteral("A") : QStringLiteral(" ");
  row.Cycles = QString::number(task.Cycles);
  row.Steps = QString::number(task.Steps);
  // Qt numbers weekdays from 1 (Monday) to 7, so any other value leaves Start empty, including 0
  // for a schedule that is not weekly. FirstDay 3 shows the current locale's short name for
  // Wednesday.
  if (task.FirstDay >= 1 && task.FirstDay <= 7) row.Start = QLocale().dayName(task.FirstDay, QLocale::ShortFormat);
  row.Type = task.Diff ? QStringLiteral("Diff") : QStringLiteral("Incr");
  return row;
}

TEditorValues TEditorValues::Of(const TSchedTask& task) {
  return {task.SName, task.Task, task.Cycles, task.Steps, task.FirstDay, task.Diff, task.Silent};
}

// Active is not set here; Replace carries the old value over, because that flag comes from the
// scheduled tasks and not from the editor.
TSchedTask TEditorValues::Schedule() const {
  TSchedTask task;
  task.SName = Name;
  task.Task = Task;
  task.Cycles = Cycles;
  task.Steps = Steps;
  task.FirstDay = FirstDay;
  task.Diff = Diff;
  task.Silent = Silent;
  // Reset is the mark that stops closing from taking this record's state from the file.
  task.Reset = true;
  return task;
}

int MaxTotalSteps(int steps) { return steps == TSchedTask::kWeeklySteps ? 693 : 999; }

TEditorCheck CheckEditor(const TSchedules& schedules, const TEditorValues& values, int ownIndex) {
  // A new schedule is refused before any field is looked at once the list holds the 99 the
  // settings file keeps; this message focuses no field.
  if (ownIndex < 0 && static_cast<int>(schedules.size()) >= kMaxStoredSchedules)
    return {efNone, Tr("At most 99 backup schedules can be kept!")};
  if (values.Name.trimmed().isEmpty()) return {efName, Tr("Please specify a name for this schedule!")};
  // Names compare without case and skip the record's own position, so renaming a schedule only in
  // case passes.
  for (int i = 0; i < static_cast<int>(schedules.size()); ++i)
    if (i != ownIndex && schedules[static_cast<size_t>(i)].SName.compare(values.Name, Qt::CaseInsensitive) == 0)
      return {efName, Tr("Please select a unique name for this schedule!")};
  if (values.Task.isEmpty() || !QFileInfo(values.Task).isFile())
    return {efTask, Tr("Please select a valid backup task!")};
  const int max = MaxTotalSteps(values.Steps);
  // The product is checked against the limit for that step count. A non-weekly 12 steps with 90
  // cycles gives 1080 > 999 and focuses Steps; for a weekly schedule the focus goes to Cycles
  // instead.
  if (values.Steps * values.Cycles > max) {
    const QString text = sl::SafeFormat(Tr("The total number of steps exceeds the maximum of %u!"), {max});
    return {values.Steps == TSchedTask::kWeeklySteps ? efCycles : efSteps, text};
  }
  return {};
}

int TScheduleEditing::Add(const TEditorValues& values) {
  m_schedules.push_back(values.Schedule());
  return static_cast<int>(m_schedules.size()) - 1;
}

int TScheduleEditing::Replace(int index, const TEditorValues& values) {
  TSchedTask& task = m_schedules.at(static_cast<size_t>(index));
  const bool active = task.Active;
  task = values.Schedule();
  task.Active = active;
  return index;
}

int TScheduleEditing::Remove(int index) {
  // index must be a valid position. Removing position 4 of 5 leaves 4 entries and selects 3.
  m_schedules.erase(m_schedules.begin() + index);
  return SelectionAfterChange(index, static_cast<int>(m_schedules.size()));
}

int SelectionAfterChange(int position, int count) {
  if (count <= 0) return -1;
  // An empty list gives -1; otherwise the position is clamped, so -1 becomes 0, and 7 with 3
  // entries becomes 2.
  return std::clamp(position, 0, count - 1);
}

QStringList ActiveScheduleNames(const QStringList& taskNames) {
  static const QString kMark = QStringLiteral("Schedule-");
  QStringList names;
  for (const QString& name : taskNames) {
    const int at = name.indexOf(kMark);
    // Only the first "Schedule-" counts: "Backup Schedule-Home" gives "Home", while a name without
    // it is taken whole.
    names.append(at < 0 ? name : name.mid(at + kMark.size()));
  }
  return names;
}

void MarkActive(TSchedules& schedules, const QStringList& activeNames) {
  for (TSchedTask& task : schedules) task.Active = activeNames.contains(task.SName, Qt::CaseInsensitive);
}

QString InvalidTaskNameMessage(const QString& name) {
  bool bad = HasControlChar(name);
  // Each forbidden character is looked for separately, but the message lists all of them,
  // space-separated, not just the ones found.
  for (const QChar c : kInvalidTaskChars) bad = bad || name.contains(c);
  if (!bad) return {};
  QStringList chars;
  for (const QChar c : kInvalidTaskChars) chars.append(QString(c));
  return sl::SafeFormat(Tr("\"%s\" contains invalid characters (%s)!"), {name, chars.join(u' ')});
}

QString LauncherName(const QString& scheduleName) {
  QString name = scheduleName;
  const int dot = name.lastIndexOf(u'.');
  // Only the last extension goes: "home.daily.ini" gives "SlSched-home.daily", and a name without
  // a dot is kept whole.
  if (dot >= 0) name.truncate(dot);
  return SafeLauncherName(QStringLiteral("SlSched-") + name);
}

QString SafeLauncherName(QString name) {
  for (QChar& c : name)
    if (c == u'/' || c.category() == QChar::Other_Control) c = u'_';
  return name;
}

QStringList LauncherArguments(const TScheduleLauncher& launcher) {
  // A stand-in program first: the rules read the program's name differently.
  QStringList arguments{launcher.ScheduleName};
  arguments += sl::SplitCommandLine(QStringLiteral("x ") + launcher.Options).mid(1);
  arguments.append(sl::OptionText(QStringLiteral("interactive")).trimmed());
  return arguments;
}

QString LauncherFile(const TScheduleLauncher& launcher) {
  return sl::IncludeTrailingDelimiter(launcher.Folder) + launcher.Name + QStringLiteral(".desktop");
}

bool CreateScheduleLauncher(const TScheduleLauncher& launcher, sl::UserMessages& messages) {
  std::uint32_t result = platform::kErrorPathNotFound;
  const QString file = LauncherFile(launcher);
  // With no desktop folder nothing is written, and the preset code makes the error below report a
  // missing path.
  if (!launcher.Folder.isEmpty()) {
    if (platform::launchers().Exists(file) &&
        !messages.ConfirmMsg(sl::SafeFormat(Tr("Replace existing desktop shortcut: %s?"), {file})))
      return false;
    sl::TDesktopShortcut shortcut;
    shortcut.Name = launcher.Name;
    shortcut.Program = launcher.Program;
    shortcut.Arguments = LauncherArguments(launcher);
    shortcut.WorkingDirectory = launcher.WorkDir;
    shortcut.Description = launcher.Description;
    shortcut.Icon = kLauncherIcon;
    shortcut.RunAs = launcher.RunAs;
    result = platform::launchers().Install(file, sl::DesktopEntryText(shortcut));
  }
  if (result != 0) {
    messages.ErrorMsg(Tr("Error creating desktop shortcut!") + u'\n' + sl::SystemErrorText(result));
    return false;
  }
  sl::NotifyDesktopChanged();
  return true;
}

QString ScheduleStateText(const TSchedTask& task) {
  // A NextCyc of 0 or less counts as not begun, and a LastDay of 0 shows "-" instead of a date.
  if (task.NextCyc <= 0) return Tr("Not begun");
  const QString last = task.LastDay > 0 ? DateOfDayNumber(task.LastDay).toString(Qt::ISODate) : QStringLiteral("-");
  return sl::SafeFormat(Tr("Next step %u of %u, last run %s"), {task.NextCyc, task.TotalSteps(), last});
}

}  // namespace rotaplan
