#pragma once
// Placeholders in paths, log names, subjects and command lines: names between "%" that
// stand for dates, times, cycling counters, the user, folders, volumes and values only the
// engine knows. The tools expand their share; everything else is left for the engine.
//
// Paths may also name their volume instead of where it is mounted: ":Label:/rest" stands
// for the mount point of the file system labelled "Label" followed by "/rest".
#include "common/Errors.h"

#include <QPoint>
#include <QString>
#include <QStringList>

namespace sl {

class UserMessages;

// The eight placeholder tables. Their order is the order of the dialog's items and of the
// expansions, so it never changes.
enum TPlaceHolderTable {
  ptDate = 0,  // 14 entries
  ptTime,      // 12
  ptPath,      // 11
  ptSystem,    // 10
  ptMail,      // 8
  ptDevice,    // 13
  ptExternal,  // 10
  ptLogName,   // 10
};
const QStringList& PlaceHolderTable(TPlaceHolderTable table);

// Date, time, counters ("%d#N%", "%w#N%", "%m#N%", "%y#N%"; only with counter above 0),
// user and computer. Other entries of the time table ("%volume%", "%mode%", the counter
// forms written with "?") are removed.
QString ExpandDateTime(const QString& text, int counter);

// User and system folders for settings, task and log folders typed by the user;
// "%user%" and "%computer%" are removed.
QString ExpandPath(const QString& text);

// Longest text an expansion may give.
inline constexpr qsizetype kMaxExpandedLength = 32 * 1024;

class EExpansionError : public ESlError {
public:
  using ESlError::ESlError;
};

// "%volume%", then "%evar(NAME)%" from the environment (left in place when NAME has no
// value; a value is put in as it is, never expanded again), then the date and time
// expansion. Raises EExpansionError when the result would exceed kMaxExpandedLength.
QString ExpandVolume(const QString& text, const QString& volumeName, int counter);

// The log-name table: date, time, user, computer and facts of the destination.
QString ExpandLogName(const QString& text, const QString& destination);

enum TVolumeStatus {
  vsNotVolumePath = 0,  // the path does not name a volume
  vsResolved = 1,
  vsUnresolved = 2,  // empty path, or no mounted volume has the label
};

struct TVolumePath {
  TVolumeStatus status = vsNotVolumePath;
  QString path;        // the resolved path; the given path unless resolved
  QString volumeName;  // the label when resolved
};

bool IsVolumePath(const QString& path);
// Resolves ":Label:/rest". With ask set, a missing volume is asked for (Retry, Cancel).
TVolumePath ResolveVolumePath(const QString& path, UserMessages* ask = nullptr);
// The resolved path, or the text unchanged when the volume cannot be found.
QString ResolvedVolumePath(const QString& path, UserMessages* ask = nullptr);
// False only when the path names a volume that cannot be found (or is empty).
bool IsVolumePathResolvable(const QString& path, UserMessages* ask = nullptr);

// The path in volume-name form; empty when its file system has no label, which is told
// through hint (placed at position) when given. A path in volume form is returned as is.
QString MakeVolumePath(const QString& path, UserMessages* hint = nullptr, QPoint position = QPoint(-1, -1));

// The label of the file system holding path, empty when it has none.
QString VolumeLabelOf(const QString& path);
// The mount point of the file system holding an absolute path (the "drive" of a path),
// empty for a relative path.
QString DriveOf(const QString& path);

// Name template for storing a drive's root as a folder: "Lw?" for German, else "Drv?".
QString DriveFolderTemplate(const QString& languageCode);
// The folder name for path under the template: for "X:..." the template with "?"
// replaced by the upper-case letter (appended without "?"). The engine keeps files of an
// absolute POSIX path below one folder named by the template without "?", followed by the
// path itself ("/home/a" gives "Drv/home/a"). UNC and relative paths come back unchanged.
QString DriveFolderName(const QString& nameTemplate, const QString& path);

// The leading components without placeholders, each followed by "/" ("/backup/%date%/x"
// gives "/backup/"); a text without "%" comes back unchanged.
QString FixedPathPart(const QString& path);

}  // namespace sl
