/*
 * Main window for editing backup groups and starting their runs, a view over THopstartCore. The
 * core's group form holds the groups; Shown() gives the displayed group's TTaskProperties, which
 * control handlers write into directly. m_loading mutes those handlers while ShowGroup and
 * ShowTasks fill the controls, so filling never writes back. SetBusy locks group switching and
 * task editing while a run or an edit is under way; TInteractiveRun's Ended signal releases the
 * lock. Closing asks when runs are still going, stores the displayed group and saves the settings.
 */
#include "hopstart/ui/MainForm.h"

#include "common/FileUtils.h"
#include "common/InitProg.h"
#include "common/SlUtils.h"
#include "common/TextPrint.h"
#include "common/Translation.h"
#include "common/ui/IconButtons.h"
#include "common/ui/EventLoopIdle.h"
#include "common/ui/GuiUserMessages.h"
#include "common/ui/ListDialogs.h"
#include "common/ui/NumberEdit.h"
#include "common/ui/PasswordDialogs.h"
#include "common/ui/ShellDirDialog.h"
#include "common/ui/ShowTextDialog.h"
#include "common/ui/Style.h"
#include "hopstart/Headless.h"
#include "hopstart/InteractiveRun.h"
#include "hopstart/StarterLinks.h"
#include "hopstart/ui/AppDialog.h"
#include "mail/ui/MailDlg.h"
#include "platform/SystemInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace hopstart {
namespace {

QString Tr(const char* text) { return SL_TR("hopstart", text); }

const QString kSectApplications = QStringLiteral("Applications");
const QString kSectDirDialog = QStringLiteral("DirDialog");
// Section marker that the log viewer uses to step through engine logs.
const QString kEngineSection = QStringLiteral("Stowline -");
// Lines with this marker count as errors for the viewer's previous/next error buttons.
const QString kErrorMarker = QStringLiteral("  *** ");
constexpr int kDefaultDelay = 20;  // "Delay between tasks" ticked at 0

// Without the scheduler's windows (tests of other parts), their buttons stay disabled.
class TNoSchedulerDialogs final : public TSchedulerDialogs {
public:
  bool Shortcut(const QString&, const QString&, bool, const QString&, QString&, QString&, const QString&) override {
    return false;
  }
  int Wizard(int, const QString&, const QString&, const QString&, bool) override { return wrCancelled; }
};

// A function-local static, so the reference handed to TStarterLinks stays valid for the rest of
// the program.
TNoSchedulerDialogs& NoSchedulerDialogs() {
  static TNoSchedulerDialogs none;
  return none;
}

// A number edit and its up-down buttons in a box of their own, where the buttons follow
// the edit.
sl::TRangeEdit* NumberBox(QWidget* parent, int minimum, int maximum, int step, const QString& hint, QWidget*& box) {
  box = new QWidget(parent);
  auto* edit = new sl::TRangeEdit(box);
  edit->SetRange(minimum, maximum);
  edit->setToolTip(hint);
  // Room for five digits plus 16 px; the box adds another 16 px for the up-down buttons. If
  // "00000" measures 40 px, the edit is 56 px wide and the box 72 px.
  const int width = edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16;
  const int height = edit->sizeHint().height();
  edit->setGeometry(0, 0, width, height);
  auto* upDown = new sl::TNumUpDown(box);
  upDown->SetIncrement(step);
  upDown->SetAssociate(edit);
  box->setFixedSize(width + 16, height);
  return edit;
}

// "Programname (Version x.y.z)", the title of the engine's log.
QString ProgVersName() {
  const sl::TFileVersionInfo& info = sl::ProgramInfo().VersionInfo;
  // The internal name followed by the Comments field in parentheses.
  return info.InternalName + QStringLiteral(" (") + info.Comments + u')';
}

// Removes every '&', so "&Name" becomes "Name" as a hint.
QString WithoutAccelerator(QString text) { return text.remove(u'&'); }

}  // namespace

