/*
 * Builds a TReport for each outcome of a schedule run, holding both the English event text with
 * its insertion strings and the translated window text. Each builder starts from MakeReport, which
 * fills the numbered event pattern and picks the message kind. The builder then sets the window
 * text and whether the message closes by itself. TReporter::Report shows a message in an
 * interactive run. In a quiet run it writes an event and falls back to the line writer when the
 * log is missing or the write fails.
 */
#include "rotaplan/Reports.h"

#include "common/FileUtils.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "engine/Engine.h"
#include "platform/Names.h"

#include <QLocale>

#include <cstdio>

namespace rotaplan {
namespace {

const QString kEventSource = QStringLiteral("Stowline");

// Fills %1 ... %9 in one pass, so that a string holding "%2" stays as it is.
QString FillNumbered(const QString& pattern, const QStringList& strings) {
  // %1 to %9 are replaced by the matching string: "%1, %2" with {"a%2", "b"} gives "a%2, b". A
  // number past the end of the list drops the placeholder, and any other '%' is copied unchanged.
  QString result;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'%' && i + 1 < pattern.size() && pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9') {
      const qsizetype index = pattern[i + 1].unicode() - u'1';
      if (index < strings.size()) result += strings[index];
      ++i;
      continue;
    }
    result += c;
  }
  return result;
}

TReport MakeReport(platform::EventType type, std::uint32_t identifier, QStringList strings, const char* english) {
  TReport report;
  report.Type = type;
  report.Identifier = identifier;
  report.EventMessage = FillNumbered(QString::fromUtf8(english), strings);
  report.Strings = std::move(strings);
  // Only error events become error messages; a caller may override this afterwards, as
  // ExitCodeReport does.
  report.MsgType = type == platform::EventType::Error ? sl::mtError : sl::mtInformation;
  return report;
}

QString EngineFileName() { return platform::EngineExecutableName(); }

}  // namespace

QString LongDayName(int weekday) { return QLocale().dayName(weekday, QLocale::LongFormat); }

TReport StartedReport(const TSchedTask& task, const TStepStart& start) {
  const QString mode = ModeDisplayText(start.Mode);
  // Uses ShownStep rather than Step, so the report names the step that follows a regular start.
  const QString step = QString::number(start.ShownStep);
  TReport report = MakeReport(platform::EventType::Information, kEvStarted, {task.SName, task.Task, mode, step},
                              "Backup started for schedule: %1, backup task: %2, mode: %3, step: %4");
  report.Text =
      sl::SafeFormat(SL_TR("rotaplan", "Backup started for schedule: %s\nBackup task: %s\nMode: %s / Step: %s"),
                     {task.SName, task.Task, mode, step});
  report.Timed = true;
  return report;
}

TReport DoneTodayReport(const TSchedTask& task) {
  TReport report = MakeReport(platform::EventType::Information, kEvDoneToday, {task.SName, task.Task},
                              "Backup already done for this day, schedule: %1, backup task: %2");
  report.Text = sl::SafeFormat(SL_TR("rotaplan", "Backup already done for this day!\nSchedule: %s\nBackup task: %s"),
                               {task.SName, task.Task});
  report.Timed = true;
  return report;
}

TReport WaitingReport(const TSchedTask& task) {
  const QString day = LongDayName(task.FirstDay);
  TReport report = MakeReport(platform::EventType::Information, kEvWaiting, {day, task.SName, task.Task},
                              "First full backup on next %1, schedule: %2, backup task: %3");
  report.Text = sl::SafeFormat(SL_TR("rotaplan", "First full backup on next \"%s\"!\nSchedule: %s\nBackup task: %s"),
                               {day, task.SName, task.Task});
  report.Timed = true;
  return report;
}

TReport ExitCodeReport(const TSchedTask& task, std::uint32_t status) {
  // Only the low eight bits of status are reported as the exit code.
  const unsigned code = status & 0xFF;
  TReport report = MakeReport(platform::EventType::Information, kEvEngineError,
                              {QStringLiteral("ExitCode = ") + QString::number(code), task.SName, task.Task},
                              "Stowline ended with an error, %1, schedule: %2, backup task: %3");
  report.Text = sl::SafeFormat(SL_TR("rotaplan", "\"%s\" returned exit code: %u\nSchedule: %s\nBackup task: %s"),
                               {EngineFileName(), code, task.SName, task.Task});
  // The event stays informational while the window shows an error.
  report.MsgType = sl::mtError;
  return report;
}

