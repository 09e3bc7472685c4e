/*
 * Converts 64-bit integers to and from decimal, hexadecimal, octal and binary text, and keeps the
 * value and text of a number edit in step. The free functions do the radix work. TNumberEditModel
 * writes its text from the value through FormatValue whenever the value or a setting changes
 * (Rewrite). It reads typed text back through Parse and filters keystrokes with AcceptsChar, which
 * also follows the mode of a typed prefix. TRangeEditModel hooks into the same path: SetValue and
 * Adjusted clamp the value, and Leave can refuse an out-of-range value and hand back a message
 * instead of rewriting the text.
 */
#include "common/NumberConversions.h"

#include "common/Translation.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace sl {
namespace {

// Radix, prefix character and the digits one byte takes in byte notation: 3 for octal and decimal,
// since 255 is "377" and "255".
struct ModeInfo {
  int radix;
  QChar prefix;  // null for the decimal modes
  int digitsPerByte;
};

ModeInfo Info(TNumMode mode) {
  switch (mode) {
    case nmHex: return {16, u'$', 2};
    case nmOctal: return {8, u'%', 3};
    case nmBin: return {2, u'!', 8};
    case nmDecimal:
    case nmZeroDec: break;
  }
  // Both decimal modes share radix 10 and a null prefix; callers test for the decimal modes before
  // prepending a prefix.
  return {10, QChar(), 3};
}

bool IsDecimalMode(TNumMode mode) { return mode == nmDecimal || mode == nmZeroDec; }

// A blank between groups of size digits, counted from the right.
QString Grouped(const QString& digits, int size) {
  if (size <= 0 || digits.size() <= size) return digits;
  QString out;
  // head is the length of the short leading group. "1234567" with size 3 gives head 1 and "1 234
  // 567"; "123456" gives head 0 and "123 456".
  const qsizetype head = digits.size() % size;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    if (i > 0 && (i - head) % size == 0) out += u' ';
    out += digits[i];
  }
  return out;
}

QString UnsignedText(quint64 value, int radix, int digits, int groupDigits) {
  QString text = QString::number(value, radix).toUpper();
  // Padding only widens the text: a digits value below the text's length leaves it unchanged.
  if (text.size() < digits) text.prepend(QString(digits - text.size(), u'0'));
  return Grouped(text, groupDigits);
}

// Octal or binary digits after an optional "-" and an optional "%" or "!".
bool TryDigits(const QString& text, int radix, qint64* value) {
  QStringView rest(text);
  const bool negative = rest.startsWith(u'-');
  if (negative) rest = rest.mid(1);
  if (rest.startsWith(u'%') || rest.startsWith(u'!')) rest = rest.mid(1);
  quint64 result = 0;
  // A result above limit would overflow on the next multiply, so more digits than 64 bits can hold
  // fail instead of wrapping.
  const quint64 limit = std::numeric_limits<quint64>::max() / static_cast<quint64>(radix);
  for (QChar c : rest) {
    // Characters below "0" give a negative digit and are refused like those beyond the radix. An
    // empty rest, as in "%" or "-", reads as 0 and succeeds.
    const int digit = c.unicode() - u'0';
    if (digit < 0 || digit >= radix || result > limit) return false;
    result = result * static_cast<quint64>(radix) + static_cast<quint64>(digit);
  }
  const qint64 signedResult = static_cast<qint64>(result);
  *value = negative ? static_cast<qint64>(0ull - result) : signedResult;
  return true;
}

QString NotValid(QString message, const QString& text) { return message.replace(QStringLiteral("%s"), text); }

bool TryDecimal(const QString& text, qint64* value) {
  if (text.isEmpty()) return false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // Only ASCII digits and one leading sign pass, so blanks, other scripts' digits and "1e3" fail
    // before toLongLong. toLongLong still reports values beyond qint64 as failure.
    if (!(c.isDigit() && c.unicode() < 128) && !(i == 0 && (c == u'+' || c == u'-'))) return false;
  }
  bool ok = false;
  *value = text.toLongLong(&ok);
  return ok;
}

qint64 SaturatedAdd(qint64 a, qint64 b) {
  qint64 sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // On overflow the sign of b tells which end was passed: the maximum plus 1 stays the maximum,
  // and the minimum minus 1 stays the minimum.
  return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

}  // namespace

