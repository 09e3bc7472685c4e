#pragma once
// Radix conversions and the value/text rules of the number edits, without any widget:
// the edits (TNumberEdit, TRangeEdit) hold one of these models and show its text.
#include "common/Errors.h"

#include <QString>
#include <optional>

namespace sl {

// A text that is no number of the expected radix.
class EConvertError : public ESlError {
public:
  using ESlError::ESlError;
};

// Hexadecimal, octal and binary text of value's 64 bits (two's complement), zero-padded to
// at least digits, upper-case; with groupDigits above 0 a blank separates groups of that
// many digits, counted from the right.
QString IntToHex(quint64 value, int digits = 0, int groupDigits = 0);
QString IntToOct(quint64 value, int digits = 0, int groupDigits = 0);
QString IntToBin(quint64 value, int digits = 0, int groupDigits = 0);
// Decimal text, right-aligned with blanks (or zero-padded) to width, grouped as above.
QString IntToDec(qint64 value, int width = 0, bool zeroPadded = false, int groupDigits = 0);

// Text to value. Hexadecimal: optional "-", optional "$", up to 16 digits. Octal and
// binary: optional "-", optional "%" or "!", then the digits. The plain forms throw
// EConvertError ("... is not a valid hex value"); the Try forms report success.
qint64 HexToInt(const QString& text);
qint64 OctToInt(const QString& text);
qint64 BinToInt(const QString& text);
bool TryHexToInt(const QString& text, qint64* value);
bool TryOctToInt(const QString& text, qint64* value);
bool TryBinToInt(const QString& text, qint64* value);

enum TNumMode { nmDecimal = 0, nmHex, nmOctal, nmBin, nmZeroDec };

// Value and text of a number edit.
class TNumberEditModel {
public:
  virtual ~TNumberEditModel() = default;

  qint64 Value() const { return m_value; }
  // Sets the value and writes the text; true when the value changed.
  virtual bool SetValue(qint64 value);
  void IncrementValue(qint64 delta);
  // The text the edit shows.
  const QString& Text() const { return m_text; }

  TNumMode NumMode() const { return m_numMode; }
  void SetNumMode(TNumMode mode);
  int Digits() const { return m_digits; }
  void SetDigits(int digits);
  int Bits() const { return m_bits; }
  void SetBits(int bits);  // 0 stands for 32
  bool Prefix() const { return m_prefix; }
  void SetPrefix(bool prefix);
  int GroupDigits() const { return m_groupDigits; }
  void SetGroupDigits(int groupDigits);
  bool Bytes() const { return m_bytes; }
  void SetBytes(bool bytes);
  TNumMode InputMode() const { return m_inputMode; }
  void SetInputMode(TNumMode mode) { m_inputMode = mode; }

  // True when the last reading of a text failed in some group.
  bool CheckError() const { return m_checkError; }

  // The digit count the text is written with.
  int DigitCount() const;
  // The text for value under the present settings.
  QString FormatValue(qint64 value) const;

  // Reads typed text into the value without rewriting it; false (sound the error beep)
  // when a group could not be read, which then counts as 0.
  bool ReadText(const QString& text);
  // Whether a typed character is accepted given the text before it; with Prefix the
  // mode of the typed text follows its first character.
  bool AcceptsChar(QChar typed, const QString& currentText, bool wholeTextSelected);
  // The field is left: reads the text and writes it again from the value. A range edit
  // may refuse instead and return the message, leaving the text as typed.
  virtual std::optional<QString> Leave(const QString& text);

protected:
  // What a value read from the text becomes (a range edit keeps it within its range).
  virtual qint64 Adjusted(qint64 value) const { return value; }
  // The value the text stands for; ok false when a group could not be read (it counts 0).
  qint64 Parse(const QString& text, bool* ok) const;
  void Rewrite() { m_text = FormatValue(m_value); }
  // The bits the non-decimal modes write: the low 32, or all 64 when Bits asks for more.
  quint64 WrittenBits(qint64 value) const;
  qint64 m_value = 0;

private:
  QString m_text = QStringLiteral("0");
  TNumMode m_numMode = nmDecimal;
  TNumMode m_inputMode = nmDecimal;
  int m_digits = 0;
  int m_bits = 32;
  bool m_prefix = true;
  int m_groupDigits = 0;
  bool m_bytes = false;
  bool m_checkError = false;
};

// A number edit whose value stays within MinValue .. MaxValue (no limit when both are equal).
class TRangeEditModel : public TNumberEditModel {
public:
  qint64 MinValue() const { return m_min; }
  void SetMinValue(qint64 value);
  qint64 MaxValue() const { return m_max; }
  void SetMaxValue(qint64 value);
  bool RangeCheck() const { return m_rangeCheck; }
  void SetRangeCheck(bool check) { m_rangeCheck = check; }
  bool RangeError() const { return m_rangeError; }
  // While a form is designed nothing is clamped.
  void SetDesigning(bool designing) { m_designing = designing; }

  bool SetValue(qint64 value) override;
  // "min .. max"; bounds in the non-decimal modes with prefix and as few digits as needed.
  QString RangeText() const;
  // With RangeCheck a value outside the range gives "Range check error (range)".
  std::optional<QString> Leave(const QString& text) override;

protected:
  qint64 Adjusted(qint64 value) const override { return Clamped(value); }

private:
  qint64 Clamped(qint64 value) const;
  QString BoundText(qint64 value) const;

  qint64 m_min = 0;
  qint64 m_max = 100;
  bool m_rangeCheck = true;
  bool m_rangeError = false;
  bool m_designing = false;
};

}  // namespace sl