TMainForm::TMainForm(const QStringList& arguments, sl::UserMessages* messages, TSchedulerDialogs* dialogs,
                     QWidget* parent)
    : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  // A caller may supply its own message sink; otherwise the form owns a GUI one for its lifetime.
  if (!messages) {
    m_ownMessages = std::make_unique<sl::GuiUserMessages>(this);
    messages = m_ownMessages.get();
  }
  m_messages = messages;
  // The window never runs groups unattended: that happens before it exists.
  m_choice = std::make_unique<THeadlessActionChoice>(*m_messages);
  m_core = std::make_unique<THopstartCore>(*m_messages, *m_choice, BaseName());
  m_core->SetIdle(sl::EventLoopIdle());
  m_core->StartUp(arguments);
  // Decides, here and in SetBusy, whether the desktop and scheduler buttons can ever be enabled.
  m_hasDialogs = dialogs != nullptr;
  // Without real dialogs the do-nothing instance stands in, and those buttons stay disabled.
  m_links = std::make_unique<TStarterLinks>(*m_core, *m_messages, dialogs ? *dialogs : NoSchedulerDialogs(),
                                            platform::systemInfo().ExecutablePath());
  m_links->ConnectScheduler();
  // The dialog edits the core's own application starter, so its choices and history outlive each
  // showing and are saved on close.
  m_appDialog = std::make_unique<TAppDialog>(m_core->AppStarter(), *m_messages, m_core->ProgPath(), this);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(BuildGroupPanel(), 1);
  left->addWidget(BuildAccountPanel());
  columns->addLayout(left, 1);
  m_settingsPanel = BuildSettingsPanel();
  columns->addWidget(m_settingsPanel);
  layout->addLayout(columns, 1);
  layout->addWidget(BuildButtonRows());
  setCentralWidget(central);
  laVersion = new QLabel(this);
  laVersion->setText(sl::ProgramInfoLine(3));
  statusBar()->addPermanentWidget(laVersion);
  setWindowTitle(THopstartCore::Caption());
  ConnectControls();

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { sl::ShowHelp(QStringLiteral("sl-starter.html"), Messages()); });
  auto* hint = new QShortcut(QKeySequence(Qt::Key_F11), this);
  connect(hint, &QShortcut::activated, this, [this] {
    const QString text = HintOf(QApplication::focusWidget());
    if (!text.isEmpty()) Messages().Hint(text);
  });
  // Changed updates the status bar; Ended also releases the busy lock taken by StartClick or
  // EditTaskClick.
  connect(&m_core->Interactive(), &TInteractiveRun::Changed, this, &TMainForm::ShowRunState);
  connect(&m_core->Interactive(), &TInteractiveRun::Ended, this, [this] {
    SetBusy(false);
    ShowRunState();
  });

  // What showing the window brings: the application starter's settings, a first group.
  m_core->AppStarter().LoadFromIni(m_core->Paths().IniName, kSectApplications);
  m_core->Form().ShowFirst();
  ShowGroups();
  cbMail->setChecked(m_core->Settings().MailData.Enabled);
  // Scheduler-related buttons start disabled when no dialogs were given.
  bbDesktop->setEnabled(m_hasDialogs);
  bbNewWinTask->setEnabled(m_hasDialogs);
  bbEditWinTask->setEnabled(m_hasDialogs);
  const TStarterSettings& settings = m_core->Settings();
  // At least 860x560, larger if the layout asks for more.
  resize(sizeHint().expandedTo(QSize(860, 560)));
  if (settings.Left && settings.Top) move(*settings.Left, *settings.Top);
  sl::ApplyAccessibility(this);
}

TMainForm::~TMainForm() = default;

// --- building ---------------------------------------------------------------------------

QWidget* TMainForm::BuildGroupPanel() {
  auto* box = new QGroupBox(Tr("Backup group"), this);
  auto* layout = new QGridLayout(box);
  cbTasks = new QComboBox(box);
  cbTasks->setToolTip(Tr("Group name"));
  cbTasks->setMinimumContentsLength(24);
  bbNewGroup = sl::IconToolButton(box, QStyle::SP_FileDialogNewFolder, Tr("Add new group"), "list-add");
  bbEditGroups = sl::IconToolButton(box, QStyle::SP_FileDialogListView, Tr("Edit group list"), "document-edit");
  auto* groupRow = new QHBoxLayout;
  groupRow->addWidget(cbTasks, 1);
  groupRow->addWidget(bbNewGroup);
  groupRow->addWidget(bbEditGroups);
  layout->addLayout(groupRow, 0, 0, 1, 2);

  auto* tasksLabel = new QLabel(Tr("Backup tasks:"), box);
  lbTasks = new QListWidget(box);
  lbTasks->setToolTip(Tr("Selected backup tasks"));
  lbTasks->setSelectionMode(QAbstractItemView::SingleSelection);
  lbTasks->setMinimumSize(360, 150);
  tasksLabel->setBuddy(lbTasks);
  layout->addWidget(tasksLabel, 1, 0, 1, 2);
  layout->addWidget(lbTasks, 2, 0);
  auto* taskButtons = new QVBoxLayout;
  bbAddTask = sl::IconToolButton(box, QStyle::SP_FileDialogStart, Tr("Add backup task to list"), "list-add");
  bbRemTask =
      sl::IconToolButton(box, QStyle::SP_DialogDiscardButton, Tr("Remove backup task from list"), "list-remove");
  UpBtn = sl::IconToolButton(box, QStyle::SP_ArrowUp, Tr("Move backup task one up"), "go-up");
  DownBtn = sl::IconToolButton(box, QStyle::SP_ArrowDown, Tr("Move backup task one down"), "go-down");
  bbEdit = sl::IconToolButton(box, QStyle::SP_FileDialogContentsView, Tr("Edit backup task"), "document-properties");
  bbShowSlLog =
      sl::IconToolButton(box, QStyle::SP_FileDialogDetailedView, Tr("Show backup log file"), "text-x-generic");
  // Add, remove, up and down sit at the top; edit and log are pushed to the bottom by the stretch.
  for (QToolButton* button : {bbAddTask, bbRemTask, UpBtn, DownBtn}) taskButtons->addWidget(button);
  taskButtons->addStretch(1);
  taskButtons->addWidget(bbEdit);
  taskButtons->addWidget(bbShowSlLog);
  layout->addLayout(taskButtons, 2, 1);
  layout->setRowStretch(2, 1);
  layout->setColumnStretch(0, 1);
  return box;
}

