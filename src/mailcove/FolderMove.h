#pragma once
// Moving a profile folder: a rename where source and target share a file system, else a
// copy that keeps times, modes and symbolic links, followed by the removal of the source.
// Both stop at the first error; a failed copy takes its partial copy away again.
#include "common/Idle.h"

#include <QFileInfo>
#include <QString>
#include <cstdint>
#include <functional>

namespace mailcove {

// The file operations of a move; tests replace them to inject faults.
struct TFolderMoveOps {
  std::function<std::uint32_t(const QString& from, const QString& to)> Rename;
  // Copies a regular file with its content, mode and times.
  std::function<std::uint32_t(const QString& from, const QString& to)> CopyFile;
  // Removes a file, a link or an empty folder.
  std::function<std::uint32_t(const QString& path)> Remove;

  static TFolderMoveOps System();
};

struct TFolderMoveResult {
  enum TOutcome {
    moMoved,          // the target holds the data, the source is gone
    moFailed,         // nothing changed: the source is complete, the target as before
    moSourceLeftover  // the target holds the complete copy; parts of the source remain
  };
  TOutcome Outcome = moMoved;
  std::uint32_t Error = 0;
  QString FailedPath;   // the file or folder the error belongs to
  bool Copied = false;  // the copy path was taken
};

class TFolderMove {
public:
  explicit TFolderMove(TFolderMoveOps ops = TFolderMoveOps::System(), sl::TIdle idle = {});
  // Moves the content of source into target, an existing empty folder, and removes source.
  TFolderMoveResult Move(const QString& source, const QString& target);

private:
  std::uint32_t CopyTree(const QString& source, const QString& target, QString& failed);
  std::uint32_t CopyEntry(const QFileInfo& source, const QString& target, QString& failed);
  std::uint32_t RemoveTree(const QString& folder, bool keepFolder, QString& failed);

  TFolderMoveOps m_ops;
  sl::TIdle m_idle;
};

// Copies the folder's mode and its access and write times onto another folder.
std::uint32_t CopyFolderAttributes(const QString& from, const QString& to);

}  // namespace mailcove
