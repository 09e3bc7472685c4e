#pragma once
// Reading the mount table and the label links; separate so tests can point it at
// prepared files instead of /proc/self/mountinfo and /dev/disk/by-label.
#include "platform/Volumes.h"

namespace platform::posix {

// Parses mountinfo text; labels come from the symbolic links in byLabelFolder (named by
// label with udev's \xHH escapes, pointing at the device node).
QList<MountedVolume> ReadMountedVolumes(const QString& mountInfoFile, const QString& byLabelFolder);

}  // namespace platform::posix
