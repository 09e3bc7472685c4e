// The mailcove program on a private Xvfb: with "/force" the backup runs and no window
// appears; without it the main window opens.
#include "../MailcoveFixtures.h"

#include "mailcove/MailcoveConfig.h"
#include "support/XvfbServer.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace mctest;

namespace {

class MailcoveProgramWindow : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb did not start (Debian package xvfb)";
    MakeNativeTwoProfiles();
    record = UseStandInEngine();
    mailcove::TMailcoveSettings settings;
    settings.MailProfile = "Work";
    settings.BackupDirectory = Home() + "/backup";
    QDir().mkpath(Home() + "/.config/Stowline6");
    mailcove::WriteMailcoveSettings(Home() + "/.config/Stowline6/mailcove.ini", settings);
  }

  void Start(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(environment);
    process.start(sltest::BinaryPath("mailcove"), arguments);
    ASSERT_TRUE(process.waitForStarted(10000));
  }

  static bool WindowListed() {
    const sltest::RunResult tree = sltest::RunProgram("xwininfo", {"-root", "-tree"});
    return QString::fromUtf8(tree.out).contains("\"Thunderbird mail backup\"");
  }

  QString record;
  sltest::XvfbServer xvfb;
};

TEST_F(MailcoveProgramWindow, ForcedRunBacksUpWithoutMappingAWindow) {
  QProcess program;
  Start(program, {"Work", "/force"});
  bool listed = false;
  while (program.state() == QProcess::Running && !listed) {
    listed = WindowListed();
    program.waitForFinished(100);
  }
  if (program.state() == QProcess::Running) program.waitForFinished(30000);
  ASSERT_EQ(program.state(), QProcess::NotRunning);
  EXPECT_FALSE(listed);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  const QList<QJsonObject> runs = EngineRuns(record);
  ASSERT_EQ(runs.size(), 1);
  EXPECT_TRUE(Arguments(runs[0]).contains("/force"));
}

TEST_F(MailcoveProgramWindow, WithoutForceTheMainWindowOpens) {
  QProcess program;
  Start(program, {});
  bool listed = false;
  for (QDeadlineTimer deadline(20000); !listed && !deadline.hasExpired(); QThread::msleep(100)) listed = WindowListed();
  EXPECT_TRUE(listed) << program.readAllStandardError().toStdString();
  EXPECT_EQ(program.state(), QProcess::Running);
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(10000));
  EXPECT_TRUE(EngineRuns(record).isEmpty());
}

}  // namespace
