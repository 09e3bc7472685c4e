#pragma once
// A content stream over a source that pushes its data, such as libmtp's transfer
// functions that hand every block to a callback: a worker thread runs the transfer, and
// Read pulls the blocks from a bounded queue.
#include "common/ContentStream.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sl {

class TPushedContentStream final : public TContentStream {
public:
  // Takes one block; false when the reader has gone and the transfer should stop.
  using TSink = std::function<bool(const char* data, qint64 size)>;
  // Runs the whole transfer, giving every block to the sink. Returns 0 or a system error
  // code (ignored when the transfer stopped because the reader went away).
  using TTransfer = std::function<std::uint32_t(const TSink& sink)>;

  // The transfer starts with the first Read. At most about queueLimit bytes wait in the
  // queue; the transfer waits while it is full.
  explicit TPushedContentStream(TTransfer transfer, qint64 queueLimit = 4 * 1024 * 1024);
  // Stops a running transfer (its sink returns false) and waits for it.
  ~TPushedContentStream() override;

  qint64 Read(char* buffer, qint64 count, std::uint32_t* error) override;

private:
  bool Put(const char* data, qint64 size);

  TTransfer m_transfer;
  const qint64 m_queueLimit;
  std::thread m_worker;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::deque<QByteArray> m_blocks;
  qint64 m_offset = 0;    // read position in the first block
  qint64 m_buffered = 0;  // bytes in the queue
  bool m_done = false;
  bool m_cancelled = false;
  std::uint32_t m_error = 0;
};

}  // namespace sl
