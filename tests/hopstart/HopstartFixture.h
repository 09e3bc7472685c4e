/*
 * Sets up each test's hopstart run under the test home folder. SetUp writes a shell script as the
 * engine, registers it in registry.ini and names, through an environment variable, the file where
 * the program at StandInEnginePath records each run. Tests fill settings and call Start, which
 * saves the settings to IniFile and builds a fresh core on the scripted messages and choice.
 * EngineRuns then reads one JSON line per engine run. The fakes for clock, logon, power and
 * windows are fields that tests prepare beforehand and inspect afterwards.
 */
#pragma once
// A hopstart core with fake logon, power and windows, scripted answers, a fixed clock and
// the stand-in engine behind a small script: a task whose path holds "fail<N>" makes the
// engine end with N.
#include "hopstart/ActionChoice.h"
#include "hopstart/HopstartCore.h"

#include "support/QtPrinters.h"
#include "support/FakeAppWindows.h"
#include "support/FakeClock.h"
#include "support/FakeLogon.h"
#include "support/FakePower.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedUserMessages.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace sltest {

// Answers the action question from a queue of (button, check box) pairs and records each question
// as caption|text|buttons|check text. With the queue empty, it returns -1 and leaves checked
// untouched, which the prompt test expects to cancel the run.
class ScriptedChoice final : public hopstart::TActionChoice {
public:
  int Choose(const QString& caption, const QString& text, const QStringList& buttons, const QString& checkText,
             bool& checked) override {
    asked.append(caption + u'|' + text + u'|' + buttons.join(u',') + u'|' + checkText);
    if (answers.empty()) return -1;
    const auto [button, box] = answers.front();
    answers.pop_front();
    checked = box;
    return button;
  }
  QStringList asked;
  std::deque<std::pair<int, bool>> answers;  // (button, check box)
};

class HopstartFixture : public testing::Test {
protected:
  void SetUp() override {
    // Set before any engine runs, so that every run appends its record to RecordFile. It is held
    // in m_record for the fixture's lifetime.
    m_record = std::make_unique<ScopedEnv>("STOWLINE_STANDIN_RECORD", QFile::encodeName(RecordFile()));
    // If the arguments hold "fail" followed by digits, sed keeps the digits after the last such
    // "fail" and exports them as the exit code. The script then execs the engine with the
    // arguments unchanged. For example, "/t/b fail4.buj" makes the run end with 4.
    engine = WriteFile(
        "bin/stowline-engine",
        "#!/bin/sh\n"
        "case \"$*\" in *fail[0-9]*) STOWLINE_STANDIN_EXIT=$(printf '%s' \"$*\" | sed 's/.*fail\\([0-9]*\\).*/\\1/'); "
        "export STOWLINE_STANDIN_EXIT;; esac\n"
        "exec '" +
            QFile::encodeName(StandInEnginePath()) + "' \"$@\"\n");
    // Owner read, write and execute, so the core can start the script as the engine.
    QFile::setPermissions(engine, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RegisterEngine(engine);
  }

  static void RegisterEngine(const QString& path) {
    // Points Program under [Software\Stowline6] at the given path. The core looks for the engine
    // here, so removing this file leaves the engine path empty.
    WriteFile("etc/Stowline6/registry.ini", "[Software\\Stowline6]\nProgram=" + path.toUtf8() + "\n");
  }
  static QString RecordFile() { return HomeFolder() + "/record.jsonl"; }
  static QString IniFile() { return HomeFolder() + "/.config/Stowline6/hopstart.ini"; }
  static QString LogFile() { return HomeFolder() + "/.config/Stowline6/hopstart.log"; }
  // Writes the task file again and returns its path. Calling it again with the same name gives the
  // same path, which tests use to build expected lines.
  static QString Task(const QString& name) { return WriteFile("tasks/" + name + ".buj", "task"); }

  // A group with a fixed password and checked tasks of the given names.
  hopstart::TTaskProperties& AddGroup(const QString& name, const QStringList& tasks, const QString& user = "backup") {
    // The index returned by AddGroup fetches the new group. A fixed password with PwdPrompt off
    // means no password question is asked.
    hopstart::TTaskProperties& group = settings.Groups[settings.AddGroup(name)];
    group.User = user;
    group.Pwd = "pw-" + name;
    group.PwdPrompt = false;
    for (const QString& task : tasks) group.AddTask(Task(task), true);
    return group;
  }

  hopstart::THopstartCore& Start(const QStringList& arguments) {
    // The settings are saved before the core is built. Each call replaces the previous core, so a
    // reference returned by an earlier Start must not be used after the next one.
    hopstart::SaveStarterSettings(IniFile(), settings, "hopstart");
    core = std::make_unique<hopstart::THopstartCore>(messages, choice);
    core->StartUp(arguments);
    return *core;
  }

  // The runs the stand-in engine recorded: their arguments.
  static QList<QStringList> EngineRuns() {
    QList<QStringList> runs;
    // Each non-blank line is one JSON object. Only its "arguments" array is kept, in the order the
    // runs were recorded.
    for (const QByteArray& line : ReadFile(RecordFile()).split('\n')) {
      if (line.trimmed().isEmpty()) continue;
      QStringList arguments;
      for (const QJsonValue& value : QJsonDocument::fromJson(line).object().value("arguments").toArray())
        arguments << value.toString();
      runs << arguments;
    }
    return runs;
  }

  // "  ==> Start: " and the like carry the fixed clock's time.
  static QString Stamp() { return "2026-03-04 05:06:07"; }

  // The fixed time behind every run log stamp, matching Stamp().
  FakeClock clock{QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))};
  FakeLogon logon;
  FakePower power;
  FakeAppWindows windows;
  ScriptedUserMessages messages;
  ScriptedChoice choice;
  hopstart::TStarterSettings settings;
  std::unique_ptr<hopstart::THopstartCore> core;
  QString engine;

private:
  std::unique_ptr<ScopedEnv> m_record;
};

}  // namespace sltest
