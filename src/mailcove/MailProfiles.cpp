/*
 * Builds the profile list from Thunderbird's "profiles.ini": each usable "ProfileN" section
 * becomes an entry, and the installation's default from "installs.ini" is matched by its raw path.
 * TProfileList then settles one default. It keeps name/profile pairs in insertion order plus a
 * DefProfile name. The display name of each item is fixed when it is added or when SetDefault
 * runs, so it depends on DefProfile at that moment. The path helpers compare folders either as
 * text (SamePath) or through symbolic links (SameFolder, IsBelow).
 */
#include "mailcove/MailProfiles.h"

#include "common/IniFileUtils.h"
#include "common/Translation.h"

#include <QDir>
#include <QFileInfo>

namespace mailcove {
namespace {

const QString kPath = QStringLiteral("Path");
const QString kDefaultRelease = QStringLiteral("default-release");

QString WithTrailingSlash(const QString& path) { return path.endsWith(u'/') ? path : path + u'/'; }

// The folder with links resolved as far as it exists, so that two names of one folder
// compare equal even before the rest of the path is created.
QString ResolvedPath(const QString& path) {
  QString existing = QDir::cleanPath(QDir::current().absoluteFilePath(path));
  QString rest;
  // Strips trailing components that do not exist yet and keeps them in rest; for "/a/b/c" with
  // only "/a" present, rest becomes "/b/c" and existing "/a", which is resolved and then rejoined.
  while (!QFileInfo::exists(existing) && existing != QStringLiteral("/")) {
    const qsizetype slash = existing.lastIndexOf(u'/');
    rest = existing.mid(slash) + rest;
    existing = slash > 0 ? existing.left(slash) : QStringLiteral("/");
  }
  const QString canonical = QFileInfo(existing).canonicalFilePath();
  // canonicalFilePath is empty when it cannot resolve, so the cleaned path is used as it stands.
  return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

struct TProfileEntry {
  QString name, path, full;
  bool relative = true, isDefault = false;
};

TProfileEntry ReadEntry(const TThunderbirdIni& ini, const QString& tbApp, const QString& section) {
  TProfileEntry entry;
  // A missing Name reads as "default-release" and a missing IsRelative as relative.
  entry.name = ini.ReadString(section, QStringLiteral("Name"), kDefaultRelease);
  entry.path = ini.ReadString(section, kPath);
  entry.relative = ini.ReadBool(section, QStringLiteral("IsRelative"), true);
  entry.isDefault = ini.ReadBool(section, QStringLiteral("Default"), false);
  entry.full = ProfileFolder(tbApp, entry.path, entry.relative);
  return entry;
}

// The identifier of the first "Install..." section of "profiles.ini" names this
// installation's section in "installs.ini", whose "Default" is the profile it uses.
QString InstallDefault(const TThunderbirdIni& profiles, const QString& tbApp) {
  for (const QString& section : profiles.Sections()) {
    // Only the first "install" section is looked at: the loop returns on it whether or not
    // installs.ini has a match.
    if (!section.startsWith(QStringLiteral("install"), Qt::CaseInsensitive)) continue;
    const QString installs = tbApp + QStringLiteral("installs.ini");
    TThunderbirdIni ini;
    if (!QFileInfo(installs).isFile() || !ini.Load(installs)) return QString();
    // Drops the seven letters of "install", so "InstallXYZ" looks up section "XYZ".
    const QString id = section.mid(7);
    return ini.HasSection(id) ? ini.ReadString(id, QStringLiteral("Default")) : QString();
  }
  return QString();
}

}  // namespace

bool SamePath(const QString& a, const QString& b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

bool SameFolder(const QString& a, const QString& b) { return ResolvedPath(a) == ResolvedPath(b); }

bool IsEmptyFolder(const QString& folder) {
  return QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool IsBelow(const QString& path, const QString& folder) {
  // The trailing slash keeps "/a/bc" from counting as below "/a/b" and makes "/a/b" itself not
  // below.
  return ResolvedPath(path).startsWith(WithTrailingSlash(ResolvedPath(folder)));
}

// TProfileList ------------------------------------------------------------------------

int TProfileList::IndexOf(const QString& profile) const {
  // Linear and case-insensitive; with duplicate names the first one wins.
  for (int i = 0; i < m_items.size(); ++i)
    if (m_items[i].first.compare(profile, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

const TMailProfile* TProfileList::Find(const QString& profile) const {
  const int index = IndexOf(profile);
  return index < 0 ? nullptr : &m_items[index].second;
}

QString TProfileList::DisplayName(const QString& profile) const {
  if (!m_defProfile.isEmpty() && profile.compare(m_defProfile, Qt::CaseInsensitive) == 0)
    return SL_TR("mailcove", "Default user");
  return profile;
}

int TProfileList::AddProfile(const QString& profile, const QString& path, const QString& full, bool relative,
                             bool isDefault, const QString& section) {
  TMailProfile item;
  // Evaluated before DefProfile is set below, so the first profile marked default keeps its plain
  // name until SetDefault runs.
  item.ProfileName = DisplayName(profile);
  item.Path = path;
  item.FullPath = full;
  item.Relative = relative;
  item.Default = isDefault;
  item.Section = section;
  m_items.append({profile, item});
  if (m_defProfile.isEmpty() && isDefault) m_defProfile = profile;
  return int(m_items.size()) - 1;
}

QString TProfileList::GetProfileName(const QString& profile) const {
  const int index = IndexOf(profile);
  return index < 0 ? profile : DisplayName(m_items[index].first);
}

QString TProfileList::GetPathName(const QString& profile) const {
  const TMailProfile* item = Find(profile);
  if (!item) return QString();
  return item->Relative ? QStringLiteral("<Thunderbird>/") + item->Path : item->Path;
}

QString TProfileList::GetFullPath(const QString& profile) const {
  const TMailProfile* item = Find(profile);
  return item ? item->FullPath : QString();
}

// An unknown name changes no item but still becomes DefProfile.
void TProfileList::SetDefault(const QString& profile) {
  const int index = IndexOf(profile);
  if (index >= 0) {
    // Every item is reset to its plain name and to not default before the chosen one is marked.
    for (auto& [name, item] : m_items) {
      item.ProfileName = name;
      item.Default = false;
    }
    m_items[index].second.Default = true;
    // Evaluated before DefProfile changes: only a profile that already was the default
    // shows as "Default user".
    m_items[index].second.ProfileName = DisplayName(profile);
  }
  m_defProfile = profile;
}

// With one profile that profile wins even when DefProfile names another. Example: "work", added
// with Default=1, set DefProfile but kept its plain name; with two profiles this returns "work",
// and SetDefault then shows it as "Default user".
QString TProfileList::DefaultProfile() {
  QString name;
  if (m_items.isEmpty()) return name;
  if (m_items.size() == 1) {
    name = m_items.first().first;
  } else if (!m_defProfile.isEmpty()) {
    name = m_defProfile;
  } else if (IsInList(kDefaultRelease)) {
    name = m_items[IndexOf(kDefaultRelease)].first;
  } else if (IsInList(QStringLiteral("default"))) {
    name = m_items[IndexOf(QStringLiteral("default"))].first;
  } else {
    name = m_items.first().first;
    for (const auto& [profile, item] : m_items)
      if (QFileInfo(QDir::cleanPath(item.Path)).suffix().compare(kDefaultRelease, Qt::CaseInsensitive) == 0) {
        name = profile;
        break;
      }
  }
  // The choice is also stored, so this call changes the list.
  SetDefault(name);
  return name;
}

void TProfileList::SetDefaultFromPath(const QString& path) {
  for (const auto& [profile, item] : m_items)
    if (SamePath(item.Path, path)) {
      SetDefault(profile);
      return;
    }
}

void TProfileList::Clear() {
  m_items.clear();
  m_defProfile.clear();
}

// Reading Thunderbird's files ---------------------------------------------------------

QString ProfileFolder(const QString& tbApp, const QString& path, bool relative) {
  // For example "/home/u/.thunderbird" and "ab.default" give "/home/u/.thunderbird/ab.default"; an
  // absolute entry without a leading slash gives an empty string.
  if (relative) return QDir::cleanPath(WithTrailingSlash(tbApp) + path);
  return path.startsWith(u'/') ? QDir::cleanPath(path) : QString();
}

bool LoadProfiles(const QString& tbApp, TProfileList& list, TTextEncoding& encoding) {
  list.Clear();
  const QString app = WithTrailingSlash(tbApp);
  TThunderbirdIni ini;
  if (!QFileInfo(app + QStringLiteral("profiles.ini")).isFile() || !ini.Load(app + QStringLiteral("profiles.ini")))
    return false;
  encoding = ini.Encoding();
  const QString installDefault = InstallDefault(ini, app);
  // Sections beyond Profile9 are never read; gaps in the numbering are skipped.
  for (int j = 0; j <= 9; ++j) {
    const QString section = QStringLiteral("Profile%1").arg(j);
    if (!ini.HasSection(section)) continue;
    const TProfileEntry entry = ReadEntry(ini, app, section);
    // An entry without a folder on disk, or whose name is already listed (ignoring case), is left
    // out, so the first section of a name wins.
    if (entry.full.isEmpty() || !QFileInfo(entry.full).isDir() || list.IsInList(entry.name)) continue;
    list.AddProfile(entry.name, entry.path, entry.full, entry.relative, entry.isDefault, section);
  }
  // The installs.ini default is applied first; DefaultProfile then keeps it whenever more than one
  // profile is listed.
  if (!installDefault.isEmpty()) list.SetDefaultFromPath(installDefault);
  if (list.Count() > 0) list.DefaultProfile();
  return list.Count() > 0;
}

QString FindProfileSection(const TThunderbirdIni& ini, const QString& tbApp, const QString& profile,
                           const QString& fullPath) {
  for (int j = 0; j <= 9; ++j) {
    const QString section = QStringLiteral("Profile%1").arg(j);
    if (!ini.HasSection(section)) continue;
    const TProfileEntry entry = ReadEntry(ini, tbApp, section);
    // Both the name and the folder must match, so two sections of one name are told apart by their
    // folders.
    if (entry.name.compare(profile, Qt::CaseInsensitive) == 0 && !entry.full.isEmpty() &&
        SamePath(entry.full, fullPath))
      return section;
  }
  return QString();
}

// The profile map ----------------------------------------------------------------------

void WriteProfileMap(const QString& backupFolder, const QString& profile, const QString& folder) {
  sl::TUnicodeIniFile map =
      sl::TUnicodeIniFile::CreateForWrite(WithTrailingSlash(backupFolder) + QString::fromLatin1(kProfileMapName));
  // One section per profile name, holding a single Path key.
  map.WriteString(profile, kPath, folder);
  map.UpdateFile();
}

QString ReadProfileMap(const QString& fileName, const QString& profile) {
  return sl::TUnicodeIniFile::CreateForRead(fileName).ReadString(profile, kPath);
}

int DetectBackupData(const QString& folder) {
  const QDir dir(folder);
  // The order of the tests decides mixed folders: one holding both "prefs.js.zip" and "prefs.js"
  // reports 3.
  if (dir.exists(QStringLiteral("prefs.js.zip"))) return 3;
  if (dir.exists(QStringLiteral("prefs.js.gz")) || dir.exists(QStringLiteral("prefs.js.gze"))) return 1;
  if (dir.exists(QStringLiteral("prefs.js"))) return 0;
  return kNoBackupData;
}

}  // namespace mailcove
