/*
 * Main window of the mail backup program: it builds a profile panel, two option tabs and a button
 * grid, and binds them to a TMailcoveCore that owns the options, settings and state. ShowOptions
 * copies the core's values into the controls while m_loading is set, and CollectOptions copies
 * them back, marking Changed only where a value differs. Each action collects first, then calls
 * the core while SetBusy disables the window, and then reports the outcome in the status bar.
 * Message, dialog and link services are either passed in or created and owned by the form.
 * FormShow loads the directory history and asks for a destination and profile when needed;
 * closeEvent writes everything back.
 */
#include "mailcove/ui/MainForm.h"

#include "common/CommandLine.h"
#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/PlaceHolders.h"
#include "common/SlUtils.h"
#include "common/SystemErrors.h"
#include "common/TextPrint.h"
#include "common/Translation.h"
#include "common/ui/IconButtons.h"
#include "common/ui/EventLoopIdle.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/PasswordDialogs.h"
#include "common/ui/PlaceHolderDialog.h"
#include "common/ui/ShellDirDialog.h"
#include "common/ui/ShowTextDialog.h"
#include "engine/TaskFiles.h"
#include "mail/mMailer10.h"
#include "mail/ui/BuMailDlg.h"
#include "mailcove/MailcoveLinks.h"
#include "scheduler/DesktopShortcut.h"
#include "mailcove/ui/MailcoveWindows.h"
#include "mailcove/ui/ShowFilesDialog.h"
#include "platform/Clock.h"
#include "platform/ErrorCodes.h"
#include "platform/Launchers.h"
#include "platform/SystemInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace mailcove {
namespace {

// Looks texts up in the "mailcove" translation context.
QString Tr(const char* text) { return SL_TR("mailcove", text); }

// INI section under which the directory dialog keeps its history; FormShow loads it with the
// core's INI name.
const QString kSectDirectories = QStringLiteral("Directories");
// Wizard result that makes ScheduledTaskClick open the wizard again, this time with retry set.
constexpr int kWizardRetry = 4;

// Substitutes the single value into the pattern through SafeFormat; the shortcut question passes a
// pattern holding "%s".
QString Fill(const QString& pattern, const QString& value) { return sl::SafeFormat(pattern, {value}); }

}  // namespace

// Every service left null gets a default owned by the form, so m_messages, m_dialogs and m_links
// are never null after construction.
TMainForm::TMainForm(const QStringList& arguments, sl::UserMessages* messages, TMailcoveDialogs* dialogs,
                     TBackupLinkDialogs* links, QWidget* parent)
    : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  if (!messages) {
    m_ownMessages = std::make_unique<sl::GuiUserMessages>(this);
    messages = m_ownMessages.get();
  }
  m_messages = messages;
  // Created before the default TWindowDialogs, because that object keeps a reference to this
  // dialog.
  m_dirDialog = std::make_unique<sl::TShellDirDialog>(this);
  if (!dialogs) {
    m_ownDialogs = std::make_unique<TWindowDialogs>(*m_dirDialog, this);
    dialogs = m_ownDialogs.get();
  }
  m_dialogs = dialogs;
  if (!links) {
    m_ownLinks = std::make_unique<TSchedulerLinkDialogs>(this);
    links = m_ownLinks.get();
  }
  m_links = links;
  // The core receives references to the message and dialog services, so whichever objects they
  // point at must outlive it.
  m_core = std::make_unique<TMailcoveCore>(TMailcoveIo{*m_messages, *m_dialogs});
  m_core->SetIdle(sl::EventLoopIdle());
  m_core->Create(arguments);
  m_core->SetWindowVisible(true);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  laInfo = new QLabel(central);
  layout->addWidget(laInfo);
  layout->addWidget(BuildProfilePanel());
  pcOptions = new QTabWidget(central);
  pcOptions->addTab(BuildOptionsPage(), Tr("Backup options"));
  pcOptions->addTab(BuildStatusPage(), Tr("Status and log"));
  layout->addWidget(pcOptions, 1);
  layout->addWidget(BuildButtons());
  setCentralWidget(central);
  laResult = new QLabel(this);
  statusBar()->addWidget(laResult, 1);
  setWindowTitle(Tr("Thunderbird mail backup"));
  // Must run after all builders, since it connects signals of the widgets they create.
  ConnectControls();

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { sl::ShowHelp(QStringLiteral("sl-tbbu.html"), Messages()); });
  auto* hint = new QShortcut(QKeySequence(Qt::Key_F11), this);
  // F11 shows the focused widget's hint; when HintOf finds no text, nothing appears.
  connect(hint, &QShortcut::activated, this, [this] {
    const QString text = HintOf(QApplication::focusWidget());
    if (!text.isEmpty()) Messages().Hint(text);
  });
  const TMailcoveSettings& settings = m_core->Settings();
  // Keeps the layout's preferred size, but never less than 720 by 520.
  resize(sizeHint().expandedTo(QSize(720, 520)));
  // The saved position is applied only when both coordinates are non-negative; with Left -1, for
  // example, the default placement stays.
  if (settings.Left >= 0 && settings.Top >= 0) move(settings.Left, settings.Top);
}

