/*
 * Starts hopstart's groups from outside the window, as a desktop launcher or as a scheduled task.
 * Both paths store the form, preset the command line with PresetCommandLine and let the user edit
 * it in the shortcut dialog, with every group name offered; the task path then hands that line to
 * the wizard. ConnectScheduler has to run before the task methods, since they report an error and
 * return wrCancelled while no connection is held.
 */
#include "hopstart/StarterLinks.h"

#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "engine/Engine.h"
#include "hopstart/HopstartCore.h"
#include "platform/ErrorCodes.h"
#include "platform/Launchers.h"
#include "scheduler/DesktopShortcut.h"
#include "scheduler/WinTask.h"

#include <QFileInfo>

namespace hopstart {
namespace {

QString Tr(const char* text) { return SL_TR("hopstart", text); }

// The launcher's icon: an executable carries none on this platform.
const QString kLauncherIcon = QStringLiteral("system-run");

}  // namespace

TStarterLinks::TStarterLinks(THopstartCore& core, sl::UserMessages& messages, TSchedulerDialogs& dialogs,
                             QString programFile)
    : m_core(core), m_messages(messages), m_dialogs(dialogs), m_programFile(std::move(programFile)) {}

TStarterLinks::~TStarterLinks() = default;

void TStarterLinks::ConnectScheduler() {
  m_status = sl::ConnectTaskScheduler(m_scheduler);
  // A negative status is a failure: the connection is dropped so that SchedulerAvailable is false
  // and ReportUnavailable can explain m_status.
  if (m_status < 0) m_scheduler.reset();
}

QString TStarterLinks::PresetCommandLine() const {
  QString line;
  const QString& iniPath = m_core.Paths().AIniPath;
  // The ini option comes first, and only when the command line gave one; logmode is always added.
  if (!iniPath.isEmpty()) line += sl::OptionValueText(QStringLiteral("ini"), iniPath);
  line += sl::OptionValueText(QStringLiteral("logmode"), 1);
  return line.trimmed();
}

bool TStarterLinks::CreateDesktopShortcut() {
  m_core.Form().Store();
  QString name, commandLine = PresetCommandLine();
  const QString groups = m_core.Form().GroupNames().join(u',');
  if (!m_dialogs.Shortcut(Tr("Create Desktop shortcut"), Tr("Name of shortcut:"), true, groups, name, commandLine,
                          QString()))
    return false;
  const QString folder = platform::launchers().DesktopFolder();
  // Without a desktop folder, file stays empty, and that becomes a path-not-found error below
  // instead of a write.
  const QString file = folder.isEmpty() ? QString() : sl::IncludeTrailingDelimiter(folder) + name + ".desktop";
  // Declining the replacement returns false with nothing written.
  if (!file.isEmpty() && platform::launchers().Exists(file) &&
      !m_messages.ConfirmMsg(sl::SafeFormat(Tr("Replace existing desktop shortcut \"%s\"?"), {name})))
    return false;
  const std::uint32_t result = file.isEmpty()
                                   ? platform::kErrorPathNotFound
                                   : sl::CreateShortcut(file, m_programFile, kLauncherIcon, false, 0, name,
                                                        QFileInfo(m_programFile).absolutePath(), commandLine);
  if (result != 0) {
    m_messages.ErrorMsg(Tr("Error creating desktop shortcut!") + u'\n' + sl::SystemErrorText(result));
    return false;
  }
  // The desktop is told to refresh only after a successful write.
  sl::NotifyDesktopChanged();
  return true;
}

bool TStarterLinks::ReportUnavailable() {
  if (m_scheduler) return false;
  m_messages.ErrorMsg(sl::TaskSchedulerErrorText(m_status));
  return true;
}

int TStarterLinks::NewScheduledTask() {
  if (ReportUnavailable()) return wrCancelled;
  m_core.Form().Store();
  QString name, commandLine = PresetCommandLine();
  const QString groups = m_core.Form().GroupNames().join(u',');
  // No lock-screen choice is offered here, and the OK button reads "Next" because the wizard
  // follows.
  if (!m_dialogs.Shortcut(Tr("Create Scheduled Task"), Tr("Name of task:"), false, groups, name, commandLine,
                          Tr("Next")))
    return wrCancelled;
  int result = wrCancelled;
  bool retry = false;
  do {
    // The first call starts empty. After wrRetry the wizard is asked again with retry set, so it
    // keeps what the user entered; any other result ends the loop and is returned.
    result = m_dialogs.Wizard(-1, m_core.JobDir(), name, commandLine, retry);
    retry = true;
  } while (result == wrRetry);
  return result;
}

int TStarterLinks::EditScheduledTask() {
  if (ReportUnavailable()) return wrCancelled;
  const int result = m_dialogs.Wizard(0, m_core.JobDir(), m_core.Form().GroupNames().join(u','), QString(), false);
  // Any result other than wrNoTask passes straight back.
  if (result != wrNoTask) return result;
  const QString question = Tr("No scheduled tasks using %s found!\nCreate new task?");
  // Declining returns wrNoTask. Accepting runs the whole new-task path, which checks availability
  // and stores the form again.
  if (!m_messages.ConfirmMsg(sl::SafeFormat(question, {QStringLiteral("hopstart")}))) return result;
  return NewScheduledTask();
}

}  // namespace hopstart
