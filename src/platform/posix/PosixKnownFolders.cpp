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
};

}  // namespace

KnownFolders& DefaultKnownFolders() {
  static PosixKnownFolders instance;
  return instance;
}

}  // namespace platform
