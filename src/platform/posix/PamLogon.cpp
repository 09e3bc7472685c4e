// Root starts a program as another account as su(1) does: PAM service "stowline"
// authenticates and checks the account here; a child opens the session, starts the program
// with the account's groups and ids, waits for it and closes the session afterwards (also
// after we ended). Everything the child needs is prepared before the fork.
#include "platform/ErrorCodes.h"
#include "platform/posix/LogonSupport.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <security/pam_appl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::logon_detail {
namespace {

const char kService[] = "stowline";

// Answers PAM's questions: hidden prompts get the password, open ones the user name.
struct Conversation {
  const QByteArray* password;  // read only; PAM wipes its copies
  const QByteArray* user;
};

int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
  if (count <= 0) return PAM_CONV_ERR;
  const auto* conversation = static_cast<const Conversation*>(data);
  auto* replies = static_cast<pam_response*>(calloc(static_cast<size_t>(count), sizeof(pam_response)));
  if (!replies) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    const QByteArray* answer = nullptr;
    if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF) answer = conversation->password;
    if (messages[i]->msg_style == PAM_PROMPT_ECHO_ON) answer = conversation->user;
    if (answer) replies[i].resp = strndup(answer->constData(), static_cast<size_t>(answer->size()));
  }
  *responses = replies;
  return PAM_SUCCESS;
}

std::vector<gid_t> GroupsOf(const AccountInfo& account) {
  int count = 64;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  while (getgrouplist(account.name.constData(), account.gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<size_t>(count) + 64);
    count = static_cast<int>(groups.size());
  }
  groups.resize(static_cast<size_t>(count));
  return groups;
}

QList<QByteArray> PamVariables(pam_handle_t* handle) {
  QList<QByteArray> variables;
  char** list = pam_getenvlist(handle);
  for (char** entry = list; entry && *entry; ++entry) {
    variables.append(QByteArray(*entry));
    explicit_bzero(*entry, strlen(*entry));
    free(*entry);
  }
  free(list);
  return variables;
}

pid_t g_program = 0;

void Forward(int signal) {
  if (g_program > 0) kill(g_program, signal);
}

// The program's own process: groups and ids of the account (checked), its home, exec.
[[noreturn]] void RunProgram(const AccountInfo& account, std::vector<std::string>& argv,
                             std::vector<std::string>& environment, int statusFd) {
  ResetSignals();
  if (setgid(account.gid) != 0 || setuid(account.uid) != 0 || getuid() != account.uid || geteuid() != account.uid ||
      getgid() != account.gid || getegid() != account.gid || (account.uid != 0 && setuid(0) == 0)) {
    WriteCode(statusFd, kErrorAccessDenied);
    _exit(127);
  }
  if (account.home.isEmpty() || chdir(account.home.constData()) != 0) chdir("/");
  std::vector<char*> arguments = PointerArray(argv);
  std::vector<char*> variables = PointerArray(environment);
  // execvp looks the program up in the PATH of the environment it runs in.
  environ = variables.data();
  execvp(arguments[0], arguments.data());
  WriteCode(statusFd, SystemErrorFromErrno(errno));
  _exit(127);
}

// The child that holds the session: opens it, starts the program, waits, closes it, and
// ends with the program's exit status.
[[noreturn]] void HoldSession(pam_handle_t* handle, const AccountInfo& account, const std::vector<gid_t>& groups,
                              std::vector<std::string>& argv, const QList<QByteArray>& ourVariables,
                              const QByteArray& path, int statusFd) {
  ResetSignals();
  // Nothing of ours but the status pipe reaches the program.
  CloseOnExecFrom(3);
  if (setgroups(groups.size(), groups.data()) != 0 || pam_setcred(handle, PAM_ESTABLISH_CRED) != PAM_SUCCESS) {
    WriteCode(statusFd, kErrorAccessDenied);
    _exit(1);
  }
  if (pam_open_session(handle, 0) != PAM_SUCCESS) {
    pam_setcred(handle, PAM_DELETE_CRED);
    WriteCode(statusFd, kErrorAccessDenied);
    _exit(1);
  }
  std::vector<std::string> environment =
      LoginEnvironment(account, path, PamVariables(handle), ourVariables, OwnedRuntimeDir(account.uid));
  const pid_t program = fork();
  if (program == 0) RunProgram(account, argv, environment, statusFd);
  if (program < 0) WriteCode(statusFd, SystemErrorFromErrno(errno));
  close(statusFd);
  int status = 127 << 8;
  if (program > 0) {
    g_program = program;
    // A terminal's Ctrl-C reaches the program directly; a termination is passed on.
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGTERM, Forward);
    signal(SIGHUP, Forward);
    while (waitpid(program, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pam_close_session(handle, 0);
  pam_setcred(handle, PAM_DELETE_CRED);
  pam_end(handle, PAM_SUCCESS);
  // As su(1) and the shells do: a program ended by a signal gives 128 plus its number.
  _exit(WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status));
}

}  // namespace

ProcessStart StartWithPam(const AccountInfo& account, const QByteArray& password, const QStringList& arguments) {
  Conversation conversation{&password, &account.name};
  const pam_conv conv{Converse, &conversation};
  pam_handle_t* handle = nullptr;
  if (pam_start(kService, account.name.constData(), &conv, &handle) != PAM_SUCCESS) return {0, kErrorLogonFailure};
  int rc = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
  if (rc == PAM_SUCCESS) rc = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
  if (rc != PAM_SUCCESS) {
    pam_end(handle, rc);
    return {0, kErrorLogonFailure};
  }

  const std::vector<gid_t> groups = GroupsOf(account);
  std::vector<std::string> argv;
  for (const QString& argument : arguments) argv.push_back(QFile::encodeName(argument).toStdString());
  const QList<QByteArray> ourVariables = OwnEnvironment();
  const QByteArray path = LoginPath(account.uid == 0);

  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) {
    pam_end(handle, PAM_SUCCESS);
    return {0, SystemErrorFromErrno(errno)};
  }
  const pid_t child = fork();
  if (child == 0) {
    close(status[0]);
    HoldSession(handle, account, groups, argv, ourVariables, path, status[1]);
  }
  const int forkError = errno;
  close(status[1]);
  // The child carries the session on; this copy of the handle lets go without closing it.
  pam_end(handle, PAM_SUCCESS | PAM_DATA_SILENT);
  if (child < 0) {
    close(status[0]);
    return {0, SystemErrorFromErrno(forkError)};
  }
  std::uint32_t code = 0;
  const bool failed = ReadCode(status[0], code);
  close(status[0]);
  if (failed) {
    int ignored = 0;
    while (waitpid(child, &ignored, 0) < 0 && errno == EINTR) {
    }
    return {0, code == 0 ? kErrorGenFailure : code};
  }
  return {child, 0};
}

}  // namespace platform::logon_detail
