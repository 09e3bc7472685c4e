/*
 * Turns result codes into readable text and into error exceptions. A few generic codes have fixed
 * texts. Windows codes, plain or wrapped as 0x8007xxxx, go to the system error table.
 */
#include "devices/DeviceResult.h"

#include "common/SystemErrors.h"
#include "common/Translation.h"

namespace sl {
namespace {

QString MessageOf(HResult result) {
  const auto code = static_cast<std::uint32_t>(result);
  switch (code) {
    case 0x80004001u: return UnitsTr("Not implemented");
    case 0x80004002u: return UnitsTr("No such interface supported");
    case 0x80004003u: return UnitsTr("Invalid pointer");
    case 0x80004004u: return UnitsTr("Operation aborted");
    case 0x80004005u: return UnitsTr("Unspecified error");
    case 0x8000FFFFu: return UnitsTr("Catastrophic failure");
    default: break;
  }
  // Windows codes wrapped as results, and plain Windows codes.
  std::uint32_t win32 = 0;
  // For example, HResultFromWin32(5) gives 0x80070005, and its low 16 bits, 5, are looked up; a
  // code that is neither wrapped nor 16-bit gets no text.
  if ((code & 0xFFFF0000u) == 0x80070000u)
    win32 = code & 0xFFFFu;
  else if (code <= 0xFFFFu)
    win32 = code;
  else
    return QString();
  return KnownSystemErrorMessage(win32);
}

}  // namespace

QString ResultText(HResult result) {
  QString text = MessageOf(result);
  if (text.isEmpty()) text = UnitsTr("<Unknown error code>");
  // The code prints as eight zero-padded hex digits, so kResultFail gives "Unspecified error
  // (0x80004005)".
  return text + QStringLiteral(" (0x%1)").arg(static_cast<std::uint32_t>(result), 8, 16, QLatin1Char('0'));
}

// The detail, when present, goes on its own line after the code.
EComError::EComError(const QString& operation, HResult result, const QString& detail)
    : ESlError(UnitsTr("Error calling: ") + operation + QStringLiteral(" : ") + ResultText(result) +
               (detail.isEmpty() ? QString() : u'\n' + detail)),
      m_result(result) {}

}  // namespace sl
