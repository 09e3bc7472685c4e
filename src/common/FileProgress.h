#pragma once
// Progress reporting and pausing shared by the copy engine and the stream encryption: a
// worker reports what it is doing and how many bytes it has handled, and waits on a pause
// event that the window thread resets and sets.
#include <QtGlobal>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace sl {

enum TFileAction {
  acNone,
  acCopy,
  acCompress,
  acUnCompress,
  acEncrypt,
  acDecrypt,
  acVerify,
  acZipVerify,
  acAddVerify,
  acFtpWrite,
  acFtpRead,
  acScan,
  acZipCopy,
  acSegmentCopy,
  acPrepare
};

// AAction, ACount (bytes so far), ASpeedLimit (the caller's flag, passed through).
using TFileProgressEvent = std::function<void(TFileAction, qint64, bool)>;

// A manual-reset event: WaitFor blocks while it is reset. A worker's pause event is
// reset to pause and set to go on.
class TEvent {
public:
  explicit TEvent(bool initiallySet = true) : m_set(initiallySet) {}
  void SetEvent() {
    {
      std::lock_guard lock(m_mutex);
      m_set = true;
    }
    m_changed.notify_all();
  }
  void ResetEvent() {
    std::lock_guard lock(m_mutex);
    m_set = false;
  }
  bool IsSet() const {
    std::lock_guard lock(m_mutex);
    return m_set;
  }
  void WaitFor() {
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_changed.wait(lock, [this] { return m_set; });
    --m_waiting;
  }
  // Threads blocked in WaitFor right now.
  int Waiting() const {
    std::lock_guard lock(m_mutex);
    return m_waiting;
  }

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_set;
  int m_waiting = 0;
};

}  // namespace sl
