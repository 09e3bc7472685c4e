#pragma once
// Result codes of the device layer. Backends report failures in the COM form the object
// model was designed around: negative values are failures, Windows error codes travel as
// 0x8007xxxx.
#include "common/Errors.h"

#include <QString>
#include <cstdint>

namespace sl {

using HResult = std::int32_t;

inline constexpr HResult kResultOk = 0;
inline constexpr HResult kResultNotImplemented = static_cast<HResult>(0x80004001u);
inline constexpr HResult kResultPointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult kResultAbort = static_cast<HResult>(0x80004004u);
inline constexpr HResult kResultFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kResultUnexpected = static_cast<HResult>(0x8000FFFFu);

constexpr HResult HResultFromWin32(std::uint32_t code) {
  return code == 0 ? kResultOk : static_cast<HResult>(0x80070000u | (code & 0xFFFFu));
}
constexpr bool Succeeded(HResult result) { return result >= 0; }
constexpr bool Failed(HResult result) { return result < 0; }

// The system's text for a result followed by " (0x%.8x)"; "<Unknown error code>" stands in
// for the text when there is none.
QString ResultText(HResult result);

// A failed device call: "Error calling: <operation> : <text>".
class EComError : public ESlError {
public:
  EComError(const QString& operation, HResult result, const QString& detail = QString());
  HResult ErrorCode() const { return m_result; }

private:
  HResult m_result;
};

}  // namespace sl
