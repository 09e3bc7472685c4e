/*
 * Each class saves the old state in its constructor and restores it in its destructor. Copying is
 * deleted so that the restore runs only once.
 */
#pragma once
// Sets an environment variable or the current folder for one scope and restores it after.
#include <QByteArray>
#include <QDir>
#include <QString>

namespace sltest {

class ScopedEnv {
public:
  ScopedEnv(const char* name, const QByteArray& value)
      : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() {
    if (m_had)
      qputenv(m_name, m_old);
    else
      qunsetenv(m_name);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  // Only the pointer is kept, not a copy, so the name must outlive the object; a string literal
  // does.
  const char* m_name;
  // Keeps unset apart from set-to-empty, so an unset variable is unset again rather than left
  // empty.
  bool m_had;
  QByteArray m_old;
};

class ScopedCurrentDir {
public:
  explicit ScopedCurrentDir(const QString& path) : m_old(QDir::currentPath()) { QDir::setCurrent(path); }
  ~ScopedCurrentDir() { QDir::setCurrent(m_old); }
  ScopedCurrentDir(const ScopedCurrentDir&) = delete;
  ScopedCurrentDir& operator=(const ScopedCurrentDir&) = delete;

private:
  QString m_old;
};

}  // namespace sltest
