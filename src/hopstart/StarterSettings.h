#pragma once
// hopstart's settings file: the window's place, the error mail and the task groups. Groups
// live in sections "Task00", "Task01", ... with their task files as "TaskFile00", ...
#include "hopstart/TaskProperties.h"
#include "mail/MailData.h"

#include <QList>
#include <QString>
#include <optional>

namespace sl {
class TUnicodeIniFile;
}

namespace hopstart {

struct TStarterSettings {
  std::optional<int> Top, Left;  // none: where the window is
  int Height = 0, Width = 0;     // written, never read
  QString LastTask;              // the group shown last
  QString LastDir;               // last folder of the task-file dialog
  sl::TStarterMailData MailData;
  QList<TTaskProperties> Groups;

  // Position of a group by name without regard to case, -1 when there is none.
  int IndexOf(const QString& name) const;
  // Appends a group with the values of a new one; returns its index.
  int AddGroup(const QString& name);
};

// "Task" or "TaskFile" with an index of at least two digits.
QString GroupSection(int index);
QString TaskFileKey(int index);

// The error mail's defaults: port 25, sender "Hopstart", the translated default subject.
sl::TStarterMailData DefaultMailData();

// Reads everything with the defaults of a missing key. Task entries that are empty or name
// no existing file are dropped; a leading "#" marks an entry that does not run.
void ReadStarterSettings(const sl::TUnicodeIniFile& ini, TStarterSettings& settings);
// Writes "Unicode", "Config", "Mail" and every group section, and erases the sections of
// groups that no longer exist, so that no password of a deleted group stays in the file.
void WriteStarterSettings(sl::TUnicodeIniFile& ini, const TStarterSettings& settings, const QString& programName);

TStarterSettings LoadStarterSettings(const QString& fileName);
// Writes the file with owner-only access; raises sl::EWriteError.
void SaveStarterSettings(const QString& fileName, const TStarterSettings& settings, const QString& programName);

// Enciphered with room for every character: texts longer than the usual 64 would be cut.
QString EncipherPassword(const QString& password);

}  // namespace hopstart
