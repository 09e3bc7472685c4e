#pragma once
// The desktop's own handlers: opening a URL (help pages, folders) in the user's browser or
// file manager.
#include <QUrl>

namespace platform {

class Desktop {
public:
  virtual ~Desktop() = default;
  // Hands url to the desktop without waiting for the handler; false when no handler could
  // be started.
  virtual bool OpenUrl(const QUrl& url) = 0;
};

Desktop& desktop();
void SetDesktop(Desktop* replacement);

}  // namespace platform
