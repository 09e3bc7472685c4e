/*
 * Splits account fields and wipes secrets in place before releasing them.
 */
#include "platform/Logon.h"

#include <cstring>

namespace platform {

LogonAccount SplitAccount(const QString& userField) {
  const qsizetype backslash = userField.indexOf(u'\\');
  // Only the first backslash splits: "A\B\c" gives domain "A" and user "B\c".
  if (backslash < 0) return {userField, QString()};
  return {userField.mid(backslash + 1), userField.left(backslash)};
}

void WipeSecret(QByteArray& secret) {
  // A shared buffer is only released; zeroing it would change another holder's copy.
  if (secret.isDetached() && !secret.isEmpty()) explicit_bzero(secret.data(), static_cast<size_t>(secret.size()));
  secret.clear();
}

void WipeSecret(QString& secret) {
  if (secret.isDetached() && !secret.isEmpty())
    explicit_bzero(secret.data(), static_cast<size_t>(secret.size()) * sizeof(QChar));
  secret.clear();
}

}  // namespace platform
