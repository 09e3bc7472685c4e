/*
 * Produces reproducible test data and a stream double for reads and writes. FillGenerated computes
 * each byte from the kind, the seed and its absolute offset alone. Because of that, Generated and
 * a generated stream give identical bytes for the same range, however the reads are chunked.
 * TFaultInjectingStream serves either a given byte array or generated data. It cuts reads at an
 * end, a failure point and an optional largest block, and collects written bytes with an optional
 * failure or full point.
 */
#include "support/FaultInjectingStream.h"

#include <algorithm>
#include <cstring>

namespace sltest {
namespace {

// Deterministically scrambles the bits, so neighbouring inputs give unrelated outputs.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// sizeof kWords - 1 is used below so the terminating null is never emitted.
const char kWords[] = "the quick brown fox jumps over a lazy dog while backups run quietly at night ";

}  // namespace

void FillGenerated(TGenerated kind, std::uint64_t seed, std::int64_t offset, char* buffer, std::int64_t count) {
  switch (kind) {
    case TGenerated::Zeros: std::memset(buffer, 0, size_t(count)); return;
    // Each 64-byte block shifts its start in the word text by Mix(seed ^ block) % 37. At offset 70
    // that is block 1, position 6, so the byte is kWords[(6 + Mix(seed ^ 1) % 37) % length].
    case TGenerated::Text:
      // Words in an order that changes every 64 bytes, so deflate finds matches but not only.
      for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t at = offset + i;
        const std::uint64_t line = Mix(seed ^ std::uint64_t(at / 64));
        buffer[i] = kWords[(std::uint64_t(at % 64) + line % 37) % (sizeof kWords - 1)];
      }
      return;
    case TGenerated::Random: {
      // One 64-bit value per aligned 8 bytes, so any window of the data is reproducible.
      std::int64_t i = 0;
      while (i < count) {
        const std::int64_t at = offset + i;
        const std::uint64_t word = Mix(seed * 0x9E3779B97F4A7C15ULL + std::uint64_t(at / 8));
        // At offset 13 the 64-bit word index is 1 and skip is 5, so at most 3 bytes come from that
        // word. The byte order follows the host's memory layout of the word.
        const int skip = int(at % 8);
        const std::int64_t take = std::min<std::int64_t>(8 - skip, count - i);
        std::memcpy(buffer + i, reinterpret_cast<const char*>(&word) + skip, size_t(take));
        i += take;
      }
      return;
    }
  }
}

// The same bytes a generated stream of this kind and seed yields from offset 0.
QByteArray Generated(TGenerated kind, std::int64_t size, std::uint64_t seed) {
  QByteArray bytes(size, Qt::Uninitialized);
  FillGenerated(kind, seed, 0, bytes.data(), size);
  return bytes;
}

// For stored data, the size is the data length and no generation is used.
TFaultInjectingStream::TFaultInjectingStream(QByteArray data) : m_data(std::move(data)), m_size(m_data.size()) {}

TFaultInjectingStream::TFaultInjectingStream(TGenerated kind, std::int64_t size, std::uint64_t seed)
    : m_kind(kind), m_seed(seed), m_generated(true), m_size(size) {}

void TFaultInjectingStream::FailAfter(std::int64_t bytes, std::uint32_t error) {
  m_failAt = bytes;
  m_error = error;
}

// Can only shorten the stream, never lengthen it.
void TFaultInjectingStream::EndAfter(std::int64_t bytes) { m_size = std::min(m_size, bytes); }

std::uint32_t TFaultInjectingStream::Read(void* buffer, std::int64_t count, std::int64_t& done) {
  done = 0;
  const std::int64_t position = m_position;
  // The failure check comes first, so once the position reaches the fail point every read returns
  // m_error with done 0. After the size, fail-point and block limits, an empty take is success
  // with done 0, which marks the end. With size 100, fail point 60, block 16, position 48 and
  // count 32, take is cut to 12, and the next read fails.
  if (m_failAt >= 0 && position >= m_failAt) return m_error;
  std::int64_t take = std::min<std::int64_t>(count, m_size - position);
  if (m_failAt >= 0) take = std::min(take, m_failAt - position);
  if (m_maxBlock > 0) take = std::min(take, m_maxBlock);
  if (take <= 0) return 0;
  if (m_generated)
    FillGenerated(m_kind, m_seed, position, static_cast<char*>(buffer), take);
  else
    std::memcpy(buffer, m_data.constData() + position, size_t(take));
  m_position = position + take;
  done = take;
  // Called with the new position after each non-empty read.
  if (m_onRead) m_onRead(position + take);
  return 0;
}

void TFaultInjectingStream::FailWriteAfter(std::int64_t bytes, std::uint32_t error) {
  m_writeFailAt = bytes;
  m_writeError = error;
}

std::uint32_t TFaultInjectingStream::Write(const void* buffer, std::int64_t count, std::int64_t& done) {
  done = 0;
  const std::int64_t written = m_written.size();
  // All or nothing: a chunk that would cross the failure point writes nothing and returns the
  // error.
  if (m_writeFailAt >= 0 && written + count > m_writeFailAt) return m_writeError;
  // Once m_fullAt is set, writes are cut to the remaining space and still report success. With
  // m_fullAt 10, 8 bytes written and count 5, 2 bytes are taken; when full, 0.
  const std::int64_t take = m_fullAt >= 0 ? std::clamp<std::int64_t>(m_fullAt - written, 0, count) : count;
  m_written.append(static_cast<const char*>(buffer), take);
  done = take;
  return 0;
}

}  // namespace sltest
