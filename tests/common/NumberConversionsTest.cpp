/*
 * Tests the number conversion helpers and the edit models built on them. The free functions write
 * integers as hex, octal, binary and decimal texts with optional width and digit grouping. They
 * read texts with $, % and ! prefixes back, throwing EConvertError or returning false on bad
 * input. TNumberEditModel holds a value plus a mode, bit width, byte splitting, grouping and
 * prefix flag, writes its text and reads typed text back. TRangeEditModel adds bounds that clamp
 * values and produce a range message when the field is left.
 */
#include "common/NumberConversions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace sl;

namespace {

TEST(RadixConversions, ValueToText) {
  // The second argument is a minimum width padded with zeros and the third a group size counted
  // from the right, joined with a blank. For example, 0x123456 in groups of 4 gives 12 3456.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0x123456, 0, 4), "12 3456");
  // A quint64 argument prints all 64 bits, so -1 cast to unsigned gives sixteen F digits.
  EXPECT_EQ(IntToHex(static_cast<quint64>(-1)), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToOct(8, 3), "010");
  EXPECT_EQ(IntToBin(5, 8, 4), "0000 0101");
  EXPECT_EQ(IntToDec(1234567, 0, false, 3), "1 234 567");
  // Decimal width pads with blanks after grouping, unless the third argument asks for zeros. In
  // that case the sign goes before the zeros: -5 in ten places gives -000000005.
  EXPECT_EQ(IntToDec(-1234, 8, false, 3), "  -1 234");
  EXPECT_EQ(IntToDec(-5, 10, true), "-000000005");
  // The most negative 64-bit value must come out in full.
  EXPECT_EQ(IntToDec(std::numeric_limits<qint64>::min()), "-9223372036854775808");
}

TEST(RadixConversions, TextToValueAndCheckingForms) {
  // Each case pairs the throwing converter with its checking form. A minus may come before the
  // prefix, the prefix is optional, and hex letters may be lower case.
  const struct {
    qint64 (*convert)(const QString&);
    bool (*tryConvert)(const QString&, qint64*);
    const char* text;
    bool ok;
    qint64 value;
  } cases[] = {
      {HexToInt, TryHexToInt, "$FF", true, 255},
      {HexToInt, TryHexToInt, "ff", true, 255},
      {HexToInt, TryHexToInt, "-$10", true, -16},
      {HexToInt, TryHexToInt, "FFFFFFFFFFFFFFFF", true, -1},
      {HexToInt, TryHexToInt, "1FFFFFFFFFFFFFFFF", false, 0},
      {HexToInt, TryHexToInt, "$", false, 0},
      {HexToInt, TryHexToInt, "$1G", false, 0},
      {OctToInt, TryOctToInt, "%17", true, 15},
      {OctToInt, TryOctToInt, "-17", true, -15},
      {OctToInt, TryOctToInt, "18", false, 0},
      {OctToInt, TryOctToInt, "%2000000000000000000000", false, 0},
      {BinToInt, TryBinToInt, "!101", true, 5},
      {BinToInt, TryBinToInt, "-!11", true, -3},
      {BinToInt, TryBinToInt, "102", false, 0},
  };
  // Sixteen F digits fill 64 bits and read back as -1. A seventeenth hex digit, or the long octal
  // text, does not fit in 64 bits and fails.
  for (const auto& c : cases) {
    qint64 value = 0;
    EXPECT_EQ(c.tryConvert(c.text, &value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(c.convert(c.text), c.value) << c.text;
    } else {
      EXPECT_THROW(c.convert(c.text), EConvertError) << c.text;
    }
  }
  // The error message names both the text and the radix.
  try {
    OctToInt("9");
    FAIL();
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "9 is not a valid octal value");
  }
}

TEST(NumberEditModel, DigitCountsFollowBitsAndRadix) {
  TNumberEditModel model;
  // A fresh model starts with the text 0 and a digit count of 0.
  EXPECT_EQ(model.Text(), "0");
  EXPECT_EQ(model.DigitCount(), 0);
  // Worked with the rule below: 32 bits give 8 hex digits, and 10.67 + 0.5 octal digits round to
  // 11. 12 bits in hex give 3 + 0.5, rounding to 4, and 7 bits in binary give 7.5, rounding to 8.
  // 0 bits give the 32-bit count.
  const struct {
    TNumMode mode;
    int bits;
    int digits;
  } cases[] = {
      {nmHex, 32, 8},
      {nmOctal, 32, 11},
      {nmBin, 32, 32},
      {nmZeroDec, 32, 10},
      // Whole counts get half added and round to even: 3.5 gives 4, 4.5 gives 4.
      {nmHex, 12, 4},
      {nmHex, 16, 4},
      {nmBin, 7, 8},
      {nmHex, 64, 16},
      {nmHex, 0, 8},
  };
  for (const auto& c : cases) {
    model.SetNumMode(c.mode);
    model.SetBits(c.bits);
    EXPECT_EQ(model.DigitCount(), c.digits) << c.mode << " " << c.bits;
  }
  // An explicit digit count overrides the computed one.
  model.SetDigits(3);
  EXPECT_EQ(model.DigitCount(), 3);
}

TEST(NumberEditModel, WritingAndReadingBackTheText) {
  const struct {
    TNumMode mode;
    int bits;
    bool bytes;
    int group;
    bool prefix;
    qint64 value;
    const char* text;
  } cases[] = {
      {nmHex, 16, true, 0, true, 4660, "$12_$34"},
      {nmHex, 16, true, 0, false, 4660, "12_34"},
      {nmOctal, 16, true, 0, true, 4660, "%022_%064"},
      {nmDecimal, 16, true, 0, true, 4660, "018_052"},
      {nmBin, 8, true, 0, true, 5, "!00000101"},
      {nmDecimal, 32, false, 3, true, 1234567, "1 234 567"},
      {nmDecimal, 32, false, 0, true, -42, "-42"},
      {nmZeroDec, 32, false, 0, true, 42, "0000000042"},
      {nmHex, 32, false, 4, true, 0xABCDEF, "$00AB CDEF"},
      {nmOctal, 32, false, 0, true, 8, "%00000000010"},
      {nmDecimal, 32, false, 0, true, 5000000000, "5000000000"},
      {nmHex, 64, false, 0, true, -2, "$FFFFFFFFFFFFFFFE"},
  };
  // Worked: 4660 is 0x1234, so byte mode writes 0x12 and 0x34 each with its own prefix, joined by
  // an underscore. The bytes 18 and 52 give %022_%064 in octal and 018_052 in decimal. A second
  // model with only prefix and mode set must read each text back to the same value.
  for (const auto& c : cases) {
    TNumberEditModel model;
    model.SetNumMode(c.mode);
    model.SetBits(c.bits);
    model.SetBytes(c.bytes);
    model.SetGroupDigits(c.group);
    model.SetPrefix(c.prefix);
    EXPECT_TRUE(model.SetValue(c.value));
    EXPECT_EQ(model.Text(), c.text) << c.value;

    TNumberEditModel reader;
    reader.SetPrefix(c.prefix);
    reader.SetNumMode(c.mode);
    EXPECT_TRUE(reader.ReadText(c.text)) << c.text;
    EXPECT_EQ(reader.Value(), c.value) << c.text;
    EXPECT_FALSE(reader.CheckError());
  }

  // With 32 bits the non-decimal modes write the low 32 bits only.
  TNumberEditModel model;
  model.SetNumMode(nmHex);
  model.SetValue(-1);
  EXPECT_EQ(model.Text(), "$FFFFFFFF");
  EXPECT_FALSE(model.SetValue(-1));
}

TEST(NumberEditModel, ReadingChoosesModeAndFlagsBadGroups) {
  const struct {
    bool prefix;
    TNumMode inputMode;
    const char* text;
    bool ok;
    qint64 value;
  } cases[] = {
      {true, nmDecimal, " $1F ", true, 31},     {true, nmDecimal, "%17", true, 15},
      {true, nmDecimal, "!11", true, 3},        {true, nmHex, "1F", false, 0},  // no "$": read as decimal
      {false, nmHex, "1F", true, 31},           {false, nmOctal, "17", true, 15},
      {true, nmDecimal, "+", true, 0},          {true, nmDecimal, "   ", true, 0},
      {true, nmDecimal, "12x", false, 0},       {true, nmDecimal, "$12_zz", false, 0x1200},
      {true, nmDecimal, "$12_", false, 0x1200},
  };
  // Each model starts at 77 to show that a read replaces the value. A bad text leaves 0, or the
  // part read before the bad group: 0x1200 for $12_zz. With the prefix on, the prefix picks the
  // radix and text without one is decimal. With it off, the input mode decides. Blanks and a lone
  // sign read as 0.
  for (const auto& c : cases) {
    TNumberEditModel model;
    model.SetValue(77);
    model.SetPrefix(c.prefix);
    model.SetInputMode(c.inputMode);
    EXPECT_EQ(model.ReadText(c.text), c.ok) << c.text;
    EXPECT_EQ(model.CheckError(), !c.ok) << c.text;
    EXPECT_EQ(model.Value(), c.value) << c.text;
    EXPECT_EQ(model.Text(), c.text) << "reading leaves the text as typed";
  }
  // Leave returns no message on success and rewrites the text, dropping blanks and leading zeros
  // in decimal mode.
  TNumberEditModel model;
  EXPECT_FALSE(model.Leave(" 0012 ").has_value());
  EXPECT_EQ(model.Text(), "12");
}

TEST(NumberEditModel, TypingAcceptsTheCharactersOfTheMode) {
  const struct {
    bool prefix;
    TNumMode mode;
    const char* before;
    bool selected;
    char16_t typed;
    bool accepted;
  } cases[] = {
      {true, nmDecimal, "", false, u'$', true},
      {true, nmDecimal, "$1", false, u'f', true},
      {true, nmDecimal, "$1", false, u'g', false},
      {true, nmDecimal, "$1", true, u'9', true},  // replaces everything: decimal again
      {true, nmDecimal, "12", false, u'A', false},
      {true, nmDecimal, "12", false, u'-', true},
      {true, nmDecimal, "%7", false, u'8', false},
      {true, nmDecimal, "!1", false, u'2', false},
      {true, nmDecimal, "!1", false, u'\b', true},
      {true, nmDecimal, "!1", false, u' ', true},
      {false, nmHex, "", false, u'c', true},
      {false, nmBin, "", false, u'$', false},
  };
  // A leading prefix in the text before the cursor sets which digits are allowed. A selection
  // means the text is replaced, so the prefix no longer applies. Backspace, blank and minus are
  // accepted. Without prefixes the mode alone decides, and $ is refused.
  for (const auto& c : cases) {
    TNumberEditModel model;
    model.SetPrefix(c.prefix);
    model.SetNumMode(c.mode);
    EXPECT_EQ(model.AcceptsChar(QChar(c.typed), c.before, c.selected), c.accepted)
        << c.before << " + " << static_cast<int>(c.typed);
  }
}

TEST(RangeEditModel, ClampsChecksAndNamesTheRange) {
  // With the default minimum of 0, stepping 3 down by 5 stops at 0 and setting 5000 stops at the
  // maximum. Raising the minimum then lifts the current value to it.
  TRangeEditModel delay;
  delay.SetMaxValue(3600);
  delay.SetValue(3);
  delay.IncrementValue(-5);
  EXPECT_EQ(delay.Value(), 0);
  delay.SetValue(5000);
  EXPECT_EQ(delay.Value(), 3600);
  EXPECT_EQ(delay.RangeText(), "0 .. 3600");
  delay.SetValue(0);
  delay.SetMinValue(10);
  EXPECT_EQ(delay.Value(), 10);
  // A huge step saturates instead of wrapping round to the lower bound.
  delay.SetValue(3000);
  delay.IncrementValue(std::numeric_limits<qint64>::max());
  EXPECT_EQ(delay.Value(), 3600);

  TRangeEditModel hex;
  hex.SetNumMode(nmHex);
  hex.SetMinValue(1);
  hex.SetMaxValue(255);
  // Leaving with an out-of-range text returns the bounds in the mode's notation, keeps the typed
  // text and sets RangeError. The value is clamped to the maximum.
  const std::optional<QString> refused = hex.Leave("300");
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(*refused, "Range check error ($1 .. $FF)");
  EXPECT_TRUE(hex.RangeError());
  EXPECT_EQ(hex.Text(), "300");
  EXPECT_EQ(hex.Value(), 255);

  EXPECT_FALSE(hex.Leave("$80").has_value());
  EXPECT_FALSE(hex.RangeError());
  EXPECT_EQ(hex.Value(), 128);
  // After a valid leave, the text is rewritten with the prefix and the 32-bit hex width.
  EXPECT_EQ(hex.Text(), "$00000080");

  // Without range checking no message is returned, but the value is still clamped to the maximum.
  hex.SetRangeCheck(false);
  EXPECT_FALSE(hex.Leave("300").has_value());
  EXPECT_EQ(hex.Value(), 255);

  // Equal bounds: no limits at all.
  TRangeEditModel open;
  // With the minimum left at 0, a maximum of 0 makes the bounds equal, so negative and large
  // values pass unchanged.
  open.SetMaxValue(0);
  open.SetValue(-7);
  EXPECT_EQ(open.Value(), -7);
  EXPECT_FALSE(open.Leave("123456").has_value());
  EXPECT_EQ(open.Value(), 123456);
}

}  // namespace
