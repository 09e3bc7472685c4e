// Launchers as .desktop files in the XDG desktop folder.
#include "platform/Defaults.h"
#include "platform/ErrorCodes.h"
#include "platform/KnownFolders.h"
#include "platform/Launchers.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace platform {
namespace {

class PosixLaunchers final : public Launchers {
public:
  QString DesktopFolder() const override { return knownFolders().Desktop(); }

  bool Exists(const QString& fileName) const override { return QFileInfo::exists(fileName); }

  std::uint32_t Install(const QString& fileName, const QByteArray& content) override {
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder)) return kErrorPathNotFound;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
      return file.error() == QFileDevice::PermissionsError ? kErrorAccessDenied : kErrorOpenFailed;
    file.write(content);
    if (!file.commit()) return kErrorWriteFault;
    if (::chmod(QFile::encodeName(fileName).constData(), 0755) != 0) return SystemErrorFromErrno(errno);
    MarkTrusted(fileName);
    return 0;
  }

  void NotifyDesktopChanged() override {
    // Desktops watch their folder; nothing to tell.
  }

private:
  // GNOME and its relatives start only launchers marked trusted in the gvfs metadata;
  // elsewhere the executable bit suffices, so a missing gio is no failure.
  static void MarkTrusted(const QString& fileName) {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty()) return;
    QProcess process;
    process.start(gio, {QStringLiteral("set"), fileName, QStringLiteral("metadata::trusted"), QStringLiteral("true")});
    if (process.waitForStarted(2000)) process.waitForFinished(5000);
  }
};

}  // namespace

Launchers& DefaultLaunchers() {
  static PosixLaunchers launchers;
  return launchers;
}

}  // namespace platform
