// The error report of an unattended run, received by aiosmtpd on 127.0.0.1 and read back
// with python's email package.
#include "common/InitProg.h"
#include "mail/MailTestSupport.h"

#include "HopstartFixture.h"

#include <QJsonArray>

using namespace hopstart;
using namespace sltest;

namespace {

using ErrorMail = HopstartFixture;

// The first run has no failing task, so no mail is expected. Each run of "Failing" and "Missing"
// counts two errors: the engine exit caused by "fail4" and the unknown group. Each such run must
// add exactly one message at the server.
TEST_F(ErrorMail, GoesOutOnlyWithErrorsWithSenderHeadersAndTheRunLog) {
  TAiosmtpdServer server("plain");
  ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
  // Program info that the mail must carry in its User-Agent header as "hopstart (Version 1.2)".
  sl::TFileVersionInfo& version = sl::ProgramInfoForUpdate().VersionInfo;
  version.InternalName = "hopstart";
  version.Comments = "Version 1.2";
  AddGroup("Clean", {"one"});
  AddGroup("Failing", {"two fail4"});
  settings.MailData = DefaultMailData();
  settings.MailData.SMTP = "127.0.0.1";
  settings.MailData.Port = server.Port();
  settings.MailData.Recipients = "ops@example.org, Second <second@example.org>";
  settings.MailData.Enabled = true;

  Start({"Clean", "/force"}).CheckForce();
  EXPECT_TRUE(server.Messages().isEmpty());  // no error, no mail

  struct Case {
    QString sender, replyTo, subject;
    QString from, fromName, senderHeader, subjectSent;
  };
  // First case: an address as sender becomes the envelope sender and the Sender header, with the
  // name "Hopstart" and the default subject, since Subject is empty. Second case: a sender without
  // "@" is expected only as the display name, and the Reply-To address takes its place in the
  // envelope and the Sender header.
  const Case cases[] = {
      {"robot@example.org", "reply@example.org", "", "robot@example.org", "Hopstart", "robot@example.org",
       "Hopstart error report"},
      {"Backup Robot", "reply@example.org", "Nightly trouble", "reply@example.org", "Backup Robot", "reply@example.org",
       "Nightly trouble"},
  };
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.sender.toStdString());
    settings.MailData.Sender = c.sender;
    settings.MailData.ReplyTo = c.replyTo;
    settings.MailData.Subject = c.subject;
    THopstartCore& started = Start({"Failing", "Missing", "/force"});
    started.CheckForce();
    ASSERT_EQ(started.RunLog().ErrCount(), 2);
    ASSERT_EQ(server.Messages().size(), i + 1);
    const QJsonObject envelope = server.Envelope(i);
    EXPECT_EQ(envelope.value("from").toString(), c.from);
    // Both entries of the comma-separated list, one with a display name, must reach the envelope
    // as recipients.
    EXPECT_EQ(envelope.value("to").toArray().size(), 2);

    const QJsonObject mail = SummarizeMail(server.Messages().at(i));
    EXPECT_EQ(mail.value("subject").toString(), c.subjectSent);
    EXPECT_EQ(mail.value("from_name").toString(), c.fromName);
    const QJsonObject headers = mail.value("headers").toObject();
    EXPECT_EQ(headers.value("User-Agent").toString(), "hopstart (Version 1.2)");
    EXPECT_EQ(headers.value("Sender").toString(), c.senderHeader);
    EXPECT_EQ(headers.value("Reply-To").toString(), c.replyTo);
    const QJsonObject body = mail.value("parts").toArray().at(0).toObject();
    EXPECT_EQ(body.value("type").toString(), "text/plain");
    EXPECT_EQ(body.value("charset").toString(), "utf-8");
    // The body is one heading line with the error count, an empty line, then every run log line.
    // Line ends that arrive as CRLF are turned into LF before comparing.
    const QString expected = "Hopstart error report - 2 errors:\n\n" + started.RunLog().Lines().join(u'\n') + "\n";
    EXPECT_EQ(body.value("text").toString().replace("\r\n", "\n"), expected);
  }
}

}  // namespace
