/*
 * A pool of worker threads compresses queued blocks while the owning thread submits and collects
 * them. Workers take jobs from m_jobs under m_mutex and are woken through m_wake. Submit stores
 * each job's future in m_pending in submission order, so TakeNext hands out results in input order
 * however the workers finish. Only the owning thread touches m_pending. Compress turns each block
 * into a piece of raw deflate data, primed with up to 32 KiB of the block before it, so the pieces
 * can simply be joined.
 */
#include "devstow/ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>

namespace devstow {

TParallelDeflate::TParallelDeflate(int level, unsigned threads) : m_level(level) {
  // hardware_concurrency may report 0, hence the floor of one thread.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // For example, 4 threads allow 8 blocks in flight, about 1 MiB of 128 KiB inputs held at once.
  m_maxInFlight = 2 * threads;
  m_workers.reserve(threads);
  for (unsigned i = 0; i < threads; ++i) m_workers.emplace_back([this] { Work(); });
}

TParallelDeflate::~TParallelDeflate() {
  {
    std::lock_guard lock(m_mutex);
    // Queued jobs are dropped with their promises; the futures in m_pending are destroyed with the
    // object.
    m_stopping = true;
    m_jobs.clear();
  }
  m_wake.notify_all();
  for (std::thread& worker : m_workers) worker.join();
}

void TParallelDeflate::Submit(TDeflateInput block, TDeflateInput previous, bool last) {
  Job job{std::move(block), std::move(previous), last, {}};
  // The future is taken before the job is moved into the queue, where a worker may complete it at
  // once.
  m_pending.push_back(job.result.get_future());
  {
    std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
}

bool TParallelDeflate::NextReady() const {
  // A zero-second wait only polls, so the owner never blocks here.
  return Pending() && m_pending.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

TDeflatedBlock TParallelDeflate::TakeNext() {
  TDeflatedBlock result = m_pending.front().get();
  m_pending.pop_front();
  return result;
}

void TParallelDeflate::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
      // Stopping is checked before taking a job, so a worker exits even with jobs still queued.
      if (m_stopping) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    try {
      // An exception from Compress is passed through the future and rethrown by get in TakeNext on
      // the owner's thread.
      job.result.set_value(Compress(job));
    } catch (...) {
      job.result.set_exception(std::current_exception());
    }
  }
}

TDeflatedBlock TParallelDeflate::Compress(const Job& job) const {
  const std::vector<char>& input = *job.block;
  TDeflatedBlock result;
  result.inputSize = input.size();
  // The CRC covers this block's input alone; the reader joins the CRCs with crc32_combine.
  result.crc = std::uint32_t(crc32_z(0, reinterpret_cast<const Bytef*>(input.data()), input.size()));
  z_stream stream{};
  int rc = deflateInit2(&stream, m_level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  if (rc != Z_OK) {
    result.zlibError = rc;
    return result;
  }
  // The last 32 KiB of the previous block are what a single stream's window would hold, so matches
  // can reach back across the block boundary.
  if (job.previous && !job.previous->empty()) {
    const std::size_t size = std::min(kWindowSize, job.previous->size());
    const auto* end = reinterpret_cast<const Bytef*>(job.previous->data() + job.previous->size());
    rc = deflateSetDictionary(&stream, end - size, uInt(size));
    if (rc != Z_OK) {
      deflateEnd(&stream);
      result.zlibError = rc;
      return result;
    }
  }
  // The bound covers the sync flush's empty stored block too.
  result.output.resize(deflateBound(&stream, uLong(input.size())) + 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = uInt(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(result.output.data());
  stream.avail_out = uInt(result.output.size());
  rc = deflate(&stream, job.last ? Z_FINISH : Z_SYNC_FLUSH);
  // A non-last block counts as complete only when deflate consumed all input and left output room,
  // which shows the flush finished; otherwise Z_BUF_ERROR is reported even if deflate returned
  // Z_OK.
  const bool complete = job.last ? rc == Z_STREAM_END : rc == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
  if (!complete) result.zlibError = rc == Z_OK || rc == Z_STREAM_END ? Z_BUF_ERROR : rc;
  result.output.resize(result.output.size() - stream.avail_out);
  deflateEnd(&stream);
  return result;
}

}  // namespace devstow
