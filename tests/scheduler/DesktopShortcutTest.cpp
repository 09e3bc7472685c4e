// Desktop launchers: the .desktop text, CreateShortcut over the platform's launchers,
// sltool shortcut, and what `gio launch` makes of a launcher.
#include "platform/Launchers.h"
#include "scheduler/DesktopShortcut.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

using namespace sl;
using sltest::HomeFolder;
using sltest::ReadFile;
using sltest::RunProgram;

namespace {

TEST(DesktopShortcut, ExecLineKeepsEveryArgument) {
  // The first call needs no quoting. In the second, a path with a space is double-quoted, inner
  // quotes become \", and % is doubled to %% as desktop entries require for a literal percent.
  EXPECT_EQ(DesktopExecLine("/usr/bin/devstow", {"/home/u/Stowline/phone.dbj", "/f"}),
            "/usr/bin/devstow /home/u/Stowline/phone.dbj /f");
  EXPECT_EQ(DesktopExecLine("/opt/dev stow/devstow", {"/home/u/My Tasks/100% \"a\".dbj", "/f"}),
            "\"/opt/dev stow/devstow\" \"/home/u/My Tasks/100%% \\\"a\\\".dbj\" /f");
  TDesktopShortcut shortcut;
  shortcut.Name = "Sl-DevBu-phone";
  shortcut.Program = "/usr/bin/devstow";
  shortcut.Arguments = {"/t/a$b.dbj", "/f"};
  shortcut.WorkingDirectory = "/t";
  shortcut.Description = "Device backup: phone";
  const QString text = QString::fromUtf8(DesktopEntryText(shortcut));
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
  // "$" is quoted and its escape backslash is itself escaped in the file.
  EXPECT_TRUE(text.contains("\nExec=/usr/bin/devstow \"/t/a\\\\$b.dbj\" /f\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nPath=/t\n"));
  EXPECT_TRUE(text.contains("\nComment=Device backup: phone\n"));
  EXPECT_TRUE(text.contains("\nName=Sl-DevBu-phone\n"));
}

TEST(DesktopShortcut, CreateShortcutSplitsArgumentsByTheWindowsRules) {
  const QString link = HomeFolder() + "/Desktop/Backup \"My Docs\".desktop";
  // The arguments arrive as one Windows-style command line. "My Docs" is a single argument, and ""
  // inside quotes is a literal quote, so the last argument is say "hi". In Exec it is rewritten
  // with backslash escapes, and those backslashes are doubled again in the file.
  ASSERT_EQ(CreateShortcut(link, "/usr/bin/rotaplan", "\"My Docs\" /hide \"say \"\"hi\"\"\"", false,
                           "Alternating backup", "/srv/jobs"),
            0u);
  const QString text = QString::fromUtf8(ReadFile(link));
  // Name is the link's file name without .desktop, inner quotes kept.
  EXPECT_TRUE(text.contains("\nName=Backup \"My Docs\"\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nExec=/usr/bin/rotaplan \"My Docs\" /hide \"say \\\\\"hi\\\\\"\"\n"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("\nPath=/srv/jobs\n"));
  EXPECT_TRUE(text.contains("\nComment=Alternating backup\n"));
  EXPECT_TRUE(text.contains("\nIcon=/usr/bin/rotaplan\n")) << "the target is the icon of the short forms";
  EXPECT_TRUE(QFileInfo(link).permissions() & QFileDevice::ExeOwner);

  // Run as administrator: through pkexec; the full form names its icon.
  ASSERT_EQ(CreateShortcut(link, "/usr/bin/hopstart", "system-run", true, 3, "", "", "Daily /force"), 0u);
  const QString runAs = QString::fromUtf8(ReadFile(link));
  EXPECT_TRUE(runAs.contains("\nExec=pkexec /usr/bin/hopstart Daily /force\n")) << runAs.toStdString();
  EXPECT_TRUE(runAs.contains("\nIcon=system-run\n"));
  EXPECT_FALSE(runAs.contains("\nPath=")) << "no working folder, no Path";
}

TEST(DesktopShortcut, AFailedWriteLeavesNothing) {
  // A regular file takes the place of the folder the link should go in, so the write must fail.
  // The call must return non-zero and leave no launcher behind.
  sltest::WriteFile("blocker", "x");
  const QString link = HomeFolder() + "/blocker/a.desktop";
  EXPECT_NE(CreateShortcut(link, "/bin/true", false, "", "", ""), 0u);
  EXPECT_FALSE(QFileInfo::exists(link));
}

// Runs the sltool binary's shortcut subcommand and returns its exit code and output.
sltest::RunResult Shortcut(const QStringList& arguments) {
  return RunProgram(sltest::BinaryPath("sltool"), QStringList{"shortcut"} + arguments);
}

// On success, sltool prints the path of the created file. It exits with 1 when the launcher
// already exists without --replace or the name contains a slash, and with 2 when the name or
// --target is missing.
TEST(DesktopShortcut, SltoolShortcutWritesOnlyWhatItMay) {
  const QString desktop = platform::launchers().DesktopFolder();
  // The desktop folder must lie inside the test home, so the launchers written here land nowhere
  // else.
  ASSERT_TRUE(desktop.startsWith(HomeFolder()));
  const sltest::RunResult made = Shortcut({"Backup", "--target", "/usr/bin/mailcove", "--args", "Default /force"});
  EXPECT_EQ(made.exitCode, 0) << made.err.constData();
  const QString file = desktop + "/Backup.desktop";
  EXPECT_EQ(QString::fromUtf8(made.out), file + "\n");
  const QByteArray first = ReadFile(file);
  EXPECT_TRUE(first.contains("\nExec=/usr/bin/mailcove Default /force\n"));
  const sltest::RunResult again = Shortcut({"Backup", "--target", "/usr/bin/other"});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_TRUE(again.err.contains("--replace"));
  EXPECT_EQ(ReadFile(file), first) << "an existing launcher stays as it was";
  EXPECT_EQ(Shortcut({"Backup", "--target", "/usr/bin/other", "--replace", "--runas"}).exitCode, 0);
  EXPECT_TRUE(ReadFile(file).contains("\nExec=pkexec /usr/bin/other\n"));
  EXPECT_EQ(Shortcut({"Backup"}).exitCode, 2);
  EXPECT_EQ(Shortcut({"--target", "/bin/true"}).exitCode, 2);
  EXPECT_EQ(Shortcut({"a/b", "--target", "/bin/true"}).exitCode, 1);
}

TEST(DesktopShortcut, GioLaunchPassesArgumentsAndFolderUnchanged) {
  ASSERT_FALSE(QStandardPaths::findExecutable("gio").isEmpty()) << "gio comes with libglib2.0-bin";
  const QString out = HomeFolder() + "/launched";
  // The script writes the working folder, then each argument in brackets, to a .part file and
  // renames it. This way the polling loop below never reads a half-written result.
  const QString script = sltest::WriteFile(
      "show args.sh", "#!/bin/sh\n{ pwd; for a; do printf '[%s]\\n' \"$a\"; done; } > \"" + out.toUtf8() +
                          ".part\"; mv \"" + out.toUtf8() + ".part\" \"" + out.toUtf8() + "\"\n");
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // A folder name containing %, $ and a quote checks that Path reaches the program literally.
  const QString folder = sltest::MakeFolder("work 50% $HOME it's");
  // Every argument must arrive unchanged: quotes group words, "" gives a quote, and $HOME, %f and
  // ~ are not expanded.
  const sltest::RunResult made = Shortcut({"Launch me", "--target", script, "--workdir", folder, "--args",
                                           "\"two words\" 50% $HOME it's back\\slash \"say \"\"hi\"\"\" %f ~"});
  ASSERT_EQ(made.exitCode, 0) << made.err.constData();
  const sltest::RunResult launched = RunProgram("gio", {"launch", QString::fromUtf8(made.out).trimmed()});
  ASSERT_EQ(launched.exitCode, 0) << launched.err.constData();
  QElapsedTimer timer;
  timer.start();
  while (!QFileInfo::exists(out) && timer.elapsed() < 10000) QThread::msleep(20);
  EXPECT_EQ(QString::fromUtf8(ReadFile(out)),
            folder + "\n[two words]\n[50%]\n[$HOME]\n[it's]\n[back\\slash]\n[say \"hi\"]\n[%f]\n[~]\n");
}

TEST(DesktopShortcut, PolkitLetsEveryProgramOpenItsWindow) {
  // pkexec keeps the display only for programs that an action names with allow_gui.
  const sltest::RunResult read =
      sltest::RunPython(R"(
import sys, xml.etree.ElementTree as ET
for action in ET.parse(sys.argv[1]).getroot().findall("action"):
    notes = {a.get("key"): a.text for a in action.findall("annotate")}
    if notes.get("org.freedesktop.policykit.exec.allow_gui") == "true":
        print(notes.get("org.freedesktop.policykit.exec.path"))
)",
                        {QStringLiteral(SL_SOURCE_DIR "/data/polkit/org.stowline.tools.policy")});
  ASSERT_EQ(read.exitCode, 0) << read.err.constData();
  EXPECT_EQ(QString::fromUtf8(read.out).split(u'\n', Qt::SkipEmptyParts),
            QStringList({"/usr/bin/stowline", "/usr/bin/mailcove", "/usr/bin/hopstart", "/usr/bin/rotaplan",
                         "/usr/bin/devstow"}));
}

}  // namespace
