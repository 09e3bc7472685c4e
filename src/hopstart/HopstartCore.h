#pragma once
// hopstart's core controller: start-up (command line, settings file, groups), running a
// group as its account, the unattended run with its run log, error mail and the action
// afterwards; for the window the displayed group, runs and task edits that go on while the
// window works, and starting an application as the group's account. The main window owns
// one; questions go through sl::UserMessages and TActionChoice.
#include "common/Idle.h"
#include "hopstart/ActionChoice.h"
#include "hopstart/AppStarter.h"
#include "hopstart/GroupForm.h"
#include "hopstart/RunLog.h"
#include "hopstart/StarterCommandLine.h"
#include "hopstart/StarterPaths.h"
#include "hopstart/StarterSettings.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace sl {
class UserMessages;
class TProcessWatcher;
}  // namespace sl

namespace hopstart {

class TInteractiveRun;

// Exit status of an unattended run, the first that applies.
enum TRunStatus {
  rsOk = 0,
  rsErrors = 1,        // errors were counted
  rsCancelled = 2,     // the choice or a password question was cancelled
  rsNoEngine = 3,      // the engine was not found: nothing ran, no log
  rsActionFailed = 4,  // the action afterwards failed
};

class THopstartCore {
public:
  THopstartCore(sl::UserMessages& messages, TActionChoice& choice, QString baseName = QStringLiteral("hopstart"));
  ~THopstartCore();
  THopstartCore(const THopstartCore&) = delete;
  THopstartCore& operator=(const THopstartCore&) = delete;

  // Locations, the engine, the command line (without the program), the settings file and
  // the group to show first.
  void StartUp(const QStringList& arguments);
  const TStarterCommandLine& CommandLine() const { return m_line; }
  const TStarterPaths& Paths() const { return m_paths; }
  TStarterSettings& Settings() { return m_settings; }
  const QString& EnginePath() const { return m_enginePath; }  // empty: not found
  const QString& JobDir() const { return m_jobDir; }
  const QString& ProgPath() const { return m_progPath; }
  const QString& EngineLogDir() const { return m_engineLogDir; }
  // The displayed group; start-up sets its position.
  TGroupForm& Form() { return m_form; }
  // Writes the settings file; a failure is shown and gives false.
  bool SaveSettings();
  // The window's title, also of the password questions.
  static QString Caption();

  // Called while engines run or programs end, so that the owner stays responsive.
  void SetIdle(sl::TIdle idle) { m_idle = std::move(idle); }
  // Where nobody can answer a question (no display), a cancelled password question counts
  // as an error, so that the error mail tells someone.
  void SetCancelCountsAsError(bool counts) { m_cancelCountsAsError = counts; }

  // After start-up: says so when the engine is missing, and with "force" runs the named
  // groups unattended. True when "force" was given: the program then ends with RunStatus().
  bool CheckForce();
  TRunStatus RunStatus() const { return m_runStatus; }
  TRunLog& RunLog() { return m_log; }

  // Runs a group; false only when its password question was cancelled.
  bool RunGroup(int index, bool interactive);
  // "Start backup": stores the displayed group, saves the settings file and starts the
  // group's engines without waiting. True while they run.
  bool StartBackup();
  // Stores the displayed group and opens one of its tasks in the engine's editor as the
  // group's account, without waiting. True while it runs.
  bool EditTask(int taskIndex);
  // The engines of StartBackup and EditTask.
  TInteractiveRun& Interactive() { return *m_interactive; }
  TAppStarter& AppStarter() { return m_appStarter; }
  // Starts a program as the account without waiting; a failure is shown. True when started.
  bool StartApplication(const QString& userField, const QString& password, const QStringList& command);

private:
  TRunStatus RunUnattended();
  bool ChooseAction(bool& terminate, TDownMode& downMode, TSuspendMode& suspendMode);
  void TerminatePrograms();
  void LockScreen();
  // The named groups one after another; false when a password question was cancelled.
  bool RunNamedGroups();
  void WriteOwnLog();
  void SendErrorMail();
  QString NowText() const;

  sl::UserMessages& m_messages;
  TActionChoice& m_choice;
  QString m_baseName;
  TStarterCommandLine m_line;
  TStarterPaths m_paths;
  TStarterSettings m_settings;
  QString m_enginePath, m_jobDir, m_progPath, m_engineLogDir;
  TGroupForm m_form;
  TRunLog m_log;
  TAppStarter m_appStarter;
  sl::TIdle m_idle;
  bool m_cancelCountsAsError = false;
  TRunStatus m_runStatus = rsOk;
  std::unique_ptr<sl::TProcessWatcher> m_started;  // reaps the programs started without waiting
  std::unique_ptr<TInteractiveRun> m_interactive;
};

}  // namespace hopstart
