// Application windows on a private Xvfb, with windows of the test's own helper processes:
// which windows count, where the list comes from, and that ending programs ends only the
// process of a normal window.
#include "hopstart/ProgramTerminator.h"
#include "platform/AppWindows.h"

#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "support/XvfbServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace sltest;

namespace {

// One of our own processes with one window of a kind (see XWindowHelper.cpp).
class Helper {
public:
  // The helper prints its window id on one line. If nothing arrives within 10 seconds the window
  // stays 0, which the tests assert against.
  explicit Helper(const QString& kind) {
    m_process.start(Path(), {kind});
    if (m_process.waitForReadyRead(10000)) m_window = m_process.readLine().trimmed().toULongLong();
  }
  // Any helper still running is killed, so its windows cannot leak into later tests.
  ~Helper() {
    if (m_process.state() != QProcess::NotRunning) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
  // The canonical path is what ProgramPath is compared with; it is empty if the helper is absent.
  static QString Path() { return QFileInfo(QStringLiteral(SL_BIN_DIR "/../tests/xwindow_helper")).canonicalFilePath(); }
  quint64 Window() const { return m_window; }
  qint64 Pid() const { return m_process.processId(); }
  // With 0 ms this checks without waiting, which is how survivors are confirmed.
  bool Ended(int waitMs) { return m_process.waitForFinished(waitMs) || m_process.state() == QProcess::NotRunning; }

private:
  QProcess m_process;
  quint64 m_window = 0;
};

// The pids of all listed windows; a set ignores duplicates and order.
QSet<qint64> ListedPids() {
  QSet<qint64> pids;
  for (const platform::AppWindow& window : platform::appWindows().List()) pids.insert(window.pid);
  return pids;
}

class AppWindows : public testing::Test {
protected:
  // Each test gets its own Xvfb, and a test fails at once if no display came up.
  void SetUp() override { ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb did not start (Debian package xvfb)"; }
  XvfbServer xvfb;
};

TEST_F(AppWindows, OnlyWindowsATaskBarWouldShowOfLocalProcesses) {
  EXPECT_TRUE(platform::appWindows().Available());
  std::map<QString, std::unique_ptr<Helper>> helpers;
  // Of these eight kinds, only the normal and dialog windows may be listed.
  for (const char* kind : {"normal", "dialog", "utility", "transient", "skiptaskbar", "notitle", "nopid", "remote"}) {
    helpers[kind] = std::make_unique<Helper>(kind);
    ASSERT_NE(helpers[kind]->Window(), 0u) << kind;
  }
  EXPECT_EQ(ListedPids(), QSet<qint64>({helpers["normal"]->Pid(), helpers["dialog"]->Pid()}));
  for (const platform::AppWindow& window : platform::appWindows().List())
    if (window.pid == helpers["normal"]->Pid()) {
      EXPECT_EQ(window.title, "helper normal");
      EXPECT_EQ(window.id, helpers["normal"]->Window());
    }
  EXPECT_EQ(platform::appWindows().ProgramPath(helpers["normal"]->Pid()), Helper::Path());
}

// A client list set by the helper wins over a window's own properties: the second normal window is
// left out because the list names only the first.
TEST_F(AppWindows, TheWindowManagersClientListWins) {
  Helper listed("normal"), unlisted("normal");
  ASSERT_EQ(QProcess::execute(Helper::Path(), {"clientlist", QString::number(listed.Window())}), 0);
  EXPECT_EQ(ListedPids(), QSet<qint64>({listed.Pid()}));
}

TEST_F(AppWindows, EndingProgramsEndsOnlyTheProcessOfANormalWindow) {
  Helper normal("normal"), utility("utility"), transient("transient");
  // The test's own pid is passed so this process is spared; the empty list adds no further
  // exceptions.
  const hopstart::TTerminateResult result = hopstart::TerminateOtherPrograms(QCoreApplication::applicationPid(), {});
  EXPECT_TRUE(result.Available);
  EXPECT_TRUE(result.Failures.isEmpty());
  EXPECT_TRUE(normal.Ended(5000));
  // Utility and transient windows are not normal windows, so their processes must still be
  // running.
  EXPECT_FALSE(utility.Ended(0));
  EXPECT_FALSE(transient.Ended(0));
}

// Without the fixture there is no display: nothing is available, the list is empty and ending
// programs reports unavailable.
TEST(AppWindowsWithoutDisplay, AreNotAvailable) {
  EXPECT_FALSE(platform::appWindows().Available());
  EXPECT_TRUE(platform::appWindows().List().isEmpty());
  EXPECT_FALSE(hopstart::TerminateOtherPrograms(QCoreApplication::applicationPid(), {}).Available);
}

}  // namespace
