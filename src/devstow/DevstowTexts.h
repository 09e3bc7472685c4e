#pragma once
// Command line, destination placeholders, safe destination names and count texts of the
// device backup.
#include <QDate>
#include <QString>
#include <QStringList>

namespace devstow {

inline const QString kProgramName = QStringLiteral("devstow");

// The version of the program information, else the build's.
QString VersionNumber();
// "devstow - 64-bit (1.2.0.0)": the first line of an unattended run's log.
QString HeadingLine();
// The program's internal name, "devstow" without one.
QString ProgramTitle();
// A run's length as "hh:mm:ss".
QString DurationText(qint64 seconds);

struct TDevstowCommandLine {
  QString TaskFile;  // absolute, with extension; empty when none was given
  bool Dark = false;
  bool Close = false;
  bool Force = false;
};

// Arguments without the program. A plain argument names the task file: path placeholders
// expanded, relative to taskFolder, "dbj" added when it has no extension; the last wins.
// Switches begin with "/" or "-" and select the first of "dark", "close", "force" that they
// abbreviate. An argument that begins with "/" and holds a further "/" or a "." is an
// absolute path, not a switch.
TDevstowCommandLine ParseDevstowCommandLine(const QStringList& arguments, const QString& taskFolder);

// The destination text with "%device%" and the date placeholders of today replaced
// (without case, every occurrence).
QString ExpandDestination(const QString& destination, const QString& deviceName);

// A device name as a file or folder name of the destination: "/" and NUL (which no POSIX
// file system holds) become "_", and "." and ".." (which would leave the folder) and an
// empty name become underscores. With windowsRules (FAT, exFAT, NTFS, SMB destinations)
// also \ : * ? " < > |, control characters and a trailing dot or blank become "_".
// Everything else stays.
QString SafeFileName(const QString& name, bool windowsRules = false);

// The longest name in bytes (UTF-8) the destination's file systems hold.
constexpr int kMaxNameBytes = 255;
// name + suffix (".gz", ".zip" or nothing), shortened to maxBytes where it is longer: the
// name's own extension and the suffix stay, the part before them is cut.
QString FitFileName(const QString& name, const QString& suffix, int maxBytes = kMaxNameBytes);

// Control characters shown as escapes ("\n", "\r", "\t", "\x1b"), so that a name cannot
// fake log lines or drive a terminal.
QString EscapeControls(const QString& text);

// A count as the log writes it: thousands separators above 9999.
QString CountText(qint64 count);
// "No portable device found" / "1 portable device found" / "%u portable devices found".
QString DeviceCountText(qint64 count);
// "No files copied" / "1 file copied" / "%u files copied".
QString FileCountText(qint64 count);
// "%u objects found", "%u directories found".
QString ObjectCountText(qint64 count);
QString FolderCountText(qint64 count);

}  // namespace devstow
