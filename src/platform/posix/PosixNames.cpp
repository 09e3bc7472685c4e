/*
 * Names the engine executable on POSIX systems: always the fixed name stowline.
 */
#include "platform/Names.h"

namespace platform {

QString EngineExecutableName() { return QStringLiteral("stowline"); }

}  // namespace platform
