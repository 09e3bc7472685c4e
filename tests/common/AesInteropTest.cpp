// The AES stream format against 7-Zip's WinZip AES zip entries: 7z encrypts, we decrypt;
// we encrypt, 7z extracts and checks the authentication code.
#include "common/AesLib.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>

#include <zlib.h>

using namespace sl;
using namespace sltest;

namespace {

// The password is shared by 7z and TEncryption in both tests.
constexpr char kPassword[] = "Interop-Passw0rd";

QByteArray RandomBytes(qsizetype n) {
  QByteArray bytes(n, '\0');
  for (char& c : bytes) c = char(QRandomGenerator::global()->bounded(256));
  return bytes;
}

// Empty when 7z is not on PATH; each test then fails at its first assertion.
QString SevenZip() { return QStandardPaths::findExecutable(QStringLiteral("7z")); }

struct TAesEntry {
  // 1, 2 and 3 stand for AES-128, AES-192 and AES-256, matching the -mem methods in the first
  // test.
  int strength = 0;       // 1..3 from the AES extra field
  int vendorVersion = 0;  // 1 = AE-1, 2 = AE-2
  // The compression method of the data inside the encryption; 0 means stored.
  int actualMethod = -1;
  QByteArray encrypted;  // salt, verifier, data, code
};

// The first local entry of a zip file with its AES extra field (0x9901).
bool ReadFirstAesEntry(const QByteArray& zip, TAesEntry* entry) {
  // The local header has a fixed size of 30 bytes: flags at offset 6, method at 8, compressed size
  // at 18, name length at 26 and extra length at 28. The entry must be encrypted (flag bit 0),
  // carry its sizes in the header (flag bit 3 clear) and use method 99.
  if (zip.size() < 30 || !zip.startsWith("PK\x03\x04")) return false;
  const auto* p = reinterpret_cast<const uchar*>(zip.constData());
  const quint16 flags = qFromLittleEndian<quint16>(p + 6);
  const quint16 method = qFromLittleEndian<quint16>(p + 8);
  const quint32 compressed = qFromLittleEndian<quint32>(p + 18);
  const quint16 nameLength = qFromLittleEndian<quint16>(p + 26);
  const quint16 extraLength = qFromLittleEndian<quint16>(p + 28);
  if ((flags & 1) == 0 || (flags & 8) != 0 || method != 99) return false;
  qsizetype at = 30 + nameLength;
  const qsizetype extraEnd = at + extraLength;
  // Walks the extra field as records of a 2-byte id and a 2-byte size. In the AES record, the
  // vendor version is at +4, "AE" at +6, the strength at +8 and the actual method at +9.
  while (at + 4 <= extraEnd) {
    const quint16 id = qFromLittleEndian<quint16>(p + at);
    const quint16 size = qFromLittleEndian<quint16>(p + at + 2);
    // A size of at least 7 keeps those reads inside the record.
    if (id == 0x9901 && size >= 7) {
      entry->vendorVersion = qFromLittleEndian<quint16>(p + at + 4);
      entry->strength = p[at + 8];
      entry->actualMethod = qFromLittleEndian<quint16>(p + at + 9);
    }
    at += 4 + size;
  }
  // The entry data starts right after the extra field and is as long as the compressed size. mid
  // returns fewer bytes when the zip is shorter, which the size check then catches.
  entry->encrypted = zip.mid(extraEnd, compressed);
  // A strength of 0 means no AES record was found.
  return entry->strength != 0 && entry->encrypted.size() == qsizetype(compressed);
}

// Zip fields are little-endian.
void Put16(QByteArray& out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); }
void Put32(QByteArray& out, quint32 v) {
  Put16(out, quint16(v & 0xFFFF));
  Put16(out, quint16(v >> 16));
}

// A zip file with one stored AES entry holding `encrypted`.
QByteArray MakeAesZip(const QByteArray& name, const QByteArray& encrypted, quint32 plainSize, quint32 crc, int strength,
                      int vendorVersion) {
  // The AES extra record: id 0x9901, data size 7, vendor version, "AE", strength and actual
  // method.
  QByteArray extra;
  Put16(extra, 0x9901);
  Put16(extra, 7);
  Put16(extra, quint16(vendorVersion));
  extra.append("AE");
  extra.append(char(strength));
  Put16(extra, 0);  // stored
  // Writes the fields that the local and central headers share, from "version needed" onward.
  auto common = [&](QByteArray& out) {
    Put16(out, 51);    // version needed
    Put16(out, 1);     // encrypted
    Put16(out, 99);    // AES
    Put16(out, 0);     // time
    Put16(out, 0x21);  // date 1980-01-01
    Put32(out, crc);
    Put32(out, quint32(encrypted.size()));
    Put32(out, plainSize);
    Put16(out, quint16(name.size()));
    Put16(out, quint16(extra.size()));
  };
  QByteArray zip("PK\x03\x04");
  common(zip);
  zip.append(name).append(extra).append(encrypted);
  // The offset of the central directory, needed by the end record.
  const quint32 central = quint32(zip.size());
  zip.append("PK\x01\x02");
  // The central header has one extra leading field, "version made by".
  Put16(zip, 51);
  common(zip);
  Put16(zip, 0);  // comment
  Put16(zip, 0);  // disk
  Put16(zip, 0);  // internal attributes
  Put32(zip, 0);  // external attributes
  Put32(zip, 0);  // local header offset
  zip.append(name).append(extra);
  const quint32 centralSize = quint32(zip.size()) - central;
  // End of central directory: disk numbers 0, one entry on this disk and one in total, then the
  // directory's size and offset, and an empty comment.
  zip.append("PK\x05\x06");
  Put16(zip, 0);
  Put16(zip, 0);
  Put16(zip, 1);
  Put16(zip, 1);
  Put32(zip, centralSize);
  Put32(zip, central);
  Put16(zip, 0);
  return zip;
}

