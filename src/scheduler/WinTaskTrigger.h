#pragma once
// Triggers of a task definition with plain values: seconds, local date-times, bit sets.
// Properties a trigger type does not have read as 0, false or empty and ignore writes;
// setters ignore values out of range.
#include "scheduler/TaskXml.h"
#include "scheduler/WinTaskTypes.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace sl {

class TWinTaskTrigger {
public:
  // Wraps a trigger element of a definition.
  explicit TWinTaskTrigger(TXmlElementPtr trigger) { SetTaskTrigger(std::move(trigger)); }

  const TXmlElementPtr& TaskTrigger() const { return m_trigger; }
  // Keeps the trigger, reads its type and the time-zone flag of its start boundary.
  void SetTaskTrigger(TXmlElementPtr value);
  // Start time now, and userId as the logon user (logon triggers only).
  void SetToDefault(const QString& userId);

  TWinTaskTriggerType TriggerType() const { return m_triggerType; }
  QString TriggerTypeAsString() const;
  QString TriggerString() const;
  QString Id() const;
  void SetId(const QString& value);
  bool Enabled() const;
  void SetEnabled(bool value);
  // Invalid values mean "not set".
  QDateTime StartTime() const;
  void SetStartTime(const QDateTime& value);
  QDateTime EndTime() const;
  void SetEndTime(const QDateTime& value);
  bool UseTimeZone() const { return m_timeZone; }
  void SetUseTimeZone(bool value) { m_timeZone = value; }
  // Seconds; 0 = not set.
  std::int64_t ExecutionTimeLimit() const;
  void SetExecutionTimeLimit(std::int64_t value);
  std::int64_t Interval() const;
  void SetInterval(std::int64_t value);
  std::int64_t Duration() const;
  void SetDuration(std::int64_t value);
  bool StopAtDurationEnd() const;
  void SetStopAtDurationEnd(bool value);

  // Calendar values: daily, weekly, monthly, monthly by weekday.
  int DaysInterval() const;
  void SetDaysInterval(int value);
  std::uint32_t DaysOfWeek() const;  // bit 0 Sunday .. bit 6 Saturday
  void SetDaysOfWeek(std::uint32_t value);
  int WeeksInterval() const;
  void SetWeeksInterval(int value);
  std::uint32_t WeeksOfMonth() const;  // bits 0..3 first..fourth week, bit 4 last week
  void SetWeeksOfMonth(std::uint32_t value);
  std::uint32_t DaysOfMonth() const;  // bits 0..30 days 1..31, bit 31 last day
  void SetDaysOfMonth(std::uint32_t value);
  std::uint32_t MonthsOfYear() const;  // bit 0 January .. bit 11 December
  void SetMonthsOfYear(std::uint32_t value);
  bool RunOnLastDayOfMonth() const;
  void SetRunOnLastDayOfMonth(bool value);
  bool RunOnLastWeekOfMonth() const;
  void SetRunOnLastWeekOfMonth(bool value);
  std::int64_t RandomDelay() const;  // seconds
  void SetRandomDelay(std::int64_t value);
  std::int64_t Delay() const;  // seconds: event, boot, logon (and task registration)
  void SetDelay(std::int64_t value);
  QString LogonUserId() const;
  void SetLogonUserId(const QString& value);
  QString Subscription() const;
  void SetSubscription(const QString& value);

private:
  TXmlElementPtr Schedule(bool create) const;
  std::uint32_t ReadBits(const QString& container, const QStringList& names) const;
  void WriteBits(const QString& container, const QStringList& names, std::uint32_t bits);
  QString Value(const QString& name) const { return m_trigger->ChildText(name); }
  void SetValue(const QString& name, const QString& text);
  std::int64_t Seconds(const QString& name) const;

  TXmlElementPtr m_trigger;
  TWinTaskTriggerType m_triggerType = ttCustom;
  bool m_timeZone = false;
};

// The element name a new trigger of type gets, and the type an element stands for.
QString TriggerElementName(TWinTaskTriggerType type);
TWinTaskTriggerType TriggerTypeOfElement(const TXmlElement& trigger);
// A new trigger element of type (calendar triggers with their schedule part).
TXmlElementPtr NewTriggerElement(TWinTaskTriggerType type);

// The triggers of one definition, in their order.
class TWinTaskTriggers {
public:
  explicit TWinTaskTriggers(TXmlElementPtr triggers) : m_triggers(std::move(triggers)) {}
  TWinTaskTrigger* New(TWinTaskTriggerType type);
  // Wraps an element that is already part of the definition.
  TWinTaskTrigger* Add(TXmlElementPtr trigger);
  void ClearAll();
  void Remove(int index);
  TWinTaskTrigger* GetItem(int index) const;
  void SetItem(int index, TXmlElementPtr trigger);
  TWinTaskTrigger* Items(int index) const { return GetItem(index); }
  int Count() const { return static_cast<int>(m_items.size()); }
  // Empties the wrapper only (before a refill from the definition).
  void Forget() { m_items.clear(); }

private:
  TXmlElementPtr m_triggers;
  std::vector<std::unique_ptr<TWinTaskTrigger>> m_items;
};

}  // namespace sl
