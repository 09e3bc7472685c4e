// Restoring a profile's backup through the engine.
#include "mailcove/MailcoveCore.h"

#include "common/CommandLine.h"
#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "common/Translation.h"
#include "common/UserMessages.h"
#include "engine/Engine.h"

#include <QDir>
#include <QFileInfo>

namespace mailcove {
namespace {

// Restoring into the backup or around it would let "ClearDest" delete the backup.
bool Overlaps(const QString& target, const QString& source) {
  // Tests both directions of IsBelow, so a target inside the backup and a backup inside the target
  // both count, besides the same folder.
  return SameFolder(target, source) || IsBelow(target, source) || IsBelow(source, target);
}

// The nearest folder that exists on the way up from path; empty when only "/" does.
QString NearestExistingFolder(const QString& path) {
  // For "/home/u/bk/x/y" where only "/home/u/bk" exists, the loop strips "/y" and then "/x" and
  // returns "/home/u/bk".
  QString folder = QDir::cleanPath(path);
  while (!folder.isEmpty() && folder != QStringLiteral("/") && !QFileInfo(folder).isDir()) {
    const qsizetype slash = folder.lastIndexOf(u'/');
    // A slash at index 0, as in "/a", gives "" rather than "/", and a relative path without a
    // slash also becomes empty, which ends the loop.
    folder = slash > 0 ? folder.left(slash) : QString();
  }
  // Returning empty for "/" lets SelectRestoreSource fall back to the backup folder.
  return folder == QStringLiteral("/") ? QString() : folder;
}

}  // namespace

// Reports why and returns false when no profile was found or the remembered profile is not in the
// list; otherwise it selects that profile before returning true.
bool TMailcoveCore::HasCurrentProfile() {
  if (!m_state.ProfFound) {
    ReportError(SL_TR("mailcove", "No Thunderbird profiles found!"));
    return false;
  }
  if (m_profiles.NotInList(m_state.MailProfile)) {
    ReportError(
        sl::FillIn(SL_TR("mailcove", "Profile \"%s\" not found!"), {m_profiles.GetProfileName(m_state.MailProfile)}));
    return false;
  }
  SelectCurrent(m_state.MailProfile);
  return true;
}

// m_unattended is set by RestoreProfile, so its value must be in place before any question is
// asked.
bool TMailcoveCore::Ask(const QString& question) {
  if (!m_unattended) return m_io.Messages.ConfirmMsg(question);
  // Nobody can answer: the answer is No, and the first line says why the run ends.
  ReportError(question.section(u'\n', 0, 0));
  return false;
}

// Returns true at once when Thunderbird is not running. With a user present, the dialog asks once
// to close it and checks again; a cancel (negative result) returns false without a report, and a
// still-running Thunderbird, or any unattended run, reports stillRunning.
bool TMailcoveCore::ThunderbirdClosed(const QString& purpose, const QString& abortText, bool unattended) {
  if (!IsThunderbirdRunning()) return true;
  const QString stillRunning = SL_TR("mailcove", "Thunderbird is still running - ") + abortText;
  if (!unattended) {
    // No option text is passed, so the flag the dialog returns is not read.
    bool unused = false;
    const QString request =
        SL_TR("mailcove", "Please close the running Thunderbird application\nand then click \"Continue\" ") + purpose;
    if (m_io.Dialogs.ChoiceWithOption(Caption(), request, {SL_TR("mailcove", "Continue")}, QString(), unused) < 0)
      return false;
    if (!IsThunderbirdRunning()) return true;
  }
  ReportError(stillRunning);
  return false;
}

// Loads the profiles, finds the backup source and the target folder, refuses overlapping folders,
// runs the engine, and may then point the profile at the new folder. Every check before the engine
// runs returns arNotRun.
TActionResult TMailcoveCore::RestoreProfile(const TRestoreRequest& request) {
  m_unattended = request.Unattended;
  LoadProfiles();
  if (!CheckReady() || !HasCurrentProfile()) return arNotRun;
  // In unattended runs the saved backup task's options are read first, so the BackupCount used
  // just below comes from that task.
  if (request.Unattended) sl::ReadMailBackupTask(m_state.BuTaskName, m_options);
  const QString backupFolder = sl::ExpandDateTime(
      request.BackupDir.isEmpty() ? RealDir() : sl::ResolvedVolumePath(request.BackupDir), m_options.BackupCount);

  // An empty backup folder is only an error when no From is given, because only FindRestoreSource
  // needs it.
  if (request.From.isEmpty() && backupFolder.trimmed().isEmpty()) {
    ReportError(SL_TR("mailcove", "No directory specified!"));
    return arNotRun;
  }
  std::optional<QString> source;
  if (request.From.isEmpty()) {
    source = FindRestoreSource(backupFolder);
  } else if (DetectBackupData(request.From) != kNoBackupData) {
    source = QDir::cleanPath(request.From);
  } else {
    ReportError(sl::FillIn(SL_TR("mailcove", "No Thunderbird data found in \"%s\"!"), {request.From}));
  }
  if (!source) return arNotRun;
  // The compression found in the final source is written into the restore task.
  const int compression = DetectBackupData(*source);

  std::optional<TRestoreTarget> target;
  if (request.Unattended) {
    target = TRestoreTarget{QDir::cleanPath(request.To.isEmpty() ? m_state.MailDir : request.To), request.Clear};
  } else {
    // In the dialog path the profile's mail folder is created before ChooseRestoreTarget offers it
    // as the target.
    if (!QDir().mkpath(m_state.MailDir)) {
      ReportError(sl::FillIn(SL_TR("mailcove", "Could not create directory:\n\"%s\""), {m_state.MailDir}));
      return arNotRun;
    }
    target = ChooseRestoreTarget(backupFolder);
  }
  if (!target) return arNotRun;
  // Checked after either kind of target is chosen and before anything is created or cleared.
  if (Overlaps(target->Folder, *source)) {
    ReportError(
        sl::FillIn(SL_TR("mailcove", "Restore target and backup directory overlap:\n\"%s\""), {target->Folder}));
    return arNotRun;
  }
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(target->Folder)) {
    ReportError(sl::FillIn(SL_TR("mailcove", "Could not create directory:\n\"%s\""), {target->Folder}));
    return arNotRun;
  }

