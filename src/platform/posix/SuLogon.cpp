// Without root, su(1) checks the password and changes identity. It reads the password from
// its terminal, so it runs on a pseudo-terminal whose other end a child of ours holds: the
// child answers the prompt, learns from the login shell whether the program was started,
// tells us, and then stays until su ends so that its exit status becomes the program's.
//
// The login shell runs one fixed command; program and arguments reach it as "$0" "$@" and
// never as shell text. Descriptors 3, 4 and 5 carry our standard input, output and error
// to the program, descriptor 6 is the report channel ("R" started, "E<code>" not found).
#include "platform/ErrorCodes.h"
#include "platform/posix/LogonSupport.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace platform::logon_detail {
namespace {

const char kCommand[] =
    "case $0 in */*) [ -e \"$0\" ] || { printf 'E2\\n' >&6; exit 127; }; "
    "[ -f \"$0\" ] && [ -x \"$0\" ] || { printf 'E5\\n' >&6; exit 126; };; "
    "*) command -v -- \"$0\" >/dev/null 2>&1 || { printf 'E2\\n' >&6; exit 127; };; esac; "
    "printf 'R\\n' >&6; exec \"$0\" \"$@\" <&3 >&4 2>&5 3<&- 4>&- 5>&- 6>&-";

constexpr int kReportFd = 6;
constexpr int kStatusFd = 7;
constexpr auto kLogonTimeout = std::chrono::seconds(60);

const char* SuProgram() {
  for (const char* candidate : {"/bin/su", "/usr/bin/su"})
    if (access(candidate, X_OK) == 0) return candidate;
  return nullptr;
}

// A descriptor of ours for the program, or /dev/null where we have none.
int Duplicate(int fd) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 10);
  return copy >= 0 ? copy : open("/dev/null", O_RDWR | O_CLOEXEC);
}

[[noreturn]] void ExecSu(const char* su, const char* slaveName, int reportFd, int statusFd,
                         std::vector<std::string>& argv, std::vector<std::string>& environment) {
  ResetSignals();
  const int ours[3] = {Duplicate(0), Duplicate(1), Duplicate(2)};
  setsid();
  const int slave = open(slaveName, O_RDWR);
  if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) {
    WriteCode(statusFd, SystemErrorFromErrno(errno));
    _exit(127);
  }
  const int report = fcntl(reportFd, F_DUPFD_CLOEXEC, 10);
  const int status = fcntl(statusFd, F_DUPFD_CLOEXEC, 10);
  const int terminal = fcntl(slave, F_DUPFD_CLOEXEC, 10);
  for (int fd = 0; fd < 3; ++fd) dup2(terminal, fd);
  for (int fd = 0; fd < 3; ++fd) dup2(ours[fd], 3 + fd);
  dup2(report, kReportFd);
  dup2(status, kStatusFd);
  fcntl(kStatusFd, F_SETFD, FD_CLOEXEC);
  close_range(kStatusFd + 1, ~0U, 0);
  std::vector<char*> arguments = PointerArray(argv);
  std::vector<char*> variables = PointerArray(environment);
  execve(su, arguments.data(), variables.data());
  WriteCode(kStatusFd, SystemErrorFromErrno(errno));
  _exit(127);
}

pid_t g_su = 0;

void Forward(int signal) {
  if (g_su > 0) kill(g_su, signal);
}

// su asks with its terminal's echo switched off and a text that ends with ":".
bool AsksForPassword(int master, const std::string& tail) {
  termios settings{};
  if (tcgetattr(master, &settings) != 0 || (settings.c_lflag & ECHO)) return false;
  const size_t end = tail.find_last_not_of(' ');
  return end != std::string::npos && tail[end] == ':';
}

// What the report channel said: 0 nothing yet, kStarted, or an error code.
constexpr std::uint32_t kStarted = 0xFFFFFFFF;

std::uint32_t ParseReport(const std::string& text) {
  if (text.find('R') != std::string::npos) return kStarted;
  const size_t error = text.find('E');
  if (error == std::string::npos || text.find('\n', error) == std::string::npos) return 0;
  const std::uint32_t code = static_cast<std::uint32_t>(strtoul(text.c_str() + error + 1, nullptr, 10));
  return code == 0 ? kErrorGenFailure : code;
}

