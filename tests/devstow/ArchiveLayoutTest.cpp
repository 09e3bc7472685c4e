/*
 * Checks the exact bytes the archive helpers write: how a file name is stored for gzip and for
 * ZIP, the gzip header and trailer, ZIP local and central headers with and without ZIP64 fields,
 * and the end-of-directory records. Each expectation is a full hex string, so a change to any
 * field's order or width fails here. The TStoredName from the first test (bytes plus a UTF-8 flag)
 * is what the header helpers take.
 */
#include "devstow/ArchiveLayout.h"

#include <gtest/gtest.h>

using namespace devstow;

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// A name is stored as single-byte text only when every character maps into that format's code
// page; otherwise it is stored as UTF-8 with the flag set, as the last case shows for a character
// below U+0100 that fits neither page.
TEST(ArchiveLayout, StoredNamesPickEightBitOnlyWhenExact) {
  struct Case {
    QString name;
    QByteArray gzip;
    bool gzipUtf8;
    QByteArray zip;
    bool zipUtf8;
  } cases[] = {
      {"plain.txt", "plain.txt", false, "plain.txt", false},
      {QString::fromUtf8("bär.jpg"), Hex("62e4722e6a7067"), false, Hex("6284722e6a7067"), false},
      {QString::fromUtf8("Фото.jpg"), QByteArray("Фото.jpg"), true, QByteArray("Фото.jpg"), true},
      // In Windows-1252 but not in code page 437.
      {QString::fromUtf8("¾.txt"), Hex("be2e747874"), false, QByteArray("¾.txt"), true},
      // Below U+0100 but in neither code page: never stored as "?".
      {QString(QChar(0x81)) + "x", QByteArray("\xC2\x81x"), true, QByteArray("\xC2\x81x"), true},
  };
  for (const Case& c : cases) {
    const TStoredName gzip = GZipStoredName(c.name);
    const TStoredName zip = ZipStoredName(c.name);
    // Comparing hex forms makes a failure print readable bytes rather than raw binary.
    EXPECT_EQ(gzip.bytes.toHex(), c.gzip.toHex()) << c.name.toStdString();
    EXPECT_EQ(gzip.utf8, c.gzipUtf8) << c.name.toStdString();
    EXPECT_EQ(zip.bytes.toHex(), c.zip.toHex()) << c.name.toStdString();
    EXPECT_EQ(zip.utf8, c.zipUtf8) << c.name.toStdString();
  }
}

TEST(ArchiveLayout, GZipHeaderWithAndWithoutName) {
  // The name "ab" follows 32 fixed bytes and ends with a zero byte; the time 0x11223344 appears
  // little-endian, as 44332211.
  EXPECT_EQ(GZipHeader({"ab", false}, 0x11223344).toHex(),
            "1f8b080c44332211000014000100100000000000000000000000000000000000616200");
  // Hex characters 16 to 19 are header bytes 8 and 9; a UTF-8 name sets byte 9 to 0x0b, the value
  // the copy test checks at offset 9.
  EXPECT_EQ(GZipHeader({"\xD0\xAF", true}, 0).toHex().mid(16, 4), "000b");
  // Without a name: FEXTRA alone and nothing after the sizes.
  const QByteArray bare = GZipHeader({}, 0);
  EXPECT_EQ(bare.size(), 32);
  EXPECT_EQ(bare.at(3), 0x04);
  // The size is kept modulo 2^32: 0x100000005 leaves only its low word, 5.
  EXPECT_EQ(GZipTrailer(0xAABBCCDD, 0x100000005ULL).toHex(), "ddccbbaa05000000");
}