TMainForm::~TMainForm() = default;

// --- building ---------------------------------------------------------------------------

QWidget* TMainForm::BuildProfilePanel() {
  auto* box = new QGroupBox(Tr("Thunderbird mail backup"), this);
  auto* grid = new QGridLayout(box);
  edProfile = new QLineEdit(box);
  // Both fields are read-only, so the profile changes only through btProfile and
  // SelectProfileClick.
  edProfile->setReadOnly(true);
  btProfile = sl::IconToolButton(box, QStyle::SP_FileDialogContentsView, Tr("Select Thunderbird profile"));
  edMailDir = new QLineEdit(box);
  edMailDir->setReadOnly(true);
  btShowFiles = sl::IconToolButton(box, QStyle::SP_FileDialogDetailedView, Tr("Show files"));
  cbDestDir = new QComboBox(box);
  // Typed text reaches the core's DestDir at once through the editTextChanged handler in
  // ConnectControls.
  cbDestDir->setEditable(true);
  cbDestDir->setToolTip(Tr("Backup directory"));
  btDestDir = sl::IconToolButton(box, QStyle::SP_DirOpenIcon, Tr("Select backup directory"));
  btVolume = sl::IconToolButton(box, QStyle::SP_DriveHDIcon, Tr("Use volume name instead of drive letter"));
  btPlaceholder = sl::IconToolButton(box, QStyle::SP_FileDialogListView, Tr("Insert placeholder"));
  // The buddy link lets HintOf use a label's text for a field that has no tooltip.
  const auto labelled = [box](const QString& text, QWidget* field) {
    auto* label = new QLabel(text, box);
    label->setBuddy(field);
    return label;
  };
  grid->addWidget(labelled(Tr("Mail profile"), edProfile), 0, 0);
  grid->addWidget(edProfile, 0, 1);
  grid->addWidget(btProfile, 0, 2);
  grid->addWidget(labelled(Tr("Mail directory"), edMailDir), 1, 0);
  grid->addWidget(edMailDir, 1, 1);
  grid->addWidget(btShowFiles, 1, 2);
  grid->addWidget(labelled(Tr("Backup directory"), cbDestDir), 2, 0);
  grid->addWidget(cbDestDir, 2, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(btDestDir);
  row->addWidget(btVolume);
  row->addWidget(btPlaceholder);
  // The three destination buttons share column 2 of row 2; column 1 takes all extra width.
  grid->addLayout(row, 2, 2);
  grid->setColumnStretch(1, 1);
  return box;
}

QWidget* TMainForm::BuildOptionsPage() {
  auto* page = new QWidget(this);
  auto* grid = new QGridLayout(page);
  cbCalendar = new QCheckBox(Tr("Include calendar data"), page);
  cbNoCompress = new QCheckBox(Tr("No compression"), page);
  cbEncrypt = new QCheckBox(Tr("Encrypt files"), page);
  cbFixedPwd = new QCheckBox(Tr("Use fixed password"), page);
  btPassword = sl::IconToolButton(page, QStyle::SP_DialogResetButton, Tr("Enter fixed password for this task"));
  cbSync = new QCheckBox(Tr("Synchronize backup directory"), page);
  cbRecycler = new QCheckBox(Tr("Use Recycle Bin"), page);
  cbMail = new QCheckBox(Tr("Send mail after backup"), page);
  btMail = sl::IconToolButton(page, QStyle::SP_FileDialogDetailedView, Tr("Edit"));
  btExclFiles = new QPushButton(Tr("Edit list of files to be excluded"), page);
  btExclTypes = new QPushButton(Tr("Edit list of file types to be excluded"), page);
  grid->addWidget(cbCalendar, 0, 0);
  grid->addWidget(cbNoCompress, 1, 0);
  grid->addWidget(cbEncrypt, 2, 0);
  // The fixed-password option is indented under encryption; ShowOptions and EncryptClick enable it
  // only while encryption is on.
  auto* pwdRow = new QHBoxLayout;
  pwdRow->addSpacing(20);
  pwdRow->addWidget(cbFixedPwd);
  pwdRow->addWidget(btPassword);
  pwdRow->addStretch();
  grid->addLayout(pwdRow, 3, 0);
  grid->addWidget(cbSync, 0, 1);
  // The recycle bin option is indented under synchronization; the cbSync toggled handler enables
  // and clears it.
  auto* trashRow = new QHBoxLayout;
  trashRow->addSpacing(20);
  trashRow->addWidget(cbRecycler);
  grid->addLayout(trashRow, 1, 1);
  auto* mailRow = new QHBoxLayout;
  mailRow->addWidget(cbMail);
  mailRow->addWidget(btMail);
  mailRow->addStretch();
  grid->addLayout(mailRow, 2, 1);
  grid->addWidget(btExclFiles, 4, 0);
  grid->addWidget(btExclTypes, 4, 1);
  // The empty row 5 absorbs extra height, so the options stay at the top.
  grid->setRowStretch(5, 1);
  return page;
}

QWidget* TMainForm::BuildStatusPage() {
  auto* page = new QWidget(this);
  auto* layout = new QHBoxLayout(page);
  rgStatus = new QGroupBox(Tr("Status window"), page);
  auto* status = new QVBoxLayout(rgStatus);
  // The order is the index stored in settings.StatusWindow; ShowOptions checks rbStatus at that
  // index, and UpdateWait tests stDelay and stError, so the captions must stay aligned with those
  // constants.
  const char* const captions[] = {"Wait for confirmation", "Close automatically", "Close immediately",
                                  "Wait only on error", "Do not show"};
  for (int i = 0; i < 5; ++i) {
    rbStatus[i] = new QRadioButton(Tr(captions[i]), rgStatus);
    status->addWidget(rbStatus[i]);
  }
  // The delay panel appears only when UpdateWait finds the stDelay or stError button checked.
  pnWait = new QWidget(rgStatus);
  auto* wait = new QHBoxLayout(pnWait);
  wait->setContentsMargins(0, 0, 0, 0);
  spWait = new QSpinBox(pnWait);
  spWait->setRange(1, 99);
  // Wide enough for five digits plus 40 pixels for the spin arrows.
  spWait->setMinimumWidth(spWait->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 40);
  wait->addWidget(new QLabel(Tr("Delay (s):"), pnWait));
  wait->addWidget(spWait);
  wait->addStretch();
  status->addWidget(pnWait);
  layout->addWidget(rgStatus);
  auto* right = new QVBoxLayout;
  cbOnTop = new QCheckBox(Tr("Show always on top"), page);
  cbLog = new QComboBox(page);
  // Index 0 maps to kLogChoiceShort and index 1 to kLogChoiceLong in ShowOptions and
  // CollectOptions.
  cbLog->addItems({Tr("Short log"), Tr("Detailed log")});
  cbLog->setToolTip(Tr("Log file"));
  right->addWidget(cbOnTop);
  right->addWidget(new QLabel(Tr("Log file"), page));
  right->addWidget(cbLog);
  right->addStretch();
  layout->addLayout(right, 1);
  return page;
}

QWidget* TMainForm::BuildButtons() {
  auto* panel = new QWidget(this);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  bbStart = sl::IconButton(panel, Tr("&Start backup"), QStyle::SP_MediaPlay, Tr("Start backup"));
  bbRestore = sl::IconButton(panel, Tr("Start &restore"), QStyle::SP_ArrowBack, Tr("Start restore"));
  bbMove = sl::IconButton(panel, Tr("&Move mail data"), QStyle::SP_ArrowForward, Tr("Move mail data"));
  bbTask =
      sl::IconButton(panel, Tr("Create scheduled &task"), QStyle::SP_FileDialogInfoView, Tr("Create scheduled task"));
  bbShortcut = sl::IconButton(panel, Tr("Create &Desktop shortcut to start backup"), QStyle::SP_DesktopIcon,
                              Tr("Create Desktop shortcut to start backup"));
  bbLog = sl::IconButton(panel, Tr("Show backup &log file"), QStyle::SP_FileIcon, Tr("Show backup log file"));
  bbHelp = sl::IconButton(panel, Tr("&Help"), QStyle::SP_DialogHelpButton, Tr("Program help"));
  bbInfo = sl::IconButton(panel, Tr("&Info"), QStyle::SP_MessageBoxInformation, Tr("Info about the program"));
  bbQuit = sl::IconButton(panel, Tr("&Quit"), QStyle::SP_DialogCloseButton, Tr("Quit program and save settings"));
  QPushButton* const buttons[] = {bbStart, bbRestore, bbMove, bbTask, bbShortcut, bbLog, bbHelp, bbInfo, bbQuit};
  // Places nine buttons in a 3 by 3 grid: row i / 3, column i % 3. bbTask at index 3, for example,
  // lands in row 1, column 0.
  for (int i = 0; i < 9; ++i) grid->addWidget(buttons[i], i / 3, i % 3);
  return panel;
}

void TMainForm::ConnectControls() {
  connect(btProfile, &QToolButton::clicked, this, &TMainForm::SelectProfileClick);
  connect(btShowFiles, &QToolButton::clicked, this, &TMainForm::ShowFilesClick);
  connect(btDestDir, &QToolButton::clicked, this, &TMainForm::SelectDestClick);
  connect(btVolume, &QToolButton::clicked, this, &TMainForm::VolumeClick);
  connect(btPlaceholder, &QToolButton::clicked, this, &TMainForm::PlaceholderClick);
  // While ShowOptions refills the combo, m_loading is set, so clearing and refilling do not
  // overwrite DestDir or mark Changed.
  connect(cbDestDir, &QComboBox::editTextChanged, this, [this](const QString& text) {
    if (m_loading) return;
    m_core->Options().DestDir = text;
    m_core->Options().Changed = true;
  });
  // Remembers the caret, so InsertPlaceholder can insert at the last edit position after focus has
  // moved to the placeholder button.
  connect(cbDestDir->lineEdit(), &QLineEdit::cursorPositionChanged, this,
          [this](int, int position) { m_caret = position; });
  // clicked fires only on user action, so the setChecked calls in ShowOptions do not run
  // EncryptClick, FixedPasswordClick or MailBoxClick.
  connect(cbEncrypt, &QCheckBox::clicked, this, &TMainForm::EncryptClick);
  connect(cbFixedPwd, &QCheckBox::clicked, this, &TMainForm::FixedPasswordClick);
  connect(btPassword, &QToolButton::clicked, this, &TMainForm::PasswordClick);
  // toggled also fires on programmatic changes, so ShowOptions' setChecked on cbSync updates the
  // recycle bin box; switching sync off always clears it.
  connect(cbSync, &QCheckBox::toggled, this, [this](bool on) {
    cbRecycler->setEnabled(on);
    if (!on) cbRecycler->setChecked(false);
  });
  connect(cbMail, &QCheckBox::clicked, this, &TMainForm::MailBoxClick);
  connect(btMail, &QToolButton::clicked, this, &TMainForm::MailEditClick);
  for (QRadioButton* button : rbStatus) connect(button, &QRadioButton::toggled, this, [this] { UpdateWait(); });
  connect(btExclFiles, &QPushButton::clicked, this, [this] { ExclusionClick(false); });
  connect(btExclTypes, &QPushButton::clicked, this, [this] { ExclusionClick(true); });
  connect(bbStart, &QPushButton::clicked, this, &TMainForm::StartBackupClick);
  connect(bbRestore, &QPushButton::clicked, this, &TMainForm::RestoreClick);
  connect(bbMove, &QPushButton::clicked, this, &TMainForm::MoveClick);
  connect(bbTask, &QPushButton::clicked, this, &TMainForm::ScheduledTaskClick);
  connect(bbShortcut, &QPushButton::clicked, this, &TMainForm::ShortcutClick);
  connect(bbLog, &QPushButton::clicked, this, &TMainForm::ShowLogClick);
  connect(bbHelp, &QPushButton::clicked, this, [this] { sl::ShowHelp(QStringLiteral("sl-tbbu.html"), Messages()); });
  connect(bbInfo, &QPushButton::clicked, this, &TMainForm::InfoClick);
  // The backup task is saved only when Changed is set; close() then leads to closeEvent, which
  // collects again and writes the settings.
  connect(bbQuit, &QPushButton::clicked, this, [this] {
    CollectOptions();
    if (m_core->Options().Changed) m_core->SaveBackupTask();
    close();
  });
}

// --- showing ----------------------------------------------------------------------------

bool TMainForm::FormShow() {
  // Loaded first, because ShowOptions fills the destination combo from this history.
  m_dirDialog->LoadFromIni(m_core->State().IniName, kSectDirectories);
  laInfo->setText(sl::ProgramInfoLine(3) + u'\n' + sl::UserNameText());
  // Returns false when the core is not ready; that result and any cancelled dialog below stop the
  // form from being prepared.
  if (!m_core->CheckReady()) return false;
  // A blank or whitespace-only destination asks for a folder, starting at the user path;
  // cancelling returns false.
  if (m_core->Options().DestDir.trimmed().isEmpty()) {
    QString folder = m_core->State().UserPath;
    if (!m_dirDialog->Execute(Tr("Select destination directory"), folder)) return false;
    m_core->Options().DestDir = folder;
  }
  const TMailcoveState& state = m_core->State();
  QString profile = state.MailProfile;
  // A profile is chosen when none is stored, or when the stored one is missing from the core's
  // list.
  if (profile.isEmpty() || m_core->Profiles().NotInList(profile)) {
    if (!TSelectProfileDialog::Choose(this, *m_core, profile)) return false;
  }
  m_core->SetProfile(profile);
  ShowProfile();
  pcOptions->setCurrentIndex(0);
  return true;
}

void TMainForm::ShowProfile() {
  const TMailcoveState& state = m_core->State();
  // Shows the display name for the stored profile, not the stored value itself.
  edProfile->setText(m_core->Profiles().GetProfileName(state.MailProfile));
  edMailDir->setText(m_core->MailDirText());
  ShowOptions();
}

void TMainForm::ShowOptions() {
  // Set while the controls are filled, so the editTextChanged handler ignores the changes.
  m_loading = true;
  const sl::TMailBackupOptions& options = m_core->Options();
  const TMailcoveSettings& settings = m_core->Settings();
  // Clearing and refilling the items can change the edit text, so setEditText restores DestDir
  // afterwards.
  cbDestDir->clear();
  cbDestDir->addItems(m_dirDialog->History());
  cbDestDir->setEditText(options.DestDir);
  cbCalendar->setChecked(options.BackupCalendar);
  cbNoCompress->setChecked(options.NoCompression);
  cbEncrypt->setChecked(options.EncryptFiles);
  cbFixedPwd->setChecked(options.FixedPassword);
  cbFixedPwd->setEnabled(options.EncryptFiles);
  // The password button needs both encryption and a fixed password.
  btPassword->setEnabled(options.EncryptFiles && options.FixedPassword);
  cbSync->setChecked(options.SyncMode);
  cbRecycler->setEnabled(options.SyncMode);
  // The recycle bin is shown checked only together with sync mode, whatever UseRecycler holds.
  cbRecycler->setChecked(options.SyncMode && options.UseRecycler);
  cbMail->setChecked(options.MailMode != sl::mmNone);
  // A stored value outside stWait..stSilent falls back to stDelay, so an out-of-range 7, for
  // example, checks the delay button.
  const int status =
      settings.StatusWindow >= stWait && settings.StatusWindow <= stSilent ? settings.StatusWindow : stDelay;
  rbStatus[status]->setChecked(true);
  spWait->setValue(settings.WaitTime);
  cbOnTop->setChecked(settings.StatusOnTop);
  // Only kLogChoiceLong selects the detailed entry; any other value shows the short log.
  cbLog->setCurrentIndex(options.LogChoice == sl::kLogChoiceLong ? 1 : 0);
  m_loading = false;
  UpdateWait();
}

// The window's choices into the core's options and settings.
void TMainForm::CollectOptions() {
  sl::TMailBackupOptions& options = m_core->Options();
  TMailcoveSettings& settings = m_core->Settings();
  // Sets Changed only when a value differs and never clears it, so collecting an unchanged window
  // leaves the flag as it was.
  const auto change = [&options](auto& field, auto value) {
    if (field != value) options.Changed = true;
    field = value;
  };
  // Encryption, fixed password and mail are not collected here; their click handlers write the
  // options directly.
  change(options.DestDir, cbDestDir->currentText());
  change(options.BackupCalendar, cbCalendar->isChecked());
  change(options.NoCompression, cbNoCompress->isChecked());
  change(options.SyncMode, cbSync->isChecked());
  change(options.UseRecycler, cbRecycler->isChecked());
  change(options.LogChoice, cbLog->currentIndex() == 1 ? sl::kLogChoiceLong : sl::kLogChoiceShort);
  // If no status button is checked, StatusWindow keeps its value. Settings are not tracked by
  // Changed; closeEvent writes them.
  for (int i = 0; i < 5; ++i)
    if (rbStatus[i]->isChecked()) settings.StatusWindow = i;
  settings.WaitTime = spWait->value();
  settings.StatusOnTop = cbOnTop->isChecked();
}

void TMainForm::UpdateWait() { pnWait->setVisible(rbStatus[stDelay]->isChecked() || rbStatus[stError]->isChecked()); }

// Disabling the central widget blocks a second action while one runs, and closeEvent refuses to
// close while m_busy is set. The override cursor set here is undone by the call with false.
void TMainForm::SetBusy(bool busy) {
  m_busy = busy;
  centralWidget()->setEnabled(!busy);
  if (busy) {
    // This text stays until ShowResult replaces it after the action.
    laResult->setText(Tr("Running ..."));
    QApplication::setOverrideCursor(Qt::BusyCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TMainForm::ShowResult(TActionResult result, const QString& action) {
  // arDone gives "done", arFailed gives "failed", and any other result "not run"; the current time
  // follows in short format, for example "Backup: done (…)".
  const QString outcome = result == arDone ? Tr("done") : result == arFailed ? Tr("failed") : Tr("not run");
  laResult->setText(action + QStringLiteral(": ") + outcome + QStringLiteral(" (") +
                    QLocale().toString(platform::Now(), QLocale::ShortFormat) + u')');
}

// --- options ----------------------------------------------------------------------------

void TMainForm::SelectProfileClick() {
  // When the profiles cannot be loaded, the core's readiness check runs again and the window
  // closes.
  if (!m_core->LoadProfiles()) {
    m_core->CheckReady();
    close();
    return;
  }
  QString profile = m_core->State().MailProfile;
  // Cancelling keeps the current profile and leaves the controls untouched.
  if (!TSelectProfileDialog::Choose(this, *m_core, profile)) return;
  // Copies the controls into the current options before the profile changes and ShowProfile
  // refills the controls from the core.
  CollectOptions();
  m_core->SetProfile(profile);
  ShowProfile();
}

void TMainForm::SelectDestClick() {
  // The dialog starts from the current text with its volume path resolved and its date and time
  // placeholders expanded.
  QString folder = sl::ExpandDateTime(sl::ResolvedVolumePath(cbDestDir->currentText()), 0);
  if (!m_dirDialog->Execute(Tr("Select destination directory"), folder)) return;
  cbDestDir->setEditText(folder);
}

void TMainForm::VolumeClick() {
  // An empty result leaves the text as it is; the message service is passed along for the helper's
  // own reports.
  const QString path = sl::MakeVolumePath(cbDestDir->currentText(), &Messages());
  if (!path.isEmpty()) cbDestDir->setEditText(path);
}

void TMainForm::InsertPlaceholder(const QString& placeholder) {
  // An empty placeholder, as the dialog returns when nothing is picked, changes nothing.
  if (placeholder.isEmpty()) return;
  // "%volume%", in any letter case, is accepted only when the mail directory has a volume label.
  if (placeholder.compare(QStringLiteral("%volume%"), Qt::CaseInsensitive) == 0 &&
      sl::VolumeLabelOf(m_core->State().MailDir).isEmpty()) {
    Messages().ErrorMsg(Tr("Placeholder for volume name is only available for source directories on same drive!"));
    return;
  }
  QString text = cbDestDir->currentText();
  // A caret outside 0..size appends at the end. With "D:\Backup", caret 3 and "%date%", the text
  // becomes "D:\%date%Backup" and the caret moves to 9.
  const int at = m_caret >= 0 && m_caret <= text.size() ? m_caret : int(text.size());
  text.insert(at, placeholder);
  cbDestDir->setEditText(text);
  // setEditText moves the cursor and so updates m_caret through the signal; overwriting it here
  // makes the next insert follow the placeholder.
  m_caret = at + int(placeholder.size());
}

void TMainForm::PlaceholderClick() {
  sl::TPlaceHolderDialog dialog(this);
  // The placeholder menu opens just below the button's bottom-left corner, offering the date and
  // time group.
  InsertPlaceholder(dialog.Execute(btPlaceholder->mapToGlobal(QPoint(0, btPlaceholder->height())), sl::pgDateTime));
}

void TMainForm::EncryptClick(bool checked) {
  sl::TMailBackupOptions& options = m_core->Options();
  options.EncryptFiles = checked;
  // A CryptMode of 0 becomes 1 when encryption is switched on; any other mode is kept.
  if (checked && options.CryptMode == 0) options.CryptMode = 1;
  options.Changed = true;
  cbFixedPwd->setEnabled(checked);
  btPassword->setEnabled(checked && cbFixedPwd->isChecked());
}

bool TMainForm::AskPassword() {
  sl::TNewPwdDialog dialog(this);
  QString password;
  // A cancelled entry returns false and leaves CryptPwd unchanged.
  if (!dialog.Execute(QPoint(-1, -1), Tr("File encryption"), 8, true, password)) return false;
  m_core->Options().CryptPwd = password;
  m_core->Options().Changed = true;
  return true;
}

void TMainForm::FixedPasswordClick(bool checked) {
  sl::TMailBackupOptions& options = m_core->Options();
  // Cancelling the password entry unchecks the box again, so a fixed password is never on without
  // one being entered.
  if (checked && !AskPassword()) {
    cbFixedPwd->setChecked(false);
    checked = false;
  }
  // Turning the option off clears the stored password.
  if (!checked) options.CryptPwd.clear();
  options.FixedPassword = checked;
  options.Changed = true;
  btPassword->setEnabled(checked);
}

// The result is ignored: a cancelled entry keeps the old password.
void TMainForm::PasswordClick() { AskPassword(); }

bool TMainForm::EditMail() {
  sl::TMailBackupOptions& options = m_core->Options();
  sl::TmMailer mailer(this);
  sl::bumaildlg::TMailDialog dialog(nullptr, this);
  dialog.LoadHistories(sl::ProgramInfo().EngineIniFile);
  // The dialog edits copies, which are written back only when it is accepted. The return value is
  // true only when it is accepted with a mode other than mmNone.
  sl::TMailMode mode = options.MailMode;
  sl::TMailData data = options.MailData;
  if (!dialog.Execute(mailer, Tr("Thunderbird mail backup") + QStringLiteral(": ") + edProfile->text(), mode, data))
    return false;
  options.MailMode = mode;
  options.MailData = data;
  options.Changed = true;
  return mode != sl::mmNone;
}

void TMainForm::MailBoxClick(bool checked) {
  sl::TMailBackupOptions& options = m_core->Options();
  // Unchecking only sets the mode to mmNone; MailData is kept for a later re-enable.
  if (!checked) {
    options.MailMode = sl::mmNone;
    options.Changed = true;
    return;
  }
  // A first enable defaults to mmAlways; cancelling, or choosing no mail, returns to mmNone and
  // unchecks the box.
  if (options.MailMode == sl::mmNone) options.MailMode = sl::mmAlways;
  const bool kept = EditMail();
  if (!kept) options.MailMode = sl::mmNone;
  cbMail->setChecked(kept);
}

void TMainForm::MailEditClick() {
  // When the box is unchecked, editing behaves like ticking it, including the rollback on cancel.
  if (!cbMail->isChecked()) {
    cbMail->setChecked(true);
    MailBoxClick(true);
    return;
  }
  cbMail->setChecked(EditMail());
}

void TMainForm::ExclusionClick(bool types) {
  QString& field = types ? m_core->Options().ExcludedTypes : m_core->Options().ExcludedFiles;
  const QString title = (types ? btExclTypes : btExclFiles)->text().remove(u'&');
  sl::TSelectFromListDialog dialog(this);
  QString text;
  // Entries are comma-separated and empty ones are dropped, so "a.txt,,*.tmp" opens as two entries
  // and is saved back as "a.txt,*.tmp".
  QStringList list = field.split(u',', Qt::SkipEmptyParts);
  // Only an mrOk result stores the list; any other result leaves the field and Changed untouched.
  if (dialog.Execute(QPoint(-1, -1), title, {}, true, text, list, QString(), {}, 1,
                     sl::TSelectFromListDialog::loEdit | sl::TSelectFromListDialog::loMove,
                     Tr("Filter expressions:")) != sl::mrOk)
    return;
  field = list.join(u',');
  m_core->Options().Changed = true;
}

// --- actions ----------------------------------------------------------------------------

void TMainForm::StartBackupClick() {
  // Collected first, so the run uses what the window shows right now.
  CollectOptions();
  SetBusy(true);
  const TActionResult result = m_core->RunBackup(m_core->State().BuTaskName, false);
  SetBusy(false);
  ShowResult(result, Tr("Backup"));
}

void TMainForm::RestoreClick() {
  CollectOptions();
  SetBusy(true);
  const TActionResult result = m_core->RestoreProfile();
  SetBusy(false);
  ShowResult(result, Tr("Restore"));
  // Refills the profile and option controls from the core after the action.
  ShowProfile();
}

void TMainForm::MoveClick() {
  CollectOptions();
  SetBusy(true);
  const TActionResult result = m_core->MoveProfile();
  SetBusy(false);
  ShowResult(result, Tr("Move"));
  ShowProfile();
}

bool TMainForm::ReadyForTask() {
  CollectOptions();
  return m_core->PrepareBackupTask();
}

void TMainForm::ScheduledTaskClick() {
  // A non-empty text means the scheduler cannot be used; it is shown as an error and nothing else
  // happens.
  const QString unavailable = m_links->Unavailable();
  if (!unavailable.isEmpty()) {
    Messages().ErrorMsg(unavailable);
    return;
  }
  if (!ReadyForTask()) return;
  const TMailcoveState& state = m_core->State();
  const int index =
      m_links->ExistingTask(Tr("Scheduled task for mail profile: ") + state.MailProfile, state.MailProfile);
  // A negative index cancels. Index 0 is passed on as -1, while a positive index selects that
  // existing task.
  if (index < 0) return;
  int result = 0;
  bool retry = false;
  // The first wizard call has retry false and every repeat has it true; the loop repeats while the
  // wizard returns kWizardRetry.
  do {
    result = m_links->Wizard(index > 0 ? index : -1, state.JobDir, state.MailProfile, m_core->TaskArguments(), retry);
    retry = true;
  } while (result == kWizardRetry);
}

void TMainForm::ShortcutClick() {
  CollectOptions();
  const TMailcoveState& state = m_core->State();
  // Uses the task file name minus its last suffix, so "Work.daily.ini" gives "Backup Work.daily".
  QString name = QStringLiteral("Backup ") + QFileInfo(state.BuTaskName).completeBaseName();
  QString description = Tr("Thunderbird mail backup") + QStringLiteral(": ") + edProfile->text();
  // Drops as many leading characters of the task arguments as the profile takes after
  // QuoteIfBlank, leaving only the options that follow it.
  QString options = m_core->TaskArguments().mid(sl::QuoteIfBlank(state.MailProfile).size()).trimmed();
  if (!m_links->DesktopIcon(Tr("Create Desktop shortcut to start backup"), edProfile->text(), name, description,
                            options))
    return;
  const QString folder = platform::launchers().DesktopFolder();
  const QString file = BackupLauncherFile(folder, name);
  // An existing shortcut is replaced only after confirmation; declining stops before the task is
  // prepared.
  if (platform::launchers().Exists(file) &&
      !Messages().ConfirmMsg(Fill(Tr("Replace existing desktop shortcut \"%s\"?"), name)))
    return;
  if (!m_core->PrepareBackupTask()) return;
  TBackupLauncher launcher{
      file, platform::systemInfo().ExecutablePath(), state.MailProfile, options, description, state.JobDir};
  // An empty desktop folder reports path-not-found without trying; any non-zero code is shown with
  // its system error text.
  const std::uint32_t code = folder.isEmpty() ? platform::kErrorPathNotFound : CreateBackupLauncher(launcher);
  if (code != 0) {
    Messages().ErrorMsg(Tr("Error creating desktop shortcut!") + u'\n' + sl::SystemErrorText(code));
    return;
  }
  sl::NotifyDesktopChanged();
}

void TMainForm::ShowLogClick() {
  // The log's path is derived from the backup task name; a missing file is reported and no viewer
  // opens.
  const QString log = sl::GetTaskLogName(m_core->State().BuTaskName);
  if (!QFileInfo::exists(log)) {
    Messages().ErrorMsg(Tr("Log file not found: ") + log);
    return;
  }
  sl::TShowTextArgs args;
  args.FileName = log;
  args.Title = sl::ProgramTitle(Tr("Show log file"), QString());
  args.Printer = sl::ReadPrinterSettings(sl::ProgramInfo().EngineIniFile);
  // Pairs of description and pattern, separated by "|".
  args.Filter = Tr("Log files") + QStringLiteral("|*.log|") + Tr("all") + QStringLiteral("|*.*");
  // Marker texts the viewer uses to jump between log sections and error lines.
  args.SectText = QStringLiteral("Stowline -");
  args.ErrText = QStringLiteral("  *** ");
  args.PrevSectHint = Tr("Previous section");
  args.NextSectHint = Tr("Next section");
  args.PrevErrHint = Tr("Previous error");
  args.NextErrHint = Tr("Next error");
  args.Buttons = sl::vbOpen | sl::vbPrint | sl::vbSearch | sl::vbSections | sl::vbErrors | sl::vbFont;
  args.DlgType = sl::dtModal;
  sl::ShowTextFile(args, this);
}

void TMainForm::ShowFilesClick() {
  TShowFilesDialog dialog(this);
  dialog.Execute(Tr("Mail profile") + QStringLiteral(": ") + edProfile->text(), m_core->State().MailDir);
}

void TMainForm::InfoClick() { Messages().InfoMsg(sl::ProgramInfoLine(3) + u'\n' + sl::UserNameText()); }

QString TMainForm::HintOf(const QWidget* control) const {
  // Any widget inside the status group, including the group itself, gets the group's title as its
  // hint.
  for (const QWidget* widget = control; widget; widget = widget->parentWidget())
    if (widget == rgStatus) return rgStatus->title();
  if (!control) return QString();
  // Otherwise the hint comes, in this order, from the tooltip, the text of the label whose buddy
  // is the control, and a check box's own text, with mnemonic ampersands removed; for example,
  // edProfile has no tooltip, so its label "Mail profile" is used.
  if (!control->toolTip().isEmpty()) return control->toolTip();
  for (const QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == control) return label->text().remove(u'&');
  if (const auto* box = qobject_cast<const QCheckBox*>(control)) return box->text().remove(u'&');
  return QString();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // Closing is refused while an action runs.
  if (m_busy) {
    event->ignore();
    return;
  }
  CollectOptions();
  // Saves the directory history, then the window position, before the core writes its settings.
  m_dirDialog->SaveToIni();
  m_core->Settings().Left = x();
  m_core->Settings().Top = y();
  m_core->WriteSettings();
  event->accept();
}

}  // namespace mailcove
