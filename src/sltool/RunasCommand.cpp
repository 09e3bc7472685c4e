// sltool runas: starts a program as another local account with the logon hopstart uses,
// waits for it and ends with its exit status.
#include "common/SystemErrors.h"
#include "platform/ErrorCodes.h"
#include "platform/Logon.h"
#include "platform/Processes.h"
#include "sltool/Command.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const kUsage = "runas [--password-stdin] USER -- PROGRAM [ARG...]";
// Returned for every failure of the tool itself: no password, failed logon or a failed wait. The
// program's own status is returned only after a good wait.
constexpr int kLogonFailed = 125;

// One line from fd, byte by byte, so that nothing the program is meant to read is taken.
bool ReadLine(int fd, QByteArray& line) {
  char c = 0;
  for (;;) {
    const ssize_t got = read(fd, &c, 1);
    if (got < 0 && errno == EINTR) continue;
    // At end of input, a partial line still counts as read. Nothing read, or a read error, returns
    // false.
    if (got <= 0) return !line.isEmpty();
    if (c == '\n') break;
    line.append(c);
  }
  if (line.endsWith('\r')) line.chop(1);
  return true;
}

// Asks on the terminal with echo switched off.
bool AskOnTerminal(const QString& user, QByteArray& password) {
  // Opening the controlling terminal lets the prompt work even when standard input and output are
  // redirected.
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  const QByteArray prompt = QStringLiteral("Password for %1: ").arg(user).toLocal8Bit();
  write(tty, prompt.constData(), static_cast<size_t>(prompt.size()));
  termios saved{};
  // If the terminal settings cannot be read, the password is read with echo still on.
  const bool hasSettings = tcgetattr(tty, &saved) == 0;
  if (hasSettings) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(tty, TCSAFLUSH, &quiet);
  }
  const bool ok = ReadLine(tty, password);
  // The saved settings are restored whether or not the read succeeded.
  if (hasSettings) tcsetattr(tty, TCSAFLUSH, &saved);
  // The Enter key was not echoed, so a newline is written to end the prompt line.
  write(tty, "\n", 1);
  close(tty);
  return ok;
}

int RunAs(const QStringList& args) {
  qsizetype next = 0;
  const bool fromStdin = args.value(next) == QStringLiteral("--password-stdin");
  if (fromStdin) ++next;
  const QString user = args.value(next++);
  // Expected order: an optional --password-stdin, USER, "--", then at least one program word. For
  // "runas bob -- ls -l", program is {"ls", "-l"}.
  if (user.isEmpty() || args.value(next++) != QStringLiteral("--") || next >= args.size())
    return sltool::UsageError(QStringLiteral("runas"));
  const QStringList program = args.mid(next);

  QByteArray password;
  if (!(fromStdin ? ReadLine(STDIN_FILENO, password) : AskOnTerminal(user, password))) {
    sltool::PrintError(fromStdin ? QStringLiteral("sltool runas: no password on standard input")
                                 : QStringLiteral("sltool runas: no terminal to ask for the password on "
                                                  "(use --password-stdin)"));
    return kLogonFailed;
  }
  const platform::ProcessStart started = platform::logon().Start(platform::SplitAccount(user), password, program);
  // The password is wiped right after Start, before its result is looked at.
  platform::WipeSecret(password);
  if (started.error != 0) {
    sltool::PrintError(sl::SystemErrorText(started.error));
    return kLogonFailed;
  }
  platform::ProcessExit exit;
  // Waits in 60-second slices until the process ends, so there is no overall time limit.
  do {
    exit = platform::processes().Wait(started.pid, 60000);
  } while (!exit.ended);
  if (exit.error != 0) {
    sltool::PrintError(sl::SystemErrorText(exit.error));
    return kLogonFailed;
  }
  // The program's own exit status becomes the tool's exit status.
  return static_cast<int>(exit.exitCode);
}

}  // namespace

SLTOOL_COMMAND(runas, QStringLiteral("runas"), QString::fromLatin1(kUsage), RunAs);
