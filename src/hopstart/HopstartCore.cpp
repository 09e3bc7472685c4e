/*
 * Carries hopstart from start-up to the end of a run. StartUp fills paths, settings and the
 * displayed group. CheckForce then either reports a missing engine or, with "force", performs the
 * unattended run: optional action choice, ending programs, locking, running each named group
 * through a TGroupRunner, writing the log, mailing errors and carrying out the pending action.
 * Window requests store the form and hand the group to TInteractiveRun, and programs started by
 * StartApplication go to m_started.
 */
#include "hopstart/HopstartCore.h"

#include "common/InitProg.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "engine/Engine.h"
#include "engine/ProcessWatcher.h"
#include "hopstart/AfterRun.h"
#include "hopstart/EngineLines.h"
#include "hopstart/ErrorMail.h"
#include "hopstart/GroupRunner.h"
#include "hopstart/InteractiveRun.h"
#include "hopstart/ProgramTerminator.h"
#include "hopstart/UserProcess.h"
#include "platform/Clock.h"
#include "platform/Logon.h"
#include "platform/Names.h"
#include "platform/Power.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>

namespace hopstart {
namespace {

QString Tr(const char* text) { return SL_TR("hopstart", text); }

// Problems nobody would see otherwise: the run has no window and its log may be the thing
// that failed.
void StandardErrorLine(const QString& text) {
  std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
}

// Example: internal name "x" and comments "y" give "x (y)".
QString UserAgent() {
  const sl::TFileVersionInfo& info = sl::ProgramInfo().VersionInfo;
  return info.InternalName + QStringLiteral(" (") + info.Comments + u')';
}

}  // namespace

// m_settings is declared before m_form, so it is already built when m_form receives it. The
// interactive run's callback reads m_idle through this, so a later SetIdle reaches it too.
THopstartCore::THopstartCore(sl::UserMessages& messages, TActionChoice& choice, QString baseName)
    : m_messages(messages),
      m_choice(choice),
      m_baseName(std::move(baseName)),
      m_form(m_settings, messages),
      m_started(std::make_unique<sl::TProcessWatcher>()),
      m_interactive(std::make_unique<TInteractiveRun>(messages, [this] { sl::CallIdle(m_idle); })) {}

THopstartCore::~THopstartCore() = default;

QString THopstartCore::Caption() { return Tr("Start Stowline under different user account"); }

void THopstartCore::StartUp(const QStringList& arguments) {
  QString appPath, userPath;
  // Only the program path is kept; appPath and userPath are not used afterwards.
  sl::GetDefaultPaths(appPath, userPath, m_progPath);
  m_enginePath = sl::GetEngineProgram();
  m_line = ParseStarterCommandLine(arguments);
  m_paths = ResolveStarterPaths(m_line, m_baseName);
  const sl::TEngineFolders folders = sl::SetEngineLocations(m_paths.SettingsDir);
  m_jobDir = folders.JobDir;
  m_engineLogDir = sl::EngineLogFolder(folders, m_paths.SettingsDir);
  m_settings = LoadStarterSettings(m_paths.IniName);
  // A group named on the command line becomes the one shown first.
  if (!m_line.ConfigList.isEmpty()) m_settings.LastTask = m_line.FirstGroup();
  m_log.Clear();
  // An unknown LastTask falls back to the first group, or to -1 when there are no groups.
  int index = m_settings.IndexOf(m_settings.LastTask);
  if (index < 0) index = m_settings.Groups.isEmpty() ? -1 : 0;
  m_form.SetIndex(index);
}

bool THopstartCore::SaveSettings() {
  // Only sl::ESlError is caught and shown; the settings in memory stay as they are either way.
  try {
    SaveStarterSettings(m_paths.IniName, m_settings, m_baseName);
    return true;
  } catch (const sl::ESlError& error) {
    m_messages.ErrorMsg(error.Message());
    return false;
  }
}

bool THopstartCore::CheckForce() {
  // With "force" this still returns true, so the program ends with rsNoEngine; without "force" the
  // window carries on after the message.
  if (m_enginePath.isEmpty()) {
    m_messages.ErrorMsg(sl::FillIn(Tr("\"%s\" not found on this system!"), platform::EngineExecutableName()));
    m_runStatus = rsNoEngine;
    return m_line.Force;
  }
  if (!m_line.Force) return false;
  m_runStatus = RunUnattended();
  return true;
}

TRunStatus THopstartCore::RunUnattended() {
  bool terminate = m_line.TermProgs;
  TDownMode downMode = m_line.LogOffMode;
  TSuspendMode suspendMode = m_line.SuspendMode;
  // Cancelling the choice returns before anything is logged or run.
  if (m_line.ActPrompt && !ChooseAction(terminate, downMode, suspendMode)) return rsCancelled;

  // Cleared again so that the log, file and mail hold only this run.
  m_log.Clear();
  m_log.Add(lkPlain, sl::ProgramInfoLine(4));
  m_log.Add(lkMark, Tr("Start: ") + NowText());
  if (terminate) TerminatePrograms();
  if (m_line.FLockScreen) LockScreen();
  // Programs are ended and the screen is locked before any group runs.
  const bool completed = RunNamedGroups();
  m_log.Add(lkMark, Tr("End") + QStringLiteral(": ") + NowText());
  // The pending action is logged, written and mailed before CarryOutAction runs, so the record
  // exists even if the action ends the session.
  const QString pending = PendingActionText(downMode, suspendMode);
  if (!pending.isEmpty()) m_log.Add(lkMark, pending);

  if (m_line.WriteLog) WriteOwnLog();
  if (m_settings.MailData.Enabled && m_log.ErrCount() > 0) SendErrorMail();
  const TActionFailure action = CarryOutAction(downMode, suspendMode);
  if (action.Code != 0) m_messages.ErrorMsg(action.Message);

  // Precedence: a cancel wins over counted errors, which win over a failed action. Example:
  // cancelled with two errors gives rsCancelled.
  if (!completed) return rsCancelled;
  if (m_log.ErrCount() > 0) return rsErrors;
  return action.Code != 0 ? rsActionFailed : rsOk;
}

bool THopstartCore::ChooseAction(bool& terminate, TDownMode& downMode, TSuspendMode& suspendMode) {
  const QStringList buttons = {Tr("Only backup"),     Tr("Backup + Standby"), Tr("Backup + Hibernate"),
                               Tr("Backup + Logoff"), Tr("Backup + Restart"), Tr("Backup + Shutdown")};
  const QString text = Tr("Start configurated backups as different user:") + u'\n' + m_line.ConfigList.join(u", ");
  bool checked = terminate;
  const int choice = m_choice.Choose(QStringLiteral("Stowline"), text, buttons,
                                     Tr("Terminate all running programs before starting backups"), checked);
  // A negative choice means the dialog was cancelled; the checkbox value is then discarded.
  if (choice < 0) return false;
  terminate = checked;
  // "Only backup" keeps what the command line asked for; every other button replaces it.
  static const TDownMode kDown[] = {dmNone, dmNone, dmNone, dmLogOff, dmRestart, dmShutdown};
  static const TSuspendMode kSuspend[] = {smNone, smStandby, smHibernate, smNone, smNone, smNone};
  // Example: choice 2 gives dmNone and smHibernate; choice 0, or anything from 6 up, keeps the
  // command line's modes.
  if (choice > 0 && choice < 6) {
    downMode = kDown[choice];
    suspendMode = kSuspend[choice];
  }
  return true;
}

void THopstartCore::TerminatePrograms() {
  const TTerminateResult result = TerminateOtherPrograms(QCoreApplication::applicationPid(), m_idle);
  if (!result.Available) m_log.Add(lkDetail, Tr("Terminating programs is not available without an X display"));
  // Each failure gives two lines: a counted error, then its reason as an uncounted detail. A
  // missing window system is only a detail.
  for (const TTerminateFailure& failure : result.Failures) {
    m_log.AddError(failure.Text);
    m_log.Add(lkDetail, failure.Reason);
  }
}

void THopstartCore::LockScreen() {
  const std::uint32_t error = platform::power().Request(platform::PowerAction::LockSession);
  // A lock failure is logged as a detail and adds no error.
  if (error != 0) m_log.Add(lkDetail, Tr("The workstation could not be locked: ") + sl::SystemErrorText(error));
}

bool THopstartCore::RunNamedGroups() {
  // One runner serves all named groups in command-line order.
  TGroupRunner runner(m_messages, m_log, m_idle);
  const TRunContext context{m_enginePath, m_paths.AIniPath, Caption()};
  for (const QString& name : m_line.ConfigList) {
    const int index = m_settings.IndexOf(name);
    if (index < 0) {
      // An unknown group counts one error and the remaining groups still run.
      m_log.AddError(Tr("Unknown group: ") + name);
      continue;
    }
    const TTaskProperties& group = m_settings.Groups[index];
    m_log.Add(lkGroup, Tr("Backup group:") + u' ' + name + QStringLiteral(" - ") + Tr("User name: ") + group.User);
    if (!runner.Run(group, context, false)) {
      // Either way the cancel appears in the log, but only the counted form makes an error mail go
      // out. The remaining groups are skipped.
      if (m_cancelCountsAsError)
        m_log.AddError(Tr("Canceled by user"));
      else
        m_log.AddUncounted(lkError, Tr("Canceled by user"));
      return false;
    }
  }
  return true;
}

void THopstartCore::WriteOwnLog() {
  const QString problem = AppendToLogFile(m_paths.LogName, m_log.Lines());
  // Goes to standard error, because the log file itself is what failed.
  if (!problem.isEmpty())
    StandardErrorLine(sl::FillIn(Tr("The log file \"%s\" could not be written:"), m_paths.LogName) + u' ' + problem);
}

void THopstartCore::SendErrorMail() {
  sl::TmMailer mailer(nullptr, sl::PrgPath(), QStringLiteral("stowlineroot.pem"), QStringLiteral("stowline.crt"),
                      QStringLiteral("stowline.key"), QStringLiteral("QuarryTimbelox"));
  // Keeps the owner responsive while the mail is sent.
  mailer.OnSending = [this](sl::TWorkMode, qint64) { sl::CallIdle(m_idle); };
  const TErrorReport report{m_settings.MailData, m_log.Lines(), m_log.ErrCount(), UserAgent(), m_engineLogDir};
  const sl::TSendErrors errors = hopstart::SendErrorMail(mailer, report);
  QStringList texts;
  for (const sl::TSendError& error : errors) texts << error.ErrMsg;
  if (!texts.isEmpty())
    StandardErrorLine(Tr("The error report could not be sent:") + u' ' + texts.join(QStringLiteral("; ")));
}

QString THopstartCore::NowText() const {
  const sl::TLocaleFormats& formats = sl::ProgramInfo().LocaleFormats;
  // The locale's date format and long time format, joined by one space.
  return QLocale().toString(platform::Now(), formats.DateFormat + u' ' + formats.LongTimeFormat);
}

bool THopstartCore::RunGroup(int index, bool interactive) {
  // An index outside the groups runs nothing and returns true, since no question was cancelled.
  if (index < 0 || index >= m_settings.Groups.size()) return true;
  TGroupRunner runner(m_messages, m_log, m_idle);
  return runner.Run(m_settings.Groups[index], {m_enginePath, m_paths.AIniPath, Caption()}, interactive);
}

bool THopstartCore::StartBackup() {
  // The form is stored before saving, so the file holds what is displayed. A save failure is shown
  // but does not stop the start.
  m_form.Store();
  SaveSettings();
  const int index = m_form.Index();
  if (index < 0) return false;
  return m_interactive->StartGroup(m_settings.Groups[index], {m_enginePath, m_paths.AIniPath, Caption()});
}

bool THopstartCore::EditTask(int taskIndex) {
  // Unlike StartBackup, the settings are stored but not written to the file.
  m_form.Store();
  const int index = m_form.Index();
  if (index < 0) return false;
  return m_interactive->StartEdit(m_settings.Groups[index], taskIndex, {m_enginePath, m_paths.AIniPath, Caption()});
}

bool THopstartCore::StartApplication(const QString& userField, const QString& password, const QStringList& command) {
  QByteArray secret = password.toUtf8();
  const platform::ProcessStart started = platform::logon().Start(platform::SplitAccount(userField), secret, command);
  // The password bytes are wiped right after the start attempt, whether it succeeded or not.
  platform::WipeSecret(secret);
  if (started.error != 0) {
    m_messages.ErrorMsg(sl::FillIn(Tr("Error starting application: %s"), sl::SystemErrorText(started.error)));
    return false;
  }
  m_started->Watch(started.pid);
  return true;
}

}  // namespace hopstart