QWidget* TMainForm::BuildAccountPanel() {
  auto* box = new QGroupBox(this);
  auto* layout = new QGridLayout(box);
  auto* accountLabel = new QLabel(Tr("User account:"), box);
  edAccount = new QLineEdit(box);
  accountLabel->setBuddy(edAccount);
  rbPwdPrompt = new QRadioButton(Tr("Prompt for password"), box);
  rbPwdPrompt->setToolTip(Tr("Prompt for password"));
  rbPwdFixed = new QRadioButton(Tr("Use fixed password"), box);
  rbPwdFixed->setToolTip(Tr("Use fixed password"));
  btnUserPwd = sl::IconToolButton(box, QStyle::SP_DialogResetButton, Tr("Enter fixed password for user account"),
                                  "dialog-password");
  layout->addWidget(accountLabel, 0, 0);
  layout->addWidget(edAccount, 0, 1, 1, 3);
  layout->addWidget(rbPwdPrompt, 1, 1);
  layout->addWidget(rbPwdFixed, 1, 2);
  layout->addWidget(btnUserPwd, 1, 3);
  layout->setColumnStretch(4, 1);
  return box;
}

QWidget* TMainForm::BuildSettingsPanel() {
  auto* panel = new QWidget(this);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);

  rgStatus = new QGroupBox(Tr("Status window"), panel);
  auto* statusLayout = new QVBoxLayout(rgStatus);
  const QString modes[] = {Tr("None"), Tr("Close automatically"), Tr("Always wait for prompt"),
                           Tr("Wait for prompt only on errors"), Tr("Show only on errors")};
  // Button i stands for Status value i, 0 to 4; the toggled handler and ShowGroup rely on this
  // order.
  for (int i = 0; i < 5; ++i) {
    rbStatus[i] = new QRadioButton(modes[i], rgStatus);
    statusLayout->addWidget(rbStatus[i]);
  }
  pnWait = new QWidget(rgStatus);
  auto* waitRow = new QHBoxLayout(pnWait);
  waitRow->setContentsMargins(0, 0, 0, 0);
  auto* waitLabel = new QLabel(Tr("Status display time:"), pnWait);
  QWidget* waitBox = nullptr;
  // Status display time, 1 to 99 seconds.
  reWait = NumberBox(pnWait, 1, 99, 1, Tr("Status display time:"), waitBox);
  waitLabel->setBuddy(reWait);
  waitRow->addWidget(waitLabel);
  waitRow->addWidget(waitBox);
  waitRow->addWidget(new QLabel(Tr("s"), pnWait));
  waitRow->addStretch(1);
  statusLayout->addWidget(pnWait);
  layout->addWidget(rgStatus);

  auto* options = new QGroupBox(panel);
  auto* optionLayout = new QGridLayout(options);
  cbRunAs = new QCheckBox(Tr("Run as administrator"), options);
  cbSplash = new QCheckBox(Tr("No splash screen"), options);
  cbSound = new QCheckBox(Tr("Play sound"), options);
  cbParallel = new QCheckBox(Tr("Parallel processing of tasks"), options);
  cbDelay = new QCheckBox(Tr("Delay between tasks"), options);
  for (QCheckBox* box : {cbRunAs, cbSplash, cbSound, cbParallel, cbDelay}) box->setToolTip(box->text());
  QWidget* delayBox = nullptr;
  // Delay between tasks, 0 to 3600 seconds in steps of 5.
  reDelay = NumberBox(options, 0, 3600, 5, Tr("Delay between tasks"), delayBox);
  optionLayout->addWidget(cbRunAs, 0, 0, 1, 3);
  optionLayout->addWidget(cbSplash, 1, 0, 1, 3);
  optionLayout->addWidget(cbSound, 2, 0, 1, 3);
  optionLayout->addWidget(cbParallel, 3, 0, 1, 3);
  auto* delayRow = new QHBoxLayout;
  // Indented under the parallel box, since UpdateDelayControls enables the delay only with
  // parallel processing.
  delayRow->setContentsMargins(20, 0, 0, 0);
  delayRow->addWidget(cbDelay);
  delayRow->addWidget(delayBox);
  delayRow->addWidget(new QLabel(Tr("s"), options));
  delayRow->addStretch(1);
  optionLayout->addLayout(delayRow, 4, 0, 1, 3);
  layout->addWidget(options);

  auto* logAndMail = new QGroupBox(panel);
  auto* logLayout = new QGridLayout(logAndMail);
  auto* logLabel = new QLabel(Tr("Directory for log files:"), logAndMail);
  edLogDir = new QLineEdit(logAndMail);
  logLabel->setBuddy(edLogDir);
  bbLogDir = sl::IconToolButton(logAndMail, QStyle::SP_DirOpenIcon, Tr("Select log directory"), "folder-open");
  cbMail = new QCheckBox(Tr("Send mail on errors"), logAndMail);
  cbMail->setToolTip(cbMail->text());
  MailBtn = sl::IconToolButton(logAndMail, QStyle::SP_MessageBoxInformation,
                               Tr("Settings for automatic E-Mail delivery after backup"), "mail-send");
  logLayout->addWidget(logLabel, 0, 0, 1, 2);
  logLayout->addWidget(edLogDir, 1, 0);
  logLayout->addWidget(bbLogDir, 1, 1);
  logLayout->addWidget(cbMail, 2, 0);
  logLayout->addWidget(MailBtn, 2, 1);
  logLayout->setColumnStretch(0, 1);
  layout->addWidget(logAndMail);
  layout->addStretch(1);
  panel->setMinimumWidth(330);
  return panel;
}

