// Process-wide access to the platform services, replaceable by tests.
#include "platform/AppWindows.h"
#include "platform/Clock.h"
#include "platform/Defaults.h"
#include "platform/Desktop.h"
#include "platform/EventLog.h"
#include "platform/KnownFolders.h"
#include "platform/Launchers.h"
#include "platform/Logon.h"
#include "platform/Power.h"
#include "platform/Processes.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/TaskActivation.h"
#include "platform/Volumes.h"

#include <atomic>

// Each use defines, for one service type, a file-local atomic pointer plus a getter and a setter.
// The getter returns the installed replacement when there is one and otherwise Default<Type>(), so
// callers always get a usable object. The setter only stores the pointer and takes no ownership: a
// replacement must stay alive while it is installed, and storing nullptr brings the default back.
// The acquire load pairs with the release store, so a fake built on one thread is fully visible to
// a getter on another.
#define SL_PLATFORM_SERVICE(Type, getter, setter)                   \
  namespace {                                                       \
  std::atomic<Type*> g_##getter{nullptr};                           \
  }                                                                 \
  Type& getter() {                                                  \
    Type* replacement = g_##getter.load(std::memory_order_acquire); \
    return replacement ? *replacement : Default##Type();            \
  }                                                                 \
  void setter(Type* replacement) { g_##getter.store(replacement, std::memory_order_release); }

namespace platform {
// Each line yields one getter/setter pair such as registry() and SetRegistry(); every type listed
// needs a matching Default<Type>() function.
SL_PLATFORM_SERVICE(Registry, registry, SetRegistry)
SL_PLATFORM_SERVICE(KnownFolders, knownFolders, SetKnownFolders)
SL_PLATFORM_SERVICE(Processes, processes, SetProcesses)
SL_PLATFORM_SERVICE(SystemInfo, systemInfo, SetSystemInfo)
SL_PLATFORM_SERVICE(Clock, clock, SetClock)
SL_PLATFORM_SERVICE(Desktop, desktop, SetDesktop)
SL_PLATFORM_SERVICE(Volumes, volumes, SetVolumes)
SL_PLATFORM_SERVICE(Launchers, launchers, SetLaunchers)
SL_PLATFORM_SERVICE(Power, power, SetPower)
SL_PLATFORM_SERVICE(Logon, logon, SetLogon)
SL_PLATFORM_SERVICE(AppWindows, appWindows, SetAppWindows)
SL_PLATFORM_SERVICE(EventLog, eventLog, SetEventLog)
SL_PLATFORM_SERVICE(TaskActivation, taskActivation, SetTaskActivation)
}  // namespace platform
