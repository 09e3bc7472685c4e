#pragma once
// Every outcome of a run, told either as a message window or, in a quiet run, as an event
// of the engine's event source; without an event log a quiet run writes the message to
// standard error instead, where cron mails it.
#include "common/UserMessages.h"
#include "platform/EventLog.h"
#include "rotaplan/DueSteps.h"

#include <cstdint>
#include <functional>

namespace rotaplan {

// Identifiers of the engine's event source.
inline constexpr std::uint32_t kEvStarted = 0x40000017;
inline constexpr std::uint32_t kEvDoneToday = 0x40000018;
inline constexpr std::uint32_t kEvWaiting = 0x40000019;
inline constexpr std::uint32_t kEvEngineError = 0xC0000015;
inline constexpr std::uint32_t kEvEngineMissing = 0xC0000016;
inline constexpr std::uint32_t kEvNotRun = 0xC000001A;
inline constexpr int kEventCategory = 2;

struct TReport {
  platform::EventType Type = platform::EventType::Information;
  std::uint32_t Identifier = 0;
  QStringList Strings;   // the event's insertion strings
  QString EventMessage;  // English, holding the strings, for logs without a message file
  QString Text;          // the translated message of a run that is not quiet
  sl::TMsgType MsgType = sl::mtInformation;
  bool Timed = false;  // the message closes by itself
};

TReport StartedReport(const TSchedTask& task, const TStepStart& start);
TReport DoneTodayReport(const TSchedTask& task);
TReport WaitingReport(const TSchedTask& task);
// status: the engine's exit code with sl::kEngineExitFlag (only a waited start has one).
TReport ExitCodeReport(const TSchedTask& task, std::uint32_t status);
TReport StartErrorReport(const TSchedTask& task, std::uint32_t code);
TReport WriteErrorReport(const TSchedTask& task, const QString& error);
TReport EngineMissingReport();
// A schedule that cannot run: no name, no settings file, not in the list (text: what a
// window would say), or a stored value out of range (InvalidScheduleReport).
TReport NotRunReport(const QString& schedName, const QString& iniName, const QString& text);
TReport InvalidScheduleReport(const QString& schedName, const QString& iniName, const QString& key);
// The long weekday name in the user's locale, 1 = Monday.
QString LongDayName(int weekday);

// Writes a line to standard error (tests catch it).
using TErrorOutput = std::function<void(const QString& line)>;
TErrorOutput StandardErrorOutput();

class TReporter {
public:
  TReporter(sl::UserMessages& messages, bool eventLogAvailable, int waitSeconds, TErrorOutput errorOutput);

  // quiet: an event (standard error when there is no event log or writing fails); else
  // a message, timed or plain as the report says. alsoErrorOutput: standard error as well.
  void Report(const TReport& report, bool quiet, bool alsoErrorOutput = false);
  sl::UserMessages& Messages() { return m_messages; }

private:
  sl::UserMessages& m_messages;
  bool m_eventLogAvailable;
  int m_waitSeconds;
  TErrorOutput m_errorOutput;
};

}  // namespace rotaplan
