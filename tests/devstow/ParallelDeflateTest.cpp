/*
 * Checks that a TParallelDeflate pool, fed fixed-size blocks with each block paired to the one
 * before it, gives pieces that join into one raw deflate stream. Inflating that stream must give
 * back the input bytes, and the combined CRC-32 must match. DeflateInBlocks submits each block and
 * then takes results while the pool is full or, after the last block, while any are pending.
 * RawInflate checks that the joined stream ends exactly at its last block. A second test destroys
 * a pool that still holds untaken work and checks through /proc/self/task that its threads are
 * gone.
 */
#include "devstow/ParallelDeflate.h"

#include "support/FaultInjectingStream.h"

#include <QDeadlineTimer>
#include <QDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <thread>

using devstow::TDeflatedBlock;
using devstow::TDeflateInput;
using devstow::TParallelDeflate;
using sltest::Generated;
using sltest::TGenerated;

namespace {

// Block length as a signed Qt size, so it mixes with QByteArray sizes in min and comparisons.
constexpr qsizetype kBlock = qsizetype(TParallelDeflate::kBlockSize);

struct TParallelResult {
  QByteArray deflated;
  std::uint32_t crc = 0;
};

// Feeds data in blocks as the copy worker does: a short block ends the stream, a full one is
// followed by at least an empty last block.
TParallelResult DeflateInBlocks(const QByteArray& data, unsigned threads) {
  TParallelDeflate pool(Z_DEFAULT_COMPRESSION, threads);
  TParallelResult result;
  // Empty for the first block; every later Submit gets the block before it.
  TDeflateInput previous;
  qsizetype offset = 0;
  bool atEnd = false;
  auto take = [&] {
    const TDeflatedBlock block = pool.TakeNext();
    EXPECT_EQ(block.zlibError, 0);
    result.deflated.append(block.output.data(), qsizetype(block.output.size()));
    // crc32_combine joins the running CRC with this block's CRC over inputSize bytes, so the
    // result equals one crc32_z over all the data.
    result.crc = std::uint32_t(crc32_combine(result.crc, block.crc, z_off_t(block.inputSize)));
  };
  // Each pass submits one block, then takes results whenever the pool is full, and after the last
  // block until nothing is pending; each taken piece is appended in the order TakeNext gives it.
  while (!atEnd) {
    // Example: 3 * kBlock bytes give three full blocks, then a zero-length fourth whose size 0 <
    // kBlock ends the loop; empty data gives a single empty last block.
    const qsizetype size = std::min(kBlock, data.size() - offset);
    // Shared so that the pool and the next Submit, as its previous block, can both refer to the
    // same bytes.
    auto block = std::make_shared<std::vector<char>>(data.constData() + offset, data.constData() + offset + size);
    offset += size;
    atEnd = size < kBlock;
    pool.Submit(block, previous, atEnd);
    previous = block;
    while (pool.Full() || (atEnd && pool.Pending())) take();
  }
  return result;
}

QByteArray RawInflate(const QByteArray& deflated, bool* complete) {
  z_stream stream{};
  // Negative window bits select raw deflate with no zlib header or trailer, the form the joined
  // pieces have.
  inflateInit2(&stream, -15);
  QByteArray out;
  std::vector<char> buffer(1 << 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.constData()));
  stream.avail_in = uInt(deflated.size());
  int rc = Z_OK;
  // Stops on anything but Z_OK: Z_STREAM_END at the final block, or an error when input runs out
  // first, which leaves complete false.
  while (rc == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = uInt(buffer.size());
    rc = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer.data(), qsizetype(buffer.size() - stream.avail_out));
  }
  // The stream ends with its last block and nothing follows it.
  *complete = rc == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return out;
}

int ThreadCount() {
  // Counts this process's threads as the entries of /proc/self/task, so it works only on Linux.
  return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

}  // namespace

TEST(ParallelDeflate, BlocksJoinIntoOneStreamOfTheOriginalBytes) {
  const struct {
    const char* label;
    TGenerated kind;
    qsizetype size;
  } cases[] = {
      {"empty", TGenerated::Text, 0},
      {"one byte", TGenerated::Text, 1},
      {"block - 1", TGenerated::Text, kBlock - 1},
      {"block", TGenerated::Text, kBlock},
      {"block + 1", TGenerated::Text, kBlock + 1},
      {"three blocks", TGenerated::Text, 3 * kBlock},
      {"incompressible", TGenerated::Random, 5 * kBlock + 17},
      {"highly compressible", TGenerated::Zeros, 9 * kBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const QByteArray data = Generated(c.kind, c.size);
    // One thread and three threads must both give the original bytes and the same CRC.
    for (const unsigned threads : {1u, 3u}) {
      const TParallelResult result = DeflateInBlocks(data, threads);
      bool complete = false;
      EXPECT_TRUE(RawInflate(result.deflated, &complete) == data) << threads << " threads";
      EXPECT_TRUE(complete);
      EXPECT_EQ(result.crc,
                std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(data.constData()), size_t(data.size()))));
    }
  }
  // The dictionary carries over: repeated text costs little across block boundaries.
  const QByteArray repeated = Generated(TGenerated::Random, 20000).repeated(40);
  // 40 copies of 20000 random bytes make 800000 bytes; the bound of 68000 allows about three
  // copies in full plus 200 bytes per copy.
  EXPECT_LT(DeflateInBlocks(repeated, 2).deflated.size(), 3 * 20000 + 40 * 200);
}

TEST(ParallelDeflate, DroppingUnfinishedWorkStopsEveryThread) {
  // Counted before the pool exists, so after it is destroyed the count must come back to this.
  const int before = ThreadCount();
  {
    // Level 9 and 4 threads; eight full blocks, none marked last and none taken, leave the pool
    // full when it is destroyed at the closing brace.
    TParallelDeflate pool(9, 4);
    const QByteArray data = Generated(TGenerated::Random, kBlock);
    TDeflateInput previous;
    for (int i = 0; i < 8; ++i) {
      auto block = std::make_shared<std::vector<char>>(data.begin(), data.end());
      pool.Submit(block, previous, false);
      previous = block;
    }
    EXPECT_TRUE(pool.Full());
  }
  // A joined thread may linger a moment in the task list.
  QDeadlineTimer deadline(5000);
  while (ThreadCount() != before && !deadline.hasExpired()) std::this_thread::yield();
  EXPECT_EQ(ThreadCount(), before);
}
