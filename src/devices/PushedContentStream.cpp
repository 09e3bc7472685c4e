/*
 * Turns a transfer that pushes blocks into a pull-style stream. The first Read starts a worker
 * thread that runs the transfer, whose sink is Put. Put copies each block into a queue, and Read
 * drains the queue into the caller's buffer. One mutex guards the queue and the flags. One
 * condition variable wakes both sides: Put waits while the queue is full, and Read waits for data
 * or the end. The destructor sets the cancel flag, so a waiting Put returns false, then joins the
 * worker.
 */
#include "devices/PushedContentStream.h"

#include <algorithm>
#include <cstring>

namespace sl {

// A limit below 1 becomes 1. With 0, Put's wait would never end even with an empty queue.
TPushedContentStream::TPushedContentStream(TTransfer transfer, qint64 queueLimit)
    : m_transfer(std::move(transfer)), m_queueLimit(std::max<qint64>(queueLimit, 1)) {}

TPushedContentStream::~TPushedContentStream() {
  {
    std::lock_guard guard(m_lock);
    m_cancelled = true;
  }
  m_changed.notify_all();
  if (m_worker.joinable()) m_worker.join();
}

bool TPushedContentStream::Put(const char* data, qint64 size) {
  std::unique_lock guard(m_lock);
  // A block is taken whenever the queue is below the limit, whatever its size, so with 4 MiB and 3
  // MiB queued a 2 MiB block raises it to 5 MiB.
  m_changed.wait(guard, [this] { return m_buffered < m_queueLimit || m_cancelled; });
  if (m_cancelled) return false;
  if (size > 0) {
    m_blocks.emplace_back(data, static_cast<qsizetype>(size));
    m_buffered += size;
    m_changed.notify_all();
  }
  return true;
}

qint64 TPushedContentStream::Read(char* buffer, qint64 count, std::uint32_t* error) {
  // The worker starts only once, because it stays joinable until the destructor joins it.
  if (!m_worker.joinable() && !m_done) {
    m_worker = std::thread([this] {
      const std::uint32_t result = m_transfer([this](const char* data, qint64 size) { return Put(data, size); });
      std::lock_guard guard(m_lock);
      m_error = result;
      m_done = true;
      m_changed.notify_all();
    });
  }
  std::unique_lock guard(m_lock);
  m_changed.wait(guard, [this] { return !m_blocks.empty() || m_done; });
  if (m_blocks.empty()) {
    // An empty queue after the end means end of data (0) when the transfer returned 0, and failure
    // (-1) otherwise.
    if (m_error == 0) return 0;
    if (error) *error = m_error;
    return -1;
  }
  qint64 done = 0;
  while (done < count && !m_blocks.empty()) {
    const QByteArray& block = m_blocks.front();
    // Say count is 10 and the front block has 6 bytes, read up to offset 2. Then take is 4, the
    // block is dropped, and the remaining 6 bytes come from the next block.
    const qint64 take = std::min<qint64>(count - done, block.size() - m_offset);
    std::memcpy(buffer + done, block.constData() + m_offset, static_cast<size_t>(take));
    done += take;
    m_offset += take;
    if (m_offset == block.size()) {
      m_buffered -= block.size();
      m_blocks.pop_front();
      m_offset = 0;
    }
  }
  // Wakes a Put that is waiting for room.
  m_changed.notify_all();
  return done;
}

}  // namespace sl
