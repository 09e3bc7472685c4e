/*
 * Checks the string cipher built on TEncryption and Ascii85: the built-in key password, the plain
 * block a string becomes before encryption, round trips through Ascii85 text, refusal of any
 * changed or extra character, and agreement of the Ascii85 codec with Python's base64 module.
 * Enciphering with an empty password leaves the plain block readable after Ascii85 decoding.
 * PlainBlock uses this to inspect the layout directly. The forms without a password argument use a
 * default password.
 */
#include "common/AesLib.h"
#include "common/Crypt.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace sl;

namespace {

// Built anew from CryptKeyText on each call; the first test checks that the result is stable.
QByteArray KeyPassword() { return BuildKeyPassword(QLatin1String(CryptKeyText)); }

// The plain block of an enciphered string, made visible by enciphering without a password.
QByteArray PlainBlock(const QString& text, int length) {
  QByteArray bytes;
  EXPECT_TRUE(Ascii85Decode(EncryptString(QByteArray(), text, length), &bytes));
  return bytes;
}

TEST(Crypt, BuiltInPasswordIsShortAndSelectsAes128) {
  const QByteArray password = KeyPassword();
  ASSERT_FALSE(password.isEmpty());
  // At most 11 bytes stays under 32, so this password always selects key mode 1.
  EXPECT_LE(password.size(), 11);
  EXPECT_EQ(TEncryption(password).KeyMode(), 1);
  EXPECT_EQ(KeyPassword(), password);
  // Each sample is empty, has an odd length or holds a character outside 0-9 and A-F. Each must
  // give an empty password.
  for (const char* bad : {"", "A7D", "G7D2", "A7D2E04B9C31F85E26B0D4A97C13E58F02B6D9A4C71E3F0x"})
    EXPECT_TRUE(BuildKeyPassword(QLatin1String(bad)).isEmpty()) << bad;
}

TEST(Crypt, ValueWrittenByEarlierBuildStillDeciphers) {
  // Settings files keep such values for years; the key text, mask and format must not drift.
  EXPECT_EQ(DecryptString(QStringLiteral("hjsj+X1K]`]$ZI>BkBj./HiHTOf[4fX5Qga%]d#kd_=\\E2Bl+p.s;F`+FX\\Y_Q\\h.<il[EE(B="
                                         "9h#>+IY>K%].9&7_pHr5D?'SSDjMUF5")),
            QStringLiteral("hello"));
}

TEST(Crypt, PlainBlockLayout) {
  struct Case {
    qsizetype textLength;
    int length;
    QByteArray field;
    qsizetype blockSize;
  } cases[] = {
      {1, 64, QByteArray(1, char(34)), 64},       {63, 64, QByteArray(1, char(96)), 64},  // no filler
      {70, 64, QByteArray(1, char(97)), 65},                                              // cut to 64
      {222, 300, QByteArray(1, char(255)), 300},  {223, 300, QByteArray("\x00\xDF", 2), 301},
      {300, 400, QByteArray("\x01\x2C", 2), 401},
  };
  // The block starts with a length field. While the kept length is at most 222, the field is one
  // byte of kept length + 33 (1 gives 34, 64 gives 97). Above that it is the kept length in two
  // big-endian bytes (223 gives 00 DF, 300 gives 01 2C). The text area after it is the kept text,
  // filled up to at least length - 1 bytes. So 1 and 64 give 1 + 63 = 64, and 70 cut to 64 gives 1
  // + 64 = 65.
  for (const Case& c : cases) {
    QString text;
    for (qsizetype i = 0; i < c.textLength; ++i) text.append(QChar(char16_t(u'a' + i % 26)));
    const QByteArray block = PlainBlock(text, c.length);
    SCOPED_TRACE(c.textLength);
    EXPECT_EQ(block.size(), c.blockSize);
    EXPECT_TRUE(block.startsWith(c.field));
    const qsizetype kept = std::min<qsizetype>(c.textLength, c.length);
    EXPECT_EQ(block.mid(c.field.size(), kept), text.left(kept).toLatin1());
    // Filler bytes must lie in 33..96.
    for (const char filler : block.mid(c.field.size() + kept)) {
      EXPECT_GE(filler, 33);
      EXPECT_LE(filler, 96);
    }
    // Decrypting the Ascii85 form with no password reads the field and drops the filler.
    EXPECT_EQ(DecryptString(QByteArray(), Ascii85Encode(block)), text.left(kept));
  }
}

TEST(Crypt, RoundTripsAndCuts) {
  const QString seventy = QString(70, u'x').replace(10, 5, QStringLiteral("Ünïç"));
  struct Case {
    QString text;
    int length;
    QString expected;
  } cases[] = {
      {QStringLiteral("p"), 64, QStringLiteral("p")},
      {QStringLiteral("Zwölf Äpfel €"), 64, QStringLiteral("Zwölf Äpfel €")},
      {QStringLiteral("Привет"), 64, QStringLiteral("??????")},  // not in the ANSI code page
      {QString(63, u'!'), 64, QString(63, u'!')},
      {seventy, 64, seventy.left(64)},
      {QString(300, u'q'), 400, QString(300, u'q')},
  };
  for (const Case& c : cases) {
    const QString enciphered = EncryptString(c.text, c.length);
    SCOPED_TRACE(c.text.left(20).toStdString());
    // Output uses only the Ascii85 digits '!'..'u' and the 'z' shorthand for a zero group.
    for (const QChar ch : enciphered) EXPECT_TRUE((ch >= u'!' && ch <= u'u') || ch == u'z');
    EXPECT_EQ(DecryptString(enciphered), c.expected);
    // Another password fails the header check and yields an empty string, not garbled text.
    EXPECT_TRUE(DecryptString(QByteArray("other"), enciphered).isEmpty());
  }
  // 84 bytes of AES output: 105 characters unless a zero group shrank to "z"; the cut
  // 70-character text gives 85 bytes and so a final partial group of two characters.
  EXPECT_LE(EncryptString(QString(63, u'a')).size(), 105);
  const QString cut = EncryptString(seventy);
  QByteArray decoded;
  ASSERT_TRUE(Ascii85Decode(cut, &decoded));
  // The cut text gives a 65-byte block, and 65 + 20 = 85 bytes, one past 21 full groups.
  EXPECT_EQ(decoded.size(), 85);
  EXPECT_EQ(DecryptString(cut), seventy.left(64));

  EXPECT_TRUE(EncryptString(QString()).isEmpty());
  EXPECT_TRUE(DecryptString(QString()).isEmpty());
  const QString first = EncryptString(QStringLiteral("same"));
  const QString second = EncryptString(QStringLiteral("same"));
  // Fresh header bytes on each call make equal texts encipher differently.
  EXPECT_NE(first, second);
  EXPECT_EQ(DecryptString(first), DecryptString(second));
}

TEST(Crypt, AnyChangedCharacterDeciphersToEmpty) {
  const QString enciphered = EncryptString(QStringLiteral("mail password"));
  ASSERT_EQ(DecryptString(enciphered), QStringLiteral("mail password"));
  for (qsizetype i = 0; i < enciphered.size(); ++i) {
    QString changed = enciphered;
    // Each character in turn becomes 'A', or 'B' where it already is 'A', so every position really
    // changes.
    changed[i] = QChar(changed[i] == u'A' ? u'B' : u'A');
    EXPECT_TRUE(DecryptString(changed).isEmpty()) << i;
  }
  EXPECT_TRUE(DecryptString(enciphered.left(enciphered.size() - 1)).isEmpty());
  EXPECT_TRUE(DecryptString(enciphered + QStringLiteral("AA")).isEmpty());
  // One character more is refused too, whatever the length of the value's last group.
  for (const int length : {DefaultCipherLength, 1, 2, 3, 100, 101, 102, 103}) {
    const QString value = EncryptString(QStringLiteral("pw"), length);
    for (const QChar extra : {u'!', u'5', u'u', u'z'})
      EXPECT_TRUE(DecryptString(value + extra).isEmpty()) << length << " " << char(extra.unicode());
  }
}

TEST(Ascii85, AgreesWithPython) {
  QList<QByteArray> samples = {QByteArray("Man is distinguished"),
                               QByteArray(8, '\0'),
                               QByteArray("\0\0\0\0x", 5),
                               QByteArray("\xFF\xFF\xFF\xFF\xFF", 5),
                               QByteArray("a"),
                               QByteArray("ab"),
                               QByteArray("abc")};
  for (int n = 0; n < 20; ++n) {
    QByteArray random(QRandomGenerator::global()->bounded(1, 40), '\0');
    for (char& c : random) c = char(QRandomGenerator::global()->bounded(256));
    samples << random;
  }
  QStringList hex;
  for (const QByteArray& sample : samples) hex << QString::fromLatin1(sample.toHex());
  // Python's base64.a85encode, with no wrapping or delimiters, gives the reference text for each
  // sample, passed as hex arguments.
  const sltest::RunResult python = sltest::RunPython(
      "import base64, sys\n"
      "for h in sys.argv[1:]: print(base64.a85encode(bytes.fromhex(h)).decode())\n",
      hex);
  ASSERT_EQ(python.exitCode, 0) << python.err.constData();
  const QStringList expected = QString::fromLatin1(python.out).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(expected.size(), samples.size());
  for (qsizetype i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(Ascii85Encode(samples[i]), expected[i]) << hex[i].toStdString();
    QByteArray back;
    ASSERT_TRUE(Ascii85Decode(expected[i], &back));
    EXPECT_EQ(back, samples[i]);
  }
  QByteArray ignored;
  // The samples hold characters outside the alphabet, a 'z' inside a group, and 'uuuuu', whose
  // value of 85^5 - 1 = 4437053124 passes 32 bits. Each must be refused.
  for (const char* bad : {"abc v", "ab~", "abzcd", "uuuuu", "s8W-\""})
    EXPECT_FALSE(Ascii85Decode(QLatin1String(bad), &ignored)) << bad;
  // A lone last character carries nothing, so no encoder writes one.
  EXPECT_FALSE(Ascii85Decode(QStringLiteral("9jqo^B"), &ignored));
}

}  // namespace
