#pragma once
// The main window over the core's fakes: logon (real processes of the stand-in engine),
// the task service's system side, launchers, scripted messages and scheduler dialogs.
#include "hopstart/HopstartFixture.h"
#include "hopstart/SchedulerDialogs.h"
#include "hopstart/ui/MainForm.h"

#include "common/InitProg.h"
#include "common/ui/GuiUserMessages.h"
#include "support/FakeLaunchers.h"
#include "support/FakeTaskActivation.h"

#include <QApplication>

#include <deque>
#include <optional>

namespace sltest {

class ScriptedSchedulerDialogs final : public hopstart::TSchedulerDialogs {
public:
  struct ShortcutCall {
    QString title, caption;
    bool showLock = false;
    QString configList, name, commandLine, okCaption;
  };
  struct WizardCall {
    int index = 0;
    QString path, task, options;
    bool retry = false;
  };

  bool Shortcut(const QString& title, const QString& caption, bool showLock, const QString& configList, QString& name,
                QString& commandLine, const QString& okCaption) override {
    shortcuts.append({title, caption, showLock, configList, name, commandLine, okCaption});
    if (!answer) return false;
    name = answer->first;
    commandLine = answer->second;
    return true;
  }
  int Wizard(int index, const QString& path, const QString& task, const QString& options, bool retry) override {
    wizards.append({index, path, task, options, retry});
    if (results.empty()) return hopstart::wrCancelled;
    const int result = results.front();
    results.pop_front();
    return result;
  }

  QList<ShortcutCall> shortcuts;
  QList<WizardCall> wizards;
  std::optional<std::pair<QString, QString>> answer;  // name and command line; none: Cancel
  std::deque<int> results;
};

class WindowFixture : public HopstartFixture {
protected:
  void SetUp() override {
    HopstartFixture::SetUp();
    sl::SetWindowMessages(&messages);
    // What the program's start-up sets: the name that begins every run's log.
    QString fileDate, title;
    sl::InitVersion("hopstart", " - Vers. 1.2", QString(), fileDate, title, 3);
    // A test closes windows without ending the event loops that follow.
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override {
    form.reset();
    sl::SetWindowMessages(nullptr);
    HopstartFixture::TearDown();
  }

  // Saves the settings and opens the window on them.
  hopstart::TMainForm& Open(const QStringList& arguments = {}) {
    form.reset();
    hopstart::SaveStarterSettings(IniFile(), settings, "hopstart");
    form = std::make_unique<hopstart::TMainForm>(arguments, &messages, &dialogs);
    return *form;
  }

  FakeTaskActivation activation;
  FakeLaunchers launchers;
  ScriptedSchedulerDialogs dialogs;
  std::unique_ptr<hopstart::TMainForm> form;
};

}  // namespace sltest
