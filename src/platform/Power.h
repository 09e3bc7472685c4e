#pragma once
// Ending the session or powering the machine down after a run: shutdown, restart, log off,
// lock, suspend and hibernate. Tests use a fake; nothing in a test reaches the real machine.
#include <QString>
#include <cstdint>

namespace platform {

enum class PowerAction {
  PowerOff,      // shut down and power off
  Reboot,
  LogOff,        // end this user's session
  Suspend,       // standby
  Hibernate,
  LockSession,   // lock our session (every session when we run outside one)
};

class Power {
public:
  virtual ~Power() = default;
  // Asks the system to carry out the action. Returns 0 when the request was accepted, else
  // a system error code (kErrorNotSupported where no power service answers).
  virtual std::uint32_t Request(PowerAction action) = 0;
};

Power& power();
void SetPower(Power* replacement);

}  // namespace platform
