// Power actions against a stand-in logind on a private dbus-daemon: the system bus of this
// process is that bus, so nothing can reach the machine's logind.
#include "platform/ErrorCodes.h"
#include "platform/Power.h"

#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

// One private bus and one stand-in logind for the whole program: Qt connects to the system
// bus once per process.
class PrivateLogind {
public:
  static PrivateLogind& Instance() {
    static PrivateLogind instance;
    return instance;
  }
  // Empty when the stand-in runs on our own bus and is the one that answers.
  QString Problem() const { return m_problem; }
  QString RecordFile() const { return m_dir.filePath("calls.jsonl"); }
  // Returns the calls recorded since the last take, in order, and then deletes the file, so each
  // take sees only the calls made after the previous one. Blank lines, including the one after the
  // final newline, are skipped.
  QList<QPair<QString, QJsonArray>> TakeCalls() {
    QList<QPair<QString, QJsonArray>> calls;
    for (const QByteArray& line : ReadFile(RecordFile()).split('\n')) {
      if (line.isEmpty()) continue;
      const QJsonObject call = QJsonDocument::fromJson(line).object();
      calls.append({call.value("method").toString(), call.value("args").toArray()});
    }
    QFile::remove(RecordFile());
    return calls;
  }
  void StopLogind() {
    m_logind.terminate();
    m_logind.waitForFinished(5000);
  }

private:
  // Writes a bus config that listens on a socket in the temporary folder and allows every send and
  // own. It then starts dbus-daemon on that config and reads the address the daemon prints as its
  // first line.
  PrivateLogind() {
    const QString config =
        WriteFile(m_dir.filePath("bus.conf"),
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                  "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig><type>session</type><listen>unix:path=" +
                      QFile::encodeName(m_dir.filePath("bus")) +
                      "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                      "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                      "</policy></busconfig>\n");
    m_bus.start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
    // Every failure sets m_problem and returns early. The fixture then fails each test instead of
    // letting a request reach a bus it does not control.
    if (!m_bus.waitForReadyRead(10000)) {
      m_problem = "dbus-daemon did not start (Debian package dbus)";
      return;
    }
    const QByteArray address = m_bus.readLine().trimmed();
    // Set before the first use of the system bus in this process.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
    qunsetenv("XDG_SESSION_ID");
    m_logind.setStandardErrorFile(m_dir.filePath("logind.err"));
    m_logind.start("/usr/bin/python3", {SL_SOURCE_DIR "/tests/platform/fake_logind.py", address, RecordFile()});
    QByteArray ready;
    while (!ready.contains('\n') && m_logind.waitForReadyRead(10000)) ready += m_logind.readAll();
    if (!ready.startsWith("READY ")) {
      m_problem = "the stand-in logind did not start (Debian package python3-dbus-next): " +
                  QString::fromUtf8(ReadFile(m_dir.filePath("logind.err")));
      return;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    const QString owner = bus.interface()->serviceOwner("org.freedesktop.login1").value();
    if (owner != QString::fromUtf8(ready.mid(6).trimmed())) m_problem = "the system bus is not the private one";
  }
  ~PrivateLogind() {
    StopLogind();
    m_bus.terminate();
    m_bus.waitForFinished(5000);
  }

  QTemporaryDir m_dir;
  QProcess m_bus, m_logind;
  QString m_problem;
};

class Power : public testing::Test {
protected:
  // Draining the record first keeps any calls left by an earlier test out of this test's
  // expectations.
  void SetUp() override {
    const QString problem = PrivateLogind::Instance().Problem();
    // A failure, not a skip: without the private bus the calls could reach the real logind.
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    logind().TakeCalls();
  }
  static PrivateLogind& logind() { return PrivateLogind::Instance(); }
  static QString Marker(const char* suffix) { return logind().RecordFile() + suffix; }
};

// Formats each call as its method name followed by its compact JSON arguments, joined by blanks.
// For example, PowerOff with [false] becomes PowerOff[false].
QString Calls(const QList<QPair<QString, QJsonArray>>& calls) {
  QStringList texts;
  for (const auto& [method, args] : calls)
    texts << method + QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact));
  return texts.join(u' ');
}

TEST_F(Power, EachActionCallsItsLogindMethodOnce) {
  const QString pid = QString::number(QCoreApplication::applicationPid());
  struct Case {
    platform::PowerAction action;
    QString calls;
  };
  const Case cases[] = {
      {platform::PowerAction::PowerOff, "PowerOff[false]"},
      {platform::PowerAction::Reboot, "Reboot[false]"},
      {platform::PowerAction::Suspend, "Suspend[false]"},
      {platform::PowerAction::Hibernate, "Hibernate[false]"},
      {platform::PowerAction::LogOff, "GetSessionByPID[" + pid + "] TerminateSession[\"c7\"]"},
      {platform::PowerAction::LockSession, "GetSessionByPID[" + pid + "] LockSession[\"c7\"]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::power().Request(c.action), 0u) << c.calls.toStdString();
    EXPECT_EQ(Calls(logind().TakeCalls()), c.calls);
  }
}

TEST_F(Power, WithoutOwnSessionLockingLocksEverySessionAndLogOffFails) {
  // With .nosession the lookup finds no session. Locking then falls back to LockSessions with no
  // arguments, while logging off stops after the lookup with kErrorNotFound.
  WriteFile(Marker(".nosession"), "");
  const QString pid = QString::number(QCoreApplication::applicationPid());
  EXPECT_EQ(platform::power().Request(platform::PowerAction::LockSession), 0u);
  EXPECT_EQ(Calls(logind().TakeCalls()), "GetSessionByPID[" + pid + "] LockSessions[]");
  EXPECT_EQ(platform::power().Request(platform::PowerAction::LogOff), platform::kErrorNotFound);
  EXPECT_EQ(Calls(logind().TakeCalls()), "GetSessionByPID[" + pid + "]");
  QFile::remove(Marker(".nosession"));
}

TEST_F(Power, RefusalsAndAMissingLogind) {
  WriteFile(Marker(".deny"), "");
  EXPECT_EQ(platform::power().Request(platform::PowerAction::Suspend), platform::kErrorAccessDenied);
  QFile::remove(Marker(".deny"));
  logind().StopLogind();
  EXPECT_EQ(platform::power().Request(platform::PowerAction::PowerOff), platform::kErrorNotSupported);
}

}  // namespace
