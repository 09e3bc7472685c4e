#pragma once
// The files of the local task service: the root folder "\" is a directory, subfolders
// are directories, a task is NAME.xml in the scheduler's XML form (UTF-16 LE with BOM).
// Run state (last run, result, running instances) lives apart, one INI file per task.
// Every change happens under one lock shared by all processes and is written to a
// temporary file that replaces the old one.
#include "scheduler/TaskResults.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;

namespace sl {

// A running task host: its process and the mark that tells a reused process id apart.
struct TTaskInstance {
  qint64 Pid = 0;
  qint64 Mark = 0;
  bool operator==(const TTaskInstance&) const = default;
};

struct TTaskRunState {
  QDateTime LastRunTime;  // invalid: never run
  TaskResult LastResult = kTaskHasNotRun;
  int MissedRuns = 0;
  QList<TTaskInstance> Running;
  QList<TTaskInstance> Queued;
  // A start on demand is on its way to the host (which then skips the boundary check);
  // the host waits DemandDelay seconds first (registration triggers).
  bool DemandPending = false;
  qint64 DemandDelay = 0;
};

class TTaskStore {
public:
  // base: the suite's data folder ($XDG_DATA_HOME/Stowline6).
  explicit TTaskStore(QString base);
  // The folder of the current user's store.
  static QString DefaultBase();

  QString TasksFolder() const { return m_base + QStringLiteral("/tasks"); }
  QString StateFolder() const { return m_base + QStringLiteral("/taskstate"); }
  // The store exists (it is made when missing) and can be written.
  bool Usable() const;

  // "\A\B" (or "/A/B", "A/B") as "\A\B"; "\" for the root.
  static QString NormalizePath(const QString& path);
  static QString ParentPath(const QString& path);
  static QString LeafName(const QString& path);
  // Names a task or folder may have: not empty, no control characters, none of \ / : * ? " < > |.
  static bool IsValidName(const QString& name);

  // Folder and file names on disk, found without regard to case; empty when missing.
  QString FolderDirectory(const QString& folderPath) const;
  QString TaskFile(const QString& taskPath) const;
  // The task path with the case of the names on disk (the path itself when missing).
  QString CanonicalPath(const QString& taskPath) const;

  QStringList TaskNames(const QString& folderPath) const;
  QStringList FolderNames(const QString& folderPath) const;
  TaskResult ReadTask(const QString& taskPath, QByteArray& bytes) const;
  // Creates missing folders when makeFolders, else a missing folder fails (0x80070003).
  TaskResult WriteTask(const QString& taskPath, const QByteArray& bytes, bool makeFolders);
  TaskResult DeleteTask(const QString& taskPath);
  TaskResult CreateFolder(const QString& folderPath);
  TaskResult DeleteFolder(const QString& folderPath);

  TTaskRunState ReadState(const QString& taskPath) const;
  TaskResult WriteState(const QString& taskPath, const TTaskRunState& state);

  // Holds the store's lock while it lives (waits up to 30 s); Locked() false on timeout.
  class TLock {
  public:
    explicit TLock(const TTaskStore& store);
    ~TLock();
    bool Locked() const { return m_locked; }

  private:
    std::unique_ptr<QLockFile> m_file;
    bool m_locked = false;
  };

private:
  QString StateFile(const QString& taskPath) const;

  QString m_base;
};

}  // namespace sl
