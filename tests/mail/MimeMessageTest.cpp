// Composition, checked by parsing the saved message with python's email package.
#include "mail/MailTestSupport.h"
#include "mail/mMailer10.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace sltest;
using sl::TmMailer;

namespace {

// Turns CRLF into LF and trims both ends, so expectations written with bare newlines and no
// trailing break match the parser's text; for example "Grüße\r\n.zweite\r\n" becomes
// "Grüße\n.zweite".
QString Normalized(const QJsonValue& text) {
  return text.toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
}

// Saves to the same out.eml every time and hands that file to the parser, so each summary reflects
// only the latest save; a failed save is recorded as a test failure, but the caller still goes on.
QJsonObject Compose(TmMailer& mailer) {
  const QString path = HomeFolder() + QStringLiteral("/out.eml");
  EXPECT_TRUE(mailer.SaveToFile(path));
  return SummarizeMail(path);
}

// Expectation for one entry of the summary's flattened parts list, compared in order; a null
// charset or cte means the summary must report an empty string, as for a multipart container, and
// a null text skips the text comparison.
struct TPartExpectation {
  const char* type;
  const char* charset;  // nullptr: none
  const char* cte;
  const char* text;  // nullptr: not compared
};

struct TBodyCase {
  const char* name;
  sl::TContentType contentType;
  QStringList body;
  QStringList html;
  std::vector<TPartExpectation> parts;
};

TEST(MimeMessage, BodyFormsCharsetsAndEncodings) {
  // 1200 'x' plus " Ende" makes 1205 characters on one line, above the 998-octet limit, so that
  // case must leave 8bit; its text is checked after the part loop because its expectation has no
  // text.
  const QString longLine = QString(1200, u'x') + QStringLiteral(" Ende");
  // ctAscii still labels its part iso-8859-1 and carries the umlauts in 8bit, and the body line
  // starting with a dot must come back with a single dot; HTML with a plain body yields a
  // multipart/alternative of text then HTML, while HTML alone yields one text/html part.
  const std::vector<TBodyCase> cases{
      {"ascii", sl::ctAscii, {"Grüße", ".zweite"}, {}, {{"text/plain", "iso-8859-1", "8bit", "Grüße\n.zweite"}}},
      {"utf8", sl::ctUtf8, {"Ωmega ✓", "zwei"}, {}, {{"text/plain", "utf-8", "8bit", "Ωmega ✓\nzwei"}}},
      {"html with text",
       sl::ctHtml,
       {"plain für alle"},
       {"<p>fett für</p>"},
       {{"multipart/alternative", nullptr, nullptr, nullptr},
        {"text/plain", "iso-8859-1", "8bit", "plain für alle"},
        {"text/html", "iso-8859-1", "8bit", "<p>fett für</p>"}}},
      {"html only", sl::ctHtml, {}, {"<b>x</b>"}, {{"text/html", "iso-8859-1", "8bit", "<b>x</b>"}}},
      // 8bit allows no line beyond 998 octets: such a body travels quoted-printable intact.
      {"overlong line", sl::ctUtf8, {longLine}, {}, {{"text/plain", "utf-8", "quoted-printable", nullptr}}},
  };
  for (const TBodyCase& test : cases) {
    SCOPED_TRACE(test.name);
    TmMailer mailer;
    mailer.ContentType = test.contentType;
    mailer.Body = test.body;
    mailer.HTMLBody = test.html;
    mailer.From = {QString(), QStringLiteral("a@example.org")};
    mailer.Recipients = {{QString(), QStringLiteral("b@example.org")}};
    const QJsonObject mail = Compose(mailer);
    EXPECT_TRUE(mail[QStringLiteral("defects")].toArray().isEmpty());
    // Holds for the overlong case too, because quoted-printable breaks that line into short
    // encoded lines.
    EXPECT_LE(mail[QStringLiteral("max_line")].toInt(), 998);
    const QJsonArray parts = mail[QStringLiteral("parts")].toArray();
    // ASSERT rather than EXPECT because the loop below indexes parts by the expected count; a
    // mismatch ends the whole test and skips the remaining cases.
    ASSERT_EQ(parts.size(), static_cast<qsizetype>(test.parts.size()));
    for (size_t i = 0; i < test.parts.size(); ++i) {
      const QJsonObject part = parts[static_cast<qsizetype>(i)].toObject();
      const TPartExpectation& expected = test.parts[i];
      EXPECT_EQ(part[QStringLiteral("type")].toString(), expected.type);
      EXPECT_EQ(part[QStringLiteral("charset")].toString(), expected.charset ? expected.charset : "");
      EXPECT_EQ(part[QStringLiteral("cte")].toString(), expected.cte ? expected.cte : "");
      if (expected.text) {
        EXPECT_EQ(Normalized(part[QStringLiteral("text")]), QString::fromUtf8(expected.text));
      }
    }
    // Only the overlong case has a single part without an expected text; decoding must rejoin its
    // soft line breaks into exactly the 1205-character line.
    if (test.parts[0].text == nullptr && test.parts.size() == 1) {
      EXPECT_EQ(Normalized(parts[0].toObject()[QStringLiteral("text")]), longLine);
    }
  }
}

TEST(MimeMessage, AttachmentsWithDerivedAndGivenTypes) {
  QByteArray binary;
  // Every byte value from 0 to 255 once, so the base64 round trip is checked for all of them.
  for (int i = 0; i < 256; ++i) binary += static_cast<char>(i);
  const QString log = WriteFile(QStringLiteral("files/report.log"), "line one\nline two\n");
  const QString pdf = WriteFile(QStringLiteral("files/manual.pdf"), "%PDF-1.4 fake");
  const QString bin = WriteFile(QStringLiteral("files/blob.bin"), binary);
  const QString named = WriteFile(QStringLiteral("files/Grüße 1.txt"), "hallo");

  TmMailer mailer;
  mailer.ContentType = sl::ctUtf8;
  mailer.Body = {QStringLiteral("see attachments")};
  // Entries are a path with an optional "|type" suffix: "plain" alone becomes application/plain
  // sent as base64, "text/plain" is kept whole and sent 8bit, no suffix derives application/pdf
  // from the extension, and "octet-stream" becomes application/octet-stream.
  mailer.Attachments.AttachedFiles = {log + QStringLiteral("|plain"), log + QStringLiteral("|text/plain"), pdf,
                                      bin + QStringLiteral("|octet-stream"), named + QStringLiteral("|text/plain")};
  const QJsonArray parts = Compose(mailer)[QStringLiteral("parts")].toArray();
  // Seven parts: the multipart/mixed container, the body, then the five attachments in the order
  // given.
  ASSERT_EQ(parts.size(), 7);
  EXPECT_EQ(parts[0].toObject()[QStringLiteral("type")].toString(), "multipart/mixed");
  EXPECT_EQ(parts[1].toObject()[QStringLiteral("type")].toString(), "text/plain");
  EXPECT_EQ(parts[1].toObject()[QStringLiteral("filename")].toString(), "");

  struct {
    const char* type;
    const char* cte;
    const char* filename;
    QByteArray content;
  } const expected[] = {
      {"application/plain", "base64", "report.log", "line one\nline two\n"},
      {"text/plain", "8bit", "report.log", "line one\nline two\n"},
      {"application/pdf", "base64", "manual.pdf", "%PDF-1.4 fake"},
      {"application/octet-stream", "base64", "blob.bin", binary},
      {"text/plain", "8bit", "Grüße 1.txt", "hallo"},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const QJsonObject part = parts[i + 2].toObject();
    EXPECT_EQ(part[QStringLiteral("type")].toString(), expected[i].type);
    EXPECT_EQ(part[QStringLiteral("cte")].toString(), expected[i].cte);
    EXPECT_EQ(part[QStringLiteral("filename")].toString(), QString::fromUtf8(expected[i].filename));
    // The summary gives each decoded payload as hex; turning it back into bytes compares exact
    // content whatever transfer encoding was used.
    EXPECT_EQ(QByteArray::fromHex(part[QStringLiteral("hex")].toString().toLatin1()), expected[i].content);
  }

  // A missing file among the attachments makes the whole save report failure.
  mailer.Attachments.AttachedFiles << HomeFolder() + QStringLiteral("/files/missing.txt");
  EXPECT_FALSE(mailer.SaveToFile(HomeFolder() + QStringLiteral("/second.eml")));
}

TEST(MimeMessage, TextAttachmentsInUtf8SayWhatTheyAre) {
  struct {
    const char* entry;
    QByteArray bytes;
    const char* type;
    const char* charset;  // nullptr: none
  } const cases[] = {
      {"files/run.log", "Prüfung: 3 Fehler – ✓\r\nEnde\n", "text/x-log", "utf-8"},
      {"files/bom.log", "\xEF\xBB\xBFGrüße aus Köln\n", "text/x-log", "utf-8"},
      {"files/plain.txt|text/plain", "Maße\n", "text/plain", "utf-8"},
      {"files/latin.txt|text/plain",
       "Gr\xFC\xDF"
       "e\n",
       "text/plain", nullptr},
      {"files/cut.log", "abc\xC3", "text/x-log", nullptr},
      {"files/data.bin|octet-stream", "Grüße\n", "application/octet-stream", nullptr},
  };
  // In these cases a part gets charset utf-8 only when its bytes are valid UTF-8 and its type is
  // textual: the bytes that are not valid UTF-8 and the file cut mid-sequence get none, an
  // explicit octet-stream gets none despite valid UTF-8, and a leading byte-order mark still
  // counts.
  TmMailer mailer;
  mailer.Body = {QStringLiteral("logs")};
  for (const auto& c : cases) {
    const QString entry = QString::fromUtf8(c.entry);
    // The file is written under the name before "|", while the full entry, suffix included, goes
    // to the attachment list.
    WriteFile(entry.section(u'|', 0, 0), c.bytes);
    mailer.Attachments.AttachedFiles << HomeFolder() + u'/' + entry;
  }
  const QJsonArray parts = Compose(mailer)[QStringLiteral("parts")].toArray();
  ASSERT_EQ(parts.size(), 2 + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].entry);
    const QJsonObject part = parts[static_cast<qsizetype>(i) + 2].toObject();
    EXPECT_EQ(part[QStringLiteral("type")].toString(), cases[i].type);
    EXPECT_EQ(part[QStringLiteral("charset")].toString(), cases[i].charset ? cases[i].charset : "");
    EXPECT_EQ(QByteArray::fromHex(part[QStringLiteral("hex")].toString().toLatin1()), cases[i].bytes);
    // A reader's decoding gives the file's text back; a byte-order mark comes through as
    // its character U+FEFF, which QString::fromUtf8 drops.
    if (cases[i].charset) {
      const QString bom = cases[i].bytes.startsWith("\xEF\xBB\xBF") ? QString(QChar(0xFEFF)) : QString();
      EXPECT_EQ(part[QStringLiteral("content")].toString(), bom + QString::fromUtf8(cases[i].bytes));
    }
  }
}

