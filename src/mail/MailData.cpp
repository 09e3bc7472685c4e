/*
 * Converts between recipient list text, where a '#' or '*' prefix marks the state, and TRecipient
 * records, either one item or a whole comma-separated list at a time.
 */
#include "mail/MailData.h"

namespace sl {

TRecipient ParseRecipient(const QString& item) {
  TRecipient recipient;
  QString text = item.trimmed();
  // Only one prefix is taken: "#*a" gives {"*a", rsOnError}, and "# a" gives {"a", rsOnError}.
  if (text.startsWith(u'#')) {
    recipient.State = rsOnError;
    text.remove(0, 1);
  } else if (text.startsWith(u'*')) {
    recipient.State = rsNever;
    text.remove(0, 1);
  }
  recipient.Address = text.trimmed();
  return recipient;
}

QString RecipientText(const TRecipient& recipient) {
  switch (recipient.State) {
    case rsOnError: return u'#' + recipient.Address;
    case rsNever: return u'*' + recipient.Address;
    case rsAlways: break;
  }
  return recipient.Address;
}

QList<TRecipient> ParseRecipients(const QString& list) {
  QList<TRecipient> recipients;
  for (const QString& item : list.split(u',', Qt::SkipEmptyParts)) {
    TRecipient recipient = ParseRecipient(item);
    // Items that are blank or only a prefix, like "#", are dropped.
    if (!recipient.Address.isEmpty()) recipients.append(std::move(recipient));
  }
  return recipients;
}

QString RecipientsText(const QList<TRecipient>& recipients) {
  QStringList items;
  items.reserve(recipients.size());
  for (const TRecipient& recipient : recipients) items.append(RecipientText(recipient));
  return items.join(u',');
}

}  // namespace sl
