#pragma once
// A content stream in memory that fails or falls short after a chosen number of bytes.
#include "common/ContentStream.h"

#include <QByteArray>
#include <algorithm>
#include <cstring>

namespace sltest {

class FaultStream final : public sl::TContentStream {
public:
  enum class Fault { None, Error, Short };

  // Reading serves data; writing appends to Written(). After limit bytes the stream
  // returns error (Fault::Error) or moves fewer bytes than asked (Fault::Short).
  explicit FaultStream(QByteArray data = {}, Fault fault = Fault::None, qint64 limit = 0,
                       std::uint32_t error = platform::kErrorIoDevice)
      : m_data(std::move(data)), m_fault(fault), m_limit(limit), m_error(error) {}

  std::uint32_t Read(void* buffer, std::int64_t count, std::int64_t& done) override {
    done = 0;
    const qint64 allowed = Allowed(count);
    if (allowed < 0) return m_error;
    done = std::min<qint64>(allowed, m_data.size() - m_position);
    std::memcpy(buffer, m_data.constData() + m_position, size_t(done));
    m_position += done;
    m_moved += done;
    return 0;
  }

  std::uint32_t Write(const void* buffer, std::int64_t count, std::int64_t& done) override {
    done = 0;
    const qint64 allowed = Allowed(count);
    if (allowed < 0) return m_error;
    m_written.append(static_cast<const char*>(buffer), allowed);
    done = allowed;
    m_moved += done;
    return 0;
  }

  const QByteArray& Written() const { return m_written; }

private:
  // Bytes this call may move, or -1 for an error.
  qint64 Allowed(qint64 count) const {
    if (m_fault == Fault::None || m_moved + count <= m_limit) return count;
    if (m_fault == Fault::Error) return -1;
    return std::max<qint64>(0, m_limit - m_moved);
  }

  QByteArray m_data;
  QByteArray m_written;
  Fault m_fault;
  qint64 m_limit;
  std::uint32_t m_error;
  qint64 m_position = 0;
  qint64 m_moved = 0;
};

}  // namespace sltest
