#pragma once
// Keeps launchers in memory instead of the desktop folder; a chosen error refuses writing.
#include "platform/Launchers.h"

#include <QHash>

namespace sltest {

class FakeLaunchers final : public platform::Launchers {
public:
  FakeLaunchers() { platform::SetLaunchers(this); }
  ~FakeLaunchers() override { platform::SetLaunchers(nullptr); }
  QString DesktopFolder() const override { return folder; }
  bool Exists(const QString& fileName) const override { return files.contains(fileName); }
  std::uint32_t Install(const QString& fileName, const QByteArray& content) override {
    if (error != 0) return error;
    files[fileName] = content;
    return 0;
  }
  void NotifyDesktopChanged() override { ++notified; }

  QString folder = QStringLiteral("/desk");
  QHash<QString, QByteArray> files;
  std::uint32_t error = 0;
  int notified = 0;
};

}  // namespace sltest
