/*
 * Wraps one scheduler trigger XML element and exposes its contents as plain values: seconds,
 * date-times, intervals and bit sets. Getters read child text from the trigger, its Repetition
 * child or its schedule child, and convert it. Setters write the value back through SetChildText
 * or Ensure with an order list, so new children land in their place. SetTaskTrigger works out the
 * trigger type once, from the element name and schedule child, and every type-gated property
 * checks that stored type. TWinTaskTriggers keeps a vector of wrappers alongside the children of a
 * triggers element: New appends to both, Remove and ClearAll change both, and Forget clears only
 * the wrappers.
 */
#include "scheduler/WinTaskTrigger.h"

#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/Translation.h"
#include "platform/Clock.h"
#include "scheduler/TaskDefinition.h"
#include "scheduler/TaskEncodings.h"
#include "scheduler/WinTaskConsts.h"

namespace sl {

using namespace taskxml;

namespace {

// Names of the four schedule children of a CalendarTrigger; the one present decides between daily,
// weekly, monthly and monthly-by-weekday.
const QString kScheduleByDay = QStringLiteral("ScheduleByDay");
const QString kScheduleByWeek = QStringLiteral("ScheduleByWeek");
const QString kScheduleByMonth = QStringLiteral("ScheduleByMonth");
const QString kScheduleByMonthDow = QStringLiteral("ScheduleByMonthDayOfWeek");
const QString kDaysOfWeek = QStringLiteral("DaysOfWeek");
const QString kMonths = QStringLiteral("Months");
const QString kRepetition = QStringLiteral("Repetition");

// Child orders of each schedule element, handed to Ensure and SetChildText whenever a child is
// created inside it.
const QStringList kWeekOrder = {QStringLiteral("WeeksInterval"), kDaysOfWeek};
const QStringList kMonthOrder = {QStringLiteral("DaysOfMonth"), kMonths};
const QStringList kMonthDowOrder = {QStringLiteral("Weeks"), kDaysOfWeek, kMonths};

// The four types that share the CalendarTrigger element and tell themselves apart only by their
// schedule child.
bool IsCalendar(TWinTaskTriggerType type) {
  return type == ttDaily || type == ttWeekly || type == ttMonthly || type == ttMonthlyDow;
}

// Non-calendar types get an empty name, and Schedule relies on that emptiness to return nullptr.
QString ScheduleName(TWinTaskTriggerType type) {
  switch (type) {
    case ttDaily: return kScheduleByDay;
    case ttWeekly: return kScheduleByWeek;
    case ttMonthly: return kScheduleByMonth;
    case ttMonthlyDow: return kScheduleByMonthDow;
    default: return QString();
  }
}

// Daily has no list here, so children of ScheduleByDay are created without an order; a
// function-local static lets a reference be returned for that case too.
const QStringList& ScheduleOrder(TWinTaskTriggerType type) {
  static const QStringList none;
  switch (type) {
    case ttWeekly: return kWeekOrder;
    case ttMonthly: return kMonthOrder;
    case ttMonthlyDow: return kMonthDowOrder;
    default: return none;
  }
}

// The local name of an element written with or without a prefix.
QString LocalName(const QString& name) { return name.section(u':', -1); }

}  // namespace

// ttCustom, and any value the switch does not name, falls through to CustomTrigger.
QString TriggerElementName(TWinTaskTriggerType type) {
  switch (type) {
    case ttEvent: return QStringLiteral("EventTrigger");
    case ttTime: return QStringLiteral("TimeTrigger");
    case ttDaily:
    case ttWeekly:
    case ttMonthly:
    case ttMonthlyDow: return QStringLiteral("CalendarTrigger");
    case ttIdle: return QStringLiteral("IdleTrigger");
    case ttRegistration: return QStringLiteral("RegistrationTrigger");
    case ttBoot: return QStringLiteral("BootTrigger");
    case ttLogon: return QStringLiteral("LogonTrigger");
    case ttSessionStateChange: return QStringLiteral("SessionStateChangeTrigger");
    case ttCustom: break;
  }
  return QStringLiteral("CustomTrigger");
}

// The mapping back from TriggerElementName: prefixes are ignored, and any unknown element name
// ends as ttCustom.
TWinTaskTriggerType TriggerTypeOfElement(const TXmlElement& trigger) {
  const QString name = LocalName(trigger.Name());
  if (name == QLatin1String("CalendarTrigger")) {
    // The first schedule child found in daily, weekly, monthly, monthly-dow order decides; a
    // CalendarTrigger without any of them is ttCustom.
    for (const TWinTaskTriggerType type : {ttDaily, ttWeekly, ttMonthly, ttMonthlyDow})
      if (trigger.HasChild(ScheduleName(type))) return type;
    return ttCustom;
  }
  for (const TWinTaskTriggerType type :
       {ttEvent, ttTime, ttIdle, ttRegistration, ttBoot, ttLogon, ttSessionStateChange})
    if (name == TriggerElementName(type)) return type;
  return ttCustom;
}

TXmlElementPtr NewTriggerElement(TWinTaskTriggerType type) {
  auto trigger = std::make_shared<TXmlElement>(TriggerElementName(type));
  // The schedule child is created even when it is empty, because a wrapper reading the element
  // again (Add, then SetTaskTrigger) finds its calendar type only from that child.
  if (type == ttDaily)
    trigger->Ensure(kScheduleByDay, kTriggerOrder)->SetChildText(QStringLiteral("DaysInterval"), QStringLiteral("1"));
  if (type == ttWeekly)
    trigger->Ensure(kScheduleByWeek, kTriggerOrder)
        ->SetChildText(QStringLiteral("WeeksInterval"), QStringLiteral("1"), kWeekOrder);
  if (type == ttMonthly) trigger->Ensure(kScheduleByMonth, kTriggerOrder);
  if (type == ttMonthlyDow) trigger->Ensure(kScheduleByMonthDow, kTriggerOrder);
  return trigger;
}

void TWinTaskTrigger::SetTaskTrigger(TXmlElementPtr value) {
  // A null element is replaced by an empty CustomTrigger, so m_trigger is never null and every
  // member can dereference it.
  m_trigger = value ? std::move(value) : std::make_shared<TXmlElement>(QStringLiteral("CustomTrigger"));
  m_triggerType = TriggerTypeOfElement(*m_trigger);
  // The converted time is discarded; the call is made only so it stores the start boundary's
  // time-zone flag in m_timeZone.
  TaskTimeToDateTime(Value(QStringLiteral("StartBoundary")), &m_timeZone);
}

void TWinTaskTrigger::SetToDefault(const QString& userId) {
  SetStartTime(platform::Now());
  // Has no effect unless the trigger is a logon trigger, because SetLogonUserId is gated on the
  // type.
  SetLogonUserId(userId);
}

QString TWinTaskTrigger::TriggerTypeAsString() const { return TriggerTypeText(m_triggerType); }

QString TWinTaskTrigger::TriggerString() const {
  const QDateTime start = StartTime();
  const QString time = start.isValid() ? start.time().toString(QStringLiteral("HH:mm")) : QString();
  const QString date = start.isValid() ? start.date().toString(ProgramInfo().LocaleFormats.DateFormat) : QString();
  // Empty when there is no valid start, so event, boot and logon texts then carry no "starting at"
  // part.
  const QString startSuffix =
      start.isValid() ? SafeFormat(UnitsTr(", starting at %0:s on %1:s"), {time, date}) : QString();
  QString text;
  switch (m_triggerType) {
    case ttEvent: text = UnitsTr("On an event") + startSuffix; break;
    case ttTime: text = SafeFormat(UnitsTr("At %0:s on %1:s"), {time, date}); break;
    case ttDaily:
      // An interval of 0 or 1 reads as "every day"; 3 gives "At 08:00 every 3 days" for a start at
      // 08:00.
      text = DaysInterval() < 2 ? SafeFormat(UnitsTr("At %s every day"), {time})
                                : SafeFormat(UnitsTr("At %0:s every %1:u days"), {time, DaysInterval()});
      break;
    case ttWeekly:
      text = WeeksInterval() < 2 ? SafeFormat(UnitsTr("At %0:s every %1:s of every week, starting %2:s"),
                                              {time, DaysOfWeekText(DaysOfWeek()), date})
                                 : SafeFormat(UnitsTr("At %0:s every %1:s of every %2:u weeks, starting %3:s"),
                                              {time, DaysOfWeekText(DaysOfWeek()), WeeksInterval(), date});
      break;
    case ttMonthly:
      text = SafeFormat(UnitsTr("At %0:s on %1:s of %2:s, starting %3:s"),
                        {time, DaysOfMonthText(DaysOfMonth()), MonthsText(MonthsOfYear()), date});
      break;
    case ttMonthlyDow:
      text = SafeFormat(
          UnitsTr("Runs on the %0:s %1:s, each %2:s starting %3:s"),
          {WeeksOfMonthText(WeeksOfMonth()), DaysOfWeekText(DaysOfWeek()), MonthsText(MonthsOfYear()), date});
      break;
    case ttIdle: text = UnitsTr("When computer is idle"); break;
    case ttRegistration: text = UnitsTr("When task is created or modified"); break;
    case ttBoot: text = UnitsTr("At system startup") + startSuffix; break;
    case ttLogon:
      text = (LogonUserId().isEmpty() ? UnitsTr("At logon of any user")
                                      : SafeFormat(UnitsTr("At logon of %s"), {LogonUserId()})) +
             startSuffix;
      break;
    default: text = UnitsTr("Unknown"); break;
  }
  // Every repeating trigger says how it repeats.
  if (Interval() > 0) {
    // A duration of 0 reads as no end; for example, an interval with no duration produces "repeat
    // <interval> indefinitely".
    text += Duration() > 0
                ? SafeFormat(UnitsTr(" - After triggered, repeat %0:s for a duration of %1:s"),
                             {IntervalText(Interval()), DurationText(Duration())})
                : SafeFormat(UnitsTr(" - After triggered, repeat %s indefinitely"), {IntervalText(Interval())});
  }
  return text;
}

QString TWinTaskTrigger::Id() const { return m_trigger->Attribute(QStringLiteral("id")); }

void TWinTaskTrigger::SetId(const QString& value) {
  // An empty value removes the attribute rather than writing an empty id.
  if (value.isEmpty())
    m_trigger->RemoveAttribute(QStringLiteral("id"));
  else
    m_trigger->SetAttribute(QStringLiteral("id"), value);
}

// A missing Enabled child reads as true.
bool TWinTaskTrigger::Enabled() const { return ReadBool(Value(QStringLiteral("Enabled")), true); }

void TWinTaskTrigger::SetEnabled(bool value) { SetValue(QStringLiteral("Enabled"), BoolText(value)); }

QDateTime TWinTaskTrigger::StartTime() const { return TaskTimeToDateTime(Value(QStringLiteral("StartBoundary"))); }

void TWinTaskTrigger::SetStartTime(const QDateTime& value) {
  // Written with m_timeZone, the flag read in SetTaskTrigger or set by SetUseTimeZone.
  SetValue(QStringLiteral("StartBoundary"), DateTimeToTaskTime(value, m_timeZone));
}

QDateTime TWinTaskTrigger::EndTime() const { return TaskTimeToDateTime(Value(QStringLiteral("EndBoundary"))); }

void TWinTaskTrigger::SetEndTime(const QDateTime& value) {
  SetValue(QStringLiteral("EndBoundary"), DateTimeToTaskTime(value, m_timeZone));
}

std::int64_t TWinTaskTrigger::ExecutionTimeLimit() const { return Seconds(QStringLiteral("ExecutionTimeLimit")); }

void TWinTaskTrigger::SetExecutionTimeLimit(std::int64_t value) {
  SetValue(QStringLiteral("ExecutionTimeLimit"), SecondsToDuration(value));
}

std::int64_t TWinTaskTrigger::Interval() const {
  const TXmlElementPtr repetition = m_trigger->Child(kRepetition);
  // With no Repetition child the interval is 0, which TriggerString treats as not repeating.
  return repetition ? DurationToSeconds(repetition->ChildText(QStringLiteral("Interval"))) : 0;
}

namespace {

void SetRepetitionValue(TXmlElement& trigger, const QString& name, const QString& text) {
  // Clearing a value that was never set creates no Repetition element.
  if (text.isEmpty() && !trigger.HasChild(kRepetition)) return;
  TXmlElementPtr repetition = trigger.Ensure(kRepetition, kTriggerOrder);
  repetition->SetChildText(name, text, kRepetitionOrder);
  // If the write leaves Repetition with no children, it is dropped, so the trigger never keeps an
  // empty Repetition.
  if (repetition->Children().empty()) trigger.Remove(repetition);
}

}  // namespace

void TWinTaskTrigger::SetInterval(std::int64_t value) {
  SetRepetitionValue(*m_trigger, QStringLiteral("Interval"), SecondsToDuration(value));
}

std::int64_t TWinTaskTrigger::Duration() const {
  const TXmlElementPtr repetition = m_trigger->Child(kRepetition);
  return repetition ? DurationToSeconds(repetition->ChildText(QStringLiteral("Duration"))) : 0;
}

void TWinTaskTrigger::SetDuration(std::int64_t value) {
  SetRepetitionValue(*m_trigger, QStringLiteral("Duration"), SecondsToDuration(value));
}

bool TWinTaskTrigger::StopAtDurationEnd() const {
  const TXmlElementPtr repetition = m_trigger->Child(kRepetition);
  return repetition && ReadBool(repetition->ChildText(QStringLiteral("StopAtDurationEnd")), false);
}

void TWinTaskTrigger::SetStopAtDurationEnd(bool value) {
  // False is written as empty text, not as a false value, so clearing the flag can let Repetition
  // vanish.
  SetRepetitionValue(*m_trigger, QStringLiteral("StopAtDurationEnd"), value ? BoolText(true) : QString());
}

TXmlElementPtr TWinTaskTrigger::Schedule(bool create) const {
  const QString name = ScheduleName(m_triggerType);
  if (name.isEmpty()) return nullptr;
  // With create, the schedule child is made when missing; callers that dereference the result call
  // this only after checking for a calendar type.
  return create ? m_trigger->Ensure(name, kTriggerOrder) : m_trigger->Child(name);
}

int TWinTaskTrigger::DaysInterval() const {
  if (m_triggerType != ttDaily) return 0;
  const TXmlElementPtr schedule = Schedule(false);
  // A missing schedule or a missing DaysInterval child both read as 1; text that is not a number
  // reads as 0.
  return schedule ? schedule->ChildText(QStringLiteral("DaysInterval"), QStringLiteral("1")).toInt() : 1;
}

void TWinTaskTrigger::SetDaysInterval(int value) {
  // Accepts 1..65535 only; anything else, or a non-daily trigger, leaves the element unchanged.
  if (m_triggerType != ttDaily || value <= 0 || value > 0xFFFF) return;
  Schedule(true)->SetChildText(QStringLiteral("DaysInterval"), QString::number(value));
}

int TWinTaskTrigger::WeeksInterval() const {
  if (m_triggerType != ttWeekly) return 0;
  const TXmlElementPtr schedule = Schedule(false);
  return schedule ? schedule->ChildText(QStringLiteral("WeeksInterval"), QStringLiteral("1")).toInt() : 1;
}

void TWinTaskTrigger::SetWeeksInterval(int value) {
  if (m_triggerType != ttWeekly || value <= 0 || value > 0xFFFF) return;
  Schedule(true)->SetChildText(QStringLiteral("WeeksInterval"), QString::number(value), kWeekOrder);
}

std::uint32_t TWinTaskTrigger::ReadBits(const QString& container, const QStringList& names) const {
  const TXmlElementPtr schedule = Schedule(false);
  const TXmlElementPtr list = schedule ? schedule->Child(container) : nullptr;
  if (!list) return 0;
  std::uint32_t bits = 0;
  // Bit i is set when a child named names[i] exists; with names[1] and names[5] present the result
  // is 2 | 32 = 34.
  for (qsizetype i = 0; i < names.size(); ++i)
    if (list->HasChild(names[i])) bits |= 1u << i;
  return bits;
}

void TWinTaskTrigger::WriteBits(const QString& container, const QStringList& names, std::uint32_t bits) {
  TXmlElementPtr list = Schedule(true)->Ensure(container, ScheduleOrder(m_triggerType));
  // The whole set is rewritten; bits at or above names.size() are dropped.
  list->ClearChildren();
  for (qsizetype i = 0; i < names.size(); ++i)
    if (bits & (1u << i)) list->Append(std::make_shared<TXmlElement>(names[i]));
}

std::uint32_t TWinTaskTrigger::DaysOfWeek() const {
  if (m_triggerType != ttWeekly && m_triggerType != ttMonthlyDow) return 0;
  return ReadBits(kDaysOfWeek, kDayNames);
}

void TWinTaskTrigger::SetDaysOfWeek(std::uint32_t value) {
  // 1..127 covers the seven day bits; zero is refused, so the list is never emptied this way.
  if ((m_triggerType != ttWeekly && m_triggerType != ttMonthlyDow) || value < 1 || value > 127) return;
  WriteBits(kDaysOfWeek, kDayNames, value);
}

std::uint32_t TWinTaskTrigger::MonthsOfYear() const {
  if (m_triggerType != ttMonthly && m_triggerType != ttMonthlyDow) return 0;
  return ReadBits(kMonths, kMonthNames);
}

void TWinTaskTrigger::SetMonthsOfYear(std::uint32_t value) {
  // 1..4095 covers the twelve month bits, zero excluded.
  if ((m_triggerType != ttMonthly && m_triggerType != ttMonthlyDow) || value < 1 || value > 4095) return;
  WriteBits(kMonths, kMonthNames, value);
}

namespace {

// <Weeks><Week>1</Week>..<Week>Last</Week></Weeks> and <DaysOfMonth><Day>n</Day>..
// <Day>Last</Day></DaysOfMonth>: numbered entries, with "Last" as bit lastBit.
std::uint32_t ReadNumbered(const TXmlElementPtr& list, const QString& entry, int count, int lastBit) {
  std::uint32_t bits = 0;
  if (!list) return 0;
  // Duplicate entries fold into the same bit; entries are trimmed and "Last" is matched
  // case-insensitively.
  for (const TXmlElementPtr& item : list->ChildrenNamed(entry)) {
    const QString text = item->Text().trimmed();
    if (text.compare(QLatin1String("Last"), Qt::CaseInsensitive) == 0) {
      bits |= 1u << lastBit;
      continue;
    }
    bool ok = false;
    const int number = text.toInt(&ok);
    // Non-numbers and numbers outside 1..count are skipped; with count 31, "3", "Last" and "40"
    // give bit 2 plus bit 31 = 0x80000004.
    if (ok && number >= 1 && number <= count) bits |= 1u << (number - 1);
  }
  return bits;
}

void WriteNumbered(TXmlElement& list, const QString& entry, std::uint32_t bits, int count, int lastBit) {
  // Entries are written in ascending number order with "Last" at the end, whatever order they were
  // read in; bits between count and lastBit are not written.
  list.ClearChildren();
  for (int number = 1; number <= count; ++number) {
    if (!(bits & (1u << (number - 1)))) continue;
    auto item = std::make_shared<TXmlElement>(entry);
    item->SetText(QString::number(number));
    list.Append(item);
  }
  if (bits & (1u << lastBit)) {
    auto item = std::make_shared<TXmlElement>(entry);
    item->SetText(QStringLiteral("Last"));
    list.Append(item);
  }
}

}  // namespace

std::uint32_t TWinTaskTrigger::WeeksOfMonth() const {
  if (m_triggerType != ttMonthlyDow) return 0;
  const TXmlElementPtr schedule = Schedule(false);
  // Four numbered weeks and "Last" as bit 4, giving a five-bit set.
  return ReadNumbered(schedule ? schedule->Child(QStringLiteral("Weeks")) : nullptr, QStringLiteral("Week"), 4, 4);
}

void TWinTaskTrigger::SetWeeksOfMonth(std::uint32_t value) {
  // 1..31 is the range of those five bits.
  if (m_triggerType != ttMonthlyDow || value < 1 || value > 31) return;
  WriteNumbered(*Schedule(true)->Ensure(QStringLiteral("Weeks"), kMonthDowOrder), QStringLiteral("Week"), value, 4, 4);
}

std::uint32_t TWinTaskTrigger::DaysOfMonth() const {
  if (m_triggerType != ttMonthly) return 0;
  const TXmlElementPtr schedule = Schedule(false);
  // Days 1..31 use bits 0..30 and "Last" uses bit 31, so all 32 bits are in use.
  return ReadNumbered(schedule ? schedule->Child(QStringLiteral("DaysOfMonth")) : nullptr, QStringLiteral("Day"), 31,
                      31);
}

void TWinTaskTrigger::SetDaysOfMonth(std::uint32_t value) {
  // Any non-zero set, "Last" (bit 31) included.
  if (m_triggerType != ttMonthly || value == 0) return;
  WriteNumbered(*Schedule(true)->Ensure(QStringLiteral("DaysOfMonth"), kMonthOrder), QStringLiteral("Day"), value, 31,
                31);
}

// Non-monthly triggers read DaysOfMonth as 0, so this is false for them.
bool TWinTaskTrigger::RunOnLastDayOfMonth() const { return (DaysOfMonth() & 0x80000000u) != 0; }

void TWinTaskTrigger::SetRunOnLastDayOfMonth(bool value) {
  if (m_triggerType != ttMonthly) return;
  // The current set is read first, so the numbered days are written back unchanged and only bit 31
  // changes.
  const std::uint32_t days = DaysOfMonth();
  const std::uint32_t wanted = value ? days | 0x80000000u : days & ~0x80000000u;
  WriteNumbered(*Schedule(true)->Ensure(QStringLiteral("DaysOfMonth"), kMonthOrder), QStringLiteral("Day"), wanted, 31,
                31);
}

// 0x10 is bit 4, the "Last" week.
bool TWinTaskTrigger::RunOnLastWeekOfMonth() const { return (WeeksOfMonth() & 0x10u) != 0; }

void TWinTaskTrigger::SetRunOnLastWeekOfMonth(bool value) {
  if (m_triggerType != ttMonthlyDow) return;
  const std::uint32_t weeks = WeeksOfMonth();
  // Keeps weeks 1..4 as read and only toggles bit 4.
  const std::uint32_t wanted = value ? weeks | 0x10u : weeks & ~0x10u;
  WriteNumbered(*Schedule(true)->Ensure(QStringLiteral("Weeks"), kMonthDowOrder), QStringLiteral("Week"), wanted, 4, 4);
}

std::int64_t TWinTaskTrigger::RandomDelay() const {
  // Only time and calendar triggers carry a random delay; the others read 0 and ignore writes.
  if (m_triggerType != ttTime && !IsCalendar(m_triggerType)) return 0;
  return Seconds(QStringLiteral("RandomDelay"));
}

void TWinTaskTrigger::SetRandomDelay(std::int64_t value) {
  if (m_triggerType != ttTime && !IsCalendar(m_triggerType)) return;
  SetValue(QStringLiteral("RandomDelay"), SecondsToDuration(value));
}

namespace {
bool HasDelay(TWinTaskTriggerType type) {
  // The types whose Delay is read and written; all others read 0.
  return type == ttEvent || type == ttBoot || type == ttLogon || type == ttRegistration || type == ttSessionStateChange;
}
}  // namespace

std::int64_t TWinTaskTrigger::Delay() const { return HasDelay(m_triggerType) ? Seconds(QStringLiteral("Delay")) : 0; }

void TWinTaskTrigger::SetDelay(std::int64_t value) {
  if (HasDelay(m_triggerType)) SetValue(QStringLiteral("Delay"), SecondsToDuration(value));
}

QString TWinTaskTrigger::LogonUserId() const {
  return m_triggerType == ttLogon ? Value(QStringLiteral("UserId")) : QString();
}

void TWinTaskTrigger::SetLogonUserId(const QString& value) {
  if (m_triggerType == ttLogon) SetValue(QStringLiteral("UserId"), value);
}

QString TWinTaskTrigger::Subscription() const {
  return m_triggerType == ttEvent ? Value(QStringLiteral("Subscription")) : QString();
}

void TWinTaskTrigger::SetSubscription(const QString& value) {
  if (m_triggerType == ttEvent) SetValue(QStringLiteral("Subscription"), value);
}

void TWinTaskTrigger::SetValue(const QString& name, const QString& text) {
  // kTriggerOrder places a new child among the trigger's other children.
  m_trigger->SetChildText(name, text, kTriggerOrder);
}

std::int64_t TWinTaskTrigger::Seconds(const QString& name) const { return DurationToSeconds(Value(name)); }

// Collection ---------------------------------------------------------------------------

TWinTaskTrigger* TWinTaskTriggers::New(TWinTaskTriggerType type) {
  // The element joins the definition's triggers before it is wrapped, so the wrapper list and the
  // element's children grow together.
  TXmlElementPtr element = NewTriggerElement(type);
  m_triggers->Append(element);
  return Add(element);
}

TWinTaskTrigger* TWinTaskTriggers::Add(TXmlElementPtr trigger) {
  // Only the wrapper list grows; the returned pointer stays valid until that entry is removed,
  // cleared or forgotten.
  m_items.push_back(std::make_unique<TWinTaskTrigger>(std::move(trigger)));
  return m_items.back().get();
}

void TWinTaskTriggers::ClearAll() {
  m_triggers->ClearChildren();
  m_items.clear();
}

void TWinTaskTriggers::Remove(int index) {
  if (index < 0 || index >= Count()) return;
  // The wrapper's element is taken out of the definition first, then the wrapper; later indexes
  // shift down by one.
  m_triggers->Remove(m_items[static_cast<size_t>(index)]->TaskTrigger());
  m_items.erase(m_items.begin() + index);
}

TWinTaskTrigger* TWinTaskTriggers::GetItem(int index) const {
  // Out-of-range indexes give nullptr.
  return index >= 0 && index < Count() ? m_items[static_cast<size_t>(index)].get() : nullptr;
}

void TWinTaskTriggers::SetItem(int index, TXmlElementPtr trigger) {
  // Re-points an existing wrapper and re-reads its type; the definition's children are not
  // touched, and an out-of-range index is ignored.
  if (TWinTaskTrigger* item = GetItem(index)) item->SetTaskTrigger(std::move(trigger));
}

}  // namespace sl
