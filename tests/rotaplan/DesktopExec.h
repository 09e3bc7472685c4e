#pragma once
// A launcher's Exec line read back by the desktop-entry rules, from the file's bytes.
#include "support/DesktopExec.h"

#include <QByteArray>

namespace rotaplantest {

inline QStringList ExecArguments(const QByteArray& entry) { return sltest::ExecArguments(QString::fromUtf8(entry)); }

}  // namespace rotaplantest