// For each strength, 7z builds a stored (-mx=0) AES zip. The test checks the strength mapping and
// that the actual method is 0, so the entry holds exactly the format TEncryption reads.
TEST(AesInterop, DecryptsWhat7zEncrypted) {
  ASSERT_FALSE(SevenZip().isEmpty()) << "7z (p7zip-full) is needed";
  // 70001 is not a multiple of the 16-byte AES block, so the last block is partial.
  const QByteArray plain = RandomBytes(70001);
  const QString input = WriteFile("in/data.bin", plain);
  for (const auto& [method, mode] : {std::pair{"AES128", 1}, std::pair{"AES192", 2}, std::pair{"AES256", 3}}) {
    SCOPED_TRACE(method);
    const QString zipPath = HomeFolder() + QStringLiteral("/%1.zip").arg(QLatin1String(method));
    const RunResult made =
        RunProgram(SevenZip(), {"a", "-tzip", "-mx=0", QStringLiteral("-mem=%1").arg(QLatin1String(method)),
                                QStringLiteral("-p%1").arg(QLatin1String(kPassword)), zipPath, input});
    ASSERT_EQ(made.exitCode, 0) << made.out.constData() << made.err.constData();
    TAesEntry entry;
    ASSERT_TRUE(ReadFirstAesEntry(ReadFile(zipPath), &entry));
    EXPECT_EQ(entry.strength, mode);
    EXPECT_EQ(entry.actualMethod, 0);

    TEncryption encryption(QByteArray(kPassword), entry.strength);
    QBuffer source(&entry.encrypted);
    source.open(QIODevice::ReadOnly);
    QByteArray decrypted;
    QBuffer dest(&decrypted);
    dest.open(QIODevice::WriteOnly);
    EXPECT_EQ(encryption.DecryptStreamEx(&source, &dest, entry.encrypted.size()), orOk);
    EXPECT_EQ(decrypted, plain);

    // Decrypting with a wrong password, and a null destination, must give orError.
    TEncryption wrong(QByteArray("not the password"), entry.strength);
    source.seek(0);
    EXPECT_EQ(wrong.DecryptStreamEx(&source, nullptr, entry.encrypted.size()), orError);
  }
}

TEST(AesInterop, SevenZipExtractsWhatWeEncrypted) {
  ASSERT_FALSE(SevenZip().isEmpty()) << "7z (p7zip-full) is needed";
  const QByteArray plain = RandomBytes(100003);
  // The zlib CRC of the plaintext; it is written only into the AE-1 entry.
  const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(plain.constData()), uInt(plain.size())));
  for (int mode = 1; mode <= 3; ++mode) {
    SCOPED_TRACE(mode);
    TEncryption encryption(QByteArray(kPassword), mode, 4096);
    QBuffer source;
    source.setData(plain);
    source.open(QIODevice::ReadOnly);
    QByteArray encrypted;
    QBuffer dest(&encrypted);
    dest.open(QIODevice::WriteOnly);
    ASSERT_EQ(encryption.EncryptStreamEx(&source, &dest), orOk);

    // AE-1 carries the CRC, AE-2 relies on the authentication code alone.
    const int vendorVersion = mode == 2 ? 1 : 2;
    const QString zipPath = WriteFile(
        QStringLiteral("ours%1.zip").arg(mode),
        MakeAesZip("data.bin", encrypted, quint32(plain.size()), vendorVersion == 1 ? crc : 0, mode, vendorVersion));
    const RunResult extracted =
        RunProgram(SevenZip(), {"x", "-so", QStringLiteral("-p%1").arg(QLatin1String(kPassword)), zipPath});
    EXPECT_EQ(extracted.exitCode, 0) << extracted.err.constData();
    EXPECT_TRUE(extracted.out == plain);

    // 7z checks our code: one changed data byte is refused.
    QByteArray damaged = encrypted;
    // Flips the lowest bit of a data byte 5000 bytes past the salt and verifier, well inside the
    // 100003 bytes.
    damaged[encryption.GetHeaderSize() + 5000] = char(damaged[encryption.GetHeaderSize() + 5000] ^ 1);
    // The damaged entry is AE-2 with a CRC of 0, so only the authentication code can reveal the
    // change to 7z's test command.
    const QString damagedPath = WriteFile(QStringLiteral("damaged%1.zip").arg(mode),
                                          MakeAesZip("data.bin", damaged, quint32(plain.size()), 0, mode, 2));
    EXPECT_NE(RunProgram(SevenZip(), {"t", QStringLiteral("-p%1").arg(QLatin1String(kPassword)), damagedPath}).exitCode,
              0);
  }
}

}  // namespace
