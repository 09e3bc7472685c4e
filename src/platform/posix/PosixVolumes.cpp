/*
 * Builds the list of mounted volumes, with their labels, from the mount table and the label links.
 * ReadLabels first gathers each label with its device node and number. ReadMountedVolumes then
 * walks mountinfo line by line, undoing its octal escapes. It labels each whole-volume mount whose
 * device number or source node matches. PosixVolumes reads the live files, and ReadMountedVolumes
 * can equally read prepared ones.
 */
#include "platform/posix/PosixVolumes.h"

#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform::posix {
namespace {

// mountinfo writes blank, tab, newline and backslash as \ooo.
QString UnescapeOctal(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    // Example: for "a\040b", the digits after the backslash, "040", parse as octal 32, a blank,
    // and the index skips them. A malformed escape or a value of 256 or more is copied as it
    // stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const QByteArray digits = field.mid(i + 1, 3);
      bool ok = false;
      const int code = digits.toInt(&ok, 8);
      if (ok && digits.size() == 3 && code < 256) {
        out.append(static_cast<char>(code));
        i += 3;
        continue;
      }
    }
    out.append(field[i]);
  }
  return QString::fromUtf8(out);
}

// udev names the label links with \xHH for blanks, "/" and other unsafe bytes.
QString UnescapeUdev(const QString& name) {
  QByteArray in = QFile::encodeName(name);
  QByteArray out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    // Example: for "My\x20Disk", "20" parses as hex 32, a blank, and i skips "x20". The bytes are
    // decoded as UTF-8 only at the end, so multibyte labels survive.
    if (in[i] == '\\' && i + 3 < in.size() && in[i + 1] == 'x') {
      bool ok = false;
      const int code = in.mid(i + 2, 2).toInt(&ok, 16);
      if (ok) {
        out.append(static_cast<char>(code));
        i += 3;
        continue;
      }
    }
    out.append(in[i]);
  }
  return QString::fromUtf8(out);
}

struct LabelledDevice {
  QString label;
  QString node;    // canonical path of the device node
  QString number;  // "major:minor", empty when the node is not a device
};

QList<LabelledDevice> ReadLabels(const QString& byLabelFolder) {
  QList<LabelledDevice> devices;
  const QFileInfoList links = QDir(byLabelFolder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& link : links) {
    LabelledDevice device;
    device.label = UnescapeUdev(link.fileName());
    device.node = link.canonicalFilePath();
    // A link whose target is missing has no canonical path and is dropped.
    if (device.node.isEmpty()) continue;
    struct stat info {};
    if (stat(QFile::encodeName(device.node).constData(), &info) == 0 &&
        (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)))
      device.number = QStringLiteral("%1:%2").arg(major(info.st_rdev)).arg(minor(info.st_rdev));
    devices.append(device);
  }
  return devices;
}

}  // namespace

QList<MountedVolume> ReadMountedVolumes(const QString& mountInfoFile, const QString& byLabelFolder) {
  QList<MountedVolume> volumes;
  QFile file(mountInfoFile);
  if (!file.open(QIODevice::ReadOnly)) return volumes;
  const QList<LabelledDevice> labels = ReadLabels(byLabelFolder);
  const QList<QByteArray> lines = file.readAll().split('\n');
  for (const QByteArray& line : lines) {
    // id parent major:minor root mount-point options [optional...] - fstype source super-options
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 5) continue;
    MountedVolume volume;
    volume.mountPoint = UnescapeOctal(fields[4]);
    if (!volume.mountPoint.startsWith(u'/')) continue;
    // Optional fields vary in number, so the source is found relative to the "-" separator. In "36
    // 35 8:1 / /mnt rw - ext4 /dev/sdb1 rw", the separator is field 6 and the source is field 8.
    const qsizetype separator = fields.indexOf("-", 6);
    const QString source =
        separator > 0 && separator + 2 < fields.size() ? UnescapeOctal(fields[separator + 2]) : QString();
    // A bind mount of a folder inside a volume is not the volume itself.
    if (fields[3] == "/") {
      const QString number = QString::fromLatin1(fields[2]);
      const QString sourceNode = source.startsWith(u'/') ? QFileInfo(source).canonicalFilePath() : QString();
      for (const LabelledDevice& device : labels) {
        // A match on device number or on the source's canonical node is enough, and the first
        // matching label in link order wins.
        if ((!device.number.isEmpty() && device.number == number) ||
            (!sourceNode.isEmpty() && device.node == sourceNode)) {
          volume.label = device.label;
          break;
        }
      }
    }
    volumes.append(volume);
  }
  return volumes;
}

namespace {
class PosixVolumes final : public Volumes {
public:
  QList<MountedVolume> MountedVolumes() const override {
    return ReadMountedVolumes(QStringLiteral("/proc/self/mountinfo"), QStringLiteral("/dev/disk/by-label"));
  }
};
}  // namespace

}  // namespace platform::posix

namespace platform {
Volumes& DefaultVolumes() {
  static posix::PosixVolumes instance;
  return instance;
}
}  // namespace platform
