// Random and cut input to the decoders: they must end with an empty text or orError,
// never crash, raise or wait.
#include "common/AesLib.h"
#include "common/Crypt.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>

using namespace sl;

namespace {

class CryptFuzz : public testing::Test {
protected:
  void SetUp() override {
    // Each run gets a fresh seed, recorded as a test property and in SCOPED_TRACE, so a failing
    // run can be repeated with the same sequence.
    m_seed = QRandomGenerator::global()->generate();
    RecordProperty("seed", std::to_string(m_seed));
    m_random.seed(m_seed);
  }
  // QRandomGenerator::bounded excludes its upper bound, so adding 1 makes highest reachable.
  int Bounded(int lowest, int highest) { return m_random.bounded(lowest, highest + 1); }
  QByteArray Bytes(int n) {
    QByteArray bytes(n, '\0');
    for (char& c : bytes) c = char(m_random.bounded(256));
    return bytes;
  }
  quint32 m_seed = 0;
  QRandomGenerator m_random;
};

TEST_F(CryptFuzz, DecryptStringOfRandomAndCutStrings) {
  SCOPED_TRACE(m_seed);
  const QByteArray password = BuildKeyPassword(QLatin1String(CryptKeyText));
  for (int round = 0; round < 1500; ++round) {
    QString text;
    const int length = Bounded(0, 160);
    // Rounds cycle through three kinds of text: only Ascii85 digits, digits mixed with 'z', and
    // any nonzero UTF-16 unit.
    const int kind = round % 3;
    for (int i = 0; i < length; ++i) {
      if (kind == 0)
        text.append(QChar(char16_t(Bounded('!', 'u'))));  // Ascii85 digits only
      else if (kind == 1)
        text.append(QChar(char16_t(Bounded(0, 1) ? 'z' : Bounded('!', 'u'))));
      else
        text.append(QChar(char16_t(Bounded(1, 0xFFFF))));  // anything
    }
    EXPECT_TRUE(DecryptString(password, text).isEmpty()) << text.toStdString();
    (void)DecryptString(QByteArray(), text);  // unencrypted: any result, but no fault
  }
  const QString valid = EncryptString(password, QStringLiteral("secret"), 64);
  // Dropping any tail or any head of a valid value, down to a single character, must give an empty
  // result rather than part of the text.
  for (qsizetype cut = 0; cut < valid.size() - 1; ++cut) {
    EXPECT_TRUE(DecryptString(password, valid.left(cut)).isEmpty()) << cut;
    EXPECT_TRUE(DecryptString(password, valid.mid(cut + 1)).isEmpty()) << cut;
  }
  EXPECT_EQ(DecryptString(password, valid), QStringLiteral("secret"));
}

TEST_F(CryptFuzz, DecryptStreamOfRandomStreamsAndLengths) {
  SCOPED_TRACE(m_seed);
  for (int round = 0; round < 600; ++round) {
    const QByteArray stream = Bytes(Bounded(0, 400));
    // Lengths run from -5 to 50 past the stream size. Modes from 0 to 4 include values outside
    // 1..3, which fall back to the password length.
    const qint64 length = Bounded(-5, int(stream.size()) + 50);
    TEncryption encryption(Bytes(Bounded(0, 60)), Bounded(0, 4), Bounded(1, 300));
    QBuffer source;
    source.setData(stream);
    source.open(QIODevice::ReadOnly);
    QByteArray out;
    QBuffer dest(&out);
    dest.open(QIODevice::WriteOnly);
    // Odd rounds decrypt into a buffer and even rounds only verify without a destination; random
    // bytes must fail either way.
    EXPECT_EQ(encryption.DecryptStreamEx(&source, round % 2 ? &dest : nullptr, length), orError) << "round " << round;
  }
}

}  // namespace
