// Moving a profile's folder, and pointing "profiles.ini" at a profile's new folder.
#include "mailcove/MailcoveCore.h"

#include "common/Errors.h"
#include "common/SystemErrors.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "engine/Engine.h"

#include <QDir>
#include <QFileInfo>

namespace mailcove {
namespace {

// The same key is read and written in profiles.ini's install sections and in installs.ini.
const QString kInstallDefault = QStringLiteral("Default");

// An installation names the profile it uses by its path, so that entry has to follow the
// profile, or Thunderbird would no longer find its profile after a move.
bool FollowInstallDefaults(TThunderbirdIni& ini, bool installSectionsOnly, const QString& oldPath,
                           const QString& newPath) {
  // Returns true when at least one section was changed. With installSectionsOnly, only sections
  // whose name starts with "install" (in any case) are looked at.
  bool changed = false;
  for (const QString& section : ini.Sections()) {
    if (installSectionsOnly && !section.startsWith(QStringLiteral("install"), Qt::CaseInsensitive)) continue;
    const QString value = ini.ReadString(section, kInstallDefault);
    // Empty and unrelated values are skipped. The old path matches by SamePath, so another
    // spelling still counts, while a value already equal to the new path is left alone.
    if (value.isEmpty() || !SamePath(value, oldPath) || value == newPath) continue;
    ini.SetValue(section, kInstallDefault, newPath);
    changed = true;
  }
  return changed;
}

}  // namespace

TActionResult TMailcoveCore::MoveProfile(const TMoveRequest& request) {
  // Unattended requests skip the confirmation and the first Thunderbird check and take the target
  // as given. An empty or blank target ends with arNotRun.
  m_unattended = request.Unattended;
  if (!HasCurrentProfile()) return arNotRun;
  std::optional<QString> target;
  if (request.Unattended) {
    target = request.Target;
  } else {
    if (!m_io.Messages.ConfirmMsg(SL_TR("mailcove", "Move mail data of the selected profile to a different location?")))
      return arNotRun;
    if (!ThunderbirdClosed(SL_TR("mailcove", "to move mail data!"), SL_TR("mailcove", "cannot move mail data!"), false))
      return arNotRun;
    target = ChooseMoveTarget();
  }
  if (!target || target->trimmed().isEmpty()) return arNotRun;
  // cleanPath gives the target a single spelling without a trailing delimiter before
  // PrepareMoveTarget compares it.
  const QString folder = QDir::cleanPath(*target);
  bool created = false;
  if (!PrepareMoveTarget(folder, created)) return arNotRun;
  return MoveTo(folder, created);
}

std::optional<QString> TMailcoveCore::ChooseMoveTarget() {
  // The dialog starts at "<UserPath>Mail", or at the user folder when that already is the profile.
  QString start = m_state.UserPath + QStringLiteral("Mail");
  if (SameFolder(start, m_state.MailDir)) start = m_state.UserPath;
  bool createdStart = false;
  if (!QFileInfo::exists(start)) {
    createdStart = QDir().mkpath(start);
    if (!createdStart) start = m_state.UserPath;
  }
  // Profiles lie in Thunderbird's folder itself here, not in a "Profiles" folder beside it.
  const std::optional<QString> folder =
      m_io.Dialogs.SelectDirectory(SL_TR("mailcove", "Select new mail folder"), start, QDir::cleanPath(m_state.TbApp));
  // A start folder created only for the dialog is removed again on cancel; rmdir removes it only
  // while it is still empty.
  if (!folder && createdStart) QDir().rmdir(start);
  return folder;
}

bool TMailcoveCore::PrepareMoveTarget(const QString& folder, bool& created) {
  // The checks run in order: same folder, target inside the profile, non-empty existing folder,
  // then creation. created tells MoveTo whether it may remove the folder after a later failure.
  if (SameFolder(folder, m_state.MailDir)) {
    ReportError(SL_TR("mailcove", "The source directory is the same as the destination directory") +
                QStringLiteral(":\n") + folder);
    return false;
  }
  // A copy into the profile would copy itself without end.
  if (IsBelow(folder, m_state.MailDir)) {
    ReportError(sl::FillIn(SL_TR("mailcove", "Cannot move mail data into the profile itself:\n\"%s\""), {folder}));
    return false;
  }
  // Moving into a folder with content would mix two profiles' files.
  if (QFileInfo(folder).isDir() && !IsEmptyFolder(folder)) {
    ReportError(sl::FillIn(SL_TR("mailcove", "The selected directory \"%s\" is not empty!"), {folder}));
    return false;
  }
  if (!QFileInfo(folder).isDir()) {
    if (!QDir().mkpath(folder)) {
      ReportError(sl::FillIn(SL_TR("mailcove", "Could not create directory:\n\"%s\""), {folder}));
      return false;
    }
    created = true;
  }
  return true;
}

TActionResult TMailcoveCore::MoveTo(const QString& folder, bool created) {
  // Thunderbird may have started while the folder was chosen.
  if (!ThunderbirdClosed(SL_TR("mailcove", "to move mail data!"), SL_TR("mailcove", "cannot move mail data!"), true)) {
    // Only the empty folder created for the move is removed; QDir::rmdir fails on folders with
    // content.
    if (created) QDir().rmdir(folder);
    return arNotRun;
  }
  const QString oldDir = m_state.MailDir;
  TFolderMove move(m_io.MoveOps, m_idle);
  // Three outcomes follow: failed, fully moved, or copied with parts of the source left behind.
  const TFolderMoveResult result = move.Move(oldDir, folder);
  if (result.Outcome == TFolderMoveResult::moFailed) {
    if (created) QDir().rmdir(folder);
    ReportError(sl::FillIn(SL_TR("mailcove", "Error moving mail data from \"%s\"\nto \"%s\""), {oldDir, folder}) +
                u'\n' + sl::SystemErrorText(result.Error));
    return arFailed;
  }
  if (result.Outcome == TFolderMoveResult::moMoved) QDir().mkpath(oldDir);
  m_state.MailDir = folder;
  m_options.Changed = true;
  // The complete copy is the profile now, whatever is left of the old folder.
  const bool updated = UpdateProfilesIni();
  // A leftover source gives arFailed even though profiles.ini already points at the new folder.
  if (result.Outcome == TFolderMoveResult::moSourceLeftover) {
    ReportError(sl::FillIn(
        SL_TR("mailcove",
              "Mail data copied to:\n\"%s\"\nbut the old folder could not be removed "
              "completely:\n\"%s\"\n%s"),
        {folder, oldDir,
         QStringLiteral("\"") + result.FailedPath + QStringLiteral("\": ") + sl::SystemErrorText(result.Error)}));
    return arFailed;
  }
  // The data has moved, but an ini that could not be updated still makes the result arFailed.
  if (!updated) return arFailed;
  m_io.Messages.InfoMsg(sl::FillIn(SL_TR("mailcove", "Mail data successfully moved to:\n\"%s\""), {folder}));
  return arDone;
}

bool TMailcoveCore::UpdateProfilesIni() {
  const TMailProfile* profile = m_profiles.Find(m_state.MailProfile);
  TThunderbirdIni ini;
  // section stays empty when the profile is not in the list, profiles.ini does not load, or no
  // section matches.
  const QString section = profile && ini.Load(m_state.TbProf)
                              ? FindProfileSection(ini, m_state.TbApp, m_state.MailProfile, profile->FullPath)
                              : QString();
  if (section.isEmpty()) {
    ReportError(
        sl::FillIn(SL_TR("mailcove", "Profile \"%s\" not found!"), {m_profiles.GetProfileName(m_state.MailProfile)}));
    return false;
  }
  const QString folder = QDir::cleanPath(m_state.MailDir);
  const QString app = QDir::cleanPath(m_state.TbApp);
  // The delimiter suffix keeps "/x/tb2" from counting as inside "/x/tb".
  const bool relative = folder == app || folder.startsWith(app + u'/');
  // With TbApp "/h/.tb/", the folder "/h/.tb/abc.default" gives the relative path "abc.default".
  // The folder "/data/Mail" gives the absolute "/data/Mail", and the app folder itself gives a
  // relative, empty path.
  const QString path = folder == app ? QString() : relative ? folder.mid(app.size() + 1) : folder;
  const QString oldPath = ini.ReadString(section, QStringLiteral("Path"));
  const bool isDefault = profile->Default;

  // Only what differs is written, so the rest of the section keeps its bytes.
  if (ini.ReadString(section, QStringLiteral("Name"), QStringLiteral("default-release")) != m_state.MailProfile)
    ini.SetValue(section, QStringLiteral("Name"), m_state.MailProfile);
  // A missing IsRelative reads as true, so it is written only for an absolute path.
  if (ini.ReadBool(section, QStringLiteral("IsRelative"), true) != relative)
    ini.SetValue(section, QStringLiteral("IsRelative"), relative ? QStringLiteral("1") : QStringLiteral("0"));
  // Path is also written when the key is missing, which matters when the new path is empty.
  if (oldPath != path || !ini.Value(section, QStringLiteral("Path")))
    ini.SetValue(section, QStringLiteral("Path"), path);
  if (ini.ReadBool(section, QStringLiteral("Default"), false) != isDefault)
    ini.SetValue(section, QStringLiteral("Default"), isDefault ? QStringLiteral("1") : QStringLiteral("0"));
  // oldPath is the section's stored value, relative or absolute, so install entries match in the
  // same form.
  FollowInstallDefaults(ini, true, oldPath, path);

  TThunderbirdIni installs;
  const QString installsFile = m_state.TbApp + QStringLiteral("installs.ini");
  // installs.ini is touched only when it exists, loads, and one of its entries actually changed.
  const bool installsChanged = QFileInfo(installsFile).isFile() && installs.Load(installsFile) &&
                               FollowInstallDefaults(installs, false, oldPath, path);
  try {
    // If the first save throws, installs.ini is not saved either.
    if (ini.Modified()) ini.Save();
    if (installsChanged) installs.Save();
  } catch (const sl::ESlError& error) {
    ReportError(error.Message());
    return false;
  }
  // Reloading makes the list carry the new path; SelectCurrent then refreshes MailDir and the task
  // names from it.
  LoadProfiles();
  SelectCurrent(m_state.MailProfile);
  return true;
}

}  // namespace mailcove
