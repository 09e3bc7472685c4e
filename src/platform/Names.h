#pragma once
// File names that differ between operating systems.
#include <QString>

namespace platform {

// The backup engine's executable ("stowline" on POSIX). Messages that name the engine's
// file use this name.
QString EngineExecutableName();

}  // namespace platform
