// Starting a program as another local account: root authenticates through PAM and changes
// identity itself; everybody else lets su(1) do it through a pseudo-terminal.
#include "platform/Defaults.h"
#include "platform/ErrorCodes.h"
#include "platform/SystemInfo.h"
#include "platform/posix/LogonSupport.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <algorithm>

#include <fcntl.h>
#include <linux/close_range.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The process's own environment block, which OwnEnvironment copies entry by entry.
extern char** environ;

namespace platform::logon_detail {

// Only local accounts are accepted. The domain must be empty, ".", or the computer name compared
// without case; anything else fails before any lookup. The user's passwd entry is then read with
// getpwnam_r, and name, ids, home and shell are copied into info.
bool FindLocalAccount(const LogonAccount& account, AccountInfo& info) {
  const QString domain = account.domain.trimmed();
  if (!domain.isEmpty() && domain != QStringLiteral(".") &&
      domain.compare(systemInfo().ComputerName(), Qt::CaseInsensitive) != 0)
    return false;
  const QByteArray name = account.user.toLocal8Bit();
  if (name.isEmpty()) return false;
  passwd entry{};
  passwd* found = nullptr;
  // If the entry does not fit in 16 KiB, getpwnam_r returns an error, and the account is reported
  // as not found.
  std::vector<char> buffer(16384);
  if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  info.name = found->pw_name;
  info.uid = found->pw_uid;
  info.gid = found->pw_gid;
  info.home = found->pw_dir ? QByteArray(found->pw_dir) : QByteArray();
  // A null or empty login shell falls back to /bin/sh, so SHELL is never empty.
  info.shell = found->pw_shell && *found->pw_shell ? QByteArray(found->pw_shell) : QByteArray("/bin/sh");
  return true;
}

// Takes the first line that starts with ENV_SUPATH for root or ENV_PATH for others, drops an
// optional PATH= prefix, and falls back to a built-in list. For example, "ENV_PATH
// PATH=/usr/bin:/bin" yields "/usr/bin:/bin".
QByteArray LoginPath(const QString& loginDefsText, bool forRoot) {
  const QString key = forRoot ? QStringLiteral("ENV_SUPATH") : QStringLiteral("ENV_PATH");
  for (const QString& raw : loginDefsText.split(u'\n')) {
    const QString line = raw.trimmed();
    if (!line.startsWith(key)) continue;
    QString value = line.mid(key.size());
    // The key must be followed by whitespace, so a longer name such as "ENV_PATHS x" is skipped. A
    // bare "ENV_PATH" with no value is skipped as well.
    if (value.isEmpty() || !value.at(0).isSpace()) continue;
    value = value.trimmed();
    if (value.startsWith(QStringLiteral("PATH="))) value = value.mid(5);
    if (!value.isEmpty()) return value.toLocal8Bit();
  }
  return forRoot ? QByteArrayLiteral("/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin")
                 : QByteArrayLiteral("/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games");
}

// An unreadable /etc/login.defs gives empty text, so the built-in default path is used.
QByteArray LoginPath(bool forRoot) {
  QFile defs(QStringLiteral("/etc/login.defs"));
  const QString text = defs.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(defs.readAll()) : QString();
  return LoginPath(text, forRoot);
}

// Only display and locale variables are carried over from the caller's own environment.
bool IsCarriedVariable(const QByteArray& name) {
  return name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "LANG" || name == "LANGUAGE" ||
         name.startsWith("LC_");
}

namespace {

// Returns the text before the first '=', so "A=b=c" gives "A". An entry without '=' gives an empty
// name.
QByteArray NameOf(const QByteArray& entry) {
  const qsizetype equals = entry.indexOf('=');
  return equals < 0 ? QByteArray() : entry.left(equals);
}

// Replaces an existing entry of the same name, or appends one; entries without a name are dropped.
// The prefix includes '=', so setting PATH does not touch "PATHEXT=...".
void Set(std::vector<std::string>& environment, const QByteArray& entry) {
  const QByteArray name = NameOf(entry);
  if (name.isEmpty()) return;
  const std::string prefix = name.toStdString() + '=';
  for (std::string& existing : environment)
    if (existing.compare(0, prefix.size(), prefix) == 0) {
      existing = entry.toStdString();
      return;
    }
  environment.push_back(entry.toStdString());
}

}  // namespace

// Later sources win because Set replaces. The order is the account's base variables, then PAM's
// variables, then carried ones from ourVariables. XDG_RUNTIME_DIR from PAM is always dropped and
// is set only when runtimeDir is non-empty.
std::vector<std::string> LoginEnvironment(const AccountInfo& account, const QByteArray& path,
                                          const QList<QByteArray>& pamVariables, const QList<QByteArray>& ourVariables,
                                          const QByteArray& runtimeDir) {
  std::vector<std::string> environment;
  Set(environment, "HOME=" + account.home);
  Set(environment, "USER=" + account.name);
  Set(environment, "LOGNAME=" + account.name);
  Set(environment, "SHELL=" + account.shell);
  Set(environment, "PATH=" + path);
  for (const QByteArray& entry : pamVariables)
    if (NameOf(entry) != "XDG_RUNTIME_DIR") Set(environment, entry);
  for (const QByteArray& entry : ourVariables)
    if (IsCarriedVariable(NameOf(entry))) Set(environment, entry);
  if (!runtimeDir.isEmpty()) Set(environment, "XDG_RUNTIME_DIR=" + runtimeDir);
  return environment;
}

// Returns "/run/user/<uid>" (for example "/run/user/1000") only if it is a real directory owned by
// uid. lstat makes a symlink fail the check. Otherwise the result is empty.
QByteArray OwnedRuntimeDir(uid_t uid) {
  const QByteArray dir = "/run/user/" + QByteArray::number(uid);
  struct stat info {};
  if (lstat(dir.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid) return {};
  return dir;
}

QList<QByteArray> OwnEnvironment() {
  QList<QByteArray> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.append(QByteArray(*entry));
  return entries;
}

// Builds the null-terminated array exec-style calls expect. The pointers point into strings, which
// must stay alive and unresized while the array is used.
std::vector<char*> PointerArray(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Writes the code's four bytes in host order, retrying on EINTR and short writes. It stops
// silently on any other error. ReadCode is its counterpart.
void WriteCode(int fd, std::uint32_t code) {
  const char* bytes = reinterpret_cast<const char*>(&code);
  size_t written = 0;
  while (written < sizeof code) {
    const ssize_t rc = write(fd, bytes + written, sizeof code - written);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return;
    written += static_cast<size_t>(rc);
  }
}

// Returns false if end of file or an error comes before all four bytes have arrived.
bool ReadCode(int fd, std::uint32_t& code) {
  char* bytes = reinterpret_cast<char*>(&code);
  size_t got = 0;
  while (got < sizeof code) {
    const ssize_t rc = read(fd, bytes + got, sizeof code - got);
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    got += static_cast<size_t>(rc);
  }
  return true;
}

// Marks every descriptor from first upward close-on-exec so none leak into the started program. If
// close_range fails, each descriptor up to the open-file limit, capped at 65536, is flagged with
// fcntl.
void CloseOnExecFrom(int first) {
  if (close_range(static_cast<unsigned>(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
  const long limit = std::min(sysconf(_SC_OPEN_MAX), 65536L);
  for (int fd = first; fd < limit; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    if (flags >= 0) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

// Restores the default disposition for each signal and empties the blocked mask, since both
// survive exec. Signals that cannot be changed make sigaction fail, and that failure is ignored.
void ResetSignals() {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace platform::logon_detail

namespace platform {
namespace {

class PosixLogon final : public Logon {
public:
  // An empty program name gives kErrorFileNotFound, and an unknown or non-local account gives
  // kErrorLogonFailure, both with pid 0. An effective root uses PAM; everyone else goes through
  // su.
  ProcessStart Start(const LogonAccount& account, const QByteArray& password, const QStringList& arguments) override {
    if (arguments.isEmpty() || arguments.first().isEmpty()) return {0, kErrorFileNotFound};
    logon_detail::AccountInfo info;
    if (!logon_detail::FindLocalAccount(account, info)) return {0, kErrorLogonFailure};
    if (geteuid() == 0) return logon_detail::StartWithPam(info, password, arguments);
    return logon_detail::StartWithSu(info, password, arguments);
  }
};

}  // namespace

// One instance, created on first call and shared afterwards.
Logon& DefaultLogon() {
  static PosixLogon instance;
  return instance;
}

}  // namespace platform
