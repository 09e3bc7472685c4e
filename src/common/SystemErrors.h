#pragma once
// Texts for the project's system error codes (platform/ErrorCodes.h).
#include "platform/ErrorCodes.h"

#include <QString>
#include <cstdint>

namespace sl {

// The system's message for code followed by " (0x%.8x)"; "Error code = 0x%.8x" for a
// code without a message.
QString SystemErrorText(std::uint32_t code);
// The message alone ("Error code = 0x%.8x" for a code without a message).
QString SystemErrorMessage(std::uint32_t code);

}  // namespace sl
