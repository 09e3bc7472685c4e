#pragma once
// A private X server for one test: Xvfb on a display number of its own choosing, without
// TCP and without the reset after the last client leaves (which would drop connections
// being made and the root window's properties). DISPLAY points at it while it lives.
#include "support/ScopedEnv.h"

#include <QProcess>
#include <QString>

#include <memory>

namespace sltest {

class XvfbServer {
public:
  XvfbServer() {
    m_server.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
         QStringLiteral("-noreset"),
         QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24")});
    QByteArray number;
    while (!number.contains('\n') && m_server.waitForReadyRead(10000)) number += m_server.readAllStandardOutput();
    if (number.trimmed().isEmpty()) return;
    m_display = u':' + QString::fromLatin1(number.trimmed());
    m_env = std::make_unique<ScopedEnv>("DISPLAY", m_display.toLatin1());
  }
  ~XvfbServer() {
    m_env.reset();
    m_server.terminate();
    m_server.waitForFinished(5000);
  }
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Empty when Xvfb could not start (Debian package xvfb).
  const QString& Display() const { return m_display; }

private:
  QProcess m_server;
  QString m_display;
  std::unique_ptr<ScopedEnv> m_env;
};

}  // namespace sltest
