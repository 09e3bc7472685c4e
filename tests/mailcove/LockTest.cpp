// Whether Thunderbird runs: a process by its name, the profile's "lock" link naming a live
// process, a held ".parentlock". Every process here is one the test started itself.
#include "MailcoveFixtures.h"

#include "mailcove/Thunderbird.h"
#include "platform/Files.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

using namespace mailcove;

namespace {

// A child process the test owns, ended by its id.
class Child {
public:
  // Waits up to 10 seconds for the start; the destructor kills a child still running and waits for
  // it, so none outlives its test.
  Child(const QString& program, const QStringList& arguments) {
    m_process.start(program, arguments);
    m_process.waitForStarted(10000);
  }
  ~Child() {
    if (m_process.state() != QProcess::NotRunning) {
      ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
      m_process.waitForFinished(10000);
    }
  }
  qint64 Pid() const { return m_process.processId(); }
  QProcess& Process() { return m_process; }

private:
  QProcess m_process;
};

// Without a lock link the profile is free; with one, only a link naming a live process counts as
// running, and a dead pid, unreadable text or a missing pid are all stale.
TEST(ThunderbirdRunning, LockLinkOfALiveOrAStaleProcess) {
  const QString profile = sltest::MakeFolder("profile");
  EXPECT_EQ(ProfileLinkLock(profile), lsNone);
  EXPECT_FALSE(IsThunderbirdRunning(profile));

  // Id of a process that has already ended: the child runs "true", is waited for, and is destroyed
  // at the end of the block.
  qint64 gone = 0;
  {
    Child ended(QStringLiteral("true"), {});
    ended.Process().waitForFinished(10000);
    gone = ended.Pid();
  }
  struct Case {
    QString target;
    TLockState state;
  };
  Child sleeper(QStringLiteral("sleep"), {QStringLiteral("30")});
  const Case cases[] = {
      {QStringLiteral("127.0.1.1:+%1").arg(sleeper.Pid()), lsLive},
      {QStringLiteral("10.0.0.7:+%1").arg(gone), lsStale},
      {QStringLiteral("garbage"), lsStale},
      {QStringLiteral("127.0.0.1:+"), lsStale},
  };
  for (const Case& c : cases) {
    // The previous case's link is removed first, since creating the link must return 0.
    QFile::remove(profile + "/lock");
    ASSERT_EQ(platform::CreateSymbolicLink(c.target, profile + "/lock"), 0u);
    EXPECT_EQ(ProfileLinkLock(profile), c.state) << c.target.toStdString();
    EXPECT_EQ(IsThunderbirdRunning(profile), c.state == lsLive) << c.target.toStdString();
  }
}

// An existing .parentlock alone does not count; only a lock held on it by a running process does,
// and it ends with that process.
TEST(ThunderbirdRunning, HeldParentLock) {
  const QString profile = sltest::MakeFolder("profile");
  sltest::WriteFile("profile/.parentlock", "");
  EXPECT_FALSE(IsParentLockHeld(profile));
  // Another process holds the record lock, as Thunderbird does while it runs.
  Child holder(QStringLiteral("python3"), {QStringLiteral("-c"),
                                           QStringLiteral("import fcntl, sys, time\n"
                                                          "f = open(sys.argv[1], 'r+')\n"
                                                          "fcntl.lockf(f, fcntl.LOCK_EX)\n"
                                                          "print('locked', flush=True)\n"
                                                          "time.sleep(60)\n"),
                                           profile + "/.parentlock"});
  // The child prints only after lockf returned, so readable output means the lock is held.
  ASSERT_TRUE(holder.Process().waitForReadyRead(20000));
  EXPECT_TRUE(IsParentLockHeld(profile));
  EXPECT_TRUE(IsThunderbirdRunning(profile));
  // A different folder without any lock is not reported as running.
  EXPECT_FALSE(IsThunderbirdRunning(sltest::MakeFolder("other")));
  ::kill(static_cast<pid_t>(holder.Pid()), SIGKILL);
  holder.Process().waitForFinished(10000);
  // The killed child's record lock ends with the process, while the file itself remains.
  EXPECT_FALSE(IsParentLockHeld(profile)) << "a lock file left behind does not count";
}

TEST(ThunderbirdRunning, ProcessByItsName) {
  // The names asked for. (No process named like Thunderbird runs here: tests running at the
  // same time would take it for a real one.)
  mctest::FakeThunderbirdProcess fake;
  // The fake answers true to the process query and records the names it was asked about in asked.
  fake.running = {true};
  // An empty profile path leaves only the process-name check.
  EXPECT_TRUE(IsThunderbirdRunning(QString()));
  EXPECT_EQ(fake.asked, QStringList({"thunderbird", "thunderbird-bin"}));
}

TEST(ThunderbirdRunning, ProcessesOfThisUserByCommandName) {
  // The program name includes this test's pid, so no other process can have it.
  const QString name = QStringLiteral("mc%1").arg(QCoreApplication::applicationPid());
  const QString program = sltest::MakeFolder("bin") + u'/' + name;
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
  // Only the owner may read, write and run the copy of sleep.
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_FALSE(platform::processes().IsRunning({name}));
  {
    Child child(program, {QStringLiteral("30")});
    // Any name of the list may match, and the match ignores case: the upper-cased name finds the
    // child.
    EXPECT_TRUE(platform::processes().IsRunning({QStringLiteral("other"), name.toUpper()}));
  }
  // After the child is killed at the end of the block, the name is no longer found.
  EXPECT_FALSE(platform::processes().IsRunning({name}));
}

}  // namespace
