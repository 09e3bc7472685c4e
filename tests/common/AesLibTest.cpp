/*
 * Exercises TEncryption's stream and block interfaces over in-memory QBuffers: key-mode choice,
 * header and trailer sizes, round trips across buffer sizes, fresh salt, wrong passwords, damaged
 * or truncated input, failing devices, and the progress, cancel and pause hooks. The Encrypt and
 * Decrypt helpers wrap byte arrays in read-only and write-only buffers, so each test compares
 * plain arrays. Decrypt passes the whole cipher length unless a test gives its own. Every
 * encrypted stream checked here is a header of 4*(mode+1)+2 bytes, then the data at its own
 * length, then a 10-byte code.
 */
#include "common/AesLib.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>

#include <atomic>
#include <thread>

using namespace sl;

namespace {

// Fills n bytes from the shared global generator, each in 0..255, so every run encrypts different
// data.
QByteArray RandomBytes(qsizetype n) {
  QByteArray bytes(n, '\0');
  for (char& c : bytes) c = char(QRandomGenerator::global()->bounded(256));
  return bytes;
}

// Clears the output first so a reused array holds only this run's stream, written from offset 0.
TOpResult Encrypt(TEncryption& encryption, const QByteArray& plain, QByteArray* cipher) {
  QBuffer source;
  source.setData(plain);
  source.open(QIODevice::ReadOnly);
  cipher->clear();
  QBuffer dest(cipher);
  dest.open(QIODevice::WriteOnly);
  return encryption.EncryptStreamEx(&source, &dest);
}

// A negative length means the whole cipher; tests pass a longer or shorter one to make the
// declared length disagree with the stream.
TOpResult Decrypt(TEncryption& encryption, const QByteArray& cipher, QByteArray* plain, qint64 length = -1) {
  QBuffer source;
  source.setData(cipher);
  source.open(QIODevice::ReadOnly);
  plain->clear();
  QBuffer dest(plain);
  dest.open(QIODevice::WriteOnly);
  return encryption.DecryptStreamEx(&source, &dest, length < 0 ? cipher.size() : length);
}

TEST(AesLib, KeyModeFromPasswordLengthOrGiven) {
  struct Case {
    qsizetype passwordLength;
    int mode;
    int expected;
  } cases[] = {{0, 0, 1},  {31, 0, 1},  {32, 0, 2}, {47, 0, 2},  {48, 0, 3}, {300, 0, 3},
               {31, 4, 1}, {48, -1, 3}, {5, 3, 3},  {100, 1, 1}, {40, 2, 2}};
  // A mode in 1..3 is taken as given and makes the key fixed. Any other value, such as 0, 4 or -1,
  // picks the mode from the password length: under 32 bytes gives 1, 32 to 47 gives 2, and 48 or
  // more gives 3. So {31, 4, 1} falls back to the length, while {5, 3, 3} keeps the given mode
  // despite the short password.
  for (const Case& c : cases) {
    const TEncryption encryption(QByteArray(c.passwordLength, 'p'), c.mode);
    EXPECT_EQ(encryption.KeyMode(), c.expected) << c.passwordLength << " " << c.mode;
    EXPECT_EQ(encryption.FixedKey(), c.mode >= 1 && c.mode <= 3);
    // Header sizes for modes 1, 2 and 3 are 10, 14 and 18 bytes; the trailer is 10 bytes in every
    // mode.
    EXPECT_EQ(encryption.GetHeaderSize(), 4 * (c.expected + 1) + 2);
    EXPECT_EQ(encryption.GetTrailerSize(), 10);
  }
  // Only the first 128 bytes of a password count.
  TEncryption longer(QByteArray(128, 'x') + "tail");
  TEncryption exact(QByteArray(128, 'x'));
  QByteArray cipher, plain;
  // The 4 bytes after the first 128 must not change the key, so a password of exactly those 128
  // bytes decrypts the result.
  ASSERT_EQ(Encrypt(longer, "text", &cipher), orOk);
  EXPECT_EQ(Decrypt(exact, cipher, &plain), orOk);
  EXPECT_EQ(plain, "text");
}

TEST(AesLib, RoundTripsEverySizeAndBufferSize) {
  // Sizes cover empty input, sizes around the 16-byte AES block and sizes above each buffer size,
  // so partial buffers and partial blocks both occur.
  for (int mode = 1; mode <= 3; ++mode)
    for (const int bufSize : {16, 100, 4096})
      for (const qsizetype size : {0, 1, 15, 16, 17, 99, 100, 101, 4096, 10000}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " buffer " << bufSize << " size " << size);
        TEncryption encryption(QByteArray("pass word"), mode, bufSize);
        const QByteArray plain = RandomBytes(size);
        QByteArray cipher, back;
        ASSERT_EQ(Encrypt(encryption, plain, &cipher), orOk);
        // There is no padding: the output grows only by the header and the code. For example, mode
        // 2 with 17 bytes gives 17 + 14 + 10 = 41.
        EXPECT_EQ(cipher.size(), size + encryption.GetHeaderSize() + 10);
        // Skipped under 16 bytes, where the encrypted run could equal the plain one by chance, or
        // trivially at size 0.
        if (size >= 16) {
          EXPECT_NE(cipher.mid(encryption.GetHeaderSize(), size), plain);
        }
        TEncryption other(QByteArray("pass word"), mode, 64);  // buffer sizes need not match
        ASSERT_EQ(Decrypt(other, cipher, &back), orOk);
        EXPECT_EQ(back, plain);
      }
  // The same password as text in the ANSI code page and as its bytes.
  TEncryption text(QStringLiteral("pässwörd"));
  TEncryption bytes(QByteArray("p\xE4ssw\xF6rd"));
  QByteArray cipher, back;
  // The QString constructor turns the text into code-page bytes, so both objects derive the same
  // key from the same bytes.
  ASSERT_EQ(Encrypt(text, "umlauts", &cipher), orOk);
  ASSERT_EQ(Decrypt(bytes, cipher, &back), orOk);
  EXPECT_EQ(back, "umlauts");
}

