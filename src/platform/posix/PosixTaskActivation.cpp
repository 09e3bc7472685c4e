// The task service's system side on Linux: systemd user units in $XDG_CONFIG_HOME, the
// user's manager through systemctl, lingering through loginctl, the password through PAM,
// and the task host's process groups.
#include "platform/Defaults.h"
#include "platform/ErrorCodes.h"
#include "platform/Logon.h"
#include "platform/SystemInfo.h"
#include "platform/TaskActivation.h"
#include "platform/posix/Spawn.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <security/pam_appl.h>
#include <sys/types.h>
#include <unistd.h>


namespace platform {
namespace {

// Only OnStopSignal writes this flag and only StopRequested reads it. Being volatile sig_atomic_t
// lets it be written from a signal handler.
volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void OnStopSignal(int) { g_stopRequested = 1; }

// Relays logind's PrepareForSleep(false), sent when the machine has woken up.
class ResumeRelay : public QObject {
  Q_OBJECT
public:
  explicit ResumeRelay(std::function<void()> resumed) : m_resumed(std::move(resumed)) {}
public Q_SLOTS:
  // logind sends true before sleeping and false after waking, and only the false case calls the
  // callback.
  void PrepareForSleep(bool starting) {
    if (!starting && m_resumed) m_resumed();
  }

private:
  std::function<void()> m_resumed;
};

// A tool of the service manager; tests name a stand-in through the environment.
QString ToolPath(const char* variable, const QString& name) {
  // A set variable wins even when it names no existing file. Otherwise the PATH search may return
  // an empty string, which RunTool reports as not supported.
  const QString chosen = qEnvironmentVariable(variable);
  if (!chosen.isEmpty()) return chosen;
  return QStandardPaths::findExecutable(name);
}

ManagerReply RunTool(const QString& program, const QStringList& arguments) {
  ManagerReply reply;
  if (program.isEmpty()) {
    reply.error = kErrorNotSupported;
    reply.detail = QStringLiteral("systemctl and loginctl are not installed");
    return reply;
  }
  QProcess process;
  process.start(program, arguments);
  // The tool gets 10 s to start and 60 s to finish. After the second timeout it is killed and
  // reaped for up to 5 s before the timeout is reported.
  if (!process.waitForStarted(10000)) {
    reply.error = kErrorFileNotFound;
    reply.detail = program + QStringLiteral(" could not be started");
    return reply;
  }
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(5000);
    reply.error = kErrorTimeout;
    reply.detail = program + QStringLiteral(" did not answer");
    return reply;
  }
  const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  // Success needs both a normal exit and status 0, so a crash counts as failure whatever code it
  // leaves.
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
    reply.reached = true;
    return reply;
  }
  reply.detail = errors.isEmpty() ? program + QStringLiteral(" failed") : errors;
  // No bus, no logind, not booted with systemd: nobody answered.
  const bool unreachable = errors.contains(QLatin1String("Failed to connect to bus")) ||
                           errors.contains(QLatin1String("has not been booted with systemd")) ||
                           errors.contains(QLatin1String("Failed to get D-Bus connection")) || errors.isEmpty();
  // reached tells callers whether the manager answered at all. A refusal such as an unknown unit
  // gives reached true with kErrorGenFailure. A failure with nothing on standard error counts as
  // unreachable.
  reply.reached = !unreachable;
  reply.error = kErrorGenFailure;
  return reply;
}

// Carries the UTF-8 password from CheckPassword into Converse through PAM's appdata pointer.
struct PasswordConversation {
  QByteArray password;
};

extern "C" int Converse(int count, const struct pam_message** messages, struct pam_response** responses, void* data) {
  auto* conversation = static_cast<PasswordConversation*>(data);
  // PAM takes ownership of the reply array and of each strdup'ed answer. Entries for info and
  // error messages stay zeroed from calloc.
  auto* replies = static_cast<pam_response*>(calloc(static_cast<size_t>(count), sizeof(pam_response)));
  if (!replies) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    // Every prompt, whether echoed or not, gets the same password.
    if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF || messages[i]->msg_style == PAM_PROMPT_ECHO_ON)
      replies[i].resp = strdup(conversation->password.constData());
  }
  *responses = replies;
  return PAM_SUCCESS;
}

// Installed as PAM_FAIL_DELAY, so a refused password returns at once instead of after a module's
// delay.
extern "C" void NoFailDelay(int, unsigned, void*) {}

