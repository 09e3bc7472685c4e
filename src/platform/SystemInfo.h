#pragma once
// Facts about the running system and user that the start-up needs.
#include <QSysInfo>
#include <QString>
#include <optional>

namespace platform {

class SystemInfo {
public:
  virtual ~SystemInfo() = default;
  virtual QString ExecutablePath() const = 0;  // full path of the running program
  virtual QString UserName() const = 0;        // logon name of the current user
  virtual QString UiLanguage() const = 0;      // e.g. "de_DE", empty when unknown
  virtual bool Is64BitProgram() const = 0;
  // The desktop's colour scheme: true dark, false light, empty when the desktop does not say.
  virtual std::optional<bool> DesktopPrefersDark() const = 0;
  // True when the file system holding path sits on a USB storage device.
  virtual bool IsOnUsbStorage(const QString& path) const = 0;
  // Whether a window could be shown: an X or Wayland display, or a Qt platform plugin other
  // than "offscreen"/"minimal" chosen explicitly.
  virtual bool HasDisplay() const = 0;
  // True when nobody can be asked: no controlling terminal and no X or Wayland display, as
  // under a systemd timer or cron.
  virtual bool IsBatchLogon() const = 0;
  // The computer's name: the host name without its domain.
  virtual QString ComputerName() const { return QSysInfo::machineHostName().section(u'.', 0, 0); }
};

SystemInfo& systemInfo();
void SetSystemInfo(SystemInfo* replacement);

}  // namespace platform
