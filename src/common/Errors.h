#pragma once
// The exception types that worker code raises and callers catch and show.
#include <QString>
#include <cstdint>
#include <exception>

namespace sl {

class ESlError : public std::exception {
public:
  explicit ESlError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
  const QString& Message() const { return m_message; }
  const char* what() const noexcept override { return m_utf8.constData(); }

private:
  QString m_message;
  QByteArray m_utf8;
};

// A failure that carries the project's system error code (platform/ErrorCodes.h).
class ECodedError : public ESlError {
public:
  ECodedError(QString message, std::uint32_t errorCode) : ESlError(std::move(message)), m_code(errorCode) {}
  std::uint32_t ErrorCode() const { return m_code; }

private:
  std::uint32_t m_code;
};

// A settings or task file could not be written.
class EWriteError : public ESlError {
public:
  using ESlError::ESlError;
};

}  // namespace sl