TReport StartErrorReport(const TSchedTask& task, std::uint32_t code) {
  const QString error = sl::SystemErrorText(code);
  TReport report = MakeReport(platform::EventType::Error, kEvEngineError, {error, task.SName, task.Task},
                              "Error on starting Stowline: %1, schedule: %2, backup task: %3");
  report.Text = sl::SafeFormat(SL_TR("rotaplan", "Error %s on starting \"%s\"!\nSchedule: %s\nBackup task: %s"),
                               {error, EngineFileName(), task.SName, task.Task});
  return report;
}

TReport WriteErrorReport(const TSchedTask& task, const QString& error) {
  TReport report = MakeReport(platform::EventType::Error, kEvEngineError, {error, task.SName, task.Task},
                              "Backup started but its step not stored: %1, schedule: %2, backup task: %3");
  // error is shown as given, with no translated text around it.
  report.Text = error;
  return report;
}

TReport EngineMissingReport() {
  // The report has no insertion strings, and its English event text is set directly below rather
  // than through a pattern.
  TReport report = MakeReport(platform::EventType::Error, kEvEngineMissing, {}, "");
  report.EventMessage = EngineFileName() + QStringLiteral(" not found on this system");
  report.Text = sl::SafeFormat(SL_TR("rotaplan", "\"%s\" not found on this system!"), {EngineFileName()});
  return report;
}

TReport NotRunReport(const QString& schedName, const QString& iniName, const QString& text) {
  TReport report = MakeReport(platform::EventType::Error, kEvNotRun, {schedName, iniName},
                              "Schedule not run: \"%1\", settings file: %2");
  report.Text = text;
  return report;
}

TReport InvalidScheduleReport(const QString& schedName, const QString& iniName, const QString& key) {
  TReport report = MakeReport(platform::EventType::Error, kEvNotRun, {schedName, iniName, key},
                              "Schedule not run: \"%1\", settings file: %2, value of \"%3\" out of range");
  report.Text = sl::SafeFormat(
      SL_TR("rotaplan", "Schedule \"%s\" not run: the value of \"%s\" is out of range!\nSettings file: %s"),
      {schedName, key, iniName});
  return report;
}

TErrorOutput StandardErrorOutput() {
  // Each line is flushed at once, so it is not lost or reordered when the process ends or other
  // output follows.
  return [](const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
  };
}

TReporter::TReporter(sl::UserMessages& messages, bool eventLogAvailable, int waitSeconds, TErrorOutput errorOutput)
    : m_messages(messages),
      m_eventLogAvailable(eventLogAvailable),
      m_waitSeconds(waitSeconds),
      m_errorOutput(std::move(errorOutput)) {}

void TReporter::Report(const TReport& report, bool quiet, bool alsoErrorOutput) {
  if (!quiet) {
    // A shown message never goes to the event log or to standard error, whatever alsoErrorOutput
    // says; an untimed message gets 0 seconds.
    m_messages.ShowMessage({report.MsgType, report.Text, report.Timed ? m_waitSeconds : 0, 0});
    return;
  }
  bool written = false;
  if (m_eventLogAvailable) {
    const platform::EventRecord event{kEventSource,      report.Type,    kEventCategory,
                                      report.Identifier, report.Strings, report.EventMessage};
    // Write returning 0 counts as success. Any other result leaves written false, which sends the
    // text to the line writer.
    written = platform::eventLog().Write(event) == 0;
  }
  // Newlines become blanks so that each report is a single line, prefixed with the program's name.
  // Without a line writer nothing is written.
  if ((!written || alsoErrorOutput) && m_errorOutput) {
    QString line = report.Text;
    line.replace(u'\n', u' ');
    m_errorOutput(QStringLiteral("rotaplan: ") + line);
  }
}

}  // namespace rotaplan
