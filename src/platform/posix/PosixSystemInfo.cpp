/*
 * Answers questions about the running process, its user and the machine on Linux by reading /proc,
 * /sys, the environment and the session bus. DeviceNumberOf maps a path to the device number of
 * its mount. IsOnUsbStorage then looks that number up under /sys/dev/block. The other methods each
 * stand alone, and DefaultSystemInfo hands out one shared instance that keeps no state.
 */
#include "platform/Defaults.h"
#include "platform/SystemInfo.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

// The mount whose mount point is the longest leading part of path; gives "major:minor".
QString DeviceNumberOf(const QString& path) {
  QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
  if (!mountInfo.open(QIODevice::ReadOnly)) return {};
  // The canonical form resolves links and "..", so the prefix test below compares real folders. A
  // path that does not exist gives an empty string, and so does an unreadable mountinfo.
  const QString canonical = QFileInfo(path).canonicalFilePath();
  if (canonical.isEmpty()) return {};
  QString best;
  qsizetype bestLength = -1;
  const QList<QByteArray> lines = mountInfo.readAll().split('\n');
  for (const QByteArray& line : lines) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 5) continue;
    // Mount points escape blanks and the like as octal sequences.
    QString mountPoint = QString::fromUtf8(fields[4]);
    mountPoint.replace(QStringLiteral("\\040"), QStringLiteral(" "));
    // The added "/" keeps /mnt/data from counting as covered by /mnt/da, while "/" covers every
    // path.
    const bool covers =
        canonical == mountPoint || mountPoint == QStringLiteral("/") || canonical.startsWith(mountPoint + u'/');
    // The longest mount point wins. For /home/u/file with mounts "/" and "/home", "/home" (length
    // 5) beats "/" (length 1), and field 2 of its line gives the device number.
    if (covers && mountPoint.size() > bestLength) {
      bestLength = mountPoint.size();
      best = QString::fromLatin1(fields[2]);
    }
  }
  return best;
}

class PosixSystemInfo final : public SystemInfo {
public:
  QString ExecutablePath() const override { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

  QString UserName() const override {
    // The password database comes first, and $USER is used only when getpwuid finds no entry.
    if (const passwd* entry = getpwuid(getuid())) return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
  }

  QString UiLanguage() const override {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      // Only the first entry of a colon list counts, so LANGUAGE=de:en gives "de". C, POSIX and
      // C.UTF-8 mean no language, so the next variable is tried.
      QString value = qEnvironmentVariable(name).section(u':', 0, 0);
      if (!value.isEmpty() && value != QStringLiteral("C") && value != QStringLiteral("POSIX") &&
          !value.startsWith(QStringLiteral("C.")))
        return value;
    }
    return {};
  }

  bool Is64BitProgram() const override { return sizeof(void*) == 8; }

  std::optional<bool> DesktopPrefersDark() const override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // This blocks for at most 500 ms. A missing portal, an error reply or a timeout all give no
    // answer.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    QVariant value = reply.arguments().first();
    // The portal wraps the value in one or two variants.
    while (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);  // 0 no preference, 1 dark, 2 light
    if (!ok || scheme == 0) return std::nullopt;
    return scheme == 1;
  }

  bool HasDisplay() const override {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Qt platforms other than xcb or wayland, such as eglfs, draw without a display server. For
    // xcb, wayland or no setting, the display variables decide.
    if (platform.startsWith(QLatin1String("offscreen")) || platform.startsWith(QLatin1String("minimal"))) return false;
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) &&
        !platform.startsWith(QLatin1String("wayland")))
      return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  }

  bool IsBatchLogon() const override {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
    // Opening /dev/tty fails when the process has no controlling terminal. With no display as
    // well, that counts as a batch logon.
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return true;
    close(tty);
    return false;
  }

  bool IsOnUsbStorage(const QString& path) const override {
    const QString device = DeviceNumberOf(path);
    if (device.isEmpty()) return false;
    // The sysfs entry for "major:minor" resolves to the device's place in the bus tree. That path
    // holds a "/usb" component for devices behind USB.
    const QString sysPath = QFileInfo(QStringLiteral("/sys/dev/block/") + device).canonicalFilePath();
    return sysPath.contains(QStringLiteral("/usb"));
  }
};

}  // namespace

SystemInfo& DefaultSystemInfo() {
  // This function-local static is built on first use and shared by every caller.
  static PosixSystemInfo instance;
  return instance;
}

}  // namespace platform