TEST(ArchiveLayout, ZipHeadersAndZip64Fields) {
  TZipEntry entry;
  entry.name = {"a", false};
  entry.deflated = true;
  entry.dosDateTime = 0x58B15A4F;
  entry.crc = 0x01020304;
  entry.compressedSize = 7;
  entry.uncompressedSize = 9;
  entry.externalAttributes = 128;
  EXPECT_EQ(ZipLocalHeader(entry).toHex(),
            "504b0304"
            "1400"
            "8200"
            "0800"
            "4f5ab158"
            "04030201"
            "07000000"
            "09000000"
            "0100"
            "0000"
            "61");
  EXPECT_EQ(ZipCentralHeader(entry).toHex(),
            "504b0102"
            "1400"
            "1400"
            "8200"
            "0800"
            "4f5ab158"
            "04030201"
            "07000000"
            "09000000"
            "0100"
            "0000"
            "0000"
            "0000"
            "0000"
            "80000000"
            "00000000"
            "61");

  // ZIP64 in the local header; the central extra lists only the sizes of 4 GiB and more.
  entry.zip64 = true;
  entry.name = {"\xC3\xA4", true};
  const QByteArray local = ZipLocalHeader(entry);
  // With ZIP64 the version needed goes from 0x14 to 0x2d, and the UTF-8 name adds 0x800 to the
  // flags, 0x82 becoming 0x882.
  EXPECT_EQ(local.mid(4, 4).toHex(), "2d008208");
  EXPECT_EQ(local.mid(18, 8).toHex(), "ffffffffffffffff");
  EXPECT_EQ(local.mid(28, 2).toHex(), "1400");
  // The extra starts at 32, after the 30 fixed bytes and the two-byte name, and holds the
  // uncompressed size first and the compressed size second.
  EXPECT_EQ(local.mid(32, 20).toHex(),
            "0100"
            "1000"
            "0900000000000000"
            "0700000000000000");
  // 32 plus the 4 bytes of extra tag and length puts the uncompressed size at 36.
  EXPECT_EQ(entry.LocalZip64SizesOffset(), 36);
  // 4285000000 is below 2^32 (4294967296), so both sizes keep their 32-bit fields and the extra is
  // empty; 5000000000 is above, so its field becomes all ones and its 64-bit value goes into the
  // extra.
  struct Case {
    std::uint64_t compressed, uncompressed;
    const char* sizeFields;
    const char* extra;
  } cases[] = {
      {4285000000ULL, 4285000000ULL, "40e967ff40e967ff", "01000000"},
      {5000000ULL, 5000000000ULL, "404b4c00ffffffff", "0100080000f2052a01000000"},
      {5000000000ULL, 5000000000ULL, "ffffffffffffffff", "0100100000f2052a0100000000f2052a01000000"},
  };
  for (const Case& c : cases) {
    entry.compressedSize = c.compressed;
    entry.uncompressedSize = c.uncompressed;
    const QByteArray central = ZipCentralHeader(entry);
    EXPECT_EQ(central.mid(20, 8).toHex(), c.sizeFields);
    EXPECT_EQ(uchar(central[30]) | uchar(central[31]) << 8, int(strlen(c.extra) / 2));
    // The extra follows the 46 fixed bytes and the two-byte name, hence offset 48.
    EXPECT_EQ(central.mid(48).toHex(), c.extra);
  }
}

TEST(ArchiveLayout, Zip64EndRecordsDependOnTheDirectoryEnd) {
  EXPECT_EQ(ZipEndRecords(100, 47).toHex(),
            "504b0506"
            "0000"
            "0000"
            "0100"
            "0100"
            "2f000000"
            "64000000"
            "0000");
  // The directory starts below 4 GiB but ends at it: the ZIP64 records follow it.
  const std::uint64_t offset = 0xFFFFFFF0ULL;
  // 0xFFFFFFF0 plus 16 is 0x100000000, so the directory end needs more than 32 bits even though
  // its start does not.
  const QByteArray records = ZipEndRecords(offset, 16);
  ASSERT_EQ(records.size(), 56 + 20 + 22);
  EXPECT_EQ(records.left(56).toHex(),
            "504b0606"
            "2c00000000000000"
            "2d00"
            "2d00"
            "00000000"
            "00000000"
            "0100000000000000"
            "0100000000000000"
            "1000000000000000"
            "f0ffffff00000000");
  EXPECT_EQ(records.mid(56, 20).toHex(),
            "504b0607"
            "00000000"
            "0000000001000000"
            "01000000");
  // The classic record keeps the size of 16 but sets its offset field to all ones.
  EXPECT_EQ(records.mid(76).toHex(),
            "504b0506"
            "0000"
            "0000"
            "0100"
            "0100"
            "10000000"
            "ffffffff"
            "0000");
}

}  // namespace
