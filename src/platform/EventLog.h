#pragma once
// The system's event log, under the backup engine's event source. Each event carries a
// type, a category, an identifier and insertion strings; logs that keep no message file
// of the source (the journal, syslog) show the event's English message instead.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace platform {

enum class EventType { Error = 1, Information = 4 };

struct EventRecord {
  QString source;  // "Stowline"
  EventType type = EventType::Information;
  int category = 0;
  std::uint32_t identifier = 0;
  QStringList strings;  // insertion strings, in order
  QString message;      // a readable English line holding the strings
};

class EventLog {
public:
  virtual ~EventLog() = default;
  // True when events can be written at all; decided once, when the log is first used.
  virtual bool Available() const = 0;
  // Writes one event: 0 on success (also when the log is not available, and nothing is
  // written), else a system error code.
  virtual std::uint32_t Write(const EventRecord& event) = 0;
};

EventLog& eventLog();
void SetEventLog(EventLog* replacement);

}  // namespace platform
