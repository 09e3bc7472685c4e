/*
 * Checks the POSIX services against the test's own home folder and environment. Known folders
 * follow the XDG layout below the home folder. The UI language comes from the locale variables in
 * order of precedence. Desktop URLs go to whichever xdg-open comes first on PATH. The URL test
 * installs a shell script as xdg-open that records its arguments, so the exact argument can be
 * compared without a real desktop.
 */
#include "platform/Desktop.h"
#include "platform/KnownFolders.h"
#include "platform/Names.h"
#include "platform/SystemInfo.h"

#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

using namespace sltest;

namespace {

TEST(PosixKnownFolders, XdgFoldersOfTheUser) {
  const platform::KnownFolders& folders = platform::knownFolders();
  EXPECT_EQ(folders.AppData(), HomeFolder() + "/.config");
  EXPECT_EQ(folders.LocalAppData(), HomeFolder() + "/.local/share");
  EXPECT_EQ(folders.Documents(), HomeFolder() + "/Documents");
  EXPECT_EQ(folders.Profile(), HomeFolder());
  EXPECT_EQ(folders.ProgramFiles(), "/usr/bin");
}

TEST(PosixSystemInfo, LanguageFromTheMessageVariablesInOrder) {
  const platform::SystemInfo& system = platform::systemInfo();
  ScopedEnv language("LANGUAGE", "");
  ScopedEnv all("LC_ALL", "");
  ScopedEnv messages("LC_MESSAGES", "");
  ScopedEnv lang("LANG", "C.UTF-8");
  EXPECT_EQ(system.UiLanguage(), "");  // the C locale names no language
  // The variables are raised one at a time from lowest to highest precedence (LANG, then
  // LC_MESSAGES, then LANGUAGE), and each must override the one before it.
  qputenv("LANG", "fr_FR.UTF-8");
  EXPECT_EQ(system.UiLanguage(), "fr_FR.UTF-8");
  qputenv("LC_MESSAGES", "de_AT.UTF-8");
  EXPECT_EQ(system.UiLanguage(), "de_AT.UTF-8");
  qputenv("LANGUAGE", "nl:en");
  // LANGUAGE holds a colon-separated list, and only its first entry, nl, is reported.
  EXPECT_EQ(system.UiLanguage(), "nl");

  EXPECT_EQ(QFileInfo(system.ExecutablePath()).fileName(), "platform_tests");
  EXPECT_FALSE(system.IsOnUsbStorage(HomeFolder()));
  // A path that does not exist is also reported as not on USB storage, rather than as an error.
  EXPECT_FALSE(system.IsOnUsbStorage(HomeFolder() + "/does/not/exist"));
  EXPECT_EQ(platform::EngineExecutableName(), "stowline");
}

TEST(PosixDesktop, UrlsGoToXdgOpenWithoutAShell) {
  const QString bin = MakeFolder("bin");
  const QString record = HomeFolder() + "/opened.txt";
  // The script writes to a .part file and then renames it, so the polling loop below sees the
  // record only once it is complete.
  WriteFile("bin/xdg-open",
            ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + ".part'\nmv '" + record + ".part' '" + record + "'\n")
                .toUtf8());
  QFile::setPermissions(bin + "/xdg-open", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The folder with the script goes first on PATH, so the script shadows any real xdg-open.
  ScopedEnv path("PATH", QFile::encodeName(bin) + ":/usr/bin:/bin");

  // The blank in the folder name makes the encoded URL differ from the plain path. The record must
  // hold the whole URL as one line, which shows no shell split it.
  const QUrl url = QUrl::fromLocalFile(HomeFolder() + "/help dir/sl-tbbu.html");
  ASSERT_TRUE(platform::desktop().OpenUrl(url));
  // The opener may still be running when OpenUrl returns, so the test polls every 10 ms for up to
  // 20 seconds until the record appears.
  QDeadlineTimer deadline(20000);
  while (!QFile::exists(record) && !deadline.hasExpired()) QThread::msleep(10);
  EXPECT_EQ(QString::fromUtf8(ReadFile(record)), url.toString(QUrl::FullyEncoded) + "\n");

  // With a PATH that holds no xdg-open, the call must report failure.
  qputenv("PATH", QFile::encodeName(HomeFolder() + "/empty"));
  EXPECT_FALSE(platform::desktop().OpenUrl(url));
}

}  // namespace
