#pragma once
// Mail settings shared by the task files, the mail dialogs and the mailer. The settings
// records themselves join this header; the mailer needs only the secure-transfer mode.
#include <cstdint>

namespace sl {

// How the connection to the SMTP server is secured; the values are stored in settings.
enum TSecTransfer : std::uint8_t {
  stNone = 0,      // plain connection
  stExplicit = 1,  // STARTTLS when the server offers it
  stRequired = 2,  // STARTTLS, fail when the server does not offer it
  stImplicit = 3,  // TLS from the first byte
};

}  // namespace sl
