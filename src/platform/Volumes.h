#pragma once
// Mounted file systems and their labels: the POSIX stand-in for drives and volume names.
#include <QList>
#include <QString>

namespace platform {

struct MountedVolume {
  QString mountPoint;  // absolute, no trailing delimiter except for "/"
  QString label;       // empty when the file system has none
};

class Volumes {
public:
  virtual ~Volumes() = default;
  // Every mounted file system in mount order; a later entry with the same mount point
  // hides the earlier one.
  virtual QList<MountedVolume> MountedVolumes() const = 0;
};

Volumes& volumes();
void SetVolumes(Volumes* replacement);

}  // namespace platform
