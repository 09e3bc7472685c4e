#pragma once
// Byte layout of the gzip members and one-entry zip files that the copy worker writes. The
// backup engine's restore reads exactly these layouts, so every field here is fixed.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace devstow {

// A name as it is stored inside a compressed file.
struct TStoredName {
  QByteArray bytes;
  bool utf8 = false;
};

// gzip: the ANSI code page when every character is below U+0100 and exists there, else UTF-8.
TStoredName GZipStoredName(const QString& name);
// zip: code page 437 when every character is below U+0100 and exists there, else UTF-8.
TStoredName ZipStoredName(const QString& name);

// gzip -----------------------------------------------------------------------------------

constexpr int kGZipSizesOffset = 16;
// Header up to and including the name, with zero in both 8-byte size fields.
QByteArray GZipHeader(const TStoredName& name, std::uint32_t unixTime);
// The two 8-byte size fields at kGZipSizesOffset.
QByteArray GZipSizes(std::uint64_t compressedSize, std::uint64_t uncompressedSize);
QByteArray GZipTrailer(std::uint32_t crc, std::uint64_t uncompressedSize);

// zip ------------------------------------------------------------------------------------

// Entries of more than this many bytes get ZIP64 fields in the local header; the 16 MiB
// below 4 GiB leave room for data that grows when deflated.
constexpr std::int64_t kZip64Threshold = 0xFF000000LL;
constexpr std::uint64_t kFourGiB = 0x100000000ULL;
constexpr int kZipCrcOffset = 14;

struct TZipEntry {
  TStoredName name;
  bool deflated = false;
  bool zip64 = false;
  std::uint32_t dosDateTime = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t uncompressedSize = 0;
  std::uint32_t externalAttributes = 0;

  std::uint16_t VersionNeeded() const { return zip64 ? 45 : 20; }
  std::uint16_t Flags() const;
  std::uint16_t Method() const { return deflated ? 8 : 0; }
  // Offset of the sizes inside the local header's ZIP64 extra field.
  std::int64_t LocalZip64SizesOffset() const { return 34 + name.bytes.size(); }
};

// Local header with its name and (with ZIP64) the extra field; the sizes and CRC as given.
QByteArray ZipLocalHeader(const TZipEntry& entry);
// What step "write the CRC and sizes" puts at kZipCrcOffset (without ZIP64: CRC and both
// 4-byte sizes) or, with ZIP64, the CRC alone and the two 8-byte sizes separately.
QByteArray ZipLocalCrcAndSizes(const TZipEntry& entry);
QByteArray ZipLocalZip64Sizes(const TZipEntry& entry);
// Central directory header with name and extra; the local header is at offset 0.
QByteArray ZipCentralHeader(const TZipEntry& entry);
// ZIP64 end record and locator (when the directory ends at or above 4 GiB) and the end of
// central directory record.
QByteArray ZipEndRecords(std::uint64_t directoryOffset, std::uint64_t directorySize);

}  // namespace devstow