QWidget* TMainForm::BuildButtonRows() {
  auto* rows = new QWidget(this);
  auto* layout = new QGridLayout(rows);
  layout->setContentsMargins(0, 4, 0, 0);
  bbStart = sl::IconButton(rows, Tr("Start backup"), QStyle::SP_MediaPlay, Tr("Start backup"));
  bbStart->setDefault(true);
  bbDesktop = sl::IconButton(rows, Tr("Desktop shortcut"), QStyle::SP_DesktopIcon,
                             Tr("Create Desktop shortcut to start backups"));
  bbStartApp = sl::IconButton(rows, Tr("Start application"), QStyle::SP_ComputerIcon,
                              Tr("Start an application under different user account"));
  bbNewWinTask =
      sl::IconButton(rows, Tr("New scheduled task"), QStyle::SP_FileDialogNewFolder, Tr("Create Scheduled Task"));
  bbEditWinTask =
      sl::IconButton(rows, Tr("Edit scheduled task"), QStyle::SP_FileDialogDetailedView, Tr("Edit scheduled task"));
  bbShowLog = sl::IconButton(rows, Tr("Show log"), QStyle::SP_FileDialogInfoView, Tr("Show Hopstart log file"));
  bbHelp = sl::IconButton(rows, Tr("Help"), QStyle::SP_DialogHelpButton, Tr("Program help"));
  bbInfo = sl::IconButton(rows, Tr("Info"), QStyle::SP_MessageBoxInformation, Tr("Info about the program"));
  bbQuit = sl::IconButton(rows, Tr("Quit"), QStyle::SP_DialogCloseButton, Tr("Quit program and save settings"));
  auto* first = new QHBoxLayout;
  for (QPushButton* button : {bbStart, bbStartApp, bbDesktop, bbNewWinTask, bbEditWinTask}) first->addWidget(button);
  first->addStretch(1);
  auto* second = new QHBoxLayout;
  second->addWidget(bbShowLog);
  second->addStretch(1);
  for (QPushButton* button : {bbHelp, bbInfo, bbQuit}) second->addWidget(button);
  layout->addLayout(first, 0, 0);
  layout->addLayout(second, 1, 0);
  return rows;
}

