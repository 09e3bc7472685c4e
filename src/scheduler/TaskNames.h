#pragma once
// The rule for names of scheduled tasks and desktop shortcuts: no control characters and
// none of the nine characters that file and task names cannot hold.
#include <QString>

namespace sl {

// The nine characters, each separated from the next by a blank: * ? < > : " / \ |
QString InvalidNameCharsText();
bool HasInvalidNameChars(const QString& name);
// ""%s" contains invalid characters (%s)!" with the name and the nine characters.
QString InvalidNameMessage(const QString& name);

}  // namespace sl
