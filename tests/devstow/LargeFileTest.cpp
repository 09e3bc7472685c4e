// Files beyond 4 GiB and near it (ZIP64, 64-bit gzip sizes). Slow: labelled "long".
#include "devstow/CopyThread.h"

#include "support/FaultInjectingStream.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace devstow;
using sltest::RunProgram;
using sltest::TFaultInjectingStream;
using sltest::TGenerated;

namespace {

// Builds an unsigned value from size bytes at offset, least significant byte first; bytes 01 02
// give 0x0201.
quint64 LittleEndian(const QByteArray& bytes, qsizetype offset, int size) {
  quint64 value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | uchar(bytes[offset + i]);
  return value;
}

// Copies a generated stream of the given size through the copy thread into dest and returns its
// error code, where 0 means success.
int Write(const QString& dest, TGenerated kind, std::int64_t size, TCopyOptions options) {
  sl::TFileData data;
  data.FileName = QStringLiteral("video.mp4");
  data.FileSize = size;
  data.FileAttr = sl::kFileAttributeNormal;
  data.StreamData.FileStream = std::make_shared<TFaultInjectingStream>(kind, size);
  data.StreamData.BufferSize = 1 << 20;
  TWinCopyThread thread(data, dest, options, false);
  // Blocks until the thread ends, so ErrorCode is final.
  thread.wait();
  return thread.ErrorCode();
}

QByteArray Head(const QString& path, int count) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  return file.read(count);
}

QByteArray Tail(const QString& path, int count) {
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  file.seek(file.size() - count);
  return file.read(count);
}

void ExpectZipToolsAccept(const QString& path) {
  EXPECT_EQ(RunProgram("unzip", {"-tqq", path}).exitCode, 0);
  EXPECT_EQ(RunProgram("7z", {"t", path}).exitCode, 0);
  const sltest::RunResult python =
      sltest::RunPython("import sys, zipfile\nassert zipfile.ZipFile(sys.argv[1]).testzip() is None\n", {path});
  EXPECT_EQ(python.exitCode, 0) << python.err.constData();
}

// kDeflate compresses into a ZIP; kStore writes a ZIP without coCompress.
const TCopyOptions kDeflate{coOverwrite, coCompress, coZipCompress};
const TCopyOptions kStore{coOverwrite, coZipCompress};

// centralExtraData: hex of the ZIP64 extra's data in the central header.
void CheckZip64(TGenerated kind, std::int64_t size, TCopyOptions options, const char* centralExtraData, bool zip64End) {
  const QString path = sltest::HomeFolder() + "/big.zip";
  // Checks the local header: version needed 45, both 32-bit sizes 0xFFFFFFFF, and an extra field
  // of 20 bytes (4 header plus 16 data). The uncompressed and compressed sizes follow the 9-byte
  // name "video.mp4" at offset 30 + 9 + 4.
  ASSERT_EQ(Write(path, kind, size, options), 0);
  const QByteArray head = Head(path, 60);
  EXPECT_EQ(LittleEndian(head, 4, 2), 45u);
  EXPECT_EQ(head.mid(18, 8).toHex(), "ffffffffffffffff");
  EXPECT_EQ(LittleEndian(head, 28, 2), 20u);
  EXPECT_EQ(LittleEndian(head, 34 + 9, 8), quint64(size));
  const quint64 compressed = LittleEndian(head, 34 + 9 + 8, 8);

  const QByteArray tail = Tail(path, 200);
  // Finds the last central directory header in the final 200 bytes.
  const qsizetype central = tail.lastIndexOf(QByteArray::fromHex("504b0102"));
  ASSERT_GE(central, 0);
  const QByteArray extraData = QByteArray::fromHex(centralExtraData);
  // The central compressed-size field holds the real value below 2^32 and 0xFFFFFFFF otherwise.
  EXPECT_EQ(LittleEndian(tail, central + 20, 4), compressed >= (quint64(1) << 32) ? 0xFFFFFFFFu : compressed);
  EXPECT_EQ(LittleEndian(tail, central + 30, 2), quint64(4 + extraData.size()));
  // The expected extra is header ID 0001 and the data length, both little-endian, then the data; 8
  // bytes of data give "01000800" followed by the data.
  EXPECT_EQ(tail.mid(central + 46 + 9, 4 + extraData.size()).toHex(),
            "0100" + QByteArray::number(extraData.size(), 16).rightJustified(2, '0') + "00" + extraData.toHex());
  // The ZIP64 end record and its locator appear only when zip64End is set.
  EXPECT_EQ(tail.contains(QByteArray::fromHex("504b0606")), zip64End);
  EXPECT_EQ(tail.contains(QByteArray::fromHex("504b0607")), zip64End);
  ExpectZipToolsAccept(path);
}

// Above 0xFF000000 but below 4 GiB: ZIP64 locally, an empty extra centrally.
TEST(LargeFiles, ZipJustBelow4GiBHasZip64OnlyLocally) {
  CheckZip64(TGenerated::Zeros, 4285000000LL, kDeflate, "", false);
}

TEST(LargeFiles, ZipOf5GBDeflatedListsTheUncompressedSizeOnly) {
  CheckZip64(TGenerated::Zeros, 5000000000LL, kDeflate, "00f2052a01000000", false);
}

TEST(LargeFiles, ZipOf5GBStoredHasBothSizesAndZip64EndRecords) {
  // Random data barely compresses, so both sizes pass 4 GiB and need ZIP64 centrally.
  CheckZip64(TGenerated::Random, 5000000000LL, kStore, "00f2052a0100000000f2052a01000000", true);
}

TEST(LargeFiles, GZipKeepsBothSizesInTheExtraField) {
  const QString path = sltest::HomeFolder() + "/big.gz";
  const std::int64_t size = 5000000000LL;
  ASSERT_EQ(Write(path, TGenerated::Zeros, size, TCopyOptions{coOverwrite, coCompress}), 0);
  const QByteArray head = Head(path, 32);
  const qint64 fileSize = QFile(path).size();
  // Offset 16 must hold the compressed length, and offset 24 the full uncompressed size. The
  // 4-byte field at the end of the gzip trailer keeps only the size modulo 2^32.
  EXPECT_EQ(LittleEndian(head, 16, 8), quint64(fileSize - 32 - 10 - 8));
  EXPECT_EQ(LittleEndian(head, 24, 8), quint64(size));
  EXPECT_EQ(LittleEndian(Tail(path, 4), 0, 4), quint64(size) & 0xFFFFFFFFu);
  EXPECT_EQ(RunProgram("gzip", {"-t", path}).exitCode, 0);
}

}  // namespace
