#pragma once
// The settings of a task definition and its idle settings, with plain values.
#include "scheduler/TaskXml.h"
#include "scheduler/WinTaskTypes.h"

#include <cstdint>
#include <memory>

namespace sl {

class TTaskDefinition;

class TWinTaskIdleSettings {
public:
  explicit TWinTaskIdleSettings(TXmlElementPtr settings) : m_settings(std::move(settings)) {}
  std::int64_t IdleDuration() const;  // seconds
  void SetIdleDuration(std::int64_t value);
  std::int64_t WaitTimeout() const;  // seconds
  void SetWaitTimeout(std::int64_t value);
  bool RestartOnIdle() const;
  void SetRestartOnIdle(bool value);
  bool StopOnIdleEnd() const;
  void SetStopOnIdleEnd(bool value);

private:
  TXmlElementPtr Idle(bool create) const;
  TXmlElementPtr m_settings;
};

class TWinTaskSettings {
public:
  // root: the definition's <Task> element (the compatibility is its version).
  TWinTaskSettings(TXmlElementPtr root, TXmlElementPtr settings);

  bool AllowDemandStart() const;
  void SetAllowDemandStart(bool value);
  bool AllowHardTerminate() const;
  void SetAllowHardTerminate(bool value);
  TWinTaskCompatibility Compatibility() const;
  void SetCompatibility(TWinTaskCompatibility value);
  // Hours; -1 = not set; 0 is written as "PT0S".
  int DeleteExpiredTaskAfter() const;
  void SetDeleteExpiredTaskAfter(int hours);
  bool DisallowOnBatteries() const;
  void SetDisallowOnBatteries(bool value);
  // Hours (0 = no limit).
  int ExecutionTimeLimit() const;
  void SetExecutionTimeLimit(int hours);
  bool Hidden() const;
  void SetHidden(bool value);
  TWinTaskIdleSettings& IdleSettings() { return m_idleSettings; }
  TMultipleInstances MultipleInstances() const;
  void SetMultipleInstances(TMultipleInstances value);
  TTaskPriority Priority() const;
  void SetPriority(TTaskPriority value);
  int RestartCount() const;
  void SetRestartCount(int value);
  int RestartInterval() const;  // minutes
  void SetRestartInterval(int minutes);
  bool RunIfMissed() const;
  void SetRunIfMissed(bool value);
  bool RunOnlyIfIdle() const;
  void SetRunOnlyIfIdle(bool value);
  bool RunOnlyIfNetwork() const;
  void SetRunOnlyIfNetwork(bool value);
  bool StopOnBatteries() const;
  void SetStopOnBatteries(bool value);
  bool WakeToRun() const;
  void SetWakeToRun(bool value);

  // The task's own switch (registered tasks show it as their Enabled).
  bool Enabled() const;
  void SetEnabled(bool value);
  // The run-time limit as stored, in seconds (0 = none).
  std::int64_t ExecutionTimeLimitSeconds() const;

private:
  bool Flag(const QString& name, bool fallback) const;
  void SetFlag(const QString& name, bool value);

  TXmlElementPtr m_root;
  TXmlElementPtr m_settings;
  TWinTaskIdleSettings m_idleSettings;
};

}  // namespace sl
