// The gzip and zip writers of the copy worker.
#include "devstow/CopyThread.h"

#include "common/Translation.h"
#include "devstow/ParallelDeflate.h"

#include <zlib.h>

namespace devstow {
namespace {

// Deflate output is gathered in blocks this large, so the file sees few, large writes.
constexpr std::size_t kDeflateOutSize = 256 * 1024;

// zlib's own message for the stream is preferred; without one, zError gives the generic text for
// the return code.
QString DeflateErrorText(const z_stream& stream, int rc) {
  return SL_TR("devstow", "Compression error: %s")
      .replace(QStringLiteral("%s"), QString::fromLatin1(stream.msg ? stream.msg : zError(rc)));
}

}  // namespace

// Sources of at least 1 MiB are compressed on several threads, smaller ones on this thread; both
// paths update m_crc and m_uTotal and write raw deflate data.
bool TGZipThread::DeflateSource() { return m_srcSize >= kParallelDeflateMinSize ? DeflateParallel() : DeflateSerial(); }

bool TGZipThread::DeflateSerial() {
  z_stream stream{};
  // Window bits -15 select raw deflate without zlib header or trailer, because WriteGZip and
  // WriteZip write the framing themselves.
  int rc = deflateInit2(&stream, m_compLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) {
    Fail(ceWrite, 0, DeflateErrorText(stream, rc));
    return false;
  }
  std::vector<char> out(kDeflateOutSize);
  std::int64_t written = 0;
  bool ok = true;
  // Each pass reads one buffer and feeds it to deflate. An empty read switches to Z_FINISH, so the
  // loop ends after the stream's end is written, on cancel, or on a failure.
  while (ok) {
    if (!ContinueCopy()) {
      ok = false;
      break;
    }
    // Read to the end of the data: a short block from a device is not its end.
    char* buffer = Buffer();
    const std::int64_t got = ReadSource(buffer, m_bufSize);
    if (got < 0) {
      ok = false;
      break;
    }
    if (got > 0) {
      m_uTotal += got;
      Progress(acCompress, m_uTotal);
      // The CRC-32 runs over the uncompressed data, continued from m_crc buffer by buffer.
      m_crc = std::uint32_t(crc32_z(m_crc, reinterpret_cast<const Bytef*>(buffer), size_t(got)));
    }
    const int flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = reinterpret_cast<Bytef*>(buffer);
    stream.avail_in = uInt(got);
    // deflate runs again while it fills the whole output block, since more output may be waiting.
    // For example, 600 KiB of final output is written as 256, 256 and 88 KiB.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(out.data());
      stream.avail_out = uInt(out.size());
      rc = deflate(&stream, flush);
      if (rc == Z_STREAM_ERROR) {
        Fail(ceWrite, 0, DeflateErrorText(stream, rc));
        ok = false;
        break;
      }
      const std::int64_t have = std::int64_t(out.size() - stream.avail_out);
      // Also the final output of the stream: a failure here must end the file like any other.
      if (have > 0 && !WriteDestination(out.data(), have, ceWrite, false)) {
        ok = false;
        break;
      }
      written += have;
    } while (stream.avail_out == 0);
    // After Z_FINISH, only Z_STREAM_END means the stream was completed.
    if (ok && flush == Z_FINISH) {
      if (rc != Z_STREAM_END) {
        Fail(ceWrite, 0, DeflateErrorText(stream, rc));
        ok = false;
      }
      break;
    }
  }
  // deflateEnd frees zlib's state on every way out of the loop.
  deflateEnd(&stream);
  return ok && CheckSomethingWritten(written);
}

// If data was read but no byte reached the file, this is treated as a full disk. An empty source
// passes.
bool TGZipThread::CheckSomethingWritten(std::int64_t written) {
  if (m_uTotal > 0 && written == 0) {
    Fail(ceDiskFull, platform::kErrorDiskFull);
    return false;
  }
  return true;
}

// Reads at most m_bufSize per call until the block is full or a read returns 0. For example, a 128
// KiB block with a 64 KiB buffer takes two reads. The block shrinks to what was read; -1 means a
// read error.
std::int64_t TGZipThread::FillBlock(std::vector<char>& block) {
  std::size_t filled = 0;
  while (filled < block.size()) {
    const std::int64_t want = std::min<std::int64_t>(m_bufSize, std::int64_t(block.size() - filled));
    const std::int64_t got = ReadSource(block.data() + filled, want);
    if (got < 0) return -1;
    if (got == 0) break;
    filled += std::size_t(got);
    m_uTotal += got;
    Progress(acCompress, m_uTotal);
  }
  block.resize(filled);
  return std::int64_t(filled);
}

// Results arrive in submission order. crc32_combine appends each block's own CRC using its input
// length, so m_crc equals one CRC over all data in order.
bool TGZipThread::WriteDeflated(TParallelDeflate& pool, std::int64_t& written) {
  const TDeflatedBlock block = pool.TakeNext();
  if (block.zlibError != 0) {
    z_stream none{};
    Fail(ceWrite, 0, DeflateErrorText(none, block.zlibError));
    return false;
  }
  m_crc = std::uint32_t(crc32_combine(m_crc, block.crc, z_off_t(block.inputSize)));
  const std::int64_t size = std::int64_t(block.output.size());
  if (size > 0 && !WriteDestination(block.output.data(), size, ceWrite, false)) return false;
  written += size;
  return true;
}

