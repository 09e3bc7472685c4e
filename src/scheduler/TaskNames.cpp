/*
 * Defines the characters that task and shortcut names may not hold, shows them separated by blanks
 * for messages, and builds the message that names them.
 */
#include "scheduler/TaskNames.h"

#include "common/FileUtils.h"
#include "common/Translation.h"

namespace sl {
namespace {
const QString kInvalidChars = QStringLiteral("*?<>:\"/\\|");
}

QString InvalidNameCharsText() {
  QStringList chars;
  for (const QChar c : kInvalidChars) chars.append(QString(c));
  return chars.join(u' ');
}

bool HasInvalidNameChars(const QString& name) {
  for (const QChar c : name)
    if (c.category() == QChar::Other_Control || kInvalidChars.contains(c)) return true;
  return false;
}

QString InvalidNameMessage(const QString& name) {
  return SafeFormat(UnitsTr("\"%s\" contains invalid characters (%s)!"), {name, InvalidNameCharsText()});
}

}  // namespace sl
