/*
 * Starts a group's checked tasks as engine processes under the group's user and collects their
 * outcomes. Start gets the password (stored or prompted), builds the base command line and starts
 * either one process for all tasks or one per task, mapping each parallel handle to its task file.
 * The watcher's Finished signal leads to Ended, which maps the exit status and reports errors.
 * Report writes to the run log in unattended runs and shows messages otherwise. Run waits after
 * starting, while Start alone returns with processes still running.
 */
#include "hopstart/GroupRunner.h"

#include "common/Translation.h"
#include "common/UserMessages.h"
#include "engine/Engine.h"
#include "engine/ProcessWatcher.h"
#include "hopstart/EngineLines.h"
#include "hopstart/UserProcess.h"
#include "platform/Logon.h"

#include <QFileInfo>

namespace hopstart {
namespace {

QString Tr(const char* text) { return SL_TR("hopstart", text); }

QString BackupTask() { return Tr("Backup task") + QStringLiteral(": "); }

bool HasCheckedTask(const TTaskProperties& group) {
  for (int i = 0; i < group.TaskCount(); ++i)
    if (group.IsChecked(i)) return true;
  return false;
}

}  // namespace

TGroupRunner::TGroupRunner(sl::UserMessages& messages, TRunLog& log, sl::TIdle idle)
    : m_messages(messages), m_log(log), m_idle(std::move(idle)) {
  // Every watched process ends up in Ended, whether it was started sequentially or in parallel.
  QObject::connect(&m_watcher, &sl::TProcessWatcher::Finished,
                   [this](qint64 handle, std::uint32_t status) { Ended(handle, status); });
}

std::optional<QString> TGroupRunner::GroupPassword(const TTaskProperties& group, const QString& caption,
                                                   const QString& question, sl::UserMessages& messages) {
  // A stored password is used only when prompting is off; an empty one always prompts.
  if (!group.PwdPrompt && !group.Pwd.isEmpty()) return group.Pwd;
  return messages.PasswordPrompt(caption, question);
}

std::optional<QString> TGroupRunner::EditPassword(const TTaskProperties& group, const QString& taskFile,
                                                  const QString& caption, sl::UserMessages& messages) {
  // Editing uses any stored password, whatever PwdPrompt says.
  if (!group.Pwd.isEmpty()) return group.Pwd;
  const QString question = sl::FillIn(Tr("Enter the password for user \"%s\"\nto start the backup task \"%s\""),
                                      {group.User, QFileInfo(taskFile).fileName()});
  return messages.PasswordPrompt(caption, question);
}

bool TGroupRunner::Run(const TTaskProperties& group, const TRunContext& context, bool interactive) {
  if (!Start(group, context, interactive)) return false;
  Wait();
  return true;
}

bool TGroupRunner::Start(const TTaskProperties& group, const TRunContext& context, bool interactive) {
  m_interactive = interactive;
  m_status = group.Status;
  m_parallel = group.ParProc;
  // A group with nothing checked is reported but still counts as started, so Run goes on to Wait.
  if (!HasCheckedTask(group)) {
    Report(Tr("No backup tasks specified!"));
    return true;
  }
  const QString question = sl::FillIn(Tr("Enter the password for user \"%s\"\nto start the backups of group \"%s\""),
                                      {group.User, group.Desc});
  std::optional<QString> password = GroupPassword(group, context.Caption, question, m_messages);
  // A cancelled prompt returns false before any process starts or any log line is written.
  if (!password) return false;
  const QString baseLine = BaseCommandLine(context.EnginePath, group, context.IniPath);
  if (group.ParProc)
    StartParallel(group, baseLine, *password);
  else
    StartSequential(group, baseLine, *password);
  // Both start paths catch their start errors, so the password is wiped here after they return.
  platform::WipeSecret(*password);
  return true;
}

void TGroupRunner::StartSequential(const TTaskProperties& group, const QString& baseLine, const QString& password) {
  for (int i = 0; i < group.TaskCount(); ++i)
    if (group.IsChecked(i)) AddTaskLine(group.TaskFile(i));
  try {
    m_watcher.Watch(StartProcessAsUser(group.User, password, SequentialCommandLine(baseLine, group)));
  } catch (const sl::EProcessError& error) {
    Report(StartFailure(error).ErrorText, kResultNotStarted);
  }
}

void TGroupRunner::StartParallel(const TTaskProperties& group, const QString& baseLine, const QString& password) {
  for (const TParallelTask& task : ParallelCommandLines(baseLine, group)) {
    AddTaskLine(task.TaskFile);
    try {
      const sl::TProcessHandle handle = StartProcessAsUser(group.User, password, task.CommandLine);
      // Only started processes are mapped, so Ended can name the task file of each one.
      m_tasks.insert(handle, task.TaskFile);
      m_watcher.Watch(handle);
    } catch (const sl::EProcessError& error) {
      Report(StartFailure(error).ErrorText);
    }
    // The idle callback runs after each attempt, failed starts included.
    sl::CallIdle(m_idle);
  }
}

void TGroupRunner::Ended(qint64 handle, std::uint32_t status) {
  const TEngineResult result = ResultOfStatus(status);
  // In a sequential run, any non-zero result, negative ones included, is reported as it is.
  if (!m_parallel) {
    if (result.Result != 0) Report(result.ErrorText, result.Result);
    return;
  }
  // take removes the entry, and a handle that is not in the map gives an empty task name.
  const QString task = m_tasks.take(handle);
  // A parallel run reports only positive results, with the task appended after " - Backup task: ".
  if (result.Result > 0) Report(result.ErrorText + QStringLiteral(" - ") + BackupTask() + task, result.Result);
}

void TGroupRunner::Report(const QString& text, int result) {
  if (!m_interactive) {
    m_log.AddError(text);
    return;
  }
  // Interactive runs with a wait, wait-on-error or show-on-error status window skip result 4,
  // while unattended runs always log it.
  if (result == 4 && (m_status == swWait || m_status == swWaitOnError || m_status == swShowOnError)) return;
  m_messages.ErrorMsg(text);
}

void TGroupRunner::AddTaskLine(const QString& taskFile) {
  // Task lines go to the log only in unattended runs.
  if (!m_interactive) m_log.Add(lkDetail, BackupTask() + taskFile);
}

}  // namespace hopstart