void TMainForm::ConnectControls() {
  connect(cbTasks, &QComboBox::currentIndexChanged, this, &TMainForm::GroupChosen);
  connect(bbNewGroup, &QToolButton::clicked, this, &TMainForm::NewGroupClick);
  connect(bbEditGroups, &QToolButton::clicked, this, &TMainForm::EditGroupsClick);
  // Items created by ShowTasks fire this too; m_loading drops those, and user clicks go to the
  // form by row.
  connect(lbTasks, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    if (!m_loading) m_core->Form().SetTaskChecked(lbTasks->row(item), item->checkState() == Qt::Checked);
  });
  connect(lbTasks, &QListWidget::currentRowChanged, this, &TMainForm::UpdateTaskButtons);
  // Double-click is ignored while busy, matching the disabled edit button.
  connect(lbTasks, &QListWidget::itemDoubleClicked, this, [this] {
    if (!m_busy) EditTaskClick();
  });
  connect(bbAddTask, &QToolButton::clicked, this, &TMainForm::AddTaskClick);
  connect(bbRemTask, &QToolButton::clicked, this, &TMainForm::RemoveTaskClick);
  connect(UpBtn, &QToolButton::clicked, this, [this] { MoveTaskClick(-1); });
  connect(DownBtn, &QToolButton::clicked, this, [this] { MoveTaskClick(1); });
  connect(bbEdit, &QToolButton::clicked, this, &TMainForm::EditTaskClick);
  connect(bbShowSlLog, &QToolButton::clicked, this, &TMainForm::ShowTaskLogClick);

  // textEdited fires only for user typing, not for setText, so ShowGroup's filling does not write
  // back here.
  connect(edAccount, &QLineEdit::textEdited, this, [this](const QString& text) { Shown().User = text.trimmed(); });
  // Choosing prompt discards any stored fixed password.
  connect(rbPwdPrompt, &QRadioButton::clicked, this, [this] {
    Shown().Pwd.clear();
    Shown().PwdPrompt = true;
  });
  connect(rbPwdFixed, &QRadioButton::clicked, this, &TMainForm::FixedPasswordClick);
  connect(btnUserPwd, &QToolButton::clicked, this, &TMainForm::UserPasswordClick);
  for (int i = 0; i < 5; ++i)
    connect(rbStatus[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (!on || m_loading) return;
      Shown().Status = i;
      UpdateStatusPanel();
    });
  connect(reWait, &sl::TNumberEdit::ValueChanged, this, [this](qint64 value) {
    if (!m_loading) Shown().Delay = static_cast<int>(value);
  });
  // Each box is paired with the bool member it writes, so one handler serves all four.
  const std::pair<QCheckBox*, bool TTaskProperties::*> boxes[] = {{cbRunAs, &TTaskProperties::RunAs},
                                                                  {cbSplash, &TTaskProperties::NoSplash},
                                                                  {cbSound, &TTaskProperties::PlaySound},
                                                                  {cbParallel, &TTaskProperties::ParProc}};
  for (const auto& [box, field] : boxes)
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
      if (m_loading) return;
      Shown().*field = on;
      // Rechecked after every box, since the parallel box enables or disables the delay controls.
      UpdateDelayControls();
    });
  // clicked comes only from the user, so the setChecked calls in ShowGroup and the value handler
  // below never trigger this.
  connect(cbDelay, &QCheckBox::clicked, this, [this](bool on) {
    // Ticked at no delay: a delay that means something; unticked: the value stays.
    if (on && Shown().StartDelay == 0) reDelay->SetValue(kDefaultDelay);
  });
  connect(reDelay, &sl::TNumberEdit::ValueChanged, this, [this](qint64 value) {
    if (m_loading) return;
    Shown().StartDelay = static_cast<int>(value);
    // The box follows the value: 0 unticks it and anything above 0 ticks it, with its signals held
    // meanwhile.
    const QSignalBlocker block(cbDelay);
    cbDelay->setChecked(value > 0);
  });
  connect(edLogDir, &QLineEdit::textEdited, this, [this](const QString& text) { Shown().AltLogDir = text.trimmed(); });
  connect(bbLogDir, &QToolButton::clicked, this, &TMainForm::LogDirClick);
  connect(cbMail, &QCheckBox::clicked, this, &TMainForm::MailBoxClick);
  connect(MailBtn, &QToolButton::clicked, this, &TMainForm::MailSettingsClick);

  connect(bbStart, &QPushButton::clicked, this, &TMainForm::StartClick);
  connect(bbDesktop, &QPushButton::clicked, this, [this] { m_links->CreateDesktopShortcut(); });
  connect(bbStartApp, &QPushButton::clicked, this, &TMainForm::StartAppClick);
  connect(bbNewWinTask, &QPushButton::clicked, this, [this] { m_links->NewScheduledTask(); });
  connect(bbEditWinTask, &QPushButton::clicked, this, [this] { m_links->EditScheduledTask(); });
  connect(bbShowLog, &QPushButton::clicked, this, &TMainForm::ShowOwnLogClick);
  connect(bbHelp, &QPushButton::clicked, this, [this] { sl::ShowHelp(QStringLiteral("sl-starter.html"), Messages()); });
  connect(bbInfo, &QPushButton::clicked, this, &TMainForm::InfoClick);
  // close goes through closeEvent, which can refuse while runs are going.
  connect(bbQuit, &QPushButton::clicked, this, &QWidget::close);
}

// --- showing the displayed group ----------------------------------------------------------

void TMainForm::ShowGroups() {
  // clear, addItems and setCurrentIndex all emit currentIndexChanged; with m_loading set,
  // GroupChosen ignores them instead of storing and switching groups.
  m_loading = true;
  cbTasks->clear();
  cbTasks->addItems(m_core->Form().GroupNames());
  cbTasks->setCurrentIndex(m_core->Form().Index());
  m_loading = false;
  ShowGroup();
}

void TMainForm::ShowGroup() {
  m_loading = true;
  const TTaskProperties& group = Shown();
  edLogDir->setText(group.AltLogDir);
  edAccount->setText(group.User);
  // Out-of-range values show the nearest button, e.g. 7 shows the last; Status itself stays
  // unchanged until the user picks one.
  rbStatus[std::clamp(group.Status, 0, 4)]->setChecked(true);
  reWait->SetValue(group.Delay);
  cbRunAs->setChecked(group.RunAs);
  cbSplash->setChecked(group.NoSplash);
  cbSound->setChecked(group.PlaySound);
  cbParallel->setChecked(group.ParProc);
  reDelay->SetValue(group.StartDelay);
  // Ticked exactly when the stored delay is above 0.
  cbDelay->setChecked(group.StartDelay > 0);
  m_loading = false;
  // Called after m_loading is cleared; its setChecked calls cannot reach the radio handlers, which
  // listen to clicked.
  ShowPasswordChoice();
  // A newly shown group starts with its first task selected.
  ShowTasks(0);
  UpdateLogButton();
  UpdateStatusPanel();
  UpdateDelayControls();
}

