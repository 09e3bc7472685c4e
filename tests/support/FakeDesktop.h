#pragma once
// Records the URLs handed to the desktop instead of opening them.
#include "platform/Desktop.h"

#include <QList>

namespace sltest {

class FakeDesktop final : public platform::Desktop {
public:
  FakeDesktop() { platform::SetDesktop(this); }
  ~FakeDesktop() override { platform::SetDesktop(nullptr); }
  bool OpenUrl(const QUrl& url) override {
    opened.append(url);
    return succeed;
  }

  QList<QUrl> opened;
  bool succeed = true;
};

}  // namespace sltest
