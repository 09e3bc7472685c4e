#pragma once
// Filling the "%s" places of Mailcove's translated texts (SL_TR("mailcove", ...)).
#include "common/Translation.h"

#include <QString>
#include <initializer_list>

namespace mailcove {

// Puts the arguments into the "%s" places of pattern in order; an inserted text is never
// scanned again, so a "%s" inside a path stays as it is.
inline QString Fill(const QString& pattern, std::initializer_list<QString> arguments) {
  QString result;
  qsizetype from = 0;
  for (const QString& argument : arguments) {
    const qsizetype at = pattern.indexOf(QStringLiteral("%s"), from);
    if (at < 0) break;
    result += pattern.mid(from, at - from) + argument;
    from = at + 2;
  }
  return result + pattern.mid(from);
}

}  // namespace mailcove