bool TGZipThread::DeflateParallel() {
  TParallelDeflate pool(m_compLevel);
  // previous keeps the last block alive so the next job can take its end as dictionary.
  TDeflateInput previous;
  std::int64_t written = 0;
  bool atEnd = false;
  while (!atEnd) {
    if (!ContinueCopy()) return false;
    auto block = std::make_shared<std::vector<char>>(TParallelDeflate::kBlockSize);
    const std::int64_t filled = FillBlock(*block);
    if (filled < 0) return false;
    // A short block is the end; a full one is followed by at least an empty last block.
    atEnd = filled < std::int64_t(TParallelDeflate::kBlockSize);
    pool.Submit(block, previous, atEnd);
    previous = std::move(block);
    // A result is taken when the pool is full (waiting for the oldest), whenever the oldest is
    // ready, and at the end until none is pending. This bounds the blocks held in memory.
    while (pool.Full() || pool.NextReady() || (atEnd && pool.Pending()))
      if (!WriteDeflated(pool, written)) return false;
  }
  return CheckSomethingWritten(written);
}

void TGZipThread::WriteGZip() {
  if (!OpenStreams()) {
    FinishFile();
    return;
  }
  // The sizes are not known yet; they are written back at kGZipSizesOffset after the trailer.
  const QByteArray header = GZipHeader(GZipStoredName(m_fName), m_unixTime);
  if (WriteDestination(header.constData(), header.size(), ceWrite, true)) {
    Progress(acCompress, 0);
    if (DeflateSource()) {
      // The data is complete as far as it goes; a source that ended early still gets a
      // trailer, so what was read stays readable.
      if (m_uTotal != m_srcSize) Fail(ceReadSource, platform::kErrorHandleEof);
      try {
        // The compressed size is everything written after the header so far, measured before the
        // trailer is added.
        m_cTotal = m_dest->Position() - header.size();
        const QByteArray trailer = GZipTrailer(m_crc, std::uint64_t(m_uTotal));
        if (WriteDestination(trailer.constData(), trailer.size(), ceWrite, false)) {
          m_dest->Seek(kGZipSizesOffset, 0);
          const QByteArray sizes = GZipSizes(std::uint64_t(m_cTotal), std::uint64_t(m_uTotal));
          WriteDestination(sizes.constData(), sizes.size(), ceWrite, false);
        }
      } catch (const EWriteFileStreamError& e) {
        Fail(ceWrite, 0, e.Message());
      }
    }
  }
  FinishFile();
}

void TGZipThread::WriteZip() {
  TZipEntry entry;
  entry.name = ZipStoredName(m_fName);
  // Empty sources, and any source when m_compress is off, are stored. zip64 is chosen before the
  // data because the local header's layout depends on it.
  entry.deflated = m_compress && m_srcSize > 0;
  entry.zip64 = m_srcSize > kZip64Threshold;
  entry.dosDateTime = m_dosDateTime;
  entry.externalAttributes = m_fileAttr;
  // The local header goes out before the CRC and sizes are known; they are patched in at
  // kZipCrcOffset afterwards.
  const QByteArray local = ZipLocalHeader(entry);
  if (!WriteDestination(local.constData(), local.size(), ceWrite, true)) return;
  bool ok;
  if (entry.deflated) {
    Progress(acCompress, 0);
    ok = DeflateSource();
  } else {
    Progress(acCopy, 0);
    ok = CopyData();
  }
  // A data error leaves the file without its directory.
  if (!ok) return;
  // Unlike gzip, a source that ended early leaves the zip without CRC, sizes or directory.
  if (m_uTotal != m_srcSize) {
    Fail(ceReadSource, platform::kErrorHandleEof);
    return;
  }
  entry.crc = m_crc;
  entry.uncompressedSize = std::uint64_t(m_uTotal);
  try {
    m_cTotal = m_dest->Position() - local.size();
    entry.compressedSize = std::uint64_t(m_cTotal);
    m_dest->Seek(kZipCrcOffset, 0);
    const QByteArray crcAndSizes = ZipLocalCrcAndSizes(entry);
    // A short write counts as failure and is reported below as a broken zip structure with a full
    // disk.
    bool written = m_dest->Write(crcAndSizes.constData(), crcAndSizes.size()) == crcAndSizes.size();
    if (written && entry.zip64) {
      m_dest->Seek(entry.LocalZip64SizesOffset(), 0);
      const QByteArray sizes = ZipLocalZip64Sizes(entry);
      written = m_dest->Write(sizes.constData(), sizes.size()) == sizes.size();
    }
    if (written) {
      // The end of the file, returned by the seek, is where the central directory starts; the end
      // records point back to it.
      const std::int64_t directoryOffset = m_dest->Seek(0, 2);
      const QByteArray central = ZipCentralHeader(entry);
      const QByteArray tail = central + ZipEndRecords(std::uint64_t(directoryOffset), std::uint64_t(central.size()));
      written = m_dest->Write(tail.constData(), tail.size()) == tail.size();
    }
    if (!written) Fail(ceZipStructure, platform::kErrorDiskFull);
  } catch (const EWriteFileStreamError& e) {
    Fail(ceZipStructure, 0, e.Message());
  }
}

}  // namespace devstow
