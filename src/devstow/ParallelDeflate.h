#pragma once
// Raw deflate on several threads: the input is cut into blocks, each compressed on its own
// with the previous block's last 32 KiB as its dictionary and ended with a sync flush (the
// last with the stream's end), so the blocks joined in order are one valid deflate stream.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace devstow {

// A block of input as the reader filled it; shared so that the next block can use its end
// as its dictionary without a copy.
using TDeflateInput = std::shared_ptr<const std::vector<char>>;

struct TDeflatedBlock {
  std::vector<char> output;
  std::uint32_t crc = 0;  // CRC-32 of the block's input alone
  std::size_t inputSize = 0;
  int zlibError = 0;  // a zlib code other than Z_OK when compression failed
};

class TParallelDeflate {
public:
  static constexpr std::size_t kBlockSize = 128 * 1024;
  static constexpr std::size_t kWindowSize = 32 * 1024;

  // threads 0 takes the machine's cores. At most 2 × threads blocks are in flight.
  TParallelDeflate(int level, unsigned threads = 0);
  // Stops the workers and waits for them; blocks not taken are dropped.
  ~TParallelDeflate();
  TParallelDeflate(const TParallelDeflate&) = delete;
  TParallelDeflate& operator=(const TParallelDeflate&) = delete;

  // Queues a block; previous is the block before it (null for the first).
  void Submit(TDeflateInput block, TDeflateInput previous, bool last);
  bool Full() const { return m_pending.size() >= m_maxInFlight; }
  bool Pending() const { return !m_pending.empty(); }
  bool NextReady() const;
  // The oldest block's result, waiting for it.
  TDeflatedBlock TakeNext();

private:
  struct Job {
    TDeflateInput block, previous;
    bool last = false;
    std::promise<TDeflatedBlock> result;
  };

  void Work();
  TDeflatedBlock Compress(const Job& job) const;

  int m_level;
  std::size_t m_maxInFlight;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;  // not yet taken by a worker
  bool m_stopping = false;
  std::deque<std::future<TDeflatedBlock>> m_pending;  // in submission order
  std::vector<std::thread> m_workers;
};

// The ordinary single-thread path is used below this size.
constexpr std::int64_t kParallelDeflateMinSize = 1 << 20;

}  // namespace devstow