class PosixTaskActivation final : public TaskActivation {
public:
  QString UnitFolder() const override {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME unset, the folder becomes ~/.config/systemd/user.
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/systemd/user");
  }

  std::uint32_t WriteUnit(const QString& name, const QByteArray& content) override {
    if (!QDir().mkpath(UnitFolder())) return kErrorPathNotFound;
    // QSaveFile writes a temporary file and renames it only on commit, so a failed write leaves
    // any earlier unit file untouched.
    QSaveFile file(UnitFolder() + u'/' + name);
    if (!file.open(QIODevice::WriteOnly)) return kErrorAccessDenied;
    file.write(content);
    return file.commit() ? 0u : std::uint32_t(kErrorWriteFault);
  }

  QByteArray ReadUnit(const QString& name) const override {
    QFile file(UnitFolder() + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  std::uint32_t DisableUnit(const QString& name) override {
    const QDir folder(UnitFolder());
    // Every *.wants folder is searched, because the unit may be enabled for several targets.
    for (const QString& wants : folder.entryList({QStringLiteral("*.wants")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
      const QString link = folder.filePath(wants + u'/' + name);
      // An entry that is not a link is left alone, and only a failed removal stops the loop.
      if (QFileInfo(link).isSymLink() && !QFile::remove(link)) return kErrorAccessDenied;
      // rmdir fails on a folder that still holds entries, so only folders emptied here go away.
      folder.rmdir(wants);  // only when empty
    }
    return 0;
  }

  std::uint32_t RemoveUnit(const QString& name) override {
    const QDir folder(UnitFolder());
    // Links go first, so no *.wants entry is left pointing at a removed file. A unit file that is
    // already missing is not an error.
    if (const std::uint32_t error = DisableUnit(name)) return error;
    const QString file = folder.filePath(name);
    if (QFileInfo::exists(file) && !QFile::remove(file)) return kErrorAccessDenied;
    return 0;
  }

  std::uint32_t EnableUnit(const QString& name, const QString& target) override {
    const QString wants = UnitFolder() + u'/' + target + QStringLiteral(".wants");
    if (!QDir().mkpath(wants)) return kErrorPathNotFound;
    const QString link = wants + u'/' + name;
    // An existing link is replaced, so enabling the same unit twice succeeds.
    if (QFileInfo(link).isSymLink()) QFile::remove(link);
    // The relative target makes, for example, default.target.wants/x.service point to
    // ../x.service, which resolves inside UnitFolder.
    return QFile::link(QStringLiteral("../") + name, link) ? 0u : std::uint32_t(kErrorAccessDenied);
  }

  QStringList UnitNames(const QString& prefix) const override {
    // Only plain files whose names start with prefix are listed, sorted by name, so the *.wants
    // folders are skipped.
    return QDir(UnitFolder()).entryList({prefix + u'*'}, QDir::Files, QDir::Name);
  }

  // Each of these runs systemctl --user synchronously, so the caller may wait as long as RunTool's
  // timeouts allow.
  ManagerReply Reload() override { return Systemctl({QStringLiteral("daemon-reload")}); }
  ManagerReply Restart(const QString& unit) override { return Systemctl({QStringLiteral("restart"), unit}); }
  ManagerReply Start(const QString& unit) override { return Systemctl({QStringLiteral("start"), unit}); }
  ManagerReply Stop(const QString& unit) override { return Systemctl({QStringLiteral("stop"), unit}); }

  // Lingering keeps the user's service manager running without a login session, so user units keep
  // running after logout.
  ManagerReply EnableLinger() override {
    return RunTool(ToolPath("STOWLINE_LOGINCTL", QStringLiteral("loginctl")),
                   {QStringLiteral("enable-linger"), systemInfo().UserName()});
  }

  std::uint32_t CheckPassword(const QString& password) override {
    PasswordConversation conversation{password.toUtf8()};
    const struct pam_conv conv = {Converse, &conversation};
    pam_handle_t* handle = nullptr;
    const QByteArray user = systemInfo().UserName().toUtf8();
    // The suite's own service; PAM's "other" applies where it is not installed.
    if (pam_start("stowline", user.constData(), &conv, &handle) != PAM_SUCCESS) return kErrorNotSupported;
    pam_set_item(handle, PAM_FAIL_DELAY, reinterpret_cast<const void*>(&NoFailDelay));
    // PAM_DISALLOW_NULL_AUTHTOK makes an empty password fail instead of pass, and PAM_SILENT
    // suppresses module messages.
    const int rc = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    pam_end(handle, rc);
    // The conversation's copy is cleared once PAM is done with it, whatever the outcome.
    WipeSecret(conversation.password);
    if (rc == PAM_SUCCESS) return 0;
    // Outcomes meaning a wrong password or an unusable account map to kErrorLogonFailure. Any
    // other PAM error is a general failure.
    if (rc == PAM_AUTH_ERR || rc == PAM_USER_UNKNOWN || rc == PAM_MAXTRIES || rc == PAM_AUTHINFO_UNAVAIL ||
        rc == PAM_CRED_INSUFFICIENT)
      return kErrorLogonFailure;
    return kErrorGenFailure;
  }

  ProcessStart StartInGroup(const QStringList& arguments, const QString& workDir) override {
    // The new group's id equals the child's pid, so SignalGroup can reach the host and everything
    // it starts. TERM, INT and HUP start with default handling even though this process may catch
    // them.
    return Spawn(arguments, workDir,
                 SpawnOptions{.newProcessGroup = true, .defaultSignals = {SIGTERM, SIGINT, SIGHUP}});
  }

  std::uint32_t SignalGroup(qint64 leader, bool kill) override {
    // A leader of 0 would signal our own group and -1 every process we may signal, so values up to
    // 1 are refused. ESRCH means the group is already gone and counts as done.
    if (leader <= 1) return kErrorInvalidParameter;
    return ::kill(-static_cast<pid_t>(leader), kill ? SIGKILL : SIGTERM) == 0 || errno == ESRCH
               ? 0
               : SystemErrorFromErrno(errno);
  }

  std::uint32_t RequestStop(qint64 pid) override {
    if (pid <= 1) return kErrorInvalidParameter;
    // Signals only the process itself, not its group.
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0 ? 0 : SystemErrorFromErrno(errno);
  }

  qint64 ProcessMark(qint64 pid) const override {
    if (pid <= 0) return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    // The command name may hold blanks and parentheses: fields follow the last ")".
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0) return 0;
    // Example: in "1234 (a b) S 1 ...", close is the index of ")" and mid(close + 2) starts at
    // "S". So fields[0] is field 3 of the line and fields[19] is field 22, the start time in clock
    // ticks since boot. A pid reused by a later process gives a different value.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    // Field 3 (state) comes first; a zombie has ended.
    if (fields.size() < 20 || fields[0] == "Z") return 0;
    return fields[19].toLongLong();
  }

  qint64 CurrentProcessId() const override { return ::getpid(); }

  void CatchStopRequests() override {
    // sa_flags stays zero, so there is no SA_RESTART, and blocking calls return EINTR when a stop
    // signal arrives.
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  }

  bool StopRequested() const override { return g_stopRequested != 0; }

  std::uint32_t StartDetached(const QStringList& arguments) override {
    if (arguments.isEmpty()) return kErrorFileNotFound;
    // The child runs in the home folder and is not waited for, so only a failure to start is
    // reported.
    return QProcess::startDetached(arguments.first(), arguments.mid(1), QDir::homePath())
               ? 0u
               : std::uint32_t(kErrorFileNotFound);
  }

  QString HostProgram() const override {
    // sltool beside the running executable is preferred, then one found on PATH. When neither
    // exists, the path beside the executable is still returned.
    const QString beside = QFileInfo(systemInfo().ExecutablePath()).absolutePath() + QStringLiteral("/sltool");
    if (QFileInfo(beside).isExecutable()) return beside;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("sltool"));
    return found.isEmpty() ? beside : found;
  }

  bool WatchResume(std::function<void()> resumed) override {
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without the system bus there is no logind signal to watch.
    if (!bus.isConnected()) return false;
    auto* relay = new ResumeRelay(std::move(resumed));
    // Parenting to the application deletes the relay at shutdown. Without an application, the
    // relay lives as long as the process.
    if (QCoreApplication::instance()) relay->setParent(QCoreApplication::instance());
    return bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), relay,
                       SLOT(PrepareForSleep(bool)));
  }

private:
  static ManagerReply Systemctl(QStringList arguments) {
    // --user addresses the user's own manager, which reads the units kept in UnitFolder.
    arguments.prepend(QStringLiteral("--user"));
    return RunTool(ToolPath("STOWLINE_SYSTEMCTL", QStringLiteral("systemctl")), arguments);
  }
};

}  // namespace

TaskActivation& DefaultTaskActivation() {
  static PosixTaskActivation instance;
  return instance;
}

}  // namespace platform

#include "PosixTaskActivation.moc"
