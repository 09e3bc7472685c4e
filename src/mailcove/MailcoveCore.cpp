// Creation, settings, the backup and the unattended backup with the action after it.
#include "mailcove/MailcoveCore.h"

#include "mailcove/MailcoveLinks.h"

#include "common/CommandLine.h"
#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "engine/Engine.h"
#include "mailcove/Thunderbird.h"
#include "platform/KnownFolders.h"
#include "platform/Names.h"
#include "platform/Power.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace mailcove {
namespace {

// Hands the engine's error messages to the core's error display, everything else to the
// user messages as they are.
class TErrorRelay final : public sl::UserMessages {
public:
  // The relay keeps a reference to the other messages object and must not outlive it. RunEngine
  // creates one for a single engine call only.
  TErrorRelay(std::function<void(const QString&)> report, sl::UserMessages& others)
      : m_report(std::move(report)), m_others(others) {}
  // Error messages go to the report callback and are always answered with Ok. Every other message
  // type reaches the wrapped messages unchanged and returns their answer.
  sl::TMsgResult ShowMessage(const sl::TMsgRequest& request) override {
    if (request.type != sl::mtError) return m_others.ShowMessage(request);
    m_report(request.text);
    return sl::mrOk;
  }
  // Choices and password prompts pass straight through, so the engine can still ask the user
  // during a run.
  int Choice(const QString& caption, const QString& text, const QStringList& options, int defaultIndex) override {
    return m_others.Choice(caption, text, options, defaultIndex);
  }
  std::optional<QString> PasswordPrompt(const QString& caption, const QString& prompt) override {
    return m_others.PasswordPrompt(caption, prompt);
  }

private:
  std::function<void(const QString&)> m_report;
  sl::UserMessages& m_others;
};

// Resolves a relative path against the process's current folder, drops "." and ".." parts and
// appends the delimiter. For example, "jobs/../tasks" run from "/home/u" gives "/home/u/tasks/".
QString AbsoluteFolder(const QString& path) {
  return sl::IncludeTrailingDelimiter(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

}  // namespace

TMailcoveCore::TMailcoveCore(TMailcoveIo io) : m_io(std::move(io)) {}

// The order of steps matters. The folders give the settings file's name, the settings give the
// Thunderbird folder, and its profiles must be loaded before a current profile can be selected.
void TMailcoveCore::Create(const QStringList& arguments) {
  m_commandLine = ParseMailcoveCommandLine(arguments);
  m_unattended = m_commandLine.Unattended();
  // Resetting the options first lets ReadFolders and the lines below fill a fresh set.
  m_options = sl::TMailBackupOptions();
  ReadFolders();

  m_settings = ReadMailcoveSettings(m_state.IniName);
  // Destination, calendar and exclusions come from the settings file. The backup folder, log mode
  // and excluded folders come from the command line.
  m_options.DestDir = m_settings.BackupDirectory;
  m_options.BackupCalendar = m_settings.BackupCalendar;
  m_options.ExcludedFiles = m_settings.ExcludedFiles;
  m_options.ExcludedTypes = m_settings.ExcludedTypes;
  m_options.BuDir = m_commandLine.BuDir;
  m_options.LogMode = m_commandLine.LogMode;
  m_options.ExcludedDirs = m_commandLine.ExcludedDirs;

  // A Thunderbird folder on the command line wins over the one stored in the settings.
  const QString chosen = m_commandLine.TbDir.isEmpty() ? m_settings.ThunderbirdDir : m_commandLine.TbDir;
  m_state.TbApp = FindThunderbirdDir(platform::knownFolders().Profile(), chosen);
  // TbApp carries a trailing delimiter, so the file name is appended directly.
  m_state.TbProf = m_state.TbApp + QStringLiteral("profiles.ini");
  LoadProfiles();

  // Unattended runs without a profile take the default, not the one last used.
  QString profile = m_commandLine.Profile;
  // A stored profile that is no longer in the list also falls back to the default.
  if (profile.isEmpty())
    profile =
        m_unattended || m_profiles.NotInList(m_settings.MailProfile) ? m_profiles.DefProfile() : m_settings.MailProfile;
  // SelectCurrent does not read the profile's task file, so the options keep the values taken from
  // the settings above.
  SelectCurrent(profile);
}

void TMailcoveCore::ReadFolders() {
  sl::GetDefaultPaths(m_state.AppPath, m_state.UserPath, m_state.ProgPath);
  m_state.SlPath = sl::GetEngineProgram();
  m_state.SettingsFolder = sl::SelectSettingsFolder(m_state.AppPath, true);
  const sl::TEngineFolders engine = sl::SetEngineLocations(m_state.SettingsFolder);
  // LogDir is set only when given on the command line; otherwise it keeps the default from the
  // reset in Create.
  if (!m_commandLine.LogDir.isEmpty())
    m_options.LogDir = sl::IncludeTrailingDelimiter(sl::ExpandPath(m_commandLine.LogDir));

  QString taskDir;
  // A task folder from the command line is used only if it exists as a folder. An empty or missing
  // one falls back to the engine's job folder.
  if (!m_commandLine.TaskDir.isEmpty()) taskDir = AbsoluteFolder(sl::ExpandPath(m_commandLine.TaskDir));
  if (taskDir.isEmpty() || !QFileInfo(taskDir).isDir()) taskDir = engine.JobDir;
  // Passing through AbsoluteFolder again gives the engine's folder the same clean form with a
  // trailing delimiter.
  m_state.JobDir = AbsoluteFolder(taskDir);

  m_state.IniName = MailcoveSettingsFile(m_commandLine.Ini, m_state.SettingsFolder, QDir::currentPath());
  // Only without an explicit settings file: the standard settings are tried first, and only when
  // that returns false are older settings copied from the application data folder.
  if (m_commandLine.Ini.isEmpty() && !sl::CopyStandardSettings(m_state.IniName))
    sl::CopyOldSettings(sl::GetAppDataPath(), m_state.IniName);
}

// The result is also kept in ProfFound, which CheckReady and Installations read.
bool TMailcoveCore::LoadProfiles() {
  m_state.ProfFound = mailcove::LoadProfiles(m_state.TbApp, m_profiles, m_state.TbEnc);
  return m_state.ProfFound;
}

QStringList TMailcoveCore::Installations() const {
  QStringList folders = ThunderbirdInstallations(platform::knownFolders().Profile());
  bool listed = false;
  // Matching uses SamePath rather than plain string equality, so another spelling of the same
  // folder counts as listed.
  for (const QString& folder : folders) listed = listed || SamePath(folder, m_state.TbApp);
  // The current folder is put first only when the search missed it and profiles were found there.
  if (!listed && m_state.ProfFound) folders.prepend(m_state.TbApp);
  return folders;
}

// The current profile and its folder are not changed here; they keep their old values until a
// profile is selected again.
bool TMailcoveCore::UseThunderbirdDir(const QString& folder) {
  m_state.TbApp = FindThunderbirdDir(platform::knownFolders().Profile(), folder);
  m_state.TbProf = m_state.TbApp + QStringLiteral("profiles.ini");
  m_settings.ThunderbirdDir = m_state.TbApp;
  return LoadProfiles();
}

// The name is matched without regard to case, and the list's spelling is stored: "work" becomes
// "Work" if the list holds "Work". Without a match the given name is kept unchanged. The task file
// names derive from the stored name.
void TMailcoveCore::SelectCurrent(const QString& name) {
  QString stored = name;
  for (int i = 0; i < m_profiles.Count(); ++i)
    if (m_profiles.Name(i).compare(name, Qt::CaseInsensitive) == 0) stored = m_profiles.Name(i);
  m_state.MailProfile = stored;
  m_state.MailDir = m_profiles.GetFullPath(stored);
  m_state.BuTaskName = sl::ProfileTaskFileName(m_state.JobDir, stored, QString::fromLatin1(sl::BackupTaskExt));
  m_state.ReTaskName = sl::ProfileTaskFileName(m_state.JobDir, stored, QString::fromLatin1(sl::RestoreTaskExt));
  m_options.MailDir = m_state.MailDir;
}

// Only the task's own fields are reset. Destination, calendar and exclusions taken from the
// settings stay as they are.
void TMailcoveCore::SetProfile(const QString& name) {
  SelectCurrent(name);
  // The task's own values start from their defaults; the task file then gives its own.
  const sl::TMailBackupOptions defaults;
  m_options.TaskNote = defaults.TaskNote;
  m_options.EncryptFiles = defaults.EncryptFiles;
  m_options.CryptMode = defaults.CryptMode;
  m_options.FixedPassword = defaults.FixedPassword;
  m_options.CryptPwd = defaults.CryptPwd;
  m_options.SyncMode = defaults.SyncMode;
  m_options.UseRecycler = defaults.UseRecycler;
  m_options.MailData = defaults.MailData;
  m_options.MailMode = defaults.MailMode;
  m_options.DriveId = defaults.DriveId;
  m_options.BackupCount = defaults.BackupCount;
  sl::ReadMailBackupTask(m_state.BuTaskName, m_options);
}

// name is both input and output. On input it names the profile to preselect; it is overwritten
// only when true is returned.
bool TMailcoveCore::SelectProfile(QString& name) {
  if (m_profiles.Count() == 0) return false;
  if (m_profiles.Count() < 2) {
    m_io.Messages.InfoMsg(sl::FillIn(SL_TR("mailcove", "Single Thunderbird profile \"%s\" found!"),
                                     {m_profiles.GetProfileName(m_profiles.Name(0))}));
    name = m_profiles.Name(0);
    return true;
  }
  // Without a match the first item stays preselected.
  const QString start = name.isEmpty() ? m_profiles.DefProfile() : name;
  QStringList items;
  int preselected = 0;
  for (int i = 0; i < m_profiles.Count(); ++i) {
    items.append(m_profiles.GetProfileName(m_profiles.Name(i)));
    if (m_profiles.Name(i).compare(start, Qt::CaseInsensitive) == 0) preselected = i;
  }
  const int chosen = m_io.Messages.Choice(SL_TR("mailcove", "Multiple profiles found"),
                                          SL_TR("mailcove", "Select Thunderbird profile:"), items, preselected);
  // Any answer outside the list, such as -1 for cancel, returns false and leaves name untouched.
  if (chosen < 0 || chosen >= items.size()) return false;
  name = m_profiles.Name(chosen);
  return true;
}

// Readiness and the backup ---------------------------------------------------------------

bool TMailcoveCore::CheckReady() {
  // The checks run in a fixed order, and only the first failure is reported.
  if (!m_state.ProfFound) {
    ReportError(SL_TR("mailcove", "No Thunderbird profiles found!"));
    return false;
  }
  if (m_state.SlPath.isEmpty()) {
    ReportError(sl::FillIn(SL_TR("mailcove", "\"%s\" not found on this system!"), {platform::EngineExecutableName()}));
    return false;
  }
  // mkpath also succeeds when the folder already exists, so this both checks and creates the task
  // folder.
  if (!QDir().mkpath(m_state.JobDir)) {
    ReportError(sl::FillIn(SL_TR("mailcove", "Error accessing directory: \"%s\""), {m_state.JobDir}));
    return false;
  }
  return true;
}

QString TMailcoveCore::RealDir() const { return sl::ResolvedVolumePath(m_options.DestDir); }

QString TMailcoveCore::BackupDestination(bool forced) const {
  // A forced run uses the command line's backup folder when one was given. Otherwise, and for the
  // window, the destination from the options is used.
  const QString folder = forced && !m_options.BuDir.isEmpty() ? sl::ResolvedVolumePath(m_options.BuDir) : RealDir();
  return sl::ExpandDateTime(folder, m_options.BackupCount);
}

QString TMailcoveCore::StatusOptions(bool forced) const {
  // The array is indexed by the mode value, so stWait through stSilent must be 0 to 4 in this
  // order.
  static const char* const modes[] = {"wait", "delay", "quiet", "error", "silent"};
  int mode = forced ? m_commandLine.StatusPrompt : m_settings.StatusWindow;
  // Out-of-range values such as -1 or 7 fall back to delay.
  if (mode < stWait || mode > stSilent) mode = stDelay;
  QString options = sl::OptionValueText(QStringLiteral("prompt"), QString::fromLatin1(modes[mode]));
  // A wait time is added only for the delay and error modes. Forced runs take it from the command
  // line, the window from the settings.
  if (mode == stDelay || mode == stError)
    options += sl::OptionValueText(QStringLiteral("wait"), forced ? m_commandLine.WaitDelay : m_settings.WaitTime);
  options += sl::OptionValueText(QStringLiteral("status"),
                                 m_settings.StatusOnTop ? QStringLiteral("ontop") : QStringLiteral("normal"));
  return options;
}

int TMailcoveCore::RunEngine(const QString& commandLine) {
  // The relay routes the engine's errors through ReportError, so they get the caption when no
  // window is shown.
  TErrorRelay relay([this](const QString& text) { ReportError(text); }, m_io.Messages);
  return sl::RunEngine(commandLine, relay, m_idle);
}

bool TMailcoveCore::WriteTask(const QString& taskName, const QString& destination, bool forced) {
  // A destination of blanks only is rejected like an empty one.
  if (destination.trimmed().isEmpty()) {
    ReportError(SL_TR("mailcove", "Destination") + QStringLiteral(": ") + SL_TR("mailcove", "No directory specified!"));
    return false;
  }
  if (!QDir().mkpath(destination)) {
    ReportError(sl::FillIn(SL_TR("mailcove", "Could not create directory:\n\"%s\""), {destination}));
    return false;
  }
  // MailDir is refreshed from the state so the task names the profile's current folder.
  m_options.MailDir = m_state.MailDir;
  if (!sl::WriteMailBackupTask(taskName, forced, m_options)) {
    ReportError(sl::FillIn(SL_TR("mailcove", "Error saving task \"%s\"!"), {taskName}));
    return false;
  }
  return true;
}

bool TMailcoveCore::PrepareBackupTask() { return WriteTask(m_state.BuTaskName, BackupDestination(false), false); }

QString TMailcoveCore::TaskArguments() const { return ProfileArguments(m_state.MailProfile, StatusOptions(false)); }

// The task is written and the destination created first. The profile map is then written into the
// destination, and the engine runs last. If the task cannot be written the result is arNotRun;
// otherwise the engine's exit code 0 gives arDone and any other code gives arFailed.
TActionResult TMailcoveCore::RunBackup(const QString& taskName, bool forced) {
  const QString destination = BackupDestination(forced);
  if (!WriteTask(taskName, destination, forced)) return arNotRun;
  try {
    WriteProfileMap(destination, m_state.MailProfile, m_state.MailDir);
  } catch (const sl::ESlError& error) {
    ReportError(error.Message());  // the backup goes on without the map
  }
  // The engine program and the task file come first, quoted when they hold a blank, followed by
  // the startapp, status, hide and force options.
  const QString commandLine = sl::QuoteIfBlank(m_state.SlPath) + u' ' + sl::QuoteIfBlank(taskName) +
                              sl::OptionValueText(QStringLiteral("startapp"), QStringLiteral("mailcove")) +
                              StatusOptions(forced) + sl::OptionText(QStringLiteral("hide")) +
                              sl::OptionText(QStringLiteral("force"));
  return RunEngine(commandLine) == 0 ? arDone : arFailed;
}

// Unlike WriteTask, this neither checks nor creates the destination.
bool TMailcoveCore::SaveBackupTask() {
  m_options.MailDir = m_state.MailDir;
  if (sl::WriteMailBackupTask(m_state.BuTaskName, false, m_options)) return true;
  ReportError(sl::FillIn(SL_TR("mailcove", "Error saving task \"%s\"!"), {m_state.BuTaskName}));
  return false;
}

bool TMailcoveCore::CheckForce() {
  // Without /force, false is returned so the window opens. With /force the result is always true,
  // and m_exitStatus holds the outcome.
  if (!m_commandLine.Force) return false;
  // If CheckReady fails, the status stays arNotRun, but the action after the run still takes
  // place.
  m_exitStatus = arNotRun;
  if (CheckReady()) {
    if (m_profiles.NotInList(m_state.MailProfile)) {
      // Ends the run at once: no action after it.
      ReportError(
          sl::FillIn(SL_TR("mailcove", "Profile \"%s\" not found!"), {m_profiles.GetProfileName(m_state.MailProfile)}));
      return true;
    }
    // Normalizes the profile name and task names again before the task file is read into the
    // options. Unlike SetProfile, the task fields are not reset to defaults first.
    SelectCurrent(m_state.MailProfile);
    sl::ReadMailBackupTask(m_state.BuTaskName, m_options);
    m_exitStatus = RunBackup(m_state.BuTaskName, true);
  }
  EndOfRun();
  return true;
}

void TMailcoveCore::EndOfRun() {
  using platform::PowerAction;
  // A log-off mode takes precedence over a suspend mode, so at most one action is requested.
  // dmLogOff gives LogOff, dmRestart gives Reboot, and any other value except dmNone gives
  // PowerOff.
  if (m_commandLine.LogOffMode != dmNone) {
    const PowerAction action = m_commandLine.LogOffMode == dmLogOff    ? PowerAction::LogOff
                               : m_commandLine.LogOffMode == dmRestart ? PowerAction::Reboot
                                                                       : PowerAction::PowerOff;
    // Request returns 0 on success; any other value is a system error code, turned into text for
    // the report.
    const std::uint32_t error = platform::power().Request(action);
    if (error != 0)
      ReportError(QStringLiteral("  *** ") + sl::FillIn(SL_TR("mailcove", "Error on shutting down or logging off!\n%s"),
                                                        {sl::SystemErrorText(error)}));
  } else if (m_commandLine.SuspendMode != smNone) {
    const std::uint32_t error = platform::power().Request(
        m_commandLine.SuspendMode == smHibernate ? PowerAction::Hibernate : PowerAction::Suspend);
    if (error != 0)
      ReportError(QStringLiteral("  *** ") +
                  sl::FillIn(SL_TR("mailcove", "Error on suspending system!\n%s"), {sl::SystemErrorText(error)}));
  }
}

// Closing and messages ---------------------------------------------------------------------

bool TMailcoveCore::WriteSettings() {
  // Only these five fields are copied back. Others, such as the ThunderbirdDir set by
  // UseThunderbirdDir, are already kept in m_settings itself.
  m_settings.BackupDirectory = m_options.DestDir;
  m_settings.MailProfile = m_state.MailProfile;
  m_settings.BackupCalendar = m_options.BackupCalendar;
  m_settings.ExcludedFiles = m_options.ExcludedFiles;
  m_settings.ExcludedTypes = m_options.ExcludedTypes;
  try {
    WriteMailcoveSettings(m_state.IniName, m_settings);
    return true;
  } catch (const sl::ESlError& error) {
    ReportError(error.Message());
    return false;
  }
}

QString TMailcoveCore::Caption() const {
  const QString name = sl::ProgramInfo().VersionInfo.InternalName;
  // Falls back to kProgramName when the version info has no internal name.
  return name.isEmpty() ? QString::fromLatin1(kProgramName) : name;
}

void TMailcoveCore::ReportError(const QString& text) {
  // Without the window nothing else says which program speaks.
  if (m_windowVisible || m_io.MessagesNameProgram)
    m_io.Messages.ErrorMsg(text);
  else
    m_io.Messages.ErrorMsg(Caption() + u'\n' + text);
}

// Thunderbird is checked through the current profile's folder.
bool TMailcoveCore::IsThunderbirdRunning() const { return mailcove::IsThunderbirdRunning(m_state.MailDir); }

QString TMailcoveCore::DriveId() const {
  // Without a drive identifier in the options, a template chosen by the program's language is
  // used.
  return m_options.DriveId.isEmpty() ? sl::DriveFolderTemplate(sl::ProgramInfo().LangId) : m_options.DriveId;
}

}  // namespace mailcove
