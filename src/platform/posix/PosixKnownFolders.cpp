// Known folders from the XDG base and user directories: application data is
// $XDG_CONFIG_HOME, local application data $XDG_DATA_HOME, program files /usr/bin.
#include "platform/Defaults.h"
#include "platform/KnownFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {

QString Location(QStandardPaths::StandardLocation location) {
  return QDir::cleanPath(QStandardPaths::writableLocation(location));
}

class PosixKnownFolders final : public KnownFolders {
public:
  QString AppData() const override { return Location(QStandardPaths::GenericConfigLocation); }
  QString LocalAppData() const override { return Location(QStandardPaths::GenericDataLocation); }
  QString Documents() const override { return Location(QStandardPaths::DocumentsLocation); }
  QString Desktop() const override { return Location(QStandardPaths::DesktopLocation); }
  QString Profile() const override { return Location(QStandardPaths::HomeLocation); }
  QString ProgramFiles() const override { return QStringLiteral("/usr/bin"); }
  // Machine-wide data: the first of $XDG_DATA_DIRS that is not the user's own.
  QString CommonAppData() const override {
    const QString own = LocalAppData();
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
      const QString clean = QDir::cleanPath(folder);
      if (clean != own) return clean;
    }
    return QStringLiteral("/usr/local/share");
  }
  QString CommonProgramFiles() const override { return QStringLiteral("/usr/lib"); }
};

}  // namespace

KnownFolders& DefaultKnownFolders() {
  static PosixKnownFolders instance;
  return instance;
}

}  // namespace platform