  const TActionResult result = RunRestore(*source, *target, compression, request.Unattended);
  // Only a restore the engine completed may become the profile's folder.
  if (result != arDone || SameFolder(target->Folder, m_state.MailDir)) return result;
  // Unattended runs take request.Adjust without a question.
  const bool adjust =
      request.Unattended ? request.Adjust : m_io.Messages.ConfirmMsg(SL_TR("mailcove", "Adjust Thunderbird profile?"));
  if (!adjust) return arDone;
  m_state.MailDir = target->Folder;
  m_options.Changed = true;
  // A restore that worked still yields arFailed when profiles.ini cannot be updated.
  return UpdateProfilesIni() ? arDone : arFailed;
}

// Each step may ask the user, and each No ends in nullopt. A missing map file or a profile missing
// from the map leads to manual selection; a recorded path that differs from the current mail
// folder needs a Yes to go on; then the expected folder is used if it holds data, else another is
// offered.
std::optional<QString> TMailcoveCore::FindRestoreSource(const QString& backupFolder) {
  const QString display = m_profiles.GetProfileName(m_state.MailProfile);
  // The engine keeps a local folder below the drive label's folder (see DriveFolderName).
  const QString expected = QDir::cleanPath(backupFolder + u'/' + sl::DriveFolderName(DriveId(), m_state.MailDir));
  const QString mapFile = sl::IncludeTrailingDelimiter(backupFolder) + QString::fromLatin1(kProfileMapName);
  if (!QFileInfo(mapFile).isFile()) {
    if (!Ask(SL_TR("mailcove",
                   "Could not find backup information for selected profile!\nSelect backup directory manually?")))
      return std::nullopt;
    return SelectRestoreSource(expected, backupFolder);
  }
  const QString recorded = ReadProfileMap(mapFile, m_state.MailProfile);
  if (recorded.isEmpty()) {
    if (!Ask(sl::FillIn(
            SL_TR("mailcove",
                  "No matching profile found for \"%s\" in the backup!\nSelect a backup directory manually?"),
            {display})))
      return std::nullopt;
    return SelectRestoreSource(expected, backupFolder);
  }
  // The question is only asked when the mail folder recorded in the backup differs from the
  // current one.
  if (!SamePath(recorded, m_state.MailDir) &&
      !Ask(sl::FillIn(
          SL_TR("mailcove",
                "Thunderbird configuration was changed since last backup!\nRestore data of profile \"%s\" anyway?"),
          {display})))
    return std::nullopt;
  if (DetectBackupData(expected) != kNoBackupData) return expected;
  if (!Ask(sl::FillIn(SL_TR("mailcove", "Could not find backup directory \"%s\"!\nRestore from another directory?"),
                      {expected})))
    return std::nullopt;
  return SelectRestoreSource(expected, backupFolder);
}

