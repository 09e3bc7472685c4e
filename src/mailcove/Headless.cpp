/*
 * Turns the command line into one of the windowless runs. It refuses anything but exactly one of
 * /force, /restore and /move with a destination. It then builds a core with headless dialogs and a
 * hidden window and hands the run to it. Paths from the command line are made absolute against the
 * current folder first, so the core never depends on the working folder.
 */
#include "mailcove/Headless.h"

#include "common/Translation.h"
#include "common/UserMessages.h"
#include "mailcove/MailcoveCore.h"

#include <QDir>

#include <cstdio>

namespace mailcove {
namespace {

// An empty path stays empty, so an option that was not given is still recognisable; "bu/x" in
// "/home/u" becomes "/home/u/bu/x".
QString Absolute(const QString& path) {
  return path.isEmpty() ? path : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

}  // namespace

void PrintUsage() {
  const QString usage =
      SL_TR("mailcove", "usage:") +
      QStringLiteral(
          "\n  mailcove [PROFILE] /force [/backupdir:D] [/taskdir:D] [/ini:F] [/logmode:N] [/logdir:D] [/exclude:M]"
          "\n           [/prompt:P] [/wait:S] [/end:A] [/suspend:S] [/tbdir:D]"
          "\n  mailcove [PROFILE] /restore [/from:D] [/to:D] [/clear] [/adjust] [/backupdir:D] [/taskdir:D] [/tbdir:D]"
          "\n  mailcove [PROFILE] /move:D [/tbdir:D]\n");
  std::fputs(usage.toUtf8().constData(), stderr);
  std::fflush(stderr);
}

int RunUnattended(const QStringList& arguments, sl::UserMessages& messages, bool messagesNameProgram) {
  const TMailcoveCommandLine line = ParseMailcoveCommandLine(arguments);
  if (!line.Unattended() || line.Conflicting() || (line.Move && line.MoveTo.trimmed().isEmpty())) {
    PrintUsage();
    return arNotRun;
  }
  THeadlessDialogs dialogs;
  TMailcoveCore core({messages, dialogs, messagesNameProgram});
  core.SetWindowVisible(false);
  core.Create(arguments);
  if (line.Force) {
    core.CheckForce();
    return core.ExitStatus();
  }
  if (line.Restore) {
    TRestoreRequest request;
    request.Unattended = true;
    // A volume form (":Label:/path") is resolved later; anything else lies below the current folder.
    request.BackupDir = line.BuDir.startsWith(u':') ? line.BuDir : Absolute(line.BuDir);
    request.From = Absolute(line.From);
    request.To = Absolute(line.To);
    request.Clear = line.Clear;
    request.Adjust = line.Adjust;
    return core.RestoreProfile(request);
  }
  // Only the move can be left here: the run is unattended, and neither /force nor /restore was
  // given.
  return core.MoveProfile({true, Absolute(line.MoveTo)});
}

int RunHeadless(const QStringList& arguments) {
  sl::HeadlessUserMessages messages(QStringLiteral("mailcove"));
  return RunUnattended(arguments, messages, true);
}

}  // namespace mailcove
