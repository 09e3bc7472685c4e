#pragma once
// Starting a program as another local account after checking its password: the counterpart
// of a logon followed by process creation. The password is only read here; whoever holds it
// wipes it after the call (WipeSecret).
#include "platform/Processes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

struct LogonAccount {
  QString user;
  QString domain;  // empty, "." or the computer's name: a local account
};

class Logon {
public:
  virtual ~Logon() = default;
  // Starts arguments[0] (looked up in the account's PATH when it holds no "/") with the
  // remaining arguments as the account, in its home folder and with its login environment,
  // and returns without waiting. The pid is waited for with processes().Wait(); its exit
  // code is the program's. Errors: kErrorLogonFailure for an unknown account, a foreign
  // domain or a wrong password (nothing is started then); the code of the failed exec when
  // the program could not be started.
  virtual ProcessStart Start(const LogonAccount& account, const QByteArray& password, const QStringList& arguments) = 0;
};

Logon& logon();
void SetLogon(Logon* replacement);

// "DOMAIN\user" split at the first backslash; without one the domain is empty.
LogonAccount SplitAccount(const QString& userField);

// Overwrites the characters before letting go of them, so that no copy of a password
// lingers in freed memory. A text shared with another holder is only released.
void WipeSecret(QByteArray& secret);
void WipeSecret(QString& secret);

}  // namespace platform
