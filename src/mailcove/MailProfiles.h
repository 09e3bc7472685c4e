#pragma once
// Thunderbird's mail profiles: the profile list with its default rules and display names,
// the reading of "profiles.ini" and "installs.ini", and the profile map "bu-profiles.ini"
// kept in every backup folder.
#include "mailcove/ThunderbirdIni.h"

#include <QList>
#include <QPair>
#include <QString>

namespace mailcove {

struct TMailProfile {
  QString ProfileName;  // display name
  QString Path;         // as written in "profiles.ini"
  QString FullPath;     // the absolute profile folder, without trailing "/"
  bool Relative = false;
  bool Default = false;
  QString Section;  // the "ProfileN" section it was read from
};

// Profiles by the names written in "profiles.ini"; names compare without regard to case.
class TProfileList {
public:
  // Adds the profile under its name; the first one marked default becomes DefProfile.
  int AddProfile(const QString& profile, const QString& path, const QString& full, bool relative, bool isDefault,
                 const QString& section = QString());
  bool IsInList(const QString& profile) const { return IndexOf(profile) >= 0; }
  bool NotInList(const QString& profile) const { return !IsInList(profile); }
  // "Default user" for the default profile, otherwise the name.
  QString DisplayName(const QString& profile) const;
  // The display name of a listed profile; other names come back unchanged.
  QString GetProfileName(const QString& profile) const;
  // Path, with "<Thunderbird>/" in front when relative; empty for an unknown name.
  QString GetPathName(const QString& profile) const;
  QString GetFullPath(const QString& profile) const;
  void SetDefault(const QString& profile);
  // The default by the rules (DefProfile, "default-release", "default", a path ending in
  // ".default-release", the first), made the default.
  QString DefaultProfile();
  // The first profile whose Path names the same folder becomes the default.
  void SetDefaultFromPath(const QString& path);
  void Clear();

  int Count() const { return int(m_items.size()); }
  QString Name(int index) const { return m_items[index].first; }  // as in "profiles.ini"
  const TMailProfile& Profile(int index) const { return m_items[index].second; }
  const TMailProfile* Find(const QString& profile) const;
  const QString& DefProfile() const { return m_defProfile; }

private:
  int IndexOf(const QString& profile) const;

  QList<QPair<QString, TMailProfile>> m_items;
  QString m_defProfile;
};

// The absolute folder of a profile entry; empty when an absolute entry is no absolute path.
QString ProfileFolder(const QString& tbApp, const QString& path, bool relative);

// Reads tbApp + "profiles.ini" into list: sections "Profile0" to "Profile9" whose folders
// exist, the first of each name; the default from the first "Install..." section's entry in
// "installs.ini", else by the rules. False when no profile was found.
bool LoadProfiles(const QString& tbApp, TProfileList& list, TTextEncoding& encoding);

// The section of a listed profile in "profiles.ini": the first "ProfileN" of that name
// whose folder is the profile's; empty when there is none.
QString FindProfileSection(const TThunderbirdIni& ini, const QString& tbApp, const QString& profile,
                           const QString& fullPath);

inline constexpr char kProfileMapName[] = "bu-profiles.ini";
// Records the profile's folder in backupFolder's profile map, keeping the other profiles.
// Throws sl::EWriteError.
void WriteProfileMap(const QString& backupFolder, const QString& profile, const QString& folder);
// The folder recorded for profile; empty when the map or the entry cannot be read.
QString ReadProfileMap(const QString& fileName, const QString& profile);

// What a backup folder of a profile holds, by its "prefs.js": 3 zip files, 1 gzip files
// (also enciphered), 0 plain copies, -1 no Thunderbird data.
inline constexpr int kNoBackupData = -1;
int DetectBackupData(const QString& folder);

// Paths compare as the file system does: cleaned, with case.
bool SamePath(const QString& a, const QString& b);
// The same for folders on disk, through symbolic links as far as the folders exist.
bool SameFolder(const QString& a, const QString& b);
// True when path lies below folder (not when it is folder itself), through links.
bool IsBelow(const QString& path, const QString& folder);
// True when the folder holds nothing, hidden entries included (a missing one holds nothing).
bool IsEmptyFolder(const QString& folder);

}  // namespace mailcove
