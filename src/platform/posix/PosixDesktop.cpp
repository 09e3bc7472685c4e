// URLs go to xdg-open, started detached so that the caller never waits for the browser.
#include "platform/Defaults.h"
#include "platform/Desktop.h"

#include <QProcess>
#include <QStandardPaths>

namespace platform {
namespace {

class PosixDesktop final : public Desktop {
public:
  bool OpenUrl(const QUrl& url) override {
    if (!url.isValid()) return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) return false;
    return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
  }
};

}  // namespace

Desktop& DefaultDesktop() {
  static PosixDesktop instance;
  return instance;
}

}  // namespace platform