TEST(MimeMessage, HeadersAreEncodedFoldedAndCannotBeInjected) {
  // Long and non-ASCII, so it must be encoded and folded; the check below that no line exceeds 78
  // shows the folding.
  const QString subject = QStringLiteral(
      "Sicherung fehlgeschlagen: Übertragung der Datei „Jahresbericht 2026“ "
      "nach Köln – bitte prüfen ✓ und erneut starten");
  TmMailer mailer;
  mailer.Subject = subject;
  mailer.From = {QStringLiteral("Müller, Jörg"), QStringLiteral("joerg@example.org")};
  // The quoted comma in "Last, First" stays inside one address, giving two To addresses.
  mailer.Recipients = sl::ParseAddressList(QStringLiteral("a@example.org, \"Last, First\" <lf@example.org>"));
  mailer.CCList = {{QStringLiteral("Zoë"), QStringLiteral("zoe@example.org")}};
  mailer.BCCList = {{QString(), QStringLiteral("hidden@example.org")}};
  mailer.Priority = sl::mpHighest;
  mailer.AddExtraHeader(QStringLiteral("User-Agent"), QStringLiteral("first"));
  // Added again under a lower-case name, the header's later value is the one the summary reports.
  mailer.AddExtraHeader(QStringLiteral("user-agent"), QStringLiteral("Stowline tools 1.2"));
  mailer.AddExtraHeader(QStringLiteral("Reply-To"), QStringLiteral("Jörg <reply@example.org>"));
  // CR and LF each turn into a space, as the expected "one  Bcc: ..." shows, so no Bcc line is
  // injected and bcc stays false.
  mailer.AddExtraHeader(QStringLiteral("X-Note"), QStringLiteral("one\r\nBcc: injected@example.org"));
  const QJsonObject mail = Compose(mailer);
  const QJsonObject headers = mail[QStringLiteral("headers")].toObject();

  EXPECT_EQ(mail[QStringLiteral("subject")].toString(), subject);
  EXPECT_LE(mail[QStringLiteral("max_line")].toInt(), 78);
  EXPECT_EQ(mail[QStringLiteral("from_name")].toString(), QStringLiteral("Müller, Jörg"));
  EXPECT_EQ(mail[QStringLiteral("to")].toArray(), QJsonArray({"a@example.org", "lf@example.org"}));
  EXPECT_EQ(mail[QStringLiteral("cc")].toArray(), QJsonArray({"zoe@example.org"}));
  EXPECT_FALSE(mail[QStringLiteral("bcc")].toBool());
  EXPECT_EQ(headers[QStringLiteral("User-Agent")].toString(), "Stowline tools 1.2");
  EXPECT_EQ(headers[QStringLiteral("Reply-To")].toString(), QStringLiteral("Jörg <reply@example.org>"));
  EXPECT_EQ(headers[QStringLiteral("X-Note")].toString(), "one  Bcc: injected@example.org");
  EXPECT_EQ(headers[QStringLiteral("X-Priority")].toString(), "1 (Highest)");
  EXPECT_TRUE(headers.contains(QStringLiteral("Date")));
  EXPECT_TRUE(headers.contains(QStringLiteral("Message-ID")));
  EXPECT_TRUE(mail[QStringLiteral("defects")].toArray().isEmpty());
}

}  // namespace
