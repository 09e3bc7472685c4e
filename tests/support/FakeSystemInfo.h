/*
 * Registers itself as the platform's system-information provider while it lives and answers every
 * query from a public field. Defaults are a 64-bit program, user "tester", no display and no batch
 * logon.
 */
#pragma once
// System facts chosen by the test while it lives.
#include "platform/SystemInfo.h"

namespace sltest {

class FakeSystemInfo : public platform::SystemInfo {
public:
  FakeSystemInfo() { platform::SetSystemInfo(this); }
  ~FakeSystemInfo() override { platform::SetSystemInfo(nullptr); }
  QString ExecutablePath() const override { return executablePath; }
  QString UserName() const override { return userName; }
  QString UiLanguage() const override { return uiLanguage; }
  bool Is64BitProgram() const override { return is64Bit; }
  std::optional<bool> DesktopPrefersDark() const override { return desktopPrefersDark; }
  bool HasDisplay() const override { return hasDisplay; }
  bool IsBatchLogon() const override { return isBatchLogon; }
  // When computerName is unset, the platform base class's own ComputerName answers.
  QString ComputerName() const override { return computerName.value_or(platform::SystemInfo::ComputerName()); }
  // With usbFolder "/media/usb", the folder itself and "/media/usb/a" count, but "/media/usb2"
  // does not. With a trailing slash, a plain prefix match applies. An empty usbFolder means no
  // path counts.
  bool IsOnUsbStorage(const QString& path) const override {
    return !usbFolder.isEmpty() && (path == usbFolder || path.startsWith(usbFolder + u'/') ||
                                    (usbFolder.endsWith(u'/') && path.startsWith(usbFolder)));
  }

  QString executablePath;
  QString userName = QStringLiteral("tester");
  QString uiLanguage;
  bool is64Bit = true;
  std::optional<bool> desktopPrefersDark;
  bool hasDisplay = false;
  bool isBatchLogon = false;
  std::optional<QString> computerName;
  QString usbFolder;  // everything below it counts as USB storage
};

}  // namespace sltest
