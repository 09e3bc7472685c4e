// The mailcove program on a private Xvfb: with "/force" the backup runs and no window
// appears; without it the main window opens.
#include "../MailcoveFixtures.h"

#include "mailcove/MailcoveConfig.h"
#include "support/ProgramOnX.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

using namespace mctest;

namespace {

// The window title both tests look for on the private X display.
const QString kTitle = "Thunderbird mail backup";

// Starts a private Xvfb server as a member, so each test gets a display before SetUp runs.
class MailcoveProgramWindow : public testing::Test {
protected:
  void SetUp() override {
    // Every later step needs the display, so the fixture stops here when it is empty.
    ASSERT_FALSE(xvfb.Display().isEmpty()) << "Xvfb did not start (Debian package xvfb)";
    MakeNativeTwoProfiles();
    record = UseStandInEngine();
    mailcove::TMailcoveSettings settings;
    settings.MailProfile = "Work";
    settings.BackupDirectory = Home() + "/backup";
    QDir().mkpath(Home() + "/.config/Stowline6");
    // The program reads these settings at start, which gives both tests the "Work" profile and a
    // backup folder under the test home.
    mailcove::WriteMailcoveSettings(Home() + "/.config/Stowline6/mailcove.ini", settings);
  }

  QString record;
  sltest::XvfbServer xvfb;
};

TEST_F(MailcoveProgramWindow, ForcedRunBacksUpWithoutMappingAWindow) {
  QProcess program;
  sltest::StartOnX(program, "mailcove", {"Work", "/force"});
  // The program must have ended, as the next assertion checks, so this result covers its whole
  // run.
  const bool listed = sltest::WindowShownUntilEnd(program, kTitle);
  ASSERT_EQ(program.state(), QProcess::NotRunning);
  EXPECT_FALSE(listed);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  // Exactly one engine run is expected, and its arguments must carry "/force" through from the
  // command line.
  const QList<QJsonObject> runs = EngineRuns(record);
  ASSERT_EQ(runs.size(), 1);
  EXPECT_TRUE(Arguments(runs[0]).contains("/force"));
}

TEST_F(MailcoveProgramWindow, WithoutForceTheMainWindowOpens) {
  QProcess program;
  sltest::StartOnX(program, "mailcove", {});
  EXPECT_TRUE(sltest::WaitForWindow(kTitle)) << program.readAllStandardError().toStdString();
  // Without "/force" the program keeps running with its window open until it is terminated, and it
  // never starts the engine.
  EXPECT_EQ(program.state(), QProcess::Running);
  program.terminate();
  EXPECT_TRUE(program.waitForFinished(10000));
  EXPECT_TRUE(EngineRuns(record).isEmpty());
}

}  // namespace
