#pragma once
// The idle callback a window hands to long core work: it processes the window's pending
// events for a moment, so that the window repaints and its Cancel button works.
#include "common/Idle.h"

namespace sl {

// Processes events for at most maxMs on the application's main thread; elsewhere it does
// nothing.
TIdle EventLoopIdle(int maxMs = 20);

}  // namespace sl
