#pragma once
// Long work (waiting for a process, sending mail, copying files) calls an idle callback
// between its steps so that its owner stays responsive: a window passes one that processes
// its events (sl::EventLoopIdle() in common/ui), a headless run passes none. Core code never
// calls processEvents itself.
#include <functional>

namespace sl {

using TIdle = std::function<void()>;

inline void CallIdle(const TIdle& idle) {
  if (idle) idle();
}

}  // namespace sl