void TMainForm::ShowTasks(int selected) {
  m_loading = true;
  lbTasks->clear();
  const TTaskProperties& group = Shown();
  for (int i = 0; i < group.TaskCount(); ++i) {
    auto* item = new QListWidgetItem(group.TaskFile(i), lbTasks);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(group.IsChecked(i) ? Qt::Checked : Qt::Unchecked);
    item->setToolTip(group.TaskFile(i));
  }
  // The selection is clamped into range: -1 selects row 0 and anything past the end selects the
  // last row; an empty list has no selection.
  if (lbTasks->count() > 0) lbTasks->setCurrentRow(std::clamp(selected, 0, lbTasks->count() - 1));
  m_loading = false;
  // Run after m_loading is cleared, so the buttons reflect the final selection.
  UpdateTaskButtons();
}

void TMainForm::ShowPasswordChoice() {
  // Prompt shows when it is set or no password is stored, so a fixed choice without a password
  // displays as prompt.
  const bool prompt = Shown().PwdPrompt || Shown().Pwd.isEmpty();
  (prompt ? rbPwdPrompt : rbPwdFixed)->setChecked(true);
}

void TMainForm::UpdateStatusPanel() {
  const int mode = Shown().Status;
  // The display time matters only for the auto-close and wait-on-error modes.
  pnWait->setVisible(mode == swAutoClose || mode == swWaitOnError);
}

// Decided when a group is shown: engine logs are offered for groups whose log folder exists.
void TMainForm::UpdateLogButton() { bbShowSlLog->setEnabled(QFileInfo(Shown().AltLogDir).isDir()); }

void TMainForm::UpdateDelayControls() {
  // The delay applies only when tasks run in parallel.
  cbDelay->setEnabled(Shown().ParProc);
  reDelay->setEnabled(Shown().ParProc);
}

void TMainForm::UpdateTaskButtons() {
  const int row = lbTasks->currentRow();
  const int count = lbTasks->count();
  // With 3 rows and row 2 selected, Down is off; with row 0, Up is off; with no selection, remove,
  // up and down are off, while edit needs only a non-empty list.
  const bool free = !m_busy;
  bbAddTask->setEnabled(free);
  bbRemTask->setEnabled(free && row >= 0);
  UpBtn->setEnabled(free && row > 0);
  DownBtn->setEnabled(free && row >= 0 && row < count - 1);
  bbEdit->setEnabled(free && count > 0);
}

// Busy locks start, group choice and group editing; the scheduler buttons also need m_hasDialogs.
void TMainForm::SetBusy(bool busy) {
  m_busy = busy;
  for (QWidget* control : std::initializer_list<QWidget*>{bbStart, cbTasks, bbNewGroup, bbEditGroups})
    control->setEnabled(!busy);
  for (QWidget* control : std::initializer_list<QWidget*>{bbDesktop, bbNewWinTask, bbEditWinTask})
    control->setEnabled(!busy && m_hasDialogs);
  UpdateTaskButtons();
}

void TMainForm::ShowRunState() {
  const TInteractiveRun& run = m_core->Interactive();
  // With nothing running, the status bar is cleared.
  if (!run.Running()) {
    statusBar()->clearMessage();
    return;
  }
  QString text;
  // Editing takes priority over the engine count, and one engine gets the singular text.
  if (run.Editing())
    text = sl::SafeFormat(Tr("Group \"%s\": a backup task is being edited"), {run.GroupName()});
  else if (run.Engines() == 1)
    text = sl::SafeFormat(Tr("Group \"%s\": 1 backup engine running"), {run.GroupName()});
  else
    text = sl::SafeFormat(Tr("Group \"%s\": %u backup engines running"), {run.GroupName(), run.Engines()});
  statusBar()->showMessage(text);
}

// --- groups and tasks -------------------------------------------------------------------

void TMainForm::GroupChosen(int index) {
  // Skips filling, busy times and the -1 that clearing the combo emits.
  if (m_loading || m_busy || index < 0) return;
  // Stored before switching, so edits to the group being left are kept.
  m_core->Form().Store();
  m_core->Form().Display(index);
  ShowGroup();
}

void TMainForm::NewGroupClick() {
  sl::TInputStringDialog dialog(this);
  QString name;
  if (!dialog.Execute(sl::kDefaultPos, Tr("Add new group"), Tr("Name:"), name)) return;
  // The list is rebuilt only when the form accepts the new name.
  if (m_core->Form().NewGroup(name)) ShowGroups();
}

void TMainForm::EditGroupsClick() {
  TGroupForm& form = m_core->Form();
  // Stored first, so that nothing typed into the shown group is lost.
  form.Store();
  QStringList names = form.GroupNames();
  QList<QVariant> tags = form.GroupTags();
  int index = form.Index();
  sl::TEditHistListDialog dialog(this);
  // index goes in as the displayed group and comes out as the one to show after the edit; tags are
  // edited alongside the names.
  if (!dialog.Execute(sl::kDefaultPos, Tr("Edit group list"), Tr("Backup groups"), index, true, names, &tags)) return;
  form.ApplyGroupList(names, tags, index);
  ShowGroups();
}