QString IntToHex(quint64 value, int digits, int groupDigits) { return UnsignedText(value, 16, digits, groupDigits); }
QString IntToOct(quint64 value, int digits, int groupDigits) { return UnsignedText(value, 8, digits, groupDigits); }
QString IntToBin(quint64 value, int digits, int groupDigits) { return UnsignedText(value, 2, digits, groupDigits); }

QString IntToDec(qint64 value, int width, bool zeroPadded, int groupDigits) {
  const bool negative = value < 0;
  // The magnitude as unsigned, so that the lowest value has one too.
  const quint64 magnitude = negative ? 0ull - static_cast<quint64>(value) : static_cast<quint64>(value);
  QString digits = QString::number(magnitude);
  // With zero padding the sign takes one place of width, so -42 at width 5 gives "-0042". Without
  // it, blanks fill the width after grouping, giving "  -42". Padding zeros are grouped like the
  // other digits.
  if (zeroPadded) {
    const int wanted = width - (negative ? 1 : 0);
    if (digits.size() < wanted) digits.prepend(QString(wanted - digits.size(), u'0'));
  }
  QString text = Grouped(digits, groupDigits);
  if (negative) text.prepend(u'-');
  if (!zeroPadded && text.size() < width) text.prepend(QString(width - text.size(), u' '));
  return text;
}

bool TryHexToInt(const QString& text, qint64* value) {
  QStringView rest(text);
  const bool negative = rest.startsWith(u'-');
  if (negative) rest = rest.mid(1);
  if (rest.startsWith(u'$')) rest = rest.mid(1);
  // More than 16 digits cannot fit 64 bits. Unlike in TryDigits, an empty digit string such as "$"
  // or "-" fails.
  if (rest.isEmpty() || rest.size() > 16) return false;
  quint64 result = 0;
  for (QChar c : rest) {
    const char16_t u = c.unicode();
    int digit = 0;
    if (u >= u'0' && u <= u'9')
      digit = u - u'0';
    else if (u >= u'A' && u <= u'F')
      digit = u - u'A' + 10;
    else if (u >= u'a' && u <= u'f')
      digit = u - u'a' + 10;
    else
      return false;
    result = result * 16 + static_cast<quint64>(digit);
  }
  *value = negative ? static_cast<qint64>(0ull - result) : static_cast<qint64>(result);
  return true;
}

bool TryOctToInt(const QString& text, qint64* value) { return TryDigits(text, 8, value); }
bool TryBinToInt(const QString& text, qint64* value) { return TryDigits(text, 2, value); }

qint64 HexToInt(const QString& text) {
  qint64 value = 0;
  // The message's "%s" takes the text as it was passed in.
  if (!TryHexToInt(text, &value)) throw EConvertError(NotValid(UnitsTr("%s is not a valid hex value"), text));
  return value;
}

qint64 OctToInt(const QString& text) {
  qint64 value = 0;
  if (!TryOctToInt(text, &value)) throw EConvertError(NotValid(UnitsTr("%s is not a valid octal value"), text));
  return value;
}

qint64 BinToInt(const QString& text) {
  qint64 value = 0;
  if (!TryBinToInt(text, &value)) throw EConvertError(NotValid(UnitsTr("%s is not a valid binary value"), text));
  return value;
}

// --- TNumberEditModel

bool TNumberEditModel::SetValue(qint64 value) {
  const bool changed = value != m_value;
  m_value = value;
  Rewrite();
  return changed;
}

// Stepping saturates instead of wrapping. SetValue is virtual, so a range edit also clamps the
// result.
void TNumberEditModel::IncrementValue(qint64 delta) { SetValue(SaturatedAdd(m_value, delta)); }

void TNumberEditModel::SetNumMode(TNumMode mode) {
  m_numMode = mode;
  // Setting the display mode also resets the input mode that AcceptsChar may have changed.
  m_inputMode = mode;
  Rewrite();
}

void TNumberEditModel::SetDigits(int digits) {
  m_digits = std::max(digits, 0);
  Rewrite();
}

void TNumberEditModel::SetBits(int bits) {
  // 0 or less stands for 32, and more than 64 is cut to 64.
  m_bits = bits <= 0 ? 32 : std::min(bits, 64);
  Rewrite();
}

