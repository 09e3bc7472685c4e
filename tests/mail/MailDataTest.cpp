/*
 * Checks the defaults of new TMailData and TStarterMailData records and the recipient list text,
 * where a prefix before each address carries its state.
 */
#include "mail/MailData.h"

#include <gtest/gtest.h>

using namespace sl;

namespace {

TEST(MailData, NewRecordsHaveTheirDefaults) {
  const TMailData mail;
  EXPECT_EQ(mail.Port, 25);
  EXPECT_EQ(mail.SecureMode, stNone);
  EXPECT_EQ(mail.LogMode, kAttachLogNever);
  EXPECT_EQ(mail.ZipMode, zmNo);
  EXPECT_TRUE(mail.SMTP.isEmpty() && mail.Recipients.isEmpty() && mail.Attachments.isEmpty());
  const TStarterMailData starter;
  EXPECT_EQ(starter.Port, 25);
  EXPECT_EQ(starter.SecureMode, stNone);
  EXPECT_FALSE(starter.WriteLog);
  EXPECT_FALSE(starter.Enabled);
}

TEST(MailData, RecipientStatesArePrefixes) {
  const QList<TRecipient> recipients = {{"A", rsAlways}, {"B", rsOnError}, {"C", rsNever}};
  // rsAlways has no prefix, rsOnError is written with '#' and rsNever with '*'. Parsing the text
  // gives back the same list.
  EXPECT_EQ(RecipientsText(recipients), "A,#B,*C");
  EXPECT_EQ(ParseRecipients("A,#B,*C"), recipients);
  // Blanks and empty items from hand-edited files do not become recipients.
  EXPECT_EQ(ParseRecipients(" A , # B,,*,*C "), recipients);
  EXPECT_TRUE(ParseRecipients("").isEmpty());
}

}  // namespace
