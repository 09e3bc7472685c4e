#pragma once
// Local accounts made for one test and removed again when it ends, also when it fails. Only
// root can make them; tests that need one skip with a message otherwise.
#include "support/TestEnvironment.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QFile>
#include <QTemporaryDir>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sltest {

inline bool CanMakeAccounts() { return geteuid() == 0; }
inline const char* kNeedsRoot = "needs root to create throwaway accounts (CI runs as root)";

class ThrowawayAccount {
public:
  // A local account with a home folder, /bin/sh as its shell, the password, and membership in
  // a throwaway supplementary group.
  explicit ThrowawayAccount(const QString& password) : m_name(RandomName("slu")), m_group(RandomName("slg")) {
    m_ok = RunProgram("groupadd", {m_group}).exitCode == 0 &&
           RunProgram("useradd", {"-m", "-s", "/bin/sh", "-G", m_group, m_name}).exitCode == 0 &&
           RunProgram("chpasswd", {}, (m_name + u':' + password + u'\n').toUtf8()).exitCode == 0;
  }
  ~ThrowawayAccount() {
    RunProgram("userdel", {"-r", "-f", m_name});
    RunProgram("groupdel", {m_group});
  }
  ThrowawayAccount(const ThrowawayAccount&) = delete;
  ThrowawayAccount& operator=(const ThrowawayAccount&) = delete;

  bool Ok() const { return m_ok; }
  const QString& Name() const { return m_name; }
  const QString& GroupName() const { return m_group; }
  uid_t Uid() const { return getpwnam(m_name.toLocal8Bit().constData())->pw_uid; }
  gid_t Gid() const { return getpwnam(m_name.toLocal8Bit().constData())->pw_gid; }
  gid_t GroupId() const { return getgrnam(m_group.toLocal8Bit().constData())->gr_gid; }
  QString Home() const { return QString::fromLocal8Bit(getpwnam(m_name.toLocal8Bit().constData())->pw_dir); }

private:
  static QString RandomName(const char* prefix) {
    QString name = QString::fromLatin1(prefix);
    for (int i = 0; i < 8; ++i) name += QChar(u'a' + QRandomGenerator::global()->bounded(26));
    return name;
  }

  QString m_name, m_group;
  bool m_ok = false;
};

// A folder every account can read and write in (like /tmp), for scripts and their records.
class SharedFolder {
public:
  SharedFolder() { chmod(QFile::encodeName(m_dir.path()).constData(), 01777); }
  QString Path() const { return m_dir.path(); }
  // An executable shell script in the folder.
  QString Script(const QString& name, const QByteArray& text) const {
    const QString path = WriteFile(m_dir.filePath(name), text);
    chmod(QFile::encodeName(path).constData(), 0755);
    return path;
  }

private:
  QTemporaryDir m_dir{QStringLiteral("/tmp/sltest-shared-XXXXXX")};
};

}  // namespace sltest
