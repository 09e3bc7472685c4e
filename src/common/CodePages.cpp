/*
 * Converts between QString and 8-bit code pages with iconv, going through the string's UTF-16
 * bytes. A single Convert routine does every conversion and replaces what it cannot convert
 * instead of failing. The public functions differ only in direction, replacement text and how many
 * input bytes a rejected unit spans.
 */
#include "common/CodePages.h"
#include "platform/Environment.h"

#include <cerrno>
#include <iconv.h>

namespace sl {
namespace {

// Converts with iconv; unconvertible input is replaced by `replacement` and skipped.
QByteArray Convert(const QByteArray& input, const char* to, const char* from, int unitSize,
                   const QByteArray& replacement, bool* lossless) {
  if (lossless) *lossless = true;
  iconv_t cd = iconv_open(to, from);
  // An encoding that iconv cannot open gives an empty result and counts as lossy.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (lossless) *lossless = false;
    return {};
  }
  QByteArray output;
  // The buffer starts at twice the input plus 16 bytes, so 10 input bytes give 36. E2BIG doubles
  // it and rebuilds out from the offset already written, because resizing can move the data.
  output.resize(input.size() * 2 + 16);
  char* in = const_cast<char*>(input.constData());
  size_t inLeft = static_cast<size_t>(input.size());
  char* out = output.data();
  size_t outLeft = static_cast<size_t>(output.size());
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      const qsizetype used = out - output.data();
      output.resize(output.size() * 2);
      out = output.data() + used;
      outLeft = static_cast<size_t>(output.size() - used);
    } else {  // EILSEQ or EINVAL: replace one unit and go on
      if (lossless) *lossless = false;
      const qsizetype used = out - output.data();
      if (outLeft < static_cast<size_t>(replacement.size()) + 1) {
        output.resize(output.size() * 2);
        out = output.data() + used;
        outLeft = static_cast<size_t>(output.size() - used);
      }
      memcpy(out, replacement.constData(), static_cast<size_t>(replacement.size()));
      out += replacement.size();
      outLeft -= static_cast<size_t>(replacement.size());
      // The skip is 2 bytes for UTF-16 input and 1 for code-page bytes, and at least one byte, so
      // the loop always advances.
      const size_t skip = std::min<size_t>(inLeft, static_cast<size_t>(unitSize));
      in += skip;
      inLeft -= skip;
    }
  }
  iconv_close(cd);
  output.resize(out - output.data());
  return output;
}

QByteArray Utf16Bytes(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

}  // namespace

QString AnsiCodePageName() {
  // Read from the environment once, on the first call; later changes to the variable have no
  // effect.
  static const QString name = [] {
    const QString configured = platform::EnvironmentValue(QStringLiteral("STOWLINE_ANSI_CODEPAGE"));
    return configured.isEmpty() ? QStringLiteral("WINDOWS-1252") : configured;
  }();
  return name;
}

QByteArray ToCodePage(const QString& text, const char* encoding, bool* lossless) {
  return Convert(Utf16Bytes(text), encoding, "UTF-16LE", 2, QByteArrayLiteral("?"), lossless);
}

QString FromCodePage(const QByteArray& bytes, const char* encoding, bool* lossless) {
  const QByteArray utf16 = Convert(bytes, "UTF-16LE", encoding, 1, QByteArrayLiteral("\xFD\xFF"), lossless);
  return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

bool FitsCodePage(const QString& text, const char* encoding) {
  bool lossless = true;
  // Only the lossless flag is used and the bytes are discarded, so an encoding that iconv cannot
  // open also yields false.
  Convert(Utf16Bytes(text), encoding, "UTF-16LE", 2, QByteArrayLiteral("?"), &lossless);
  return lossless;
}

}  // namespace sl