TEST(AesLib, SaltIsFreshAndInstanceReusable) {
  TEncryption encryption(QByteArray("reuse"));
  QByteArray first, second, back;
  ASSERT_EQ(Encrypt(encryption, "same data", &first), orOk);
  ASSERT_EQ(Encrypt(encryption, "same data", &second), orOk);
  // The first 8 bytes lie inside the header in every mode; they differ between two runs of one
  // object, so each call draws new salt.
  EXPECT_NE(first.left(8), second.left(8));
  EXPECT_NE(first, second);
  // Decrypting the second result before the first shows that no state from one run carries into
  // the next.
  ASSERT_EQ(Decrypt(encryption, second, &back), orOk);
  ASSERT_EQ(Decrypt(encryption, first, &back), orOk);
  EXPECT_EQ(back, "same data");
}

TEST(AesLib, BlockLevelRunsOfAnyLengthMatchTheStreamForm) {
  TEncryption writer(QByteArray("blocks"), 2);
  const QByteArray plain = RandomBytes(1000);
  QByteArray cipher;
  QBuffer dest(&cipher);
  dest.open(QIODevice::WriteOnly);
  ASSERT_TRUE(writer.WriteHeader(&dest));
  qsizetype offset = 0;
  // The runs add up to 1000 bytes and most are no multiple of 16, so EncryptBlock must keep its
  // place in the key stream across calls.
  for (const qsizetype run : {1, 15, 16, 17, 3, 500, 448}) {
    QByteArray block = plain.mid(offset, run);
    writer.EncryptBlock(block.data(), block.size());
    dest.write(block);
    offset += run;
  }
  ASSERT_TRUE(writer.WriteTrailer(&dest));

  // A reader with a 333-byte buffer decodes the block-written stream, so the block and stream
  // forms produce the same bytes.
  TEncryption reader(QByteArray("blocks"), 2, 333);
  QByteArray back;
  ASSERT_EQ(Decrypt(reader, cipher, &back), orOk);
  EXPECT_EQ(back, plain);

  QBuffer source(&cipher);
  source.open(QIODevice::ReadOnly);
  ASSERT_TRUE(reader.ReadHeader(&source));
  QByteArray data = source.read(1000);
  // Splitting the decryption at 7 bytes checks the same carry-over on the reading side.
  // ReadTrailer then checks the code over all 1000 bytes.
  reader.DecryptBlock(data.data(), 7);
  reader.DecryptBlock(data.data() + 7, 993);
  EXPECT_EQ(data, plain);
  EXPECT_TRUE(reader.ReadTrailer(&source));
}

