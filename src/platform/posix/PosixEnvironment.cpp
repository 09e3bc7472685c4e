/*
 * Reads environment variables through Qt, passing names in the local 8-bit encoding; RuntimeFolder
 * is XDG_RUNTIME_DIR, empty when unset.
 */
#include "platform/Environment.h"

#include <QtGlobal>

namespace platform {

QString EnvironmentValue(const QString& name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); }

bool EnvironmentHas(const QString& name) { return qEnvironmentVariableIsSet(name.toLocal8Bit().constData()); }

QString RuntimeFolder() { return EnvironmentValue(QStringLiteral("XDG_RUNTIME_DIR")); }

}  // namespace platform