void TMainForm::AddTaskClick() {
  QString folder = m_core->Settings().LastDir;
  // Falls back to the job folder when the last folder is unset or no longer exists.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = m_core->JobDir();
  QFileDialog dialog(this, Tr("Select backup task"), folder,
                     Tr("Backup tasks") + QStringLiteral(" (*.buj);;") + Tr("all") + QStringLiteral(" (*)"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  if (dialog.exec() == QDialog::Accepted) AddTaskFiles(dialog.selectedFiles());
}

void TMainForm::AddTaskFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  m_core->Form().AddTasks(files);
  // Selects the last row after adding.
  ShowTasks(Shown().TaskCount() - 1);
}

// RemoveTask gives the row to select next, which ShowTasks clamps.
void TMainForm::RemoveTaskClick() { ShowTasks(m_core->Form().RemoveTask(lbTasks->currentRow())); }

void TMainForm::MoveTaskClick(int delta) { ShowTasks(m_core->Form().MoveTask(lbTasks->currentRow(), delta)); }

void TMainForm::EditTaskClick() {
  // Locked before starting; when EditTask returns false nothing started and the lock is released
  // at once, otherwise the Ended signal releases it.
  SetBusy(true);
  if (!m_core->EditTask(lbTasks->currentRow())) SetBusy(false);
  ShowRunState();
}

// --- account -----------------------------------------------------------------------------

void TMainForm::FixedPasswordClick() {
  // Picking fixed without a stored password asks for one; if it is still empty after that, the
  // group falls back to prompt.
  if (Shown().Pwd.isEmpty()) UserPasswordClick();
  if (Shown().Pwd.isEmpty()) {
    Shown().PwdPrompt = true;
  } else {
    Shown().PwdPrompt = false;
  }
  ShowPasswordChoice();
}

void TMainForm::UserPasswordClick() {
  sl::TNewPwdDialog dialog(this);
  QString password;
  if (!dialog.Execute(sl::kDefaultPos, Tr("User name: ") + edAccount->text().trimmed(), 2, true, password)) return;
  Shown().Pwd = password;
  // Cancel returns above and changes nothing; an empty new password means prompt.
  Shown().PwdPrompt = password.isEmpty();
  ShowPasswordChoice();
}

// --- log folder and mail -------------------------------------------------------------------

void TMainForm::LogDirClick() {
  // Created on first use with its ini state, then reused for later opens.
  if (!m_dirDialog) {
    m_dirDialog = std::make_unique<sl::TShellDirDialog>(this);
    m_dirDialog->LoadFromIni(m_core->Paths().IniName, kSectDirDialog);
  }
  QString folder = LogDirStartFolder(edLogDir->text().trimmed(), m_core->Paths().SettingsDir);
  if (!m_dirDialog->Execute(Tr("Select log directory"), folder)) return;
  // A trailing slash is dropped except for the root: "/var/log/" becomes "/var/log", "/" stays.
  if (folder.size() > 1 && folder.endsWith(u'/')) folder.chop(1);
  edLogDir->setText(folder);
  Shown().AltLogDir = folder;
}

bool TMainForm::ChooseMail() {
  sl::maildlg::TMailDialog dialog(this);
  dialog.LoadHistories(sl::ProgramInfo().EngineIniFile);
  sl::TStarterMailData& mail = m_core->Settings().MailData;
  // The dialog works on a copy, so Cancel leaves the settings untouched.
  sl::TStarterMailData data = mail;
  // Ticking the box asks for the settings of a mail that is to go out.
  if (cbMail->isChecked()) data.Enabled = true;
  if (!dialog.Execute(Tr("Send mail on errors"), true, data)) return false;
  mail = data;
  return true;
}

void TMainForm::MailBoxClick(bool checked) {
  sl::TStarterMailData& mail = m_core->Settings().MailData;
  // Unticking disables mail without asking.
  if (!checked) {
    mail.Enabled = false;
    return;
  }
  // Already enabled: ticking needs no dialog.
  if (mail.Enabled) return;
  const bool ok = ChooseMail();
  // The box stays ticked only when the dialog was confirmed with mail enabled; Cancel unticks it.
  cbMail->setChecked(ok && mail.Enabled);
}

void TMainForm::MailSettingsClick() {
  if (ChooseMail()) cbMail->setChecked(m_core->Settings().MailData.Enabled);
}

// --- runs, applications, logs --------------------------------------------------------------

void TMainForm::StartClick() {
  SetBusy(true);
  // Same locking pattern as EditTaskClick.
  if (!m_core->StartBackup()) SetBusy(false);
  ShowRunState();
}

void TMainForm::StartAppClick() {
  QString user = Shown().User;
  QString password = Shown().Pwd;
  QStringList command;
  // The dialog may change user and password to the account it starts with; these local copies are
  // not written back to the group.
  if (m_appDialog->Execute(user, password, command)) m_core->StartApplication(user, password, command);
  // The local password copy is overwritten with NULs once the start has been handed off.
  password.fill(u'\0');
}

void TMainForm::ShowTaskLogClick() {
  const int row = lbTasks->currentRow();
  // No selection gives an empty task name; TaskLogFile then decides from the folders alone.
  const QString task = row >= 0 && row < Shown().TaskCount() ? Shown().TaskFile(row) : QString();
  QString file = TaskLogFile(task, edLogDir->text().trimmed(), m_core->EngineLogDir());
  if (file.isEmpty()) {
    Messages().InfoMsg(Tr("Log not available"));
    return;
  }
  // A path to a file that doesn't exist opens a file picker in its folder, or in the program
  // folder when that folder is missing.
  if (!QFileInfo(file).isFile()) {
    QString folder = QFileInfo(file).absolutePath();
    if (!QFileInfo(folder).isDir()) folder = m_core->Paths().AppPath;
    file = QFileDialog::getOpenFileName(
        this, Tr("Select log file"), folder,
        Tr("Log files") + QStringLiteral(" (*.log);;") + Tr("all") + QStringLiteral(" (*)"));
    if (file.isEmpty()) return;
  }
  ShowLogFile(file, false);
}

void TMainForm::ShowOwnLogClick() {
  const QString file = m_core->Paths().LogName;
  if (!QFileInfo(file).isFile()) {
    Messages().ErrorMsg(Tr("Log file not found: ") + file);
    return;
  }
  ShowLogFile(file, true);
}

void TMainForm::ShowLogFile(const QString& fileName, bool own) {
  sl::TShowTextArgs args;
  args.FileName = fileName;
  args.CodePage = 0;
  args.Printer = sl::ReadPrinterSettings(sl::ProgramInfo().EngineIniFile);
  args.Filter = Tr("Log files") + QStringLiteral("|*.log|") + Tr("all") + QStringLiteral("|*.*");
  args.ErrText = kErrorMarker;
  args.PrevSectHint = Tr("Previous section");
  args.NextSectHint = Tr("Next section");
  args.PrevErrHint = Tr("Previous error");
  args.NextErrHint = Tr("Next error");
  const int buttons =
      sl::vbOpen | sl::vbPrint | sl::vbSearch | sl::vbSections | sl::vbErrors | sl::vbFont | sl::vbCodePage;
  if (own) {
    // Every run begins with the program information line, so its name finds the runs.
    const QString name = sl::ProgramInfo().VersionInfo.InternalName;
    args.Title = windowTitle();
    // Hopstart's own log opens modeless without the font button; engine logs open modal with every
    // button.
    args.Buttons = buttons & ~sl::vbFont;
    args.DlgType = sl::dtModeless;
    // Falls back to the base name when the version info has no internal name.
    args.SectText = name.isEmpty() ? BaseName() : name;
  } else {
    args.Title = ProgVersName();
    args.Buttons = buttons;
    args.DlgType = sl::dtModal;
    // Engine logs are split into sections at each engine section marker.
    args.SectText = kEngineSection;
  }
  sl::ShowTextFile(args, this);
}

void TMainForm::InfoClick() {
  // The information box is placed at the settings panel's top-left corner on screen.
  const QPoint at = m_settingsPanel->mapToGlobal(QPoint(0, 0));
  sl::TMsgRequest request;
  request.type = sl::mtInformation;
  request.text = sl::AboutText(m_core->EnginePath(), sl::ProgramFileDate(), 3);
  request.x = at.x();
  request.y = at.y();
  Messages().ShowMessage(request);
}

// --- hints and closing ----------------------------------------------------------------------

QString TMainForm::HintOf(const QWidget* control) const {
  if (!control) return QString();
  // The line edit inside an editable combo box stands for the box.
  if (auto* combo = qobject_cast<const QComboBox*>(control->parentWidget())) control = combo;
  // Each status radio button gets its group box's title as hint.
  if (qobject_cast<const QRadioButton*>(control) && control->parentWidget() == rgStatus) return rgStatus->title();
  const auto* edit = qobject_cast<const QLineEdit*>(control);
  if (edit || qobject_cast<const QComboBox*>(control)) {
    // For an edit or combo, a tooltip wins; otherwise the text of the label that names it, without
    // its accelerator.
    for (const QLabel* label : findChildren<QLabel*>())
      if (label->buddy() == control)
        return control->toolTip().isEmpty() ? WithoutAccelerator(label->text()) : control->toolTip();
    // An edit that no label names falls back to its placeholder.
    if (edit && !edit->placeholderText().isEmpty()) return edit->placeholderText();
  }
  // May be empty, in which case the F11 handler shows nothing.
  return control->toolTip();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  const TInteractiveRun& run = m_core->Interactive();
  // Running groups need confirmation; a refusal ignores the event and the window stays open.
  if (run.Running()) {
    const QString question =
        sl::SafeFormat(Tr("Backups of group \"%s\" are still running.\nQuit anyway? They go on without the window."),
                       {run.GroupName()});
    if (!Messages().ConfirmMsg(question)) {
      event->ignore();
      return;
    }
  }
  // The displayed group is stored first so SaveSettings includes its latest edits.
  m_core->Form().Store();
  TStarterSettings& settings = m_core->Settings();
  settings.Left = x();
  settings.Top = y();
  // The size saved is the central widget's, not the whole window's.
  settings.Width = centralWidget()->width();
  settings.Height = centralWidget()->height();
  m_core->SaveSettings();
  // A failure saving the application starter is reported, but closing goes on.
  try {
    m_core->AppStarter().SaveToIni();
  } catch (const sl::ESlError& error) {
    Messages().ErrorMsg(error.Message());
  }
  event->accept();
}

}  // namespace hopstart