// Loops until a folder holding backup data is picked or the dialog is cancelled; after a rejected
// folder the next dialog starts there.
std::optional<QString> TMailcoveCore::SelectRestoreSource(const QString& expected, const QString& backupFolder) {
  // The dialog opens at the nearest existing part of the expected path, or at the backup folder
  // when none exists.
  QString start = NearestExistingFolder(expected);
  if (start.isEmpty()) start = backupFolder;
  for (;;) {
    const std::optional<QString> folder = m_io.Dialogs.SelectDirectory(
        SL_TR("mailcove", "Select directory from which to restore files"), start, backupFolder);
    if (!folder) return std::nullopt;
    const QString chosen = QDir::cleanPath(*folder);
    if (DetectBackupData(chosen) != kNoBackupData) return chosen;
    ReportError(sl::FillIn(SL_TR("mailcove", "No Thunderbird data found in \"%s\"!"), {chosen}));
    start = chosen;
  }
}

// Button 0 is "Other directory", 1 is "Continue", and a negative value is a cancel. "Continue"
// restores into the profile's mail folder with the checkbox's clear flag. Otherwise the loop picks
// a folder; an empty one is taken at once, and a non-empty one asks again, where "Other directory"
// returns to the picker.
std::optional<TMailcoveCore::TRestoreTarget> TMailcoveCore::ChooseRestoreTarget(const QString& backupFolder) {
  const QString caption = SL_TR("mailcove", "Restore mail data from: ") + backupFolder;
  const QStringList buttons{SL_TR("mailcove", "Other directory"), SL_TR("mailcove", "Continue")};
  constexpr int kContinue = 1;
  bool clear = false;
  int button = m_io.Dialogs.ChoiceWithOption(
      caption,
      sl::FillIn(
          SL_TR("mailcove", "Restoring mail data to \"%s\" will overwrite all existing mails of profile \"%s\"!"),
          {m_state.MailDir, m_profiles.GetProfileName(m_state.MailProfile)}),
      buttons, SL_TR("mailcove", "Clear mail profile completely prior to restoring"), clear);
  if (button < 0) return std::nullopt;
  if (button == kContinue) return TRestoreTarget{m_state.MailDir, clear};
  for (;;) {
    const std::optional<QString> folder = m_io.Dialogs.SelectDirectory(
        SL_TR("mailcove", "Select directory to which to restore files"), m_state.UserPath, m_state.UserPath);
    if (!folder) return std::nullopt;
    const QString chosen = QDir::cleanPath(*folder);
    // An empty folder has nothing to clear, so Clear is false.
    if (IsEmptyFolder(chosen)) return TRestoreTarget{chosen, false};
    bool clearFolder = false;
    button = m_io.Dialogs.ChoiceWithOption(
        caption, sl::FillIn(SL_TR("mailcove", "The selected directory \"%s\" is not empty!"), {chosen}), buttons,
        SL_TR("mailcove", "Clear directory completely prior to restoring?"), clearFolder);
    if (button < 0) return std::nullopt;
    if (button == kContinue) return TRestoreTarget{chosen, clearFolder};
  }
}

// The restore task is saved before the running check, and a failure in either yields arNotRun. The
// engine's exit code 0 gives arDone and any other gives arFailed.
TActionResult TMailcoveCore::RunRestore(const QString& source, const TRestoreTarget& target, int compression,
                                        bool unattended) {
  if (!sl::WriteRestoreTask(m_state.ReTaskName, source, target.Folder, target.Clear, compression, m_options)) {
    ReportError(sl::FillIn(SL_TR("mailcove", "Error saving task \"%s\"!"), {m_state.ReTaskName}));
    return arNotRun;
  }
  if (!ThunderbirdClosed(SL_TR("mailcove", "to start the restore!"), SL_TR("mailcove", "restore aborted!"), unattended))
    return arNotRun;
  // Engine path and task name are quoted only when they hold blanks, then the hide, prompt=wait
  // and restore options follow.
  const QString commandLine = sl::QuoteIfBlank(m_state.SlPath) + u' ' + sl::QuoteIfBlank(m_state.ReTaskName) +
                              sl::OptionText(QStringLiteral("hide")) +
                              sl::OptionValueText(QStringLiteral("prompt"), QStringLiteral("wait")) +
                              sl::OptionText(QStringLiteral("restore"));
  return RunEngine(commandLine) == 0 ? arDone : arFailed;
}

}  // namespace mailcove
