/*
 * Builds the byte layouts of gzip and ZIP headers, trailers and end records, all written
 * little-endian by the Put helpers. A name is stored in an 8-bit code page only when it holds
 * every character; otherwise it is stored as UTF-8, marked by the gzip OS byte or a ZIP flag bit.
 * Sizes of 4 GiB and more switch to ZIP64 fields, and Clip32 writes the 32-bit marker in their
 * place. The ZIP end records describe one entry, and the central header gives its local header at
 * offset 0.
 */
#include "devstow/ArchiveLayout.h"

#include "common/CodePages.h"

namespace devstow {
namespace {

void Put16(QByteArray& out, std::uint16_t value) {
  out.append(char(value & 0xFF));
  out.append(char(value >> 8));
}

void Put32(QByteArray& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.append(char((value >> shift) & 0xFF));
}

void Put64(QByteArray& out, std::uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out.append(char((value >> shift) & 0xFF));
}

bool AllBelow256(const QString& text) {
  for (const QChar c : text)
    if (c.unicode() > 0xFF) return false;
  return true;
}

// An 8-bit form only when it holds the name exactly; anything else would turn characters
// into "?" and could collide with other files' names.
TStoredName StoredName(const QString& name, bool fits, const QByteArray& eightBit) {
  if (fits) return {eightBit, false};
  return {name.toUtf8(), true};
}

// Any value of 4 GiB or more becomes 0xFFFFFFFF, which tells a reader to take the size from the
// ZIP64 extra field.
std::uint32_t Clip32(std::uint64_t value) { return value >= kFourGiB ? 0xFFFFFFFFu : std::uint32_t(value); }

}  // namespace

TStoredName GZipStoredName(const QString& name) {
  // gzip names use the system ANSI code page, while ZIP names are checked against IBM437.
  const QByteArray ansiName = sl::AnsiCodePageName().toLatin1();
  const bool fits = AllBelow256(name) && sl::FitsCodePage(name, ansiName.constData());
  return StoredName(name, fits, fits ? sl::ToAnsi(name) : QByteArray());
}

TStoredName ZipStoredName(const QString& name) {
  const bool fits = AllBelow256(name) && sl::FitsCodePage(name, "IBM437");
  return StoredName(name, fits, fits ? sl::ToOem(name) : QByteArray());
}

QByteArray GZipHeader(const TStoredName& name, std::uint32_t unixTime) {
  const bool hasName = !name.bytes.isEmpty();
  QByteArray out;
  // 33 bytes is 10 fixed bytes, 2 for XLEN, 20 for the extra field and 1 for the name's
  // terminating zero.
  out.reserve(33 + name.bytes.size());
  out.append(char(0x1F)).append(char(0x8B)).append(char(8));
  // The extra field is always present, so the flags byte is 0x04 without a name and 0x0C with one.
  out.append(char(0x04 | (hasName ? 0x08 : 0)));  // FEXTRA, FNAME
  Put32(out, unixTime);
  out.append(char(0));                   // XFL
  out.append(char(name.utf8 ? 11 : 0));  // OS: 11 marks a UTF-8 name
  Put16(out, 20);                        // XLEN
  // A subfield with ID 0x01 0x00 and 16 data bytes: two zeroed 64-bit values, the same layout
  // GZipSizes produces. XLEN 20 is this 4-byte subfield header plus 16.
  out.append(char(0x01)).append(char(0x00));
  Put16(out, 16);
  Put64(out, 0);
  Put64(out, 0);
  if (hasName) out.append(name.bytes).append(char(0));
  return out;
}

QByteArray GZipSizes(std::uint64_t compressedSize, std::uint64_t uncompressedSize) {
  QByteArray out;
  Put64(out, compressedSize);
  Put64(out, uncompressedSize);
  return out;
}

QByteArray GZipTrailer(std::uint32_t crc, std::uint64_t uncompressedSize) {
  QByteArray out;
  Put32(out, crc);
  // ISIZE keeps only the low 32 bits, so 5 GiB is stored as 1 GiB.
  Put32(out, std::uint32_t(uncompressedSize));
  return out;
}

std::uint16_t TZipEntry::Flags() const {
  // 0x0800 is the ZIP flag for a UTF-8 name. A UTF-8, deflated entry gives 0x0882.
  return std::uint16_t(0x0080 | (name.utf8 ? 0x0800 : 0) | (deflated ? 0x0002 : 0));
}

QByteArray ZipLocalHeader(const TZipEntry& entry) {
  QByteArray out;
  Put32(out, 0x04034B50);
  Put16(out, entry.VersionNeeded());
  Put16(out, entry.Flags());
  Put16(out, entry.Method());
  Put32(out, entry.dosDateTime);
  Put32(out, entry.crc);
  // With ZIP64 both 32-bit sizes are 0xFFFFFFFF, and the 20-byte extra field (4-byte header plus
  // two 64-bit sizes) carries them, uncompressed first.
  Put32(out, entry.zip64 ? 0xFFFFFFFFu : std::uint32_t(entry.compressedSize));
  Put32(out, entry.zip64 ? 0xFFFFFFFFu : std::uint32_t(entry.uncompressedSize));
  Put16(out, std::uint16_t(entry.name.bytes.size()));
  Put16(out, entry.zip64 ? 20 : 0);
  out.append(entry.name.bytes);
  if (entry.zip64) {
    Put16(out, 0x0001);
    Put16(out, 16);
    Put64(out, entry.uncompressedSize);
    Put64(out, entry.compressedSize);
  }
  return out;
}

QByteArray ZipLocalCrcAndSizes(const TZipEntry& entry) {
  QByteArray out;
  Put32(out, entry.crc);
  // For ZIP64 entries only the CRC is written here; ZipLocalZip64Sizes supplies the 64-bit sizes
  // in the extra field's order.
  if (!entry.zip64) {
    Put32(out, std::uint32_t(entry.compressedSize));
    Put32(out, std::uint32_t(entry.uncompressedSize));
  }
  return out;
}

QByteArray ZipLocalZip64Sizes(const TZipEntry& entry) {
  QByteArray out;
  Put64(out, entry.uncompressedSize);
  Put64(out, entry.compressedSize);
  return out;
}

QByteArray ZipCentralHeader(const TZipEntry& entry) {
  QByteArray extra;
  // Only sizes of 4 GiB or more go into the extra field, matching the fields Clip32 marks. With 5
  // GiB uncompressed and 3 GiB compressed, the extra field holds 8 bytes. A ZIP64 entry with both
  // sizes below 4 GiB gets an empty extra field.
  if (entry.zip64) {
    QByteArray sizes;
    if (entry.uncompressedSize >= kFourGiB) Put64(sizes, entry.uncompressedSize);
    if (entry.compressedSize >= kFourGiB) Put64(sizes, entry.compressedSize);
    Put16(extra, 0x0001);
    Put16(extra, std::uint16_t(sizes.size()));
    extra.append(sizes);
  }
  QByteArray out;
  Put32(out, 0x02014B50);
  Put16(out, entry.VersionNeeded());  // made by
  Put16(out, entry.VersionNeeded());
  Put16(out, entry.Flags());
  Put16(out, entry.Method());
  Put32(out, entry.dosDateTime);
  Put32(out, entry.crc);
  Put32(out, Clip32(entry.compressedSize));
  Put32(out, Clip32(entry.uncompressedSize));
  Put16(out, std::uint16_t(entry.name.bytes.size()));
  Put16(out, std::uint16_t(extra.size()));
  Put16(out, 0);  // comment
  Put16(out, 0);  // disk
  Put16(out, 0);  // internal attributes
  Put32(out, entry.externalAttributes);
  Put32(out, 0);  // local header offset
  out.append(entry.name.bytes);
  out.append(extra);
  return out;
}

QByteArray ZipEndRecords(std::uint64_t directoryOffset, std::uint64_t directorySize) {
  const std::uint64_t directoryEnd = directoryOffset + directorySize;
  // The ZIP64 records are needed once the directory ends at 4 GiB or later, for example when it
  // starts at 4.5 GiB.
  const bool zip64 = directoryEnd >= kFourGiB;
  QByteArray out;
  if (zip64) {
    Put32(out, 0x06064B50);
    // 44 is the size of the record after this field: 2+2+4+4+8+8+8+8.
    Put64(out, 44);
    Put16(out, 45);
    Put16(out, 45);
    Put32(out, 0);
    Put32(out, 0);
    Put64(out, 1);
    Put64(out, 1);
    Put64(out, directorySize);
    Put64(out, directoryOffset);
    Put32(out, 0x07064B50);
    Put32(out, 0);
    Put64(out, directoryEnd);  // the ZIP64 record follows the directory
    Put32(out, 1);
  }
  Put32(out, 0x06054B50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, Clip32(directorySize));
  // With ZIP64, 0xFFFFFFFF sends readers to the ZIP64 record for the directory offset.
  Put32(out, zip64 ? 0xFFFFFFFFu : std::uint32_t(directoryOffset));
  Put16(out, 0);
  return out;
}

}  // namespace devstow