TEST(AesLib, EmptyStreamIsHeaderAndTrailerOnly) {
  for (int mode = 1; mode <= 3; ++mode) {
    TEncryption encryption(QByteArray("empty"), mode);
    QByteArray cipher, back("stale");
    ASSERT_EQ(Encrypt(encryption, QByteArray(), &cipher), orOk);
    // Mode 1 gives 10 + 10 = 20 bytes, and mode 3 gives 18 + 10 = 28.
    EXPECT_EQ(cipher.size(), 4 * (mode + 1) + 2 + 10);
    EXPECT_EQ(Decrypt(encryption, cipher, &back), orOk);
    EXPECT_TRUE(back.isEmpty());
  }
}

TEST(AesLib, WrongPasswordDamageAndTruncationGiveError) {
  TEncryption encryption(QByteArray("right"));
  const QByteArray plain = RandomBytes(5000);
  QByteArray cipher, back;
  ASSERT_EQ(Encrypt(encryption, plain, &cipher), orOk);
  const int header = encryption.GetHeaderSize();

  TEncryption wrong(QByteArray("wrong"));
  int reports = 0;
  wrong.SetOnProgress([&](TFileAction, qint64, bool) { ++reports; });
  // The wrong password is caught by the header check before any data is decoded, so nothing is
  // written and no progress is reported.
  EXPECT_EQ(Decrypt(wrong, cipher, &back), orError);
  EXPECT_TRUE(back.isEmpty());
  EXPECT_EQ(reports, 0);

  // A changed verification value is a wrong password; nothing is written.
  QByteArray verifier = cipher;
  // Flipping one bit of the last header byte fails that same check.
  verifier[header - 1] = char(verifier[header - 1] ^ 1);
  EXPECT_EQ(Decrypt(encryption, verifier, &back), orError);
  EXPECT_TRUE(back.isEmpty());

  // Changed data or code: all data written, then the code does not match.
  for (const qsizetype at : {qsizetype(header), qsizetype(header + 2500), cipher.size() - 11, cipher.size() - 1}) {
    QByteArray damaged = cipher;
    damaged[at] = char(damaged[at] ^ 0x40);
    EXPECT_EQ(Decrypt(encryption, damaged, &back), orError) << at;
    EXPECT_EQ(back.size(), plain.size()) << at;
  }

  // The source ends before the given length, or the length cannot hold header and code.
  EXPECT_EQ(Decrypt(encryption, cipher.left(cipher.size() - 5), &back, cipher.size()), orError);
  EXPECT_EQ(Decrypt(encryption, cipher.left(100), &back, cipher.size()), orError);
  // One byte short of the real length leaves the last code byte unread. A length of header + 9
  // cannot hold both the header and the 10-byte code.
  EXPECT_EQ(Decrypt(encryption, cipher, &back, cipher.size() - 1), orError);
  EXPECT_EQ(Decrypt(encryption, cipher, &back, header + 9), orError);

  // Without a destination the stream is only verified.
  QBuffer source(&cipher);
  source.open(QIODevice::ReadOnly);
  // A negative length fails even without a destination. With the true length and no destination,
  // the code is checked and nothing is written.
  EXPECT_EQ(encryption.DecryptStreamEx(&source, nullptr, -20), orError);
  source.seek(0);
  EXPECT_EQ(encryption.DecryptStreamEx(&source, nullptr, cipher.size()), orOk);
}

