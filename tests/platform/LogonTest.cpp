// Starting programs as another account, with throwaway accounts: root through PAM, anyone
// else through su(1) (run as a second throwaway account with sltool runas). Skipped unless
// the tests run as root, which may create accounts.
#include "platform/ErrorCodes.h"
#include "platform/Logon.h"
#include "platform/Processes.h"
#include "platform/SystemInfo.h"
#include "platform/posix/LogonSupport.h"

#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"
#include "support/ThrowawayAccount.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

// Spaces, "&", quotes and "$HOME" in the password mean that any shell quoting or expansion on the
// way would change it and make the logon fail; its bytes are also the needle for the leak search.
const QString kPassword = QStringLiteral("Tr0ub4dor & \"3\" $HOME");

// Writes who it runs as and with what, waits for the test's "go", then ends with 7.
const QByteArray kRecorder =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "{ echo \"pid=$$\"; echo \"uid=$(id -u)\"; echo \"gid=$(id -g)\"; echo \"groups=$(id -G)\"; echo \"cwd=$(pwd)\";\n"
    "  for a in \"$@\"; do echo \"arg=$a\"; done; env | sed 's/^/env=/'; } > \"$dir/record.tmp\"\n"
    "mv \"$dir/record.tmp\" \"$dir/record.txt\"\n"
    "i=0; while [ ! -e \"$dir/go\" ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i+1)); done\n"
    "exit 7\n";

// Holds the recorder's lines by their keys: arg lines in order in arguments, env lines split into
// name and value, and every other key in values.
struct Record {
  QHash<QString, QString> values;
  QStringList arguments;
  QHash<QString, QString> environment;
};

// Waits for the recorder's record.
Record ReadRecord(const QString& folder) {
  const QString file = folder + "/record.txt";
  // Waits at most 400 × 25 ms = 10 s. The recorder writes record.tmp and renames it, so a file
  // that exists is complete; when it never appears, the record is read anyway.
  for (int i = 0; i < 400 && !QFileInfo::exists(file); ++i) QThread::msleep(25);
  Record record;
  for (const QString& line : QString::fromUtf8(ReadFile(file)).split(u'\n', Qt::SkipEmptyParts)) {
    // Only the first "=" splits, so "env=PATH=/usr/bin" gives key "env" and value "PATH=/usr/bin",
    // which then becomes PATH = "/usr/bin".
    const QString key = line.section(u'=', 0, 0), value = line.section(u'=', 1);
    if (key == "arg")
      record.arguments << value;
    else if (key == "env")
      record.environment.insert(value.section(u'=', 0, 0), value.section(u'=', 1));
    else
      record.values.insert(key, value);
  }
  return record;
}

// Every place a password could have leaked to while the program runs: command lines and
// environments of all processes, and the files of the folders given.
QStringList PasswordLeaks(const QString& password, const QStringList& folders) {
  QStringList leaks;
  const QByteArray needle = password.toUtf8();
  // Every entry under /proc is tried, not only process folders; any cmdline or environ containing
  // the password bytes is reported.
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    for (const char* part : {"cmdline", "environ"}) {
      if (ReadFile("/proc/" + pid + "/" + part).contains(needle)) leaks << "/proc/" + pid + "/" + part;
    }
  }
  for (const QString& folder : folders) {
    // Hidden files and all subfolders are searched as well.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString file = files.next();
      if (ReadFile(file).contains(needle)) leaks << file;
    }
  }
  return leaks;
}

// The descriptors of a running process that point elsewhere than to allowed.
QStringList ForeignDescriptors(const QString& pid, const QString& allowed) {
  QStringList foreign;
  // Descriptor entries are symbolic links, so QDir::System is needed to list them.
  for (const QString& fd : QDir("/proc/" + pid + "/fd").entryList(QDir::System | QDir::NoDotAndDotDot)) {
    // Standard input, output and error are skipped; any other descriptor must point at the
    // recorder script the shell is running, so no other file of the starter is left open in the
    // program.
    if (fd.toInt() <= 2) continue;
    const QString target = QFileInfo("/proc/" + pid + "/fd/" + fd).symLinkTarget();
    if (target != allowed) foreign << fd + " -> " + target;
  }
  return foreign;
}

class Logon : public testing::Test {
protected:
  // Accounts can only be made as root, so every test here is skipped otherwise; the recorder is
  // placed in a folder both the test and the account can reach.
  void SetUp() override {
    if (!CanMakeAccounts()) GTEST_SKIP() << kNeedsRoot;
    ASSERT_TRUE(account.Ok());
    recorder = shared.Script("recorder.sh", kRecorder);
  }
  // The "go" file ends the recorder's wait loop, after which it exits with 7; without it the
  // recorder waits 400 × 0.05 s = 20 s.
  void Go() { WriteFile(shared.Path() + "/go", ""); }

