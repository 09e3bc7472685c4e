/*
 * Connects the core's schedules to what starts them from outside, through the dialogs interface.
 * It connects to the task service and keeps the result. It marks schedules active from the
 * program's tasks and runs the wizard for new and existing tasks. It also builds a desktop
 * launcher from the desktop-icon dialog's answers.
 */
#include "rotaplan/ScheduleLinks.h"

#include "common/InitProg.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "platform/Launchers.h"
#include "rotaplan/RotaplanCore.h"
#include "rotaplan/ScheduleEditor.h"
#include "scheduler/WinTask.h"

#include <QFileInfo>

namespace rotaplan {
namespace {

QString Tr(const char* text) { return SL_TR("rotaplan", text); }

}  // namespace

TScheduleLinks::TScheduleLinks(TRotaplanCore& core, sl::UserMessages& messages, TPlannerDialogs& dialogs,
                               QString programFile)
    : m_core(core), m_messages(messages), m_dialogs(dialogs), m_programFile(std::move(programFile)) {}

bool TScheduleLinks::ConnectScheduler() {
  // The status is kept so that SchedulerAvailable and RefreshActive know whether the service may
  // be asked.
  m_status = m_dialogs.Connect();
  if (m_status >= 0) return true;
  m_messages.ErrorMsg(kProgramName + sl::BitnessText() + QStringLiteral(" (") + VersionNumber() +
                      QStringLiteral(")\n") + sl::TaskSchedulerErrorText(m_status));
  return false;
}

void TScheduleLinks::RefreshActive() {
  const QStringList tasks =
      SchedulerAvailable() ? m_dialogs.ActiveTasks(QFileInfo(m_programFile).fileName()) : QStringList();
  MarkActive(m_core.Schedules(), ActiveScheduleNames(tasks));
}

int TScheduleLinks::NewScheduledTask(const QString& name) {
  if (const QString invalid = InvalidTaskNameMessage(name); !invalid.isEmpty()) {
    m_messages.ErrorMsg(invalid);
    // An unusable name never opens the wizard.
    return wrCancelled;
  }
  return m_dialogs.Wizard(-1, m_core.JobDir(), name, m_core.DefOptions(), false);
}

int TScheduleLinks::EditScheduledTask(const QString& name) {
  int result = wrCancelled;
  bool retry = false;
  do {
    // Only the first call starts with empty contents; each repeat keeps the last ones.
    result = m_dialogs.Wizard(0, m_core.JobDir(), name, m_core.DefOptions(), retry);
    retry = true;
  } while (result == wrRetry);
  return result;
}

bool TScheduleLinks::CreateLauncher(const QString& name) {
  if (name.trimmed().isEmpty()) {
    m_messages.ErrorMsg(Tr("Please specify a name for this schedule!"));
    return false;
  }
  const QString caption = Tr("Create desktop shortcut for alternating backup");
  TScheduleLauncher launcher;
  launcher.Name = LauncherName(name);
  launcher.Options = m_core.DefOptions().trimmed();
  if (!m_dialogs.DesktopIcon(caption, name, launcher.Name, launcher.Description, launcher.Options, launcher.RunAs))
    return false;
  // The dialog may change the proposed name, so it is made safe again.
  launcher.Name = SafeLauncherName(launcher.Name.trimmed());
  launcher.Folder = platform::launchers().DesktopFolder();
  launcher.Program = m_programFile;
  launcher.ScheduleName = name;
  launcher.WorkDir = m_core.JobDir();
  return CreateScheduleLauncher(launcher, m_messages);
}

}  // namespace rotaplan