TEST(AesLib, FailingWritesAndClosedDevicesGiveError) {
  TEncryption encryption(QByteArray("io"));
  QBuffer source;
  source.setData(RandomBytes(100));
  source.open(QIODevice::ReadOnly);
  QBuffer readOnly;
  readOnly.open(QIODevice::ReadOnly);
  // A destination opened read-only makes the first write fail.
  EXPECT_EQ(encryption.EncryptStreamEx(&source, &readOnly), orError);
  QBuffer closed;
  EXPECT_EQ(encryption.EncryptStreamEx(&closed, &readOnly), orError);
  EXPECT_EQ(encryption.EncryptStreamEx(nullptr, nullptr), orError);
  EXPECT_EQ(encryption.DecryptStreamEx(nullptr, nullptr, 100), orError);
}

TEST(AesLib, ProgressCancelAndPause) {
  constexpr int kBuf = 1000;
  const QByteArray plain = RandomBytes(5 * kBuf + 1);
  TEncryption encryption(QByteArray("progress"), 1, kBuf);
  std::vector<qint64> counts;
  std::vector<bool> limits;
  encryption.SetOnProgress([&](TFileAction action, qint64 count, bool speedLimit) {
    EXPECT_EQ(action, acEncrypt);
    counts.push_back(count);
    limits.push_back(speedLimit);
  });
  QBuffer source;
  source.setData(plain);
  source.open(QIODevice::ReadOnly);
  QByteArray cipher;
  QBuffer dest(&cipher);
  dest.open(QIODevice::WriteOnly);
  int asked = 0;
  // The third argument reaches each progress report as its last flag. The cancel function is asked
  // after each block and returns true on its second call. So two 1000-byte blocks are written and
  // the run stops with orUserBreak.
  EXPECT_EQ(encryption.EncryptStreamEx(&source, &dest, true, [&] { return ++asked == 2; }), orUserBreak);
  EXPECT_EQ(counts, (std::vector<qint64>{kBuf, 2 * kBuf}));
  EXPECT_EQ(limits, (std::vector<bool>{true, true}));               // the caller's flag, passed through
  EXPECT_EQ(cipher.size(), encryption.GetHeaderSize() + 2 * kBuf);  // no code after a break

  // A full run reports every block; decryption reports acDecrypt with the same counts.
  counts.clear();
  QByteArray whole;
  ASSERT_EQ(Encrypt(encryption, plain, &whole), orOk);
  // 5001 bytes in 1000-byte buffers give five full reports and a last one for the single remaining
  // byte, each a running total.
  EXPECT_EQ(counts, (std::vector<qint64>{1000, 2000, 3000, 4000, 5000, 5001}));
  std::vector<qint64> decrypted;
  encryption.SetOnProgress([&](TFileAction action, qint64 count, bool) {
    EXPECT_EQ(action, acDecrypt);
    decrypted.push_back(count);
  });
  QByteArray back;
  ASSERT_EQ(Decrypt(encryption, whole, &back), orOk);
  EXPECT_EQ(decrypted, counts);

  // Pause: after the first block the worker is held at the next one until the event is set.
  TEvent pause;
  encryption.SetEvent(&pause);
  std::atomic<int> blocks = 0;
  encryption.SetOnProgress([&](TFileAction, qint64, bool) {
    // The first report resets the event, so the worker blocks before its second block until the
    // main thread sets the event again.
    if (++blocks == 1) pause.ResetEvent();
  });
  std::atomic<bool> finished = false;
  TOpResult result = orError;
  std::thread worker([&] {
    result = Decrypt(encryption, whole, &back);
    finished = true;
  });
  while (pause.Waiting() == 0 && !finished) std::this_thread::yield();
  EXPECT_FALSE(finished);
  EXPECT_EQ(blocks, 1);
  pause.SetEvent();
  worker.join();
  EXPECT_EQ(result, orOk);
  // Once the event is released, all six blocks are reported.
  EXPECT_EQ(blocks, 6);
  EXPECT_EQ(back, plain);
}

}  // namespace