  ThrowawayAccount account{kPassword};
  SharedFolder shared;
  QString recorder;
};

TEST_F(Logon, RootStartsTheProgramAsTheAccountInItsLoginEnvironment) {
  // Of these variables, DISPLAY, LANG and LC_TIME must reach the account's program, while
  // SLTEST_OURS and XDG_RUNTIME_DIR must not.
  ScopedEnv display("DISPLAY", ":77");
  ScopedEnv lang("LANG", "de_DE.UTF-8");
  ScopedEnv time("LC_TIME", "C.UTF-8");
  ScopedEnv ours("SLTEST_OURS", "not for the account");
  ScopedEnv runtime("XDG_RUNTIME_DIR", "/tmp/not-the-accounts");
  const platform::ProcessStart started =
      platform::logon().Start({account.Name(), "."}, kPassword.toUtf8(), {recorder, "a b", "$HOME", "*"});
  ASSERT_EQ(started.error, 0u);
  const Record record = ReadRecord(shared.Path());

  EXPECT_EQ(record.values.value("uid").toUInt(), account.Uid());
  EXPECT_EQ(record.values.value("gid").toUInt(), account.Gid());
  EXPECT_TRUE(record.values.value("groups").split(u' ').contains(QString::number(account.GroupId())));
  EXPECT_EQ(record.values.value("cwd"), account.Home());
  EXPECT_EQ(record.arguments, QStringList({"a b", "$HOME", "*"}));
  const QHash<QString, QString>& env = record.environment;
  EXPECT_EQ(env.value("HOME"), account.Home());
  EXPECT_EQ(env.value("USER"), account.Name());
  EXPECT_EQ(env.value("LOGNAME"), account.Name());
  EXPECT_EQ(env.value("SHELL"), "/bin/sh");
  // PATH is the login path from LoginPath(false), not the path of the starting process.
  EXPECT_EQ(env.value("PATH"), QString::fromLocal8Bit(platform::logon_detail::LoginPath(false)));
  EXPECT_EQ(env.value("DISPLAY"), ":77");
  EXPECT_EQ(env.value("LANG"), "de_DE.UTF-8");
  EXPECT_EQ(env.value("LC_TIME"), "C.UTF-8");
  EXPECT_FALSE(env.contains("SLTEST_OURS"));
  EXPECT_FALSE(env.contains("XDG_RUNTIME_DIR"));  // /run/user/UID is not the account's

  // Both checks run while the recorder still waits for "go", so its process and descriptors still
  // exist.
  EXPECT_EQ(PasswordLeaks(kPassword, {shared.Path(), account.Home(), HomeFolder()}), QStringList());
  EXPECT_EQ(ForeignDescriptors(record.values.value("pid"), recorder), QStringList());
  Go();
  // The exit code 7 from the recorder comes back through Wait.
  const platform::ProcessExit ended = platform::processes().Wait(started.pid, 30000);
  EXPECT_TRUE(ended.ended);
  EXPECT_EQ(ended.exitCode, 7u);
}

TEST_F(Logon, RefusedLogonsAndFailedStartsStartNothing) {
  const QString notExecutable = WriteFile(shared.Path() + "/plain.txt", "text");
  struct Case {
    platform::LogonAccount account;
    QString password;
    QString program;
    std::uint32_t error;
  };
  // Wrong, empty or foreign credentials fail at logon. The upper-cased computer name is accepted
  // as a domain, so that case fails only on the missing program. A file without execute permission
  // gives access denied.
  const Case cases[] = {
      {{account.Name(), ""}, "wrong password", recorder, platform::kErrorLogonFailure},
      {{account.Name(), ""}, "", recorder, platform::kErrorLogonFailure},
      {{"no-such-account-sltest", ""}, kPassword, recorder, platform::kErrorLogonFailure},
      {{account.Name(), "OTHERDOMAIN"}, kPassword, recorder, platform::kErrorLogonFailure},
      {{account.Name(), platform::systemInfo().ComputerName().toUpper()},
       kPassword,
       shared.Path() + "/missing",
       platform::kErrorFileNotFound},
      {{account.Name(), ""}, kPassword, notExecutable, platform::kErrorAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account.user.toStdString() + " " + c.password.toStdString() + " " + c.program.toStdString());
    const platform::ProcessStart started = platform::logon().Start(c.account, c.password.toUtf8(), {c.program});
    EXPECT_EQ(started.error, c.error);
    // A refused start reports pid 0.
    EXPECT_EQ(started.pid, 0);
  }
  // No record file shows that the recorder never ran in any of the cases.
  EXPECT_FALSE(QFileInfo::exists(shared.Path() + "/record.txt"));
}