void TNumberEditModel::SetPrefix(bool prefix) {
  m_prefix = prefix;
  Rewrite();
}

void TNumberEditModel::SetGroupDigits(int groupDigits) {
  m_groupDigits = std::max(groupDigits, 0);
  Rewrite();
}

void TNumberEditModel::SetBytes(bool bytes) {
  m_bytes = bytes;
  Rewrite();
}

int TNumberEditModel::DigitCount() const {
  // Plain decimal writes exactly Digits, so 0 there means no padding. The other modes derive a
  // count only while Digits is 0.
  if (m_numMode == nmDecimal || m_digits != 0) return m_digits;
  // Digits for 2^Bits in the radix plus a half, rounded half to even: 32 bits give
  // 8 hexadecimal, 11 octal, 32 binary and 10 decimal digits.
  const int bits = std::min(m_bits, 63);
  double exact = bits * std::log(2.0) / std::log(static_cast<double>(Info(m_numMode).radix));
  // Keep whole numbers whole, so that the half above them rounds as intended.
  if (std::fabs(exact - std::round(exact)) < 1e-9) exact = std::round(exact);
  return static_cast<int>(std::nearbyint(exact + 0.5));
}

quint64 TNumberEditModel::WrittenBits(qint64 value) const {
  const quint64 bits = static_cast<quint64>(value);
  // Up to 32 bits the high half is dropped, so -1 is written "FFFFFFFF"; above 32 bits all 64 are
  // written. A Bits value from 1 to 31 still writes 32 bits.
  return m_bits > 32 ? bits : bits & 0xFFFFFFFFull;
}

QString TNumberEditModel::FormatValue(qint64 value) const {
  const ModeInfo info = Info(m_numMode);
  const bool decimal = IsDecimalMode(m_numMode);
  if (m_bytes) {
    // Bytes cover Bits rounded up: 32 bits give 4 bytes and 12 bits give 2. Each byte is written
    // on its own, high byte first and with its own prefix. At 16 bits, 0x1234 reads "$12_$34" in
    // hexadecimal and "018_052" in decimal.
    const int count = (m_bits - 1) / 8 + 1;
    QStringList bytes;
    for (int i = count - 1; i >= 0; --i) {
      const quint64 byte = (static_cast<quint64>(value) >> (8 * i)) & 0xFF;
      QString text = UnsignedText(byte, info.radix, info.digitsPerByte, 0);
      if (m_prefix && !decimal) text.prepend(info.prefix);
      bytes.append(text);
    }
    return bytes.join(u'_');
  }
  const int digits = DigitCount();
  QString text;
  switch (m_numMode) {
    case nmDecimal: text = IntToDec(value, digits, false, m_groupDigits); break;
    case nmZeroDec: text = IntToDec(value, digits, true, m_groupDigits); break;
    // The non-decimal modes write the bit pattern, so a negative value shows its two's complement.
    default: text = UnsignedText(WrittenBits(value), info.radix, digits, m_groupDigits); break;
  }
  if (m_prefix && !decimal) text.prepend(info.prefix);
  return text;
}

qint64 TNumberEditModel::Parse(const QString& source, bool* ok) const {
  *ok = true;
  const QString text = source.trimmed();
  // An empty or sign-only text is a valid 0, so a field that is still being typed does not report
  // an error.
  if (text.isEmpty() || text == QStringLiteral("+") || text == QStringLiteral("-")) return 0;
  TNumMode mode = m_inputMode;
  // With Prefix the first character decides the mode, and a text without a prefix character is
  // read as decimal whatever the input mode is.
  if (m_prefix) {
    const QChar first = text[0];
    mode = first == u'$' ? nmHex : first == u'%' ? nmOctal : first == u'!' ? nmBin : nmDecimal;
  }
  // Groups joined by "_" are bytes, so byte notation reads back.
  quint64 value = 0;
  // Each group joined by "_" is worth one byte: "$12_$34" gives 0x12 * 256 + 0x34. A single group
  // holds the whole value. Blanks written by grouping are removed before reading.
  for (const QString& part : text.split(u'_')) {
    QString group = part;
    group.remove(u' ');
    qint64 groupValue = 0;
    bool read = false;
    switch (mode) {
      case nmHex: read = TryHexToInt(group, &groupValue); break;
      case nmOctal: read = TryOctToInt(group, &groupValue); break;
      case nmBin: read = TryBinToInt(group, &groupValue); break;
      case nmDecimal:
      case nmZeroDec: read = TryDecimal(group, &groupValue); break;
    }
    // A failed group counts 0 but the other groups still combine, so the value is partial and ok
    // is false.
    if (!read) {
      groupValue = 0;
      *ok = false;
    }
    value = value * 256 + static_cast<quint64>(groupValue);
  }
  return static_cast<qint64>(value);
}

