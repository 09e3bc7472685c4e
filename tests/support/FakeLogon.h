#pragma once
// Records every logon and starts the program as the current user, so that the started
// process is real and can be waited for. A chosen error refuses the logon instead.
#include "platform/Logon.h"
#include "platform/Processes.h"

#include <QList>
#include <optional>

namespace sltest {

class FakeLogon final : public platform::Logon {
public:
  struct Call {
    platform::LogonAccount account;
    QString password;
    QStringList arguments;
  };

  FakeLogon() { platform::SetLogon(this); }
  ~FakeLogon() override { platform::SetLogon(nullptr); }
  platform::ProcessStart Start(const platform::LogonAccount& account, const QByteArray& password,
                               const QStringList& arguments) override {
    calls.append({account, QString::fromUtf8(password), arguments});
    if (error != 0) return {0, error};
    if (acceptedPassword && QString::fromUtf8(password) != *acceptedPassword) return {0, 1326};
    return platform::processes().Start(arguments, QString());
  }

  QList<Call> calls;
  std::uint32_t error = 0;                  // non-zero: every logon fails with it
  std::optional<QString> acceptedPassword;  // set: any other password is refused with 1326
};

}  // namespace sltest