TEST_F(Logon, ASignalEndsTheProgramWithItsShellStatus) {
  const platform::ProcessStart started =
      platform::logon().Start({account.Name(), ""}, kPassword.toUtf8(), {"sh", "-c", "kill -TERM $$"});
  ASSERT_EQ(started.error, 0u);
  // A shell reports death by a signal as 128 plus the signal number, so SIGTERM (15) gives 143.
  EXPECT_EQ(platform::processes().Wait(started.pid, 30000).exitCode, 128u + 15u);
}

// Without root the logon goes through su: a second account runs sltool runas.
TEST_F(Logon, AnotherAccountLogsOnThroughSu) {
  ThrowawayAccount caller{"caller-password"};
  ASSERT_TRUE(caller.Ok());
  // runuser runs sltool as the caller account with two extra variables. The password goes in as
  // the first line of standard input, followed by a line meant for the program.
  const auto runas = [&](const QString& password, const QString& user, const QStringList& program) {
    return RunProgram("runuser",
                      QStringList{"-u", caller.Name(), "--", "env", "DISPLAY=:78", "SLTEST_OURS=x",
                                  BinaryPath("sltool"), "runas", "--password-stdin", user, "--"} +
                          program,
                      (password + u'\n').toUtf8() + "left for the program\n");
  };
  // runas blocks until the recorder exits, and the recorder waits for "go". A second thread
  // therefore has to read the record, run the checks while the program is alive, and then call Go.
  QThread* leakCheck = QThread::create([&] {
    const Record record = ReadRecord(shared.Path());
    EXPECT_EQ(PasswordLeaks(kPassword, {shared.Path(), account.Home(), caller.Home(), HomeFolder()}), QStringList());
    EXPECT_EQ(ForeignDescriptors(record.values.value("pid"), recorder), QStringList());
    Go();
  });
  leakCheck->start();
  const RunResult result = runas(kPassword, account.Name(), {recorder, "a b", "$HOME"});
  leakCheck->wait();
  delete leakCheck;
  // The recorder's exit code 7 passes through su and sltool unchanged.
  EXPECT_EQ(result.exitCode, 7) << result.err.constData();
  const Record record = ReadRecord(shared.Path());
  EXPECT_EQ(record.values.value("uid").toUInt(), account.Uid());
  EXPECT_TRUE(record.values.value("groups").split(u' ').contains(QString::number(account.GroupId())));
  EXPECT_EQ(record.values.value("cwd"), account.Home());
  EXPECT_EQ(record.arguments, QStringList({"a b", "$HOME"}));
  EXPECT_EQ(record.environment.value("HOME"), account.Home());
  EXPECT_EQ(record.environment.value("USER"), account.Name());
  EXPECT_EQ(record.environment.value("DISPLAY"), ":78");
  EXPECT_FALSE(record.environment.contains("SLTEST_OURS"));

  // The program reads on where the password ended.
  const RunResult cat = runas(kPassword, account.Name(), {"cat"});
  EXPECT_EQ(cat.exitCode, 0);
  EXPECT_EQ(cat.out, "left for the program\n");

  struct Case {
    QString password, user, program;
    QByteArray text;
  };
  // Each refused start makes sltool exit with 125 and print the given message, with its error
  // code, on standard error.
  const Case cases[] = {
      {"wrong", account.Name(), recorder, "The user name or password is incorrect. (0x0000052e)"},
      {kPassword, "no-such-account-sltest", recorder, "The user name or password is incorrect. (0x0000052e)"},
      {kPassword, account.Name(), shared.Path() + "/missing",
       "The system cannot find the file specified. (0x00000002)"},
  };
  // The record from the successful run is removed first, so the final check shows that none of the
  // refused starts ran the recorder.
  QFile::remove(shared.Path() + "/record.txt");
  for (const Case& c : cases) {
    const RunResult refused = runas(c.password, c.user, {c.program});
    EXPECT_EQ(refused.exitCode, 125) << c.user.toStdString();
    EXPECT_EQ(refused.err.trimmed(), c.text);
  }
  EXPECT_FALSE(QFileInfo::exists(shared.Path() + "/record.txt"));
}

}  // namespace
