/*
 * Builds the planner's main window on top of RotaplanFixture, with scripted dialogs and messages,
 * so tests can drive it without a real scheduler. SetUp installs the message sink, sets version
 * info, keeps the application alive when the last window closes and writes a task file. Open then
 * creates the form, replaces its file chooser and runs Prepare. ScriptedPlannerDialogs answers
 * every scheduler call from its public fields and logs each call as a text line. A test therefore
 * sets status, tasks, results and iconOk beforehand and checks programs, wizards and icons
 * afterwards.
 */
#pragma once
// The planner's window over the core's fakes: scripted messages and scheduler dialogs, the
// launchers in memory, engine starts recorded.
#include "../DesktopExec.h"
#include "../RotaplanFixture.h"

#include "common/InitProg.h"
#include "common/ui/GuiUserMessages.h"
#include "rotaplan/ScheduleLinks.h"
#include "rotaplan/ui/HauptForm.h"
#include "support/FakeLaunchers.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>

#include <deque>

namespace rotaplantest {

class ScriptedPlannerDialogs final : public rotaplan::TPlannerDialogs {
public:
  sl::TaskResult Connect() override { return status; }
  QStringList ActiveTasks(const QString& program) override {
    programs.append(program);
    return tasks;
  }
  // Each call is logged as index|path|task|options|retry. The front queued result is consumed;
  // with an empty queue the result is wrCancelled. A saved wizard with a negative index appends
  // "Stowline-Schedule-" plus the task name to tasks, so a later ActiveTasks call lists it.
  int Wizard(int index, const QString& path, const QString& task, const QString& options, bool retry) override {
    wizards.append(QString("%1|%2|%3|%4|%5").arg(index).arg(path, task, options).arg(retry));
    const int result = results.empty() ? rotaplan::wrCancelled : results.front();
    if (!results.empty()) results.pop_front();
    if (result == rotaplan::wrSaved && index < 0) tasks.append("Stowline-Schedule-" + task);
    return result;
  }
  // With iconOk false, the call only logs its inputs and reports failure. Otherwise it fills
  // description, appends " /prompt:quiet" to options and clears runAs.
  bool DesktopIcon(const QString& caption, const QString& schedule, QString& shortcut, QString& description,
                   QString& options, bool& runAs) override {
    icons.append(caption + "|" + schedule + "|" + shortcut + "|" + options);
    if (!iconOk) return false;
    description = "Alternating backup";
    options += " /prompt:quiet";
    runAs = false;
    return true;
  }

  sl::TaskResult status = 0;
  QStringList tasks, programs, wizards, icons;
  std::deque<int> results;
  bool iconOk = true;
};

class WindowFixture : public RotaplanFixture {
protected:
  void SetUp() override {
    RotaplanFixture::SetUp();
    sl::SetWindowMessages(&messages);
    QString fileDate, title;
    sl::InitVersion("rotaplan", " - Vers. 1.2", QString(), fileDate, title, 3);
    QApplication::setQuitOnLastWindowClosed(false);
    task = sltest::WriteFile("Documents/Stowline/Docs.buj", "x");
  }
  void TearDown() override {
    // The form is destroyed first, so it is already gone when the message sink it was given is
    // unset.
    form.reset();
    sl::SetWindowMessages(nullptr);
    RotaplanFixture::TearDown();
  }

  rotaplan::THauptForm& Open() {
    system.executablePath = "/usr/bin/rotaplan";
    form = std::make_unique<rotaplan::THauptForm>(QStringList(), &messages, &dialogs);
    // Records the folder the chooser was asked to open and returns an empty path. Tests read
    // chosenIn to check that folder.
    form->ChooseTaskFile = [this](const QString& folder) {
      chosenIn.append(folder);
      return QString();
    };
    EXPECT_TRUE(form->Prepare());
    return *form;
  }

  void Fill(const QString& name, const QString& file, int cycles, int steps) {
    form->edName->setText(name);
    form->edTask->setText(file);
    form->seCycles->setValue(cycles);
    form->seSteps->setValue(steps);
  }

  // Collects the text of one column from each top-level schedule row, in row order.
  QStringList Column(int column) const {
    QStringList texts;
    for (int i = 0; i < form->lvSchedules->topLevelItemCount(); ++i)
      texts.append(form->lvSchedules->topLevelItem(i)->text(column));
    return texts;
  }

  ScriptedPlannerDialogs dialogs;
  sltest::FakeLaunchers launchers;
  std::unique_ptr<rotaplan::THauptForm> form;
  QStringList chosenIn;
  QString task;
};

}  // namespace rotaplantest
