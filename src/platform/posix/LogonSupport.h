#pragma once
// Pieces shared by the two ways of starting a program as another account: PAM when we are
// root, su(1) through a pseudo-terminal otherwise.
#include "platform/Logon.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include <sys/types.h>

namespace platform::logon_detail {

struct AccountInfo {
  QByteArray name;
  uid_t uid = 0;
  gid_t gid = 0;
  QByteArray home;
  QByteArray shell;
};

// The local account of a user field's parts; false for an unknown user or a domain that is
// not this computer.
bool FindLocalAccount(const LogonAccount& account, AccountInfo& info);

// PATH of a login as login.defs sets it (ENV_SUPATH for root, ENV_PATH for everybody else).
QByteArray LoginPath(const QString& loginDefsText, bool forRoot);
QByteArray LoginPath(bool forRoot);

// Names of our variables a started program keeps: the display and the language.
bool IsCarriedVariable(const QByteArray& name);

// The environment of a login: HOME, USER, LOGNAME, SHELL and PATH of the account, then the
// PAM session's variables, then the display and language variables we were started with.
// XDG_RUNTIME_DIR is set only when runtimeDir (the account's /run/user/UID) is given.
std::vector<std::string> LoginEnvironment(const AccountInfo& account, const QByteArray& path,
                                          const QList<QByteArray>& pamVariables, const QList<QByteArray>& ourVariables,
                                          const QByteArray& runtimeDir);

// /run/user/UID when it is a folder owned by uid, else empty.
QByteArray OwnedRuntimeDir(uid_t uid);

// Our own environment as "NAME=value" entries.
QList<QByteArray> OwnEnvironment();

// Argument vector for execve; the pointers stay valid while strings lives.
std::vector<char*> PointerArray(std::vector<std::string>& strings);

// Writes a status code to a pipe and reads it back; EOF gives nothing.
void WriteCode(int fd, std::uint32_t code);
bool ReadCode(int fd, std::uint32_t& code);

// Marks every descriptor from `first` on close-on-exec, so that a started program inherits
// none of ours.
void CloseOnExecFrom(int first);

// Restores default signal handling and an empty signal mask in a fresh child.
void ResetSignals();

ProcessStart StartWithPam(const AccountInfo& account, const QByteArray& password, const QStringList& arguments);
ProcessStart StartWithSu(const AccountInfo& account, const QByteArray& password, const QStringList& arguments);

}  // namespace platform::logon_detail
