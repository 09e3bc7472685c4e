#pragma once
// Mailcove's main window over a native Thunderbird with two profiles, the stand-in engine,
// scripted messages and scripted scheduler windows.
#include "../MailcoveFixtures.h"

#include "common/InitProg.h"
#include "common/ui/GuiUserMessages.h"
#include "mailcove/ui/MainForm.h"
#include "support/FakeLaunchers.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace mctest {

class ScriptedLinkDialogs final : public mailcove::TBackupLinkDialogs {
public:
  struct WizardCall {
    int index;
    QString path, task, arguments;
    bool retry = false;
  };
  // The arguments are recorded as strings. With iconOptions unset it returns false and leaves
  // options as they were; otherwise it overwrites options and returns true.
  bool DesktopIcon(const QString& caption, const QString& task, QString& name, QString& description,
                   QString& options) override {
    icons.append({caption, task, name, description, options});
    if (!iconOptions) return false;
    options = *iconOptions;
    return true;
  }
  // Every call is recorded and gets the same preset answer.
  int ExistingTask(const QString& title, const QString& profile) override {
    existing.append({title, profile});
    return existingAnswer;
  }
  // Answers come from results in order; once the queue is empty every further call gets 2. For
  // example, results {0, 1} give 0, then 1, then 2 on each later call.
  int Wizard(int index, const QString& path, const QString& task, const QString& arguments, bool retry) override {
    wizards.append({index, path, task, arguments, retry});
    if (results.empty()) return 2;
    const int result = results.front();
    results.pop_front();
    return result;
  }
  QString Unavailable() override { return unavailable; }

  QList<QStringList> icons;     // caption, task, name, description, options
  QList<QStringList> existing;  // title, profile
  int existingAnswer = 0;       // no task yet
  QList<WizardCall> wizards;
  std::optional<QString> iconOptions;  // none: Cancel
  std::deque<int> results;
  QString unavailable;
};

class WindowFixture : public testing::Test {
protected:
  void SetUp() override {
    sl::SetWindowMessages(&messages);
    QString fileDate, title;
    sl::InitVersion("mailcove", " - Vers. 1.0", QString(), fileDate, title, 3);
    // Qt would otherwise quit the application when the last window closes, which closing a dialog
    // or the form could trigger.
    QApplication::setQuitOnLastWindowClosed(false);
    MakeNativeTwoProfiles();
    record = UseStandInEngine();
    settings.MailProfile = "Work";
    settings.BackupDirectory = Home() + "/backup";
  }
  void TearDown() override {
    // The form is destroyed while the scripted messages are still installed, before they are
    // removed.
    form.reset();
    sl::SetWindowMessages(nullptr);
  }

  QString SettingsFile() const { return Home() + "/.config/Stowline6/mailcove.ini"; }
  // The name ends in the profile "Work" that SetUp writes into the settings.
  QString TaskFile() const { return Home() + "/Documents/Stowline/tb-Work.buj"; }

  // Writes the settings and creates the window; shown tells whether showing succeeded.
  mailcove::TMainForm& Open(const QStringList& arguments = {}) {
    // The old window goes first, so a second Open in one test rewrites the settings and never has
    // two forms alive at once.
    form.reset();
    QDir().mkpath(Home() + "/.config/Stowline6");
    mailcove::WriteMailcoveSettings(SettingsFile(), settings);
    // With schedulerWindows set the form receives nullptr instead of the scripted links.
    form = std::make_unique<mailcove::TMainForm>(arguments, &messages, nullptr, schedulerWindows ? nullptr : &links);
    // Callers assert on shown before using the window.
    shown = form->FormShow();
    return *form;
  }

  sltest::ScriptedUserMessages messages;
  ScriptedLinkDialogs links;
  sltest::FakeLaunchers launchers;
  bool schedulerWindows = false;  // the real wizard on the task service instead of links
  mailcove::TMailcoveSettings settings;
  // The record path UseStandInEngine returns; tests read the engine's runs back from it with
  // EngineRuns.
  QString record;
  bool shown = false;
  std::unique_ptr<mailcove::TMainForm> form;
};

}  // namespace mctest
