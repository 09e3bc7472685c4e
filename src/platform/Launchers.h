#pragma once
// Desktop launchers (the POSIX counterpart of shell links): freedesktop ".desktop" files in
// the user's desktop folder, executable and marked trusted so that a click starts them.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

class Launchers {
public:
  virtual ~Launchers() = default;
  // The folder whose launchers the desktop shows; empty when unknown.
  virtual QString DesktopFolder() const = 0;
  virtual bool Exists(const QString& fileName) const = 0;
  // Writes the launcher (replacing an older one), makes it executable and marks it trusted.
  // Returns 0 or a system error code.
  virtual std::uint32_t Install(const QString& fileName, const QByteArray& content) = 0;
  // Lets the desktop show the change at once where it needs telling.
  virtual void NotifyDesktopChanged() = 0;
};

Launchers& launchers();
void SetLaunchers(Launchers* replacement);

}  // namespace platform
