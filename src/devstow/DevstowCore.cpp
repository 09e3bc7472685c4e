/*
 * Builds the controller's parts around one configuration and one log and routes the main window's
 * actions that touch several parts (destination, reset, caption, shortcut) to them. The settings,
 * session, copy run and task files take references to m_log and m_config, which are declared
 * before them and so are constructed first. The unattended run works from the parsed command line:
 * RunTimer lists the devices, loads the task, copies only with "force" and saves a log named after
 * the task only with "close".
 */
#include "devstow/DevstowCore.h"

#include "common/InitProg.h"
#include "common/UserMessages.h"
#include "common/Translation.h"
#include "devstow/TaskShortcut.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace devstow {
namespace {

QString Tr(const char* text) { return SL_TR("devstow", text); }

}  // namespace

TDevstowCore::TDevstowCore(sl::UserMessages& messages, TDevstowPaths paths, sl::TDeviceBackendPtr backend)
    : m_messages(messages),
      m_paths(std::move(paths)),
      m_settings(m_paths.SettingsFile(), m_config),
      m_session(m_log, std::move(backend)),
      m_copy(m_log, m_config, m_session),
      m_tasks(messages, m_log, m_config, m_session) {
  // Defaults are set once every part that references the configuration exists; the time slot's
  // dates start from today's local date.
  m_config.ResetToDefaults(platform::Today());
}

TDevstowCore::~TDevstowCore() = default;

void TDevstowCore::ReadCommandLine(const QStringList& arguments) {
  m_commandLine = ParseDevstowCommandLine(arguments, m_paths.TaskFolder);
}

void TDevstowCore::ChooseDestination(const QString& folder) {
  // An empty folder leaves the destination, the history and the task state untouched.
  if (folder.isEmpty()) return;
  m_settings.AddDestination(folder);
  m_tasks.ConfigChanged();
}

bool TDevstowCore::ResetToDefaults() {
  // When the user declines, nothing is changed and false is returned.
  if (!m_messages.ConfirmMsg(Tr("Reset to default configuration") + u'?')) return false;
  m_config.ResetToDefaults(platform::Today());
  m_session.ClearSelection();
  m_tasks.ConfigChanged();
  return true;
}

QString TDevstowCore::Caption() const {
  QString caption = ProgramTitle() + QStringLiteral(" - ") + Tr("Backup files from a portable device");
  const QString& task = m_tasks.TaskName();
  // Example: a task "phone.backup.dbj" gives completeBaseName "phone.backup" and a caption ending
  // in " [phone.backup]".
  if (!task.isEmpty()) caption += QStringLiteral(" [") + QFileInfo(task).completeBaseName() + u']';
  return caption;
}

bool TDevstowCore::CreateDesktopShortcut() {
  if (m_tasks.TaskName().isEmpty()) return false;
  return CreateTaskShortcut(m_messages, m_paths, m_tasks.TaskName());
}

// Unattended run -----------------------------------------------------------------------

QString TDevstowCore::LogFileName() const {
  const QString& taskName = m_tasks.TaskName();
  // The loaded task name wins over the command-line task; with neither there is no log name, and
  // SaveLogFile then saves nothing. Example: task "cam.dbj" gives "db-cam.log" in the settings
  // folder.
  if (m_commandLine.TaskFile.isEmpty() && taskName.isEmpty()) return QString();
  const QString task = taskName.isEmpty() ? m_commandLine.TaskFile : taskName;
  return QDir(m_paths.SettingsFolder)
      .filePath(QStringLiteral("db-") + QFileInfo(task).completeBaseName() + QStringLiteral(".log"));
}

bool TDevstowCore::SaveLogFile() {
  const QString fileName = LogFileName();
  if (fileName.isEmpty()) return false;
  // The settings folder is created when missing; a failure here shows up as SaveToFile's nonzero
  // code.
  QDir().mkpath(m_paths.SettingsFolder);
  return m_log.SaveToFile(fileName) == 0;
}

TRunStatus TDevstowCore::RunTimer() {
  // The device list is loaded even without a task; the heading line is passed only when both
  // "force" and "close" were given.
  m_session.LoadDeviceList(m_commandLine.Force && m_commandLine.Close ? HeadingLine() : QString());
  const QString& task = m_commandLine.TaskFile;
  if (task.isEmpty() || !QFileInfo(task).isFile()) return rsNotLoaded;
  if (!m_tasks.Load(task)) return rsNotLoaded;
  // Without "force" the loaded task is left for the user to run, and the status is rsOk.
  if (!m_commandLine.Force) return rsOk;

  const sl::TLocaleFormats& formats = sl::ProgramInfo().LocaleFormats;
  const QString timeFormat = formats.DateFormat + u' ' + formats.LongTimeFormat;
  const QDateTime start = platform::Now();
  m_log.Add(llTop, QStringLiteral("========================="));
  m_log.Add(llTop, QStringLiteral("==> ") + Tr("Start: ") + start.toString(timeFormat) + QStringLiteral(" - ") +
                       Tr("Backup task") + QStringLiteral(": ") + QFileInfo(task).fileName());
  const TCopyRunResult result = m_copy.Run(false);
  const QDateTime end = platform::Now();
  // Clamped at zero so that a clock set back during the run cannot give a negative duration.
  const qint64 seconds = std::max<qint64>(0, start.secsTo(end));
  m_log.Add(llTop, QStringLiteral("==> ") + Tr("Backup finished") + QStringLiteral(": ") + end.toString(timeFormat) +
                       QStringLiteral(" (") + DurationText(seconds) + u')');
  if (m_commandLine.Close) SaveLogFile();
  // A single failed file makes the whole run rsFileFailed, even when all others were copied.
  return result.Failed > 0 ? rsFileFailed : rsOk;
}

}  // namespace devstow
