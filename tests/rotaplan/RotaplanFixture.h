#pragma once
// A settings file with the schedule "Docs" between two other sections, the engine named by
// the registry, and the fakes a run talks to: clock, event log, system facts, processes.
#include "FakeProcesses.h"

#include "common/IniFileUtils.h"
#include "rotaplan/RotaplanCore.h"
#include "rotaplan/Schedules.h"

#include "support/FakeClock.h"
#include "support/FakeEventLog.h"
#include "support/FakeSystemInfo.h"
#include "support/ScriptedUserMessages.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QDir>

namespace rotaplantest {

inline const QDate kMonday(2026, 3, 2);  // day 46083

class RotaplanFixture : public testing::Test {
protected:
  void SetUp() override {
    appPath = sltest::HomeFolder() + "/.config/Stowline6/";
    iniName = appPath + "rotaplan.ini";
    QDir().mkpath(appPath);
    engine = sltest::WriteFile("opt/stowline", "#!/bin/sh\n");
    sltest::WriteFile("etc/Stowline6/registry.ini", ("[Software\\Stowline6]\nProgram=" + engine + "\n").toUtf8());
  }

  // The settings file with "Docs" (task /x/Docs.buj) as the second schedule; scheduleKeys
  // are further "key=value" lines of its section.
  void WriteSettings(const QString& scheduleKeys, const QString& fileName = QString()) {
    const QString text =
        "[Unicode]\nEncoding=UTF-16LE\n[Config]\nCount=2\n[Sched00]\nName=Other\nTask=/x/Other.buj\n"
        "[Sched01]\nName=Docs\nTask=/x/Docs.buj\n" +
        scheduleKeys + "\n[Extra]\nKeep=1\n";
    sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForWrite(fileName.isEmpty() ? iniName : fileName, true);
    ini.SetText(text);
    ini.UpdateFile();
  }

  rotaplan::TRotaplanPaths Paths() const { return {appPath, sltest::HomeFolder() + "/Documents/", appPath}; }

  // Creates the core as the start-up does and runs CheckSchedule; gives its result.
  bool Check(const QStringList& arguments) {
    core = std::make_unique<rotaplan::TRotaplanCore>(messages, Paths());
    core->SetErrorOutput([this](const QString& line) { errors.append(line); });
    core->ReadCommandLine(arguments);
    core->ReadSettings();
    return core->CheckSchedule();
  }

  // "NextCycle/LastFull/LastDay" of Docs as stored.
  QString StoredState(const QString& fileName = QString()) const {
    const sl::TUnicodeIniFile ini = sl::TUnicodeIniFile::CreateForRead(fileName.isEmpty() ? iniName : fileName);
    const rotaplan::TSchedTask task = rotaplan::ReadSchedule(ini, "Sched01");
    return QString("%1/%2/%3").arg(task.NextCyc).arg(task.LastFull).arg(task.LastDay);
  }

  // "0x40000017 info Docs|/x/Docs.buj|Full|2" for every event written.
  QStringList Events() const {
    QStringList texts;
    for (const platform::EventRecord& event : events.events) {
      EXPECT_EQ(event.source, "Stowline");
      EXPECT_EQ(event.category, 2);
      texts.append(QString("0x%1 %2 %3")
                       .arg(event.identifier, 8, 16, QLatin1Char('0'))
                       .arg(event.type == platform::EventType::Error ? "error" : "info")
                       .arg(event.strings.join(u'|')));
    }
    return texts;
  }

  QString appPath, iniName, engine;
  sltest::FakeClock clock{QDateTime(kMonday, QTime(9, 0))};
  sltest::FakeEventLog events;
  sltest::FakeSystemInfo system;
  FakeProcesses processes;
  sltest::ScriptedUserMessages messages;
  QStringList errors;  // what went to standard error
  std::unique_ptr<rotaplan::TRotaplanCore> core;
};

}  // namespace rotaplantest