// Runs in the child that holds the terminal: answers the prompt, reports to statusFd how
// the start went, then waits for su and ends as it ended.
[[noreturn]] void Converse(pid_t su, int master, int reportRead, int statusFd, const QByteArray& password) {
  g_su = su;
  signal(SIGINT, SIG_IGN);
  signal(SIGQUIT, SIG_IGN);
  signal(SIGTERM, Forward);
  signal(SIGHUP, Forward);
  signal(SIGPIPE, SIG_IGN);
  const auto deadline = std::chrono::steady_clock::now() + kLogonTimeout;
  std::string tail, report;
  bool answered = false, masterOpen = true, reportOpen = true;
  std::uint32_t outcome = 0;
  int status = 0;
  bool ended = false;
  while (!ended) {
    pollfd fds[2] = {{masterOpen ? master : -1, POLLIN, 0}, {reportOpen ? reportRead : -1, POLLIN, 0}};
    poll(fds, 2, 100);
    char buffer[512];
    if (fds[0].revents) {
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got > 0) {
        tail.append(buffer, static_cast<size_t>(got));
        if (tail.size() > 256) tail.erase(0, tail.size() - 256);
      } else if (got < 0 && errno != EINTR && errno != EAGAIN) {
        masterOpen = false;  // every holder of the terminal has gone
      }
      if (!answered && outcome == 0 && AsksForPassword(master, tail)) {
        std::string answer(password.constData(), static_cast<size_t>(password.size()));
        answer += '\n';
        write(master, answer.data(), answer.size());
        explicit_bzero(answer.data(), answer.size());
        explicit_bzero(const_cast<char*>(password.constData()), static_cast<size_t>(password.size()));
        answered = true;
      }
    }
    if (fds[1].revents) {
      const ssize_t got = read(reportRead, buffer, sizeof buffer);
      if (got > 0) {
        report.append(buffer, static_cast<size_t>(got));
        if (outcome == 0 && (outcome = ParseReport(report)) != 0)
          WriteCode(statusFd, outcome == kStarted ? 0 : outcome);
      } else if (got == 0) {
        reportOpen = false;
      }
    }
    ended = waitpid(su, &status, WNOHANG) == su;
    if (!ended && outcome == 0 && std::chrono::steady_clock::now() > deadline) {
      WriteCode(statusFd, kErrorTimeout);
      outcome = kErrorTimeout;
      kill(su, SIGTERM);
    }
  }
  // su ended before the shell reported: the password or the account was refused.
  if (outcome == 0) WriteCode(statusFd, kErrorLogonFailure);
  _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
}

}  // namespace

ProcessStart StartWithSu(const AccountInfo& account, const QByteArray& password, const QStringList& arguments) {
  const char* su = SuProgram();
  if (!su) return {0, kErrorLogonFailure};

  // su keeps only the variables it is told to keep; nothing else of ours is handed over.
  std::vector<std::string> environment;
  QByteArrayList kept;
  for (const QByteArray& entry : OwnEnvironment()) {
    const QByteArray name = entry.left(entry.indexOf('='));
    if (!IsCarriedVariable(name)) continue;
    environment.push_back(entry.toStdString());
    kept.append(name);
  }
  std::vector<std::string> argv = {"su", "-l"};
  if (!kept.isEmpty()) argv.insert(argv.end(), {"-w", kept.join(',').toStdString()});
  argv.insert(argv.end(), {"-c", kCommand, "--", account.name.toStdString()});
  for (const QString& argument : arguments) argv.push_back(QFile::encodeName(argument).toStdString());

  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char slaveName[128] = {};
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 ||
      ptsname_r(master, slaveName, sizeof slaveName) != 0) {
    const std::uint32_t error = SystemErrorFromErrno(errno);
    if (master >= 0) close(master);
    return {0, error};
  }
  int report[2], status[2];
  if (pipe2(report, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0) {
    const std::uint32_t error = SystemErrorFromErrno(errno);
    close(master);
    return {0, error};
  }

  const pid_t child = fork();
  if (child == 0) {
    ResetSignals();
    close(status[0]);
    const pid_t suPid = fork();
    if (suPid == 0) ExecSu(su, slaveName, report[1], status[1], argv, environment);
    close(report[1]);
    if (suPid < 0) {
      WriteCode(status[1], SystemErrorFromErrno(errno));
      _exit(127);
    }
    Converse(suPid, master, report[0], status[1], password);
  }
  const int forkError = errno;
  close(master);
  close(report[0]);
  close(report[1]);
  close(status[1]);
  if (child < 0) {
    close(status[0]);
    return {0, SystemErrorFromErrno(forkError)};
  }
  std::uint32_t code = kErrorGenFailure;
  const bool reported = ReadCode(status[0], code);
  close(status[0]);
  if (reported && code == 0) return {child, 0};
  int ignored = 0;
  while (waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
  }
  return {0, reported ? code : kErrorGenFailure};
}

}  // namespace platform::logon_detail