bool TNumberEditModel::ReadText(const QString& text) {
  bool ok = true;
  const qint64 value = Parse(text, &ok);
  // The text is kept as typed rather than rewritten, so what the user sees stays unchanged while
  // the value follows it. Adjusted lets a range edit clamp the value.
  m_checkError = !ok;
  m_value = Adjusted(value);
  m_text = text;
  return ok;
}

bool TNumberEditModel::AcceptsChar(QChar typed, const QString& currentText, bool wholeTextSelected) {
  // Control characters and the blank always pass, so editing keys and grouping blanks are not
  // refused.
  if (typed.unicode() <= 32) return true;
  if (m_prefix) {
    // When the field is empty or the whole text will be replaced, the typed character becomes the
    // first character and sets the mode. This query therefore changes InputMode as a side effect.
    const QChar first = currentText.isEmpty() || wholeTextSelected ? typed : currentText[0];
    m_inputMode = first == u'$' ? nmHex : first == u'%' ? nmOctal : first == u'!' ? nmBin : nmDecimal;
  }
  const char16_t c = typed.unicode();
  const bool digit = c >= u'0' && c <= u'9';
  switch (m_inputMode) {
    case nmHex: return c == u'$' || digit || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    case nmOctal: return c == u'%' || (c >= u'0' && c <= u'7');
    case nmBin: return c == u'!' || c == u'0' || c == u'1';
    case nmDecimal:
    case nmZeroDec: break;
  }
  return c == u'+' || c == u'-' || digit;
}

std::optional<QString> TNumberEditModel::Leave(const QString& text) {
  ReadText(text);
  Rewrite();
  // The plain edit never refuses.
  return std::nullopt;
}

// --- TRangeEditModel

qint64 TRangeEditModel::Clamped(qint64 value) const {
  // Equal bounds mean there is no range, and nothing is clamped while a form is being designed.
  if (m_designing || m_min == m_max) return value;
  if (value < m_min) return m_min;
  if (value > m_max) return m_max;
  return value;
}

bool TRangeEditModel::SetValue(qint64 value) { return TNumberEditModel::SetValue(Clamped(value)); }

void TRangeEditModel::SetMinValue(qint64 value) {
  m_min = value;
  // Re-applying the current value clamps it into the new bounds at once and rewrites the text.
  SetValue(m_value);
}

void TRangeEditModel::SetMaxValue(qint64 value) {
  m_max = value;
  SetValue(m_value);
}

QString TRangeEditModel::BoundText(qint64 value) const {
  const TNumMode mode = NumMode();
  if (IsDecimalMode(mode)) return QString::number(value);
  const ModeInfo info = Info(mode);
  // Bounds always carry the prefix and no padding, whatever Prefix and Digits say. For example, -1
  // at 32 bits in hexadecimal gives "$FFFFFFFF".
  return info.prefix + UnsignedText(WrittenBits(value), info.radix, 0, 0);
}

QString TRangeEditModel::RangeText() const { return BoundText(m_min) + QStringLiteral(" .. ") + BoundText(m_max); }

std::optional<QString> TRangeEditModel::Leave(const QString& text) {
  m_rangeError = false;
  if (!m_rangeCheck || m_designing) return TNumberEditModel::Leave(text);
  bool ok = true;
  const qint64 value = Parse(text, &ok);
  // The range is tested on the unclamped parsed value, and a failed group counts 0 here as well.
  // On refusal, ReadText stores the clamped value and the CheckError state but keeps the typed
  // text.
  if (m_min != m_max && (value < m_min || value > m_max)) {
    m_rangeError = true;
    ReadText(text);
    return UnitsTr("Range check error") + QStringLiteral(" (") + RangeText() + u')';
  }
  return TNumberEditModel::Leave(text);
}

}  // namespace sl
