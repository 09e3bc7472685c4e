/*
 * Checks the POSIX event log: every write sends one datagram to a journal socket, or one RFC 3164
 * line to a syslog socket when no journal socket is there, and nothing when neither is. Sample
 * builds the record all cases share, which varies only in type and strings. JournalSocket binds a
 * socket in the test home and hands back what it received, so no message ever reaches the system's
 * own log. Further checks cover the default socket choice under an environment override and how a
 * display affects IsBatchLogon.
 */
#include "platform/EventLog.h"
#include "platform/SystemInfo.h"
#include "platform/posix/PosixEventLog.h"

#include "support/JournalSocket.h"
#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace sltest;

namespace {

platform::EventRecord Sample(platform::EventType type, QStringList strings) {
  // The fields are source, type, category 2, identifier, insertion strings and message, in that
  // order; the test below sets identifier and category by name to show which is which.
  return {"Stowline", type, 2, 0xC000001A, std::move(strings), "Schedule not run"};
}

TEST(PosixEventLog, OneJournalDatagramWithEveryField) {
  JournalSocket journal(HomeFolder() + "/.runtime/journal.socket");
  ASSERT_TRUE(journal.Bound());
  const auto log = platform::posix::CreateEventLog({journal.Path(), {}});
  ASSERT_TRUE(log->Available());

  // Write returns 0 on success, and each call sends exactly one datagram.
  ASSERT_EQ(log->Write(Sample(platform::EventType::Error, {"Docs", "/x/rotaplan.ini"})), 0u);
  platform::EventRecord information = Sample(platform::EventType::Information, {"two\nlines", "", "ü"});
  information.identifier = 0x40000017;
  information.category = 7;
  ASSERT_EQ(log->Write(information), 0u);

  const QList<QByteArray> datagrams = journal.Take();
  ASSERT_EQ(datagrams.size(), 2);
  // PRIORITY follows the syslog severities (3 for Error, 6 for Information), and the insertion
  // strings are numbered from 1 in the order given.
  EXPECT_EQ(ParseJournalDatagram(datagrams[0]), (JournalFields{{"MESSAGE", "Schedule not run"},
                                                               {"PRIORITY", "3"},
                                                               {"SYSLOG_IDENTIFIER", "Stowline"},
                                                               {"STOWLINE_EVENT_ID", "0xC000001A"},
                                                               {"STOWLINE_CATEGORY", "2"},
                                                               {"STOWLINE_STRING1", "Docs"},
                                                               {"STOWLINE_STRING2", "/x/rotaplan.ini"}}));
  // A line break takes the binary form with its length; an empty string stays a field.
  EXPECT_TRUE(datagrams[1].contains(QByteArray("STOWLINE_STRING1\n\x09\0\0\0\0\0\0\0two\nlines\n", 27)));
  // The empty second string still produces a field, and "ü" arrives unchanged as UTF-8.
  EXPECT_EQ(ParseJournalDatagram(datagrams[1]), (JournalFields{{"MESSAGE", "Schedule not run"},
                                                               {"PRIORITY", "6"},
                                                               {"SYSLOG_IDENTIFIER", "Stowline"},
                                                               {"STOWLINE_EVENT_ID", "0x40000017"},
                                                               {"STOWLINE_CATEGORY", "7"},
                                                               {"STOWLINE_STRING1", "two\nlines"},
                                                               {"STOWLINE_STRING2", ""},
                                                               {"STOWLINE_STRING3", "ü"}}));
}

TEST(PosixEventLog, SyslogWithoutJournalAndNothingWithoutEither) {
  JournalSocket syslog(HomeFolder() + "/.runtime/log");
  ASSERT_TRUE(syslog.Bound());
  // The journal path names a file that does not exist, so the log falls back to the syslog socket.
  const auto log = platform::posix::CreateEventLog({HomeFolder() + "/no-journal", syslog.Path()});
  ASSERT_TRUE(log->Available());
  ASSERT_EQ(log->Write(Sample(platform::EventType::Error, {"Docs"})), 0u);
  const QList<QByteArray> lines = syslog.Take();
  ASSERT_EQ(lines.size(), 1);
  // The syslog PRI value is facility × 8 + severity; with the user facility (1), Error gives 8 + 3
  // = 11, and Information gives 14 in the line below.
  EXPECT_TRUE(QString::fromUtf8(lines[0]).contains(QRegularExpression(
      R"(^<11>[A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d Stowline\[\d+\]: Schedule not run \[0xC000001A\]$)")))
      << lines[0].toStdString();

  const QDateTime march(QDate(2026, 3, 2), QTime(9, 5, 7));
  platform::EventRecord event = Sample(platform::EventType::Information, {});
  event.message = "a\nb";
  // The day is padded to two characters ("Mar  2"), the line break in "a\nb" becomes a space, and
  // 42 is used as the process id.
  EXPECT_EQ(platform::posix::SyslogLine(event, march, 42), "<14>Mar  2 09:05:07 Stowline[42]: a b [0xC000001A]");

  // A plain file is no socket: the log is not available and writing does nothing.
  const QString file = WriteFile("not-a-socket", "x");
  const auto none = platform::posix::CreateEventLog({file, HomeFolder() + "/missing"});
  EXPECT_FALSE(none->Available());
  // Write still returns 0 when the log is unavailable, and the plain file stays unchanged.
  EXPECT_EQ(none->Write(Sample(platform::EventType::Error, {"Docs"})), 0u);
  EXPECT_EQ(ReadFile(file), "x");
}

TEST(PosixEventLog, TestsOnlyEverReachTheSocketTheyName) {
  ScopedEnv socket("STOWLINE_JOURNAL_SOCKET", "/tmp/x.socket");
  // With STOWLINE_JOURNAL_SOCKET set, the journal path is taken from it and syslog is left empty,
  // so tests cannot fall through to the system's syslog.
  const platform::posix::EventSockets sockets = platform::posix::DefaultEventSockets();
  EXPECT_EQ(sockets.journal, "/tmp/x.socket");
  EXPECT_EQ(sockets.syslog, "");
}

TEST(PosixSystemInfo, ADisplayIsNoBatchLogon) {
  // Without a display the answer depends on the terminal the tests run in; with one it never does.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    ScopedEnv display(variable, ":7");
    // Each variable is checked on its own, so either one alone is enough to rule out a batch
    // logon.
    EXPECT_FALSE(platform::systemInfo().IsBatchLogon()) << variable;
  }
}

}  // namespace
